#include "companydb/procs/bancos.h"

#include <QRegularExpression>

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

bool holdsType(Ctx& c, const QString& user, qint64 type)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosTransaccionesUsuarios WHERE IdTipoTransaccion = ? AND LOWER(IdUsuario) = LOWER(?)"),
                    {type, user})
               .toLongLong()
        > 0;
}

} // namespace cdb::bancos
