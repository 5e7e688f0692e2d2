/*
 * Lists chart-of-accounts entries for a kind held in the shared LookupRequest, and writes the
 * chosen code into the requesting field. Callers fill the request through lookupRequest() before
 * building a lookup, and the constructor then copies it. After that copy, a later request made for
 * another field does not change this lookup. Typing a filter and pressing Enter refills the grid.
 * Activating a row writes column 1 into the target field and closes the lookup. openAccountLookup
 * keeps one lookup per field at a time.
 */
#include "lookups/zCuentasConta.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "widgets/grid.h"
#include "base/values.h"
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
    // Kinds 1 to 3 map to the stored procedure's option codes, and any other kind gives "", which
    // fill() treats as nothing to list.
    case 1: return QStringLiteral("03");
    case 2: return QStringLiteral("05");
    case 3: return QStringLiteral("09");
    default: return QString();
    }
}

// Down arrow released in the filter moves to the grid's first row; Esc in the filter leaves the
// lookup without a choice (Esc in the grid comes back to the filter first).
class FilterKeys final : public QObject {
public:
    FilterKeys(QLineEdit* filter, DataGrid* grid) : QObject(filter), grid_(grid) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Esc is handled on key press and closes the whole lookup window without a choice.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            static_cast<QWidget*>(watched)->window()->close();
            return true;
        }
        // The Down arrow acts on release, and only when there is a data row, moving to row 1, the
        // first data row.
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
    // Codes in column 1 are shown in the company format, or as "Error" when a code does not fit
    // it.
    vsData->setColumnFormat(1, [](const QVariant& code) { return shownAccount(code.toString()); });
    makeFixedDialog();

    connect(txtFiltro, &QLineEdit::returnPressed, this, [this] { fill(txtFiltro->text()); });
    // The filter object is parented to txtFiltro, so it is deleted together with the field.
    txtFiltro->installEventFilter(new FilterKeys(txtFiltro, vsData));
    connect(vsData, &DataGrid::rowActivated, this, &zCuentasConta::pick);
    connect(vsData, &DataGrid::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Escape)
            txtFiltro->setFocus();
    });
    // The grid is filled once at construction with an empty filter.
    fill(QString());
}

void zCuentasConta::fill(const QString& filter)
{
    const QString option = optionOf(request_.Kind);
    // An unknown kind clears the grid instead of querying the server.
    if (option.isEmpty()) {
        vsData->clearData();
        return;
    }
    // The filter is passed quoted; for kind 2 and filter ab'c the command is Exec
    // cdxGetContaCuentas @Opcion='05', @Cuenta='ab''c'.
    fillGrid(vsData, QStringLiteral("Exec cdxGetContaCuentas @Opcion='") + option + QStringLiteral("', @Cuenta=") + sqlText(filter),
             {QStringLiteral("IdCuenta"), QStringLiteral("Cuenta"), QStringLiteral("TipoCuenta")});
}

void zCuentasConta::pick(int row)
{
    if (row < 1 || vsData->dataRows() < 1)
        return;
    // Only return mode "MED" writes anything back, and only while the target field still exists;
    // in every other case the lookup just closes.
    if (request_.ReturnMode == u"MED" && request_.Target) {
        if (auto* field = qobject_cast<AccountCodeField*>(request_.Target.data()))
            field->setPicked(vsData->text(row, 1));
        else
            request_.Target->setText(vsData->text(row, 1));
    }
    close();
}

zCuentasConta* openAccountLookup(AccountCodeField* field, QWidget* owner, int kind, bool disableOwner)
{
    // one lookup per field at a time: F1 or a double-click again brings the open one forward
    static QHash<const QWidget*, QPointer<zCuentasConta>> open;
    // Entries whose lookup has been deleted on close are purged first, so the table does not grow.
    open.removeIf([](const auto& entry) { return entry.value().isNull(); });
    // A lookup that is still open for this field is brought forward instead of a second one being
    // made; a lookup that exists but is hidden is replaced.
    if (zCuentasConta* z = open.value(field); z && z->isVisible()) {
        z->raise();
        z->activateWindow();
        return z;
    }
    LookupRequest& r = lookupRequest();
    // The request must be filled before construction, because the constructor copies it and fills
    // the grid from it.
    r.Kind = kind;
    r.Caller = owner;
    r.ReturnMode = QStringLiteral("MED");
    r.Target = field;
    auto* z = new zCuentasConta;
    open.insert(field, z);
    openChild(owner, z, disableOwner ? WhileOpen::Disabled : WhileOpen::Enabled);
    return z;
}
