#pragma once
// What one command text answers: the columns and rows of its record set.
// Values keep null (an invalid QVariant) apart from the empty text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace cdb {

// What a column holds, as the schema declares it. Inside a procedure an Amount column holds whole
// ten-thousandths (qint64), a Date a QDate and a DateTime a QDateTime, on every back-end; when the
// record set leaves the company database, amounts become decimal amounts (see amountOut).
enum class ColumnType : quint8 { Any, Text, Integer, Real, Amount, Date, DateTime, Bytes };

// The money type: whole ten-thousandths in a 64-bit integer, from -922,337,203,685,477.5808 to
// 922,337,203,685,477.5807 (the range of a SQL Server money column).
constexpr qint64 kAmountMax = 9223372036854775807LL;
constexpr qint64 kAmountMin = -9223372036854775807LL - 1;

// The largest amount the windows' amount fields take: 13 whole digits and 2 decimals,
// 9,999,999,999,999.99, in ten-thousandths. No amount beyond it is written (Ctx::money), and no sum
// beyond it is answered: the windows carry numbers of up to 15 significant digits, so a larger
// figure would leave the database with its last digits lost.
constexpr qint64 kAmountLimit = 99999999999999900LL;

// The one way money leaves the company database: ten-thousandths to an amount in currency units.
inline double amountOut(qint64 tenThousandths) { return double(tenThousandths) / 10000.0; }
// An amount in currency units to whole ten-thousandths, rounded half away from zero. The caller
// makes sure the amount is finite and within the money type (Ctx::money does).
inline qint64 amountIn(double amount) { return qint64(amount * 10000.0 + (amount < 0 ? -0.5 : 0.5)); }

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;
    // The type of each column when known (empty, or one per column).
    std::vector<ColumnType> types;

    // Position of a column, found without regard to case; -1 when absent.
    int column(QStringView name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    bool empty() const { return rows.empty(); }

    ColumnType type(int column) const { return column >= 0 && size_t(column) < types.size() ? types[column] : ColumnType::Any; }

    // Declares what a computed column holds, converting the values it has: an SQL expression
    // (SUM(Total), MAX(Fecha), CASE ...) carries no declared type, so a procedure that answers one
    // says what it is. Amount expects whole ten-thousandths.
    Result& setType(QStringView column, ColumnType type);

    // The value of the first row's column, or null.
    QVariant first(QStringView column) const
    {
        const int c = this->column(column);
        return rows.empty() || c < 0 ? QVariant() : rows.front()[c];
    }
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

// A value of a column of the given type, as procedures see it: ISO texts become dates and
// date-times, amounts whole ten-thousandths. Anything that does not read stays as it came.
QVariant normalizedValue(const QVariant& v, ColumnType type);

// The record set as it leaves the company database: amounts in currency units.
void prepareAnswer(Result& r);

} // namespace cdb
