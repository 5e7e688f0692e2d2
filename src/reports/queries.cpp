/*
 * Creates the statement and document query windows for the menu, without showing them.
 */
#include "reports/queries.h"
#include "reports/frmCon_BancosCheques.h"
#include "reports/frmRep_EstadoCuenta.h"

Window* openEstadoCuenta() { return new frmRep_EstadoCuenta; }
Window* openConsultaDocumentos() { return new frmCon_BancosCheques; }
