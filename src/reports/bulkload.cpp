/*
 * Loads bank movements from the first sheet of a workbook, one movement per row starting at row 2.
 * A chain of stored-procedure calls checked by status() creates each movement, reads back its key,
 * records its amounts and its accounting line, applies it and settles the customer's receipt. Keys
 * of created movements collect in a map by row and are written to column A of the same file
 * whenever the load ends. A call that answers with a message gets that message shown and its row
 * skipped. A call that fails outright, an unreadable cell or a missing key stops the whole load.
 */
#include "reports/bulkload.h"

#include "core/appcontext.h"
#include "core/dbcommand.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/values.h"
#include "platform/spreadsheet/xlsxcells.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"

#include <QMap>
#include <optional>

namespace {

// The last row a load reads.
constexpr int kLastRow = 100000;
// This is the row bound the load checks, changed only through setBulkLoadLastRowForTesting.
int lastRow = kLastRow;

// Columns of the sheet.
enum {
    // A is 1, so each letter is its column's 1-based number; T is 20.
    A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T
};

// The status a writing call answers: empty when it did its work; otherwise what is shown. A call
// that failed outright (it has shown its error) is `failed`.
struct Answer {
    bool failed = false;
    QString error;
};

// There are three outcomes: no record set means the call failed and reported it, so only `failed`
// is set; an empty set gets a message of its own; otherwise the Error column's text is returned,
// empty on success.
Answer status(const QString& command)
{
    RecordSet rs = DbCommand::run(command);
    if (!rs)
        return {true, QString()};
    if (rs.eof())
        return {false, QStringLiteral("La base de datos no devolvió el resultado de la operación.")};
    return {false, rs.text(u"Error")};
}

// Whole numbers go into commands as plain decimal text passed through sqlKey.
QString whole(qint64 n) { return sqlKey(QString::number(n)); }

} // namespace

// A row of zero or less restores kLastRow.
void setBulkLoadLastRowForTesting(int row) { lastRow = row > 0 ? row : kLastRow; }

void runBulkLoad()
{
    messageBox(QStringLiteral("El archivo de Excel debe contener la informacion en la hoja 1\r"
                              "Debe de cumplir con los requerimientos indicados \r"
                              "en cuanto el sistema encuentre una celda en blanco se detendra\r"),
               QStringLiteral("Info"), MsgIcon::Information);
    const QString path = openFileName(QString(), QStringLiteral("Excel Workbook (*.xlsx)"));
    if (path.isEmpty())
        return; // the dialog was cancelled: nothing to do
    loadMovementsFile(path);
}

void loadMovementsFile(const QString& path)
{
    XlsxReader sheet;
    QString error;
    if (!sheet.open(path, &error)) {
        showError(error);
        return;
    }
    const QString user = sqlText(appContext().userId);
    // Row 1 holds headings, so progress counts last − 1 rows; a sheet ending at row 51 shows 50.
    const int last = std::min(sheet.lastRow(), lastRow);
    // Both are optional so the lambdas below can end them before a message; tell() also starts the
    // busy state again.
    std::optional<BusyState> busy(std::in_place);
    std::optional<Progress> progress(std::in_place, QStringLiteral("Carga de movimientos desde Excel"), std::max(last - 1, 0), false,
                                     QStringLiteral("fila"));
    // Maps each sheet row to its created key, kept as a double for the cell. The map is ordered,
    // so firstKey and lastKey give the row span named in the save error.
    QMap<int, QVariant> keys;

    // A message in the middle of the load is read with the normal pointer.
    auto tell = [&](const QString& message) {
        busy.reset();
        showError(message);
        busy.emplace();
    };
    // The keys written so far go into the file; false when they could not (said).
    auto saveKeys = [&]() {
        if (keys.isEmpty())
            return true; // nothing was created: the file stays as it was
        QString e;
        if (updateXlsxColumnA(path, keys, &e))
            return true;
        showError(QStringLiteral("Los movimientos quedaron creados, pero sus claves no se pudieron guardar en la columna A del archivo "
                                 "(filas %1 a %2). %3")
                      .arg(keys.firstKey())
                      .arg(keys.lastKey())
                      .arg(e));
        return false;
    };
    // The load stops: the keys are kept in the file before the failure is shown.
    auto stop = [&](const QString& message) {
        // Progress closes first, and the keys are saved even on a stop, so the movements already
        // created keep their keys in the file.
        progress.reset();
        saveKeys();
        busy.reset();
        if (!message.isEmpty())
            showError(message);
    };
    auto finish = [&](const QString& message, const QString& title) {
        progress.reset();
        const bool saved = saveKeys();
        busy.reset();
        // The closing message appears only when the keys were written; otherwise the save error is
        // the only thing shown.
        if (saved)
            messageBox(message, title, MsgIcon::Information);
    };

    for (int r = 2; r <= lastRow; ++r) {
        qint64 type = 0, account = 0, number = 0;
        if (!readCellWhole(sheet, r, B, &type, &error))
            return stop(error);
        // A blank cell in B reads as 0 and ends the load normally.
        if (type == 0)
            return finish(QStringLiteral("Carga finalizada"), QStringLiteral("Info"));
        if (!readCellWhole(sheet, r, C, &account, &error) || !readCellWhole(sheet, r, E, &number, &error))
            return stop(error);
        const QString currency = sheet.text(r, D);
        const QDate date = sheet.dateValue(r, F);
        if (!date.isValid())
            return stop(QStringLiteral("La celda %1 debe tener una fecha y tiene \"%2\".").arg(cellName(r, F), sheet.text(r, F)));

        // 1. the movement
        Answer a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=") + whole(type) + QStringLiteral(",@IdBancoCuenta=")
                          + whole(account) + QStringLiteral(",@IdMoneda=") + sqlText(currency) + QStringLiteral(",@Numero=") + whole(number)
                          + QStringLiteral(",@Fecha=") + sqlText(fmtSqlDate(date)) + QStringLiteral(",@IdUsuario=") + user);
        // After a failure, stop() gets an empty message because the call has already shown its
        // error; a refusal message is shown instead, progress reaches this row and the next row
        // starts.
        if (a.failed)
            return stop(QString());
        if (!a.error.isEmpty()) {
            tell(a.error);
            progress->setDone(r - 1);
            continue;
        }
        // 2. its key, into column A
        RecordSet found = DbCommand::run(QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=") + whole(account)
                                         + QStringLiteral(",@IdTipoTransaccion=") + whole(type) + QStringLiteral(",@Numero=") + whole(number));
        if (!found)
            return stop(QString());
        if (found.eof())
            return stop(QStringLiteral("No se encontró el movimiento de la fila %1 (cuenta %2, transacción %3, número %4) después de crearlo.")
                            .arg(r)
                            .arg(account)
                            .arg(type)
                            .arg(number));
        const qint64 id = qint64(found.number(u"IdTabla"));
        found.close();
        // The key is recorded as soon as it is known, so a row refused in a later step still gets
        // its key written to column A.
        keys.insert(r, double(id));
        const QString key = whole(id);

        // 3. the amounts
        double g = 0, h = 0, i = 0, j = 0, k = 0, l = 0;
        if (!readCellNumber(sheet, r, G, &g, &error) || !readCellNumber(sheet, r, H, &h, &error) || !readCellNumber(sheet, r, I, &i, &error)
            || !readCellNumber(sheet, r, J, &j, &error) || !readCellNumber(sheet, r, K, &k, &error) || !readCellNumber(sheet, r, L, &l, &error))
            return stop(error);
        // The four amounts G to J add up; K and L scale the sum. Example: G 100, H 50, I 0, J 0, K
        // 7.5, L 7.6 gives valor 150, total 1,125 and valorLocal 1,140.
        const double valor = g + h + i + j;
        const double total = k * valor;
        const double valorLocal = l * valor;
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=") + key + QStringLiteral(",@vEfectivo=") + sqlNumber(g)
                   + QStringLiteral(",@vChequePropio=") + sqlNumber(h) + QStringLiteral(",@vChequeOtrosLocal=") + sqlNumber(i)
                   + QStringLiteral(",@vChequeOtrosExt=") + sqlNumber(j) + QStringLiteral(",@Valor=") + sqlNumber(valor) + QStringLiteral(",@Total=")
                   + sqlNumber(total) + QStringLiteral(",@Tasa=") + sqlNumber(k) + QStringLiteral(",@TasaConta=") + sqlNumber(l)
                   + QStringLiteral(",@ValorLocal=") + sqlNumber(valorLocal) + QStringLiteral(",@IdUsuario=") + user
                   + QStringLiteral(",@Observaciones=") + sqlText(sheet.text(r, M)) + QStringLiteral(",@Tipo='C',@TipoConcilia=2"));
        if (a.failed)
            return stop(QString());
        if (!a.error.isEmpty()) {
            tell(a.error);
            progress->setDone(r - 1);
            continue;
        }
        // 4. the accounting line on the other side
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=") + key + QStringLiteral(",@Opcion='03',@IdCuenta=") + sqlText(sheet.text(r, Q))
                   + QStringLiteral(",@IdSucursal=") + sqlText(sheet.text(r, N)) + QStringLiteral(",@IdCentroCosto=") + sqlText(sheet.text(r, O))
                   + QStringLiteral(",@IdSeccion=") + sqlText(sheet.text(r, P)) + QStringLiteral(",@Debe=0,@Haber=") + sqlNumber(total));
        if (a.failed)
            return stop(QString());
        if (!a.error.isEmpty()) {
            tell(a.error);
            progress->setDone(r - 1);
            continue;
        }
        // 5. applied
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=") + key + QStringLiteral(",@IdUsuario=") + user);
        if (a.failed)
            return stop(QString());
        if (!a.error.isEmpty()) {
            tell(a.error);
            progress->setDone(r - 1);
            continue;
        }
        // 6. the customer's receipt, settled
        qint64 receipt = 0;
        if (!readCellWhole(sheet, r, S, &receipt, &error))
            return stop(error);
        a = status(QStringLiteral("Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion=") + sqlText(sheet.text(r, R)) + QStringLiteral(",@IdCliente=")
                   + sqlText(sheet.text(r, T)) + QStringLiteral(",@Numero=") + whole(receipt) + QStringLiteral(",@IdUsuario=") + user
                   + QStringLiteral(",@IdMovBanco=") + key);
        if (a.failed)
            return stop(QString());
        // No step follows the receipt, so after its message the row still counts as done.
        if (!a.error.isEmpty())
            tell(a.error);
        progress->setDone(r - 1);
    }
    // the last row was passed without a blank B
    finish(QStringLiteral("Carga Finalizada"), QString());
}
