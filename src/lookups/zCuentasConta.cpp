#include "lookups/zCuentasConta.h"
#include "core/dbcommand.h"
#include "core/grid.h"
#include "core/values.h"
#include "lookups/accountcodefield.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

LookupRequest& lookupRequest()
{
    static LookupRequest r;
    return r;
}

namespace {
QString optionOf(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("03");
    case 2: return QStringLiteral("05");
    case 3: return QStringLiteral("09");
    default: return QString();
    }
}

// Down arrow released in the filter moves to the grid's first row.
class FilterKeys final : public QObject {
public:
    FilterKeys(QLineEdit* filter, DataGrid* grid) : QObject(filter), grid_(grid) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down && grid_->dataRows() >= 1) {
            grid_->setFocus();
            grid_->setCurrentRow(1);
            return true;
        }
        return false;
    }

private:
    DataGrid* grid_;
};
} // namespace

zCuentasConta::zCuentasConta(QWidget* parent) : Window(parent), request_(lookupRequest())
{
    setObjectName(QStringLiteral("zCuentasConta"));
    setWindowTitle(QStringLiteral("Consulta de Cuentas Contables"));
    auto* v = new QVBoxLayout(this);
    txtFiltro = new QLineEdit(this);
    txtFiltro->setObjectName(QStringLiteral("txtFiltro"));
    txtFiltro->setMaxLength(150);
    v->addWidget(txtFiltro);
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setHeaders({QString(), QStringLiteral("Cuenta"), QStringLiteral("Descripcion"), QStringLiteral("Tipo")});
    vsData->setMinimumSize(560, 360);
    v->addWidget(vsData);
    makeFixedDialog();
    setReturnTo(request_.Caller);

    connect(txtFiltro, &QLineEdit::returnPressed, this, [this] { fill(txtFiltro->text()); });
    txtFiltro->installEventFilter(new FilterKeys(txtFiltro, vsData));
    connect(vsData, &DataGrid::rowActivated, this, &zCuentasConta::pick);
    connect(vsData, &DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Escape)
            txtFiltro->setFocus();
    });
    fill(QString());
}

void zCuentasConta::fill(const QString& filter)
{
    vsData->clearData();
    const QString option = optionOf(request_.Kind);
    if (option.isEmpty())
        return;
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetContaCuentas @Opcion='") + option + QStringLiteral("', @Cuenta=") + sqlText(filter));
    std::vector<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back({formatAccount(rs.text(u"IdCuenta")), rs.text(u"Cuenta"), rs.text(u"TipoCuenta")});
    vsData->addRows(std::move(rows));
    vsData->fitColumns();
}

void zCuentasConta::pick(int row)
{
    if (row < 1 || vsData->dataRows() < 1)
        return;
    if (request_.ReturnMode == u"MED" && request_.Target)
        request_.Target->setText(vsData->text(row, 1));
    close();
}

zCuentasConta* openAccountLookup(AccountCodeField* field, QWidget* owner, int kind, bool disableOwner)
{
    LookupRequest& r = lookupRequest();
    r.Kind = kind;
    r.Caller = owner;
    r.ReturnMode = QStringLiteral("MED");
    r.Target = field;
    if (disableOwner && owner)
        owner->setEnabled(false);
    auto* z = new zCuentasConta;
    z->show();
    z->raise();
    z->activateWindow();
    return z;
}
