/*
 * Brings column values into the form procedures work with, and readies record sets to leave.
 * normalizedValue maps a raw driver value to its declared column type: QDate, zone-free QDateTime,
 * qint64 for amounts and integers, or double. Nulls and values that do not read are left as they
 * came. setType applies it to every row of a computed column, and prepareAnswer runs last, turning
 * Amount columns from ten-thousandths into currency units.
 */
#include "companydb/result.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace cdb {

QVariant normalizedValue(const QVariant& v, ColumnType type)
{
    if (v.isNull())
        return QVariant();
    switch (type) {
    case ColumnType::Date:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QString) {
            const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
            return d.isValid() ? QVariant(d) : v;
        }
        return v;
    case ColumnType::DateTime:
        if (v.typeId() == QMetaType::QDateTime) {
            // the wall-clock time as stored, whatever zone the driver read it in
            const QDateTime dt = v.toDateTime();
            // Rebuilding from the date and time drops the offset the driver attached and keeps the
            // stored clock reading.
            return QDateTime(dt.date(), dt.time());
        }
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (v.typeId() == QMetaType::QString) {
            QString s = v.toString();
            if (s.size() == 10) {
                const QDate d = QDate::fromString(s, Qt::ISODate);
                return d.isValid() ? QVariant(d.startOfDay()) : v;
            }
            // SQL texts separate the date and the time with a space, but the ISO reader needs a T.
            s.replace(u' ', u'T');
            const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            return dt.isValid() ? QVariant(QDateTime(dt.date(), dt.time())) : v;
        }
        return v;
    case ColumnType::Amount:
    case ColumnType::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return v;
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong)
            return QVariant(v.toLongLong());
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // Rounds half away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A magnitude past
            // 9.2e18 would not fit in qint64, so it stays a double.
            return std::fabs(d) < 9.2e18 ? QVariant(qint64(d < 0 ? d - 0.5 : d + 0.5)) : v;
        }
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            return ok ? QVariant(n) : v;
        }
        return v;
    case ColumnType::Real:
        if (v.typeId() == QMetaType::Double)
            return v;
        if (v.canConvert<double>())
            return QVariant(v.toDouble());
        return v;
    default:
        return v;
    }
}

Result& Result::setType(QStringView name, ColumnType type)
{
    const int c = column(name);
    if (c < 0)
        return *this;
    // types may be empty; it grows to one entry per column, and the new entries are Any.
    if (types.size() < size_t(columns.size()))
        types.resize(columns.size(), ColumnType::Any);
    types[c] = type;
    for (QVariantList& row : rows)
        row[c] = normalizedValue(row[c], type);
    return *this;
}

void prepareAnswer(Result& r)
{
    for (size_t c = 0; c < r.types.size(); ++c) {
        if (r.types[c] != ColumnType::Amount)
            continue;
        for (QVariantList& row : r.rows) {
            QVariant& v = row[int(c)];
            // Only values left as qint64 are converted; for example, 123450000 becomes 12345.0.
            if (!v.isNull() && v.typeId() == QMetaType::LongLong)
                v = amountOut(v.toLongLong());
        }
    }
}

} // namespace cdb
