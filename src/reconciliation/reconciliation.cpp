#include "reconciliation/reconciliation.h"
#include "reconciliation/frmMov_ConciliacionesCon.h"

#include "core/dbcommand.h"
#include "core/messages.h"

Window* openConciliaciones() { return new frmMov_ConciliacionesCon; }

bool runStatusCommand(const QString& command)
{
    RecordSet rs = DbCommand::run(command);
    if (!rs)
        return false;
    if (rs.eof()) {
        showError(QStringLiteral("La base de datos no devolvió el resultado de la operación."));
        return false;
    }
    const QString error = rs.text(u"Error");
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    return true;
}
