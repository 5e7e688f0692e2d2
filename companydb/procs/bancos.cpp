#include "companydb/procs/bancos.h"

#include <QRegularExpression>
#include <cmath>

namespace cdb::bancos {

qint64 documentNumber(const Ctx& c, QStringView name)
{
    const QVariant* v = c.call().find(name);
    if (!v)
        c.text(name); // fails the call: the parameter is missing
    if (v->isNull())
        return 0;
    QString text;
    if (v->typeId() == QMetaType::QString) {
        text = v->toString().trimmed();
    } else {
        text = c.call().literal(name);
        if (text.isEmpty())
            text = v->toString();
    }
    // digits, with leading zeros and a zero fraction allowed ("007", "1234.00")
    static const QRegularExpression whole(QStringLiteral("^\\+?0*([0-9]{1,18})(\\.0*)?$"));
    const auto m = whole.match(text);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toLongLong();
}

QString amountText(qint64 tenThousandths, bool fourDecimals)
{
    // exact: whole units with thousands commas, then the decimals rounded half away from zero
    const bool negative = tenThousandths < 0;
    quint64 v = negative ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
    if (!fourDecimals)
        v = (v + 50) / 100 * 100;
    const QString units = QString::number(v / 10000);
    QString grouped;
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (i > 0 && (units.size() - i) % 3 == 0)
            grouped += u',';
        grouped += units[i];
    }
    const QString decimals = QStringLiteral("%1").arg(v % 10000, 4, 10, QChar(u'0')).left(fourDecimals ? 4 : 2);
    return (negative ? QStringLiteral("-") : QString()) + grouped + u'.' + decimals;
}

QString splitSum(const QString& amount, const QString& name, const QString& pattern)
{
    const QString high = pattern.arg(QStringLiteral("(%1 / 1000000000)").arg(amount));
    const QString rest = pattern.arg(QStringLiteral("(%1 % 1000000000)").arg(amount));
    return QStringLiteral("COALESCE(SUM(%1), 0) AS %2Alto, COALESCE(SUM(%3), 0) AS %2Resto").arg(high, name, rest);
}

namespace {
// One part of a split sum as the back-end answers it: a whole number far within 64 bits. A real
// comes only from a file holding one where an amount belongs; one that is not a number, or is too
// large, makes the sum out of range rather than a figure.
__int128 part(const QVariant& v)
{
    if (v.typeId() != QMetaType::Double)
        return v.toLongLong();
    const double d = v.toDouble();
    const __int128 beyond = __int128(1) << 100;
    if (!(std::fabs(d) < 1e18))
        return d < 0 ? -beyond : beyond;
    return std::llround(d);
}
} // namespace

void Sum::addSplit(const Result& r, QStringView name)
{
    addSplit(r.first(name.toString() + QStringLiteral("Alto")), r.first(name.toString() + QStringLiteral("Resto")));
}

void Sum::addSplit(const QVariant& high, const QVariant& rest) { total_ += part(high) * 1000000000 + part(rest); }

QString sumOutOfRange(const QString& what)
{
    return QStringLiteral("%1 está fuera del rango que se admite (de -9,999,999,999,999.99 a 9,999,999,999,999.99); revise los montos de la cuenta.")
        .arg(what);
}

qint64 Sum::answered(const Ctx& c, const QString& what) const
{
    if (!shown())
        c.refuse(sumOutOfRange(what));
    return qint64(total_);
}

std::optional<qint64> accountingAmount(qint64 stored, double rate)
{
    const double product = std::round(double(stored) * rate);
    if (!(std::fabs(product) < 9223372036854775808.0))
        return std::nullopt;
    return qint64(product);
}

qint64 accounting(const Ctx& c, qint64 stored, double rate)
{
    const std::optional<qint64> a = accountingAmount(stored, rate);
    if (!a)
        c.refuse(QStringLiteral("El monto %1 por la tasa contable %2 está fuera del rango que se admite.")
                     .arg(amountText(stored), QString::number(rate, 'f', 8)));
    return *a;
}

void addReportDate(Result& r)
{
    const QDateTime now = Ctx::now();
    r.columns << QStringLiteral("REPORTDATE");
    if (r.types.size() < size_t(r.columns.size()))
        r.types.resize(r.columns.size() - 1, ColumnType::Any);
    r.types.push_back(ColumnType::DateTime);
    for (QVariantList& row : r.rows)
        row << now;
}

bool holdsType(Ctx& c, const QString& user, qint64 type)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = ? AND LOWER(IdUsuario) = LOWER(?)"),
                    {type, user})
               .toLongLong()
        > 0;
}

} // namespace cdb::bancos
