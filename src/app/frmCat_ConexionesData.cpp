/*
 * One company entry is edited in a window over the list. The constructor builds the six fields and
 * locks Correlativo, so the number comes only from the list, which also fills the fields before
 * opening. save checks the length of the name and the server, passes the entry and its number to
 * the list's applyDetail and closes; nothing reaches the file from here.
 */
#include "app/frmCat_ConexionesData.h"
#include "app/frmCat_Conexiones.h"

#include "widgets/fields.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QLineEdit>

frmCat_ConexionesData::frmCat_ConexionesData(frmCat_Conexiones* list, EditMode mode, int row)
    : EditorWindow("frmCat_ConexionesData", QStringLiteral("Detalle de Conexion"), mode), list_(list), row_(row)
{
    auto field = [this](const char* name) {
        // Every text field allows 32767 characters and selects its whole content when entered.
        QLineEdit* f = textField(name, 32767, this);
        f->setMinimumWidth(320);
        selectAllOnEntry(f);
        return f;
    };
    Correlativo = field("Correlativo");
    lockField(Correlativo);
    Correlativo->setMinimumWidth(60);
    Correlativo->setMaximumWidth(60);
    Descripcion = field("Descripcion");
    Servidor = field("Servidor");
    WS1 = field("WS1");
    WS2 = field("WS2");
    WebService = new QCheckBox(this);
    WebService->setObjectName(QStringLiteral("WebService"));
    addField(QStringLiteral("Correlativo:"), Correlativo);
    addField(QStringLiteral("Empresa:"), Descripcion);
    addField(QStringLiteral("Servidor:"), Servidor);
    addField(QStringLiteral("WS1:"), WS1);
    addField(QStringLiteral("WS2:"), WS2);
    addField(QStringLiteral("WebService:"), WebService);
    useEnterEscNavigation(this);
    finish(false);
}

void frmCat_ConexionesData::save()
{
    // A name needs at least six characters: "Banco", with five, is refused, and the same rule
    // applies to the server below.
    if (Descripcion->text().size() <= 5) {
        showError(QStringLiteral("La descripcion debe ser mayor a 5 caracteres"));
        return;
    }
    if (Servidor->text().size() <= 5) {
        showError(QStringLiteral("El servidor debe contener mas de 5 caracteres"));
        return;
    }
    // The third value is fixed, matching what the list writes back for each entry.
    list_->applyDetail(mode(), row_,
                       CompanyEntry{Descripcion->text(), Servidor->text(), QStringLiteral("CaldoraOne"), WS1->text(), WS2->text(),
                                    WebService->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                       Correlativo->text());
    close();
}
