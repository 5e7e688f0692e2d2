/*
 * Creates the movement detail selector for the menu, without showing it.
 */
#include "reports/movementreports.h"
#include "reports/frmRep_DetMov.h"

Window* openDetalleMovimientos() { return new frmRep_DetMov; }
