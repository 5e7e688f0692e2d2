/*
 * Each factory allocates its catalogue list window with new and no parent, and returns it to the
 * caller.
 */
#include "catalogs/catalogs.h"
#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_BancosFormatosChCon.h"
#include "catalogs/frmCat_TasaCambio.h"
#include "catalogs/frmCat_Transacciones.h"

Window* openBancosCatalog() { return new frmCat_BancosCon; }
Window* openTransaccionesCatalog() { return new frmCat_Transacciones; }
Window* openTasasCambio() { return new frmCat_TasaCambio; }
Window* openFormatosCheques() { return new frmCat_BancosFormatosChCon; }
