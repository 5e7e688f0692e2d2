/*
 * Each opener creates its bank-movement window and returns it unshown. openCargaMovimientos
 * instead runs the bulk load immediately and returns null, so there is no window to open.
 */
#include "movements/movements.h"
#include "movements/frmMov_BancosTranCon.h"
#include "movements/frmMov_BancosTransferencias.h"
#include "movements/bulkload.h"
#include "movements/frmMov_Anulaciones.h"
#include "movements/frmMov_BancosLiberaReserva.h"

Window* openMovimientos() { return new frmMov_BancosTranCon; }
Window* openLiberaReserva() { return new frmMov_BancosLiberaReserva; }
Window* openTransferencias() { return new frmMov_BancosTransferencias; }
Window* openAnulaciones() { return new frmMov_Anulaciones; }
Window* openCargaMovimientos()
{
    runBulkLoad();
    return nullptr;
}
