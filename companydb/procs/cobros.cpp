// Customer receipts (accounts receivable) that bank deposits settle. A receipt is found by its
// receivables transaction code and its number (compared as a number); it is pending ('P') until an
// applied credit movement settles it ('L'), once.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

namespace cdb {

namespace {

// Settles one receipt with one bank movement, checking in turn that the receipt exists, belongs to
// the customer, is not yet settled ('L'), and that the movement is an applied credit.
Result settle(Ctx& c)
{
    const QString transaction = c.text(u"CxC_Transaccion").trimmed();
    const QString customer = c.text(u"IdCliente").trimmed();
    const qint64 number = bancos::documentNumber(c, u"Numero");
    const QString user = c.text(u"IdUsuario");
    const qint64 movement = c.integer(u"IdMovBanco");

    // The number as the caller typed it, shown in the refusal when it gave no number above 0:
    // transaction "RC" and text "abc" give "RC abc".
    const QString receipt = (transaction + u' ' + c.call().literal(u"Numero")).trimmed();
    // A number of 0 or less is searched as -1; when several receipts match, the lowest IdRecibo is
    // used.
    const Result r = c.query(QStringLiteral("SELECT IdRecibo, IdCliente, Estado FROM CobrosRecibos WHERE CxC_Transaccion = ? AND Numero = ? ORDER BY IdRecibo"),
                             {transaction, number > 0 ? number : qint64(-1)});
    const QString name = QStringLiteral("%1 %2").arg(transaction).arg(number);
    if (r.empty())
        c.refuse(QStringLiteral("No existe el recibo %1.").arg(number > 0 ? name : receipt));
    const QVariantList& row = r.rows.front();
    const QString owner = row[1].toString().trimmed();
    // Both codes are trimmed and compared without regard to case.
    if (owner.compare(customer, Qt::CaseInsensitive) != 0)
        c.refuse(QStringLiteral("El recibo %1 es del cliente %2, no del cliente %3.").arg(name, owner, customer));
    if (row[2].toString() == u"L")
        c.refuse(QStringLiteral("El recibo %1 ya está liquidado.").arg(name));
    const Result m = c.query(QStringLiteral("SELECT m.Estado, t.Tipo FROM BancosMovimientos m JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                                            "WHERE m.IdTabla = ?"),
                             {movement});
    // The movement must exist, be applied ('R'), and its transaction type must be 'C'.
    if (m.empty() || m.rows.front()[0].toString() != u"R" || m.rows.front()[1].toString() != u"C")
        c.refuse(QStringLiteral("El recibo %1 se liquida con un movimiento de crédito aplicado; el movimiento %2 no lo es.").arg(name).arg(movement));
    // Links the receipt to the movement and stamps who settled it and when.
    c.exec(QStringLiteral("UPDATE CobrosRecibos SET IdMovimiento = ?, Estado = 'L', IdUsuarioLiquida = ?, FechaLiquida = ? WHERE IdRecibo = ?"),
           {movement, user, Ctx::now(), row[0]});
    return textStatus(QString());
}

} // namespace

void registerCobros(Registry& r)
{
    r.add(QStringLiteral("cdxSetCobrosRecibos"), QStringLiteral("08"), Access::Write, settle);
}

} // namespace cdb
