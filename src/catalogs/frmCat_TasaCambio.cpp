/*
 * Shows the exchange rates of one currency between two dates and opens the rate editor on Insert.
 * The grid stays empty until "Aplicar Filtro" is pressed with a currency chosen; GetTasasBC then
 * fills it using the currency key and both dates. A rate saved in the editor refills the grid
 * through the same method, using the filter fields as they stand at that moment.
 */
#include "catalogs/frmCat_TasaCambio.h"
#include "companydb/clock.h"
#include "catalogs/frmCat_TasaCambioAdd.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The text of a date field as 'yyyy-MM-dd', or the text itself when it is no date.
QString commandDate(const QLineEdit* field)
{
    // A text that reads as day-month-year is sent as yyyy-MM-dd; an empty or unreadable text is
    // sent quoted as typed.
    const QDate d = parseDayMonthYear(field->text());
    return sqlText(d.isValid() ? fmtSqlDate(d) : field->text());
}
} // namespace

frmCat_TasaCambio::frmCat_TasaCambio(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("frmCat_TasaCambio"));
    setWindowTitle(QStringLiteral("Tasa de Cambio"));
    auto* g = new QGridLayout(this);
    IdMoneda = new CodeCombo(this);
    IdMoneda->setObjectName(QStringLiteral("IdMoneda"));
    fInicial = dateField("fInicial", this);
    fFinal = dateField("fFinal", this);
    cAplicar = new QPushButton(QStringLiteral("Aplicar Filtro"), this);
    cAplicar->setObjectName(QStringLiteral("cAplicar"));
    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setMinimumSize(620, 360);
    g->addWidget(new QLabel(QStringLiteral("Moneda:"), this), 0, 0);
    g->addWidget(IdMoneda, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Fecha Inicial:"), this), 1, 0);
    g->addWidget(fInicial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fecha Final:"), this), 1, 2);
    g->addWidget(fFinal, 1, 3);
    g->addWidget(cAplicar, 1, 4);
    g->addWidget(vsData, 2, 0, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Presione [Insert] o [Ins] para agregar una nueva tasa."), this), 3, 0, 1, 5);

    // Column 1 holds the row's IdTabla and is hidden; it is still filled by GetTasasBC.
    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Fecha Operaciones"), QStringLiteral("Tasa"),
                        QStringLiteral("Usuario"), QStringLiteral("Fecha"), QStringLiteral("Estado")});
    vsData->setColumnHidden(1, true);
    vsData->setColumnFormat(2, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(2, Qt::AlignCenter);
    // In each formatted column a null cell shows as empty text instead of a zero or a default
    // date.
    vsData->setColumnFormat(3, [](const QVariant& v) { return v.isNull() ? QString() : fmtRate8(v.toDouble()); });
    vsData->setColumnAlignment(3, Qt::AlignRight);
    vsData->setColumnFormat(5, [](const QVariant& v) { return v.isNull() ? QString() : fmtTimestamp(v.toDateTime()); });
    vsData->setColumnAlignment(6, Qt::AlignCenter);
    makeFixedDialog();

    // The range starts on the first of the current month, as given by cdb::today, and ends today,
    // written dd-MM-yyyy as commandDate expects.
    const QDate today = cdb::today();
    fInicial->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd-MM-yyyy")));
    fFinal->setText(today.toString(QStringLiteral("dd-MM-yyyy")));
    fillCombo(IdMoneda, QStringLiteral("Descripcion"), QStringLiteral("IdMoneda"), QStringLiteral("Exec cdxGetMonedas @Opcion='G'"));
    // No rates are read on opening; the grid waits for the filter.
    vsData->clearData();
    vsData->fitColumns();

    connect(cAplicar, &QPushButton::clicked, this, [this] {
        if (IdMoneda->tag().isEmpty()) {
            showError(QStringLiteral("Debe seleccionar una moneda"));
            return;
        }
        GetTasasBC();
    });
    // Insert runs on key release and is refused in newRate when no currency is chosen.
    onKeyRelease(this, Qt::Key_Insert, [this] { newRate(); });
}

void frmCat_TasaCambio::GetTasasBC()
{
    fillGrid(vsData,
             QStringLiteral("Exec cdxGetBancosTasas @Opcion='03', @IdMoneda=") + sqlText(IdMoneda->tag()) + QStringLiteral(", @FInicial=")
                 + commandDate(fInicial) + QStringLiteral(", @FFinal=") + commandDate(fFinal),
             {QStringLiteral("IdTabla"), QStringLiteral("FechaOperaciones"), QStringLiteral("Tasa"), QStringLiteral("IdUsuario"),
              QStringLiteral("Fecha"), QStringLiteral("Estado")});
}

void frmCat_TasaCambio::newRate()
{
    if (IdMoneda->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una moneda"));
        return;
    }
    // The editor gets both the currency's key and its shown name.
    auto* add = new frmCat_TasaCambioAdd(IdMoneda->tag(), IdMoneda->shownText());
    // After a save the grid is refilled with the filter's current dates, even when the filter was
    // never applied.
    connect(add, &EditorWindow::saved, this, &frmCat_TasaCambio::GetTasasBC);
    openChild(this, add);
}
