#include "catalogs/frmCat_TasaCambio.h"
#include "catalogs/frmCat_TasaCambioAdd.h"
#include "core/catalogwindow.h"
#include "core/combo.h"
#include "core/dbcommand.h"
#include "core/formats.h"
#include "core/grid.h"
#include "core/messages.h"
#include "core/values.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* dateField(const char* name, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setInputMask(QStringLiteral("99-99-9999;_"));
    f->setAlignment(Qt::AlignCenter);
    return f;
}

namespace {
// The text of a date field as 'yyyy-MM-dd', or the text itself when it is no date.
QString commandDate(const QLineEdit* field)
{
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

    vsData->setHeaders({QString(), QStringLiteral("IdTabla"), QStringLiteral("Fecha Operaciones"), QStringLiteral("Tasa"),
                        QStringLiteral("Usuario"), QStringLiteral("Fecha"), QStringLiteral("Estado")});
    vsData->setColumnHidden(1, true);
    vsData->setColumnFormat(2, [](const QVariant& v) { return v.isNull() ? QString() : fmtDate(v.toDateTime()); });
    vsData->setColumnAlignment(2, Qt::AlignCenter);
    vsData->setColumnFormat(3, [](const QVariant& v) { return v.isNull() ? QString() : fmtRate8(v.toDouble()); });
    vsData->setColumnAlignment(3, Qt::AlignRight);
    vsData->setColumnFormat(5, [](const QVariant& v) { return v.isNull() ? QString() : fmtTimestamp(v.toDateTime()); });
    vsData->setColumnAlignment(6, Qt::AlignCenter);
    makeFixedDialog();

    const QDate today = QDate::currentDate();
    fInicial->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd-MM-yyyy")));
    fFinal->setText(today.toString(QStringLiteral("dd-MM-yyyy")));
    fillCombo(IdMoneda, QStringLiteral("Descripcion"), QStringLiteral("IdMoneda"), QStringLiteral("Exec cdxGetMonedas @Opcion='G'"));
    vsData->clearData();
    vsData->fitColumns();

    connect(cAplicar, &QPushButton::clicked, this, [this] {
        if (IdMoneda->tag().isEmpty()) {
            showError(QStringLiteral("Debe seleccionar una moneda"));
            return;
        }
        GetTasasBC();
    });
    onKeyRelease(this, Qt::Key_Insert, [this] { newRate(); });
}

void frmCat_TasaCambio::GetTasasBC()
{
    vsData->clearData();
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosTasas @Opcion='03', @IdMoneda=") + sqlText(IdMoneda->tag())
                                  + QStringLiteral(", @FInicial=") + commandDate(fInicial) + QStringLiteral(", @FFinal=") + commandDate(fFinal));
    if (const cdb::Result* r = rs.result()) {
        // columns found once, values kept as they came: the grid formats what it shows
        const int cols[] = {r->column(u"IdTabla"), r->column(u"FechaOperaciones"), r->column(u"Tasa"),
                            r->column(u"IdUsuario"), r->column(u"Fecha"), r->column(u"Estado")};
        std::vector<QVariantList> rows;
        rows.reserve(r->rows.size());
        for (const QVariantList& in : r->rows) {
            QVariantList out;
            out.reserve(6);
            for (int c : cols)
                out.append(c < 0 ? QVariant() : in[c]);
            rows.push_back(std::move(out));
        }
        vsData->addRows(std::move(rows));
    }
    vsData->fitColumns();
}

void frmCat_TasaCambio::newRate()
{
    if (IdMoneda->tag().isEmpty()) {
        showError(QStringLiteral("Debe seleccionar una moneda"));
        return;
    }
    auto* add = new frmCat_TasaCambioAdd(this);
    add->IdMoneda->setText(IdMoneda->shownText());
    add->setTag(IdMoneda->tag());
    openChild(this, add);
}
