#include "catalogs/frmCat_BancosFormatosChData.h"

#include "checks/checkvoucher.h"
#include "base/appcontext.h"
#include "base/session.h"
#include "widgets/auditblock.h"
#include "base/dbcommand.h"
#include "widgets/fields.h"
#include "base/formats.h"
#include "widgets/grid.h"
#include "widgets/messages.h"
#include "base/values.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

enum Column { Item = 1, Name = 2, X = 3, Y = 4, Size = 5 };

// A cell as the user typed it, or a number read from the format.
DataGrid::Formatter shownAs(const QString& picture)
{
    return [picture](const QVariant& v) {
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return v.isNull() ? QString() : formatNumber(v.toDouble(), picture);
    };
}

// Whether a typed text reads as a number: digits with an optional sign, thousands commas and decimals.
bool isNumeric(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d*)?\\s*$"));
    return number.match(text).hasMatch() && text.contains(QRegularExpression(QStringLiteral("\\d")));
}

} // namespace

frmCat_BancosFormatosChData::frmCat_BancosFormatosChData(EditMode mode, const QString& code, QWidget* parent)
    : EditorWindow("frmCat_BancosFormatosChData", QStringLiteral("Formatos de Impresion para Cheques"), mode, code, parent),
      creating_(mode == EditMode::New)
{
    // the code is the server's: shown, never typed
    IdFormato = textField("IdFormato", 20, this);
    lockField(IdFormato);
    IdFormato->setText(code);
    Descripcion = textField("Descripcion", 50, this);
    Descripcion->setMinimumWidth(320);
    Largo = textField("Largo", 10, this);
    Largo->setAlignment(Qt::AlignRight);
    selectAllOnEntry(Descripcion);
    selectAllOnEntry(Largo);

    vsData = new DataGrid(this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setHeaders({QString(), QStringLiteral("IdParametro"), QStringLiteral("Parametro"), QStringLiteral("X - Horizontal"),
                        QStringLiteral("Y - Vertical"), QString::fromUtf8("Tamaño")});
    vsData->setColumnHidden(Item, true);
    for (int c : {X, Y, Size})
        vsData->setColumnAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    vsData->setColumnFormat(X, shownAs(QStringLiteral("#,###.####")));
    vsData->setColumnFormat(Y, shownAs(QStringLiteral("#,###.####")));
    vsData->setColumnFormat(Size, shownAs(QStringLiteral("#,###")));
    vsData->setEditableColumns({X, Y, Size});
    vsData->setMinimumSize(520, 190);
    connect(vsData, &DataGrid::cellEdited, this, &frmCat_BancosFormatosChData::cellEdited);

    addField(QStringLiteral("Codigo:"), IdFormato);
    addField(QString::fromUtf8("Descripción:"), Descripcion);
    addField(QStringLiteral("Largo en Pulgadas:"), Largo);
    addBody(vsData, 1);
    auto* help = new QLabel(QStringLiteral("Instrucciones: Ingrese los Valores de X, Y y Tamaño  Utilizando valores numericos."), this);
    help->setObjectName(QStringLiteral("lblInstrucciones"));
    addBody(help);
    cImprimir = addButton("cImprimir", QStringLiteral("Imprimir"));
    connect(cImprimir, &QPushButton::clicked, this, &frmCat_BancosFormatosChData::print);
    finish();
    // Enter and Esc in the grid end or cancel the cell being typed
    useEnterEscNavigation(this, {vsData});
}

// Read once per opening (the list's "Modificar"), so that a message box closing over the editor
// never throws away what the user typed.
void frmCat_BancosFormatosChData::load()
{
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=") + sqlNumber(toNumber(IdFormato->text())));
    if (!rs.eof()) {
        Descripcion->setText(rs.text(u"Descripcion"));
        Largo->setText(formatNumber(rs.number(u"Largo"), QStringLiteral("##,##0.00")));
        audit->load(rs);
        readVersion(rs);
    }
    readItems();
}

void frmCat_BancosFormatosChData::readItems()
{
    fillGrid(vsData,
             QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='08', @IdUsuario=") + sqlText(appContext().userId) + QStringLiteral(", @IdFormato=")
                 + sqlNumber(toNumber(IdFormato->text())),
             {QStringLiteral("IdParametro"), QStringLiteral("Detalle"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("F")});
}

// The audit block as stored, leaving the description and length as they are on the screen.
void frmCat_BancosFormatosChData::readAudit()
{
    RecordSet rs = DbCommand::run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=") + sqlNumber(toNumber(IdFormato->text())));
    if (!rs.eof()) {
        audit->load(rs);
        readVersion(rs);
    }
}

void frmCat_BancosFormatosChData::cellEdited(int row, int column)
{
    const QString typed = vsData->value(row, column).toString();
    const QSignalBlocker block(vsData);
    vsData->setValue(row, column, isNumeric(typed) ? formatNumber(toNumber(typed), QStringLiteral("##,##0.00000")) : QStringLiteral("0.00000"));
}

bool frmCat_BancosFormatosChData::saveItems()
{
    QStringList refused;
    for (int row = 1; row <= vsData->dataRows(); ++row) {
        const QString command = QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='09'")
            + QStringLiteral(",@IdFormato=") + sqlNumber(toNumber(IdFormato->text()))
            + QStringLiteral(",@IdParametro=") + sqlNumber(toNumber(vsData->value(row, Item)))
            + QStringLiteral(",@X=") + sqlNumber(toNumber(vsData->value(row, X)))
            + QStringLiteral(",@Y=") + sqlNumber(toNumber(vsData->value(row, Y)))
            + QStringLiteral(",@F=") + sqlNumber(toNumber(vsData->value(row, Size)))
            + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId);
        // each row is its own call: a refused row does not stop the others
        RecordSet rs = DbCommand::run(withVersion(command));
        if (!rs)
            return false;
        if (changedSinceRead(rs)) {
            offerReread(rs.text(u"Error"));
            return false;
        }
        if (const QString error = rs.text(u"Error"); !error.isEmpty())
            refused << error;
        keepVersion(rs);
    }
    if (!refused.isEmpty())
        showError(refused.join(u'\n'));
    return refused.isEmpty();
}

void frmCat_BancosFormatosChData::save()
{
    if (Descripcion->text().trimmed().size() <= 3) {
        showError(QStringLiteral("La descripcion es un campo obligatorio"));
        return;
    }
    const double length = toNumber(Largo->text());
    if (length == 0) {
        showError(QStringLiteral("El largo del formato no puede ser cero"));
        return;
    }
    if (length < 0) {
        showError(QStringLiteral("El largo del formato debe ser mayor que cero"));
        return;
    }
    const QString command = (creating_ ? QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='07'")
                                       : QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='08'") + QStringLiteral(",@IdFormato=")
                                             + sqlNumber(toNumber(IdFormato->text())))
        + QStringLiteral(",@Descripcion=") + sqlText(Descripcion->text())
        + QStringLiteral(",@IdUsuario=") + sqlText(appContext().userId)
        + QStringLiteral(",@Largo=") + sqlNumber(length);
    RecordSet rs;
    if (!saveRecord(command, &rs))
        return;
    const QString stamp = fmtTimestamp(serverNow());
    const QString user = appContext().userId;
    if (creating_) {
        IdFormato->setText(rs.text(u"IdFormato"));
        setTag(IdFormato->text());
        audit->IdUsuarioCrea->setText(user);
        audit->FechaCrea->setText(stamp);
    }
    audit->IdUsuarioModifica->setText(user);
    audit->FechaModifica->setText(stamp);
    if (creating_) {
        // the server made the format's items: from now on this editor changes the format
        readItems();
        creating_ = false;
        appContext().isNewRecord = false;
    } else {
        saveItems();
    }
    saved_ = true;
}

void frmCat_BancosFormatosChData::print()
{
    const bool stored = !creating_ && toNumber(IdFormato->text()) != 0;
    if (stored) {
        saveItems();
        // what was stored, and who changed it last (the description and length stay as typed)
        readItems();
        readAudit();
    }
    // the sample check, with the format on the screen; one not yet created prints as the layout stands
    QWidget* preview = checks::printSampleCheck(stored ? qint64(toNumber(IdFormato->text())) : 0);
    if (auto* w = qobject_cast<Window*>(preview))
        openChild(this, w, WhileOpen::Disabled);
}

void frmCat_BancosFormatosChData::closeEvent(QCloseEvent* e)
{
    EditorWindow::closeEvent(e);
    if (!e->isAccepted())
        return;
    if (saved_)
        emit saved(); // the list shows what was saved
}
