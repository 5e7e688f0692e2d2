#include "catalogs/catalogs.h"
#include "catalogs/frmCat_BancosCon.h"
#include "catalogs/frmCat_TasaCambio.h"
#include "catalogs/frmCat_Transacciones.h"

template <class W>
static Window* showList()
{
    auto* w = new W;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

Window* openBancosCatalog() { return showList<frmCat_BancosCon>(); }
Window* openTransaccionesCatalog() { return showList<frmCat_Transacciones>(); }
Window* openTasasCambio() { return showList<frmCat_TasaCambio>(); }
