// The company's settings an administrator changes from the tool: rows of Parametros that no window
// writes.
#include "companydb/connection.h"
#include "companydb/database.h"
#include "companydb/procedure.h"

#include <QStringList>

namespace cdb {

// These two names are the whole list setSetting accepts, and its refusal message lists them joined
// by commas.
QStringList Database::settingNames() { return {QStringLiteral("CUENTA_TRANSITO"), QStringLiteral("CUENTA_DIFERENCIAL")}; }

bool Database::setSetting(const QString& name, const QString& value, QString* error)
{
    // Trimmed and upper-cased before the lookup, so " cuenta_transito " is accepted and stored as
    // CUENTA_TRANSITO.
    const QString parameter = name.trimmed().toUpper();
    if (!settingNames().contains(parameter)) {
        *error = QStringLiteral("No se conoce el parámetro \"%1\"; se pueden cambiar: %2.").arg(name, settingNames().join(QStringLiteral(", ")));
        return false;
    }
    const QString account = value.trimmed();
    const Call none;
    bool several = true;
    Result result;
    // The account lookup, the three checks and the write all run inside this one call, made with
    // write access; the closure's empty Result is what the call hands back through result.
    return c_->call(Access::Write, StatusRow::none(), &several,
                    [&](Ctx& c) {
                        // The account is looked up by its trimmed code; it must exist, have
                        // TipoCuenta 'D' and Activa 'S', and each refusal names it as "code
                        // (Cuenta)".
                        const Result r = c.query(QStringLiteral("SELECT Cuenta, TipoCuenta, Activa FROM ContaCuentas WHERE IdCuenta = ?"), {account});
                        if (r.empty())
                            c.refuse(QStringLiteral("La cuenta contable \"%1\" no existe en el catálogo de cuentas.").arg(account));
                        const QString shown = QStringLiteral("%1 (%2)").arg(account, r.rows.front()[0].toString());
                        if (r.rows.front()[1].toString() != u"D")
                            c.refuse(QStringLiteral("La cuenta contable %1 no es una cuenta de detalle.").arg(shown));
                        if (r.rows.front()[2].toString() != u"S")
                            c.refuse(QStringLiteral("La cuenta contable %1 no está activa.").arg(shown));
                        // The dialect's upsert is given Parametro as its key column and writes the
                        // normalized parameter name with the trimmed account as its Valor.
                        c.exec(c.sql().upsert(QStringLiteral("Parametros"), {QStringLiteral("Parametro")},
                                              {QStringLiteral("Parametro"), QStringLiteral("Valor")}),
                               {parameter, account});
                        return Result{};
                    },
                    none, &result, error);
}

} // namespace cdb
