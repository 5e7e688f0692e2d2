#pragma once
// What one command text answers: the columns and rows of its record set.
// Values keep null (an invalid QVariant) apart from the empty text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace cdb {

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;

    // Position of a column, found without regard to case; -1 when absent.
    int column(QStringView name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    bool empty() const { return rows.empty(); }
};

// One status row: column `Error` empty on success, else the message for the user.
inline Result textStatus(const QString& error, const QString& column = QStringLiteral("Error"))
{
    Result r;
    r.columns << column;
    r.rows.push_back({error});
    return r;
}

// One status row with a numeric meaning fixed by the call.
inline Result numericStatus(int value, const QString& column = QStringLiteral("ERROR"))
{
    Result r;
    r.columns << column;
    r.rows.push_back({value});
    return r;
}

} // namespace cdb
