#include "app/frmCat_ConexionesData.h"
#include "app/frmCat_Conexiones.h"

#include "core/fieldrules.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCat_ConexionesData::frmCat_ConexionesData(frmCat_Conexiones* list, const QString& mode, int row)
    : Window(nullptr), list_(list), mode_(mode), row_(row)
{
    setObjectName(QStringLiteral("frmCat_ConexionesData"));
    setWindowTitle(QStringLiteral("Detalle de Conexion"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto field = [this](const char* name) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setMinimumWidth(320);
        selectAllOnEntry(f);
        return f;
    };
    Correlativo = field("Correlativo");
    Correlativo->setReadOnly(true);
    Correlativo->setFocusPolicy(Qt::NoFocus);
    Correlativo->setMaximumWidth(60);
    Correlativo->setMinimumWidth(60);
    Descripcion = field("Descripcion");
    Servidor = field("Servidor");
    WS1 = field("WS1");
    WS2 = field("WS2");
    WebService = new QCheckBox(this);
    WebService->setObjectName(QStringLiteral("WebService"));
    form->addRow(QStringLiteral("Correlativo:"), Correlativo);
    form->addRow(QStringLiteral("Empresa:"), Descripcion);
    form->addRow(QStringLiteral("Servidor:"), Servidor);
    form->addRow(QStringLiteral("WS1:"), WS1);
    form->addRow(QStringLiteral("WS2:"), WS2);
    form->addRow(QStringLiteral("WebService:"), WebService);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btActualizar = new QPushButton(QStringLiteral("Grabar"), this);
    btActualizar->setObjectName(QStringLiteral("btActualizar"));
    btRegresar = new QPushButton(QStringLiteral("Salir"), this);
    btRegresar->setObjectName(QStringLiteral("btRegresar"));
    for (QPushButton* b : {btActualizar, btRegresar})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btActualizar);
    buttons->addWidget(btRegresar);
    v->addLayout(buttons);
    useEnterEscNavigation(this);
    makeFixedDialog();
    connect(btActualizar, &QPushButton::clicked, this, &frmCat_ConexionesData::save);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
}

void frmCat_ConexionesData::save()
{
    if (Descripcion->text().size() <= 5) {
        showError(QStringLiteral("La descripcion debe ser mayor a 5 caracteres"));
        return;
    }
    if (Servidor->text().size() <= 5) {
        showError(QStringLiteral("El servidor debe contener mas de 5 caracteres"));
        return;
    }
    list_->applyDetail(mode_, row_,
                       CompanyEntry{Descripcion->text(), Servidor->text(), QStringLiteral("CaldoraOne"), WS1->text(), WS2->text(),
                                    WebService->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
                       Correlativo->text());
    close();
}
