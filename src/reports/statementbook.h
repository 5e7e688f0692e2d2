#pragma once
// The account statement as a workbook, as "Exportar" of the statement window writes it: the two
// title rows merged across the columns, the bold headers in row 4, then one row per movement with
// the day as a date, the amounts as numbers and the columns fitted to what they hold.
#include <QString>
#include <functional>

class RecordSet;

// The movements one sheet holds: its rows from row 5 to the last (1,048,576).
constexpr int kStatementRowsMax = 1048576 - 4;

struct StatementTitles {
    QString account; // the account as the list shows it
    QString from;    // the first and last days as the titles write them
    QString to;
};

// The message for a statement of `rows` movements that does not fit in one sheet; empty when it fits.
QString statementTooLong(std::size_t rows);

// Writes the statement rows (the answer of cdxGetBancosMovimientos '26') into a new workbook at
// `path`, telling `progress` each movement written. The file appears under its name only when
// it is complete; on a failure nothing is left there and *error says why.
bool writeStatementBook(const QString& path, const StatementTitles& titles, const RecordSet& rows,
                        const std::function<void(int done, int total)>& progress, QString* error);
