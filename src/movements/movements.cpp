#include "movements/movements.h"
#include "movements/frmMov_BancosTranCon.h"
#include "movements/frmMov_BancosTransferencias.h"
#include "reports/frmMov_BancosLiberaReserva.h"

Window* openMovimientos() { return new frmMov_BancosTranCon; }
Window* openLiberaReserva() { return new frmMov_BancosLiberaReserva; }
Window* openTransferencias() { return new frmMov_BancosTransferencias; }
