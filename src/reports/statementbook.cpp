/*
 * Writes the account statement into one sheet: the merged titles in rows 1 and 2, a blank bold row
 * 3, the headers in row 4 and one movement per row from row 5. Result columns are found by name,
 * so a missing column yields empty cells instead of a failure. Writing stops at the first cell
 * that fails; the writer is then discarded and its error returned.
 */
#include "reports/statementbook.h"

#include "base/dbcommand.h"
#include "base/formats.h"
#include "platform/spreadsheet/xlsxwriter.h"

#include <QLocale>

QString statementTooLong(std::size_t rows)
{
    // kStatementRowsMax is 1,048,572, which is 1,048,576 rows less the four rows of titles and
    // headers. A statement of 1,048,573 movements gets the message.
    if (rows <= std::size_t(kStatementRowsMax))
        return QString();
    return QStringLiteral("El estado de cuenta tiene %1 movimientos y una hoja de Excel admite a lo sumo %2 (de la fila 5 a la 1,048,576); "
                          "elija un rango de fechas más corto.")
        .arg(fmtInteger(double(rows)), fmtInteger(kStatementRowsMax));
}

bool writeStatementBook(const QString& path, const StatementTitles& titles, const RecordSet& rows,
                        const std::function<void(int done, int total)>& progress, QString* error)
{
    // columns and headers pair by position: the result column to read and the header written above
    // it. Both have kColumns entries.
    static const char* const columns[] = {"Fecha", "Numero", "Transaccion", "NombreChequeCuenta", "Creditos", "Debitos", "Saldo", "Observaciones"};
    static const char* const headers[] = {"Fecha", "Numero", "Transaccion", "A nombre de", "Credito", "Debito", "Saldo", "Observaciones"};
    constexpr int kColumns = 8;
    const cdb::Result* data = rows.result();
    const std::size_t total = data ? data->rows.size() : 0;
    if (const QString e = statementTooLong(total); !e.isEmpty()) {
        *error = e;
        return false;
    }

    xlsx::Writer w;
    if (!w.open(path)) {
        *error = w.error();
        return false;
    }
    // the formats are given as each cell is written: bold titles and headers (A1:H4), days in
    // column A, amounts in E:G
    const int bold = w.format(xlsx::boldCells());
    const int day = w.format(xlsx::formattedCells(QStringLiteral("[$-409]d/mmm/yy;@")));
    const int amount = w.format(xlsx::formattedCells(QStringLiteral("#,##0.00_);(#,##0.00)")));
    // A value of -1 writes that column without a format.
    const int formats[kColumns] = {day, -1, -1, -1, amount, amount, amount, -1};
    bool ok = w.merge(0, 0, kColumns - 1, QStringLiteral("Estado de Cuenta de la cuenta: ") + titles.account, bold)
           && w.merge(1, 0, kColumns - 1, QStringLiteral("Fecha Inicial: ") + titles.from + QStringLiteral(" Fecha Final: ") + titles.to, bold);
    for (int c = 0; ok && c < kColumns; ++c)
        ok = w.writeText(2, c, QString(), bold);
    for (int c = 0; ok && c < kColumns; ++c)
        ok = w.writeText(3, c, QString::fromLatin1(headers[c]), bold);

    int at[kColumns];
    for (int c = 0; c < kColumns; ++c)
        at[c] = data ? data->column(QString::fromLatin1(columns[c])) : -1;
    for (std::size_t r = 0; ok && r < total; ++r) {
        const QVariantList& values = data->rows[r];
        // Result row 0 lands at sheet index 4, which is the fifth row.
        const int sheetRow = 4 + int(r);
        for (int c = 0; ok && c < kColumns; ++c)
            ok = w.write(sheetRow, c, at[c] < 0 ? QVariant() : values[at[c]], formats[c]);
        // progress is optional; it receives 1-based counts after each complete row.
        if (ok && progress)
            progress(int(r + 1), int(total));
    }
    if (ok)
        ok = w.close();
    // A failure in the rows or at close calls discard, so no partial book is kept under the chosen
    // name.
    if (!ok) {
        *error = w.error();
        w.discard();
        return false;
    }
    return true;
}
