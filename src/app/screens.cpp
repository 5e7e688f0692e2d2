/*
 * Fills frmMenu's static dispatch table, mapping each option code to the function that opens its
 * screen; frmMenu::openOption looks codes up in this table.
 */
#include "app/screens.h"
#include "app/frmMenu.h"

#include "catalogs/catalogs.h"
#include "reports/movementreports.h"
#include "movements/movements.h"
#include "reports/queries.h"
#include "reconciliation/reconciliation.h"

void registerScreens()
{
    // A code without a screen here shows the menu again at once.
    auto& table = frmMenu::screens();
    // QHash::insert replaces an earlier entry with the same code, so calling registerScreens twice
    // still leaves one opener per code.
    table.insert(QStringLiteral("BC00"), openBancosCatalog);
    table.insert(QStringLiteral("BC01"), openTransaccionesCatalog);
    table.insert(QStringLiteral("BC02"), openTasasCambio);
    table.insert(QStringLiteral("BC03"), openFormatosCheques);
    table.insert(QStringLiteral("BR01"), openDetalleMovimientos);
    table.insert(QStringLiteral("BM04"), openMovimientos);
    table.insert(QStringLiteral("BM07"), openLiberaReserva);
    table.insert(QStringLiteral("BM08"), openTransferencias);
    table.insert(QStringLiteral("BR00"), openEstadoCuenta);
    table.insert(QStringLiteral("BN00"), openConsultaDocumentos);
    table.insert(QStringLiteral("BM00"), openAnulaciones);
    table.insert(QStringLiteral("BM05"), openConciliaciones);
    table.insert(QStringLiteral("BM09"), openCargaMovimientos);
}
