#include "movements/bulkload.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/formats.h"
#include "widgets/messages.h"
#include "base/values.h"
#include "platform/spreadsheet/xlsxcells.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xlsxupdate.h"

#include <cmath>
#include <QHash>
#include <QMap>
#include <optional>

namespace {

// The last row a load reads.
constexpr int kLastRow = 100000;
int lastRow = kLastRow;

// Columns of the sheet.
enum {
    A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T
};

// The status a writing call answers: empty when it did its work; otherwise what is shown. A call
// that failed outright (its error is shown when the row's unit ends) is `failed`.
struct Answer {
    bool failed = false;
    QString error;
};

Answer status(const QString& command)
{
    RecordSet rs = DbCommand::run(command);
    if (!rs)
        return {true, QString()};
    if (rs.eof())
        return {false, QStringLiteral("La base de datos no devolvió el resultado de la operación.")};
    return {false, rs.text(u"Error")};
}

QString whole(qint64 n) { return sqlKey(QString::number(n)); }

// One row of the sheet, every cell read and checked before anything is sent.
struct Row {
    int r = 0;
    qint64 type = 0, account = 0, number = 0, receipt = 0;
    QString currency;
    QDate date;
    double g = 0, h = 0, i = 0, j = 0, k = 0, l = 0;
    QString remarks, branch, costCentre, section, ledgerAccount, receivables, customer;
};

// At most this many bad cells are listed one by one; the rest are counted.
constexpr int kListed = 20;

QString listed(const QString& heading, const QStringList& lines)
{
    QString text = heading;
    for (qsizetype n = 0; n < lines.size() && n < kListed; ++n)
        text += u'\n' + lines[n];
    if (lines.size() > kListed)
        text += QStringLiteral("\ny %1 más.").arg(lines.size() - kListed);
    return text;
}

// How a row's unit of work ended.
enum class Outcome { Posted, AlreadyLoaded, Refused, Failed };

// The call of a row's unit of work that refused it.
enum class Call { Movement, Amounts, Ledger, Apply, Receipt };

// The column of the cell a refusal is about: the call that refused the row, then what it says.
int refusedColumn(Call call, const QString& m)
{
    auto says = [&](const char* what) { return m.contains(QString::fromUtf8(what), Qt::CaseInsensitive); };
    if (says("no tiene asignada la transacción") || says("tipo del movimiento"))
        return B;
    switch (call) {
    case Call::Movement:
        if (says("documento"))
            return E;
        if (says("moneda"))
            return D;
        if (says("La transacción"))
            return B;
        return C;
    case Call::Amounts:
        if (says("cuenta bancaria"))
            return C;
        if (says("tasa de cambio") || says("valor en banco"))
            return K;
        if (says("tasa contable"))
            return L;
        if (says("observaciones"))
            return M;
        return G;
    case Call::Ledger:
        if (says("sección"))
            return P;
        if (says("centro de costo"))
            return O;
        if (says("sucursal"))
            return N;
        return Q;
    case Call::Apply:
        if (says("tasa contable"))
            return L;
        if (says("no tiene valor"))
            return G;
        return K; // an entry that does not balance: the Haber is the value by the rate
    case Call::Receipt:
        if (says("del cliente"))
            return T;
        return S;
    }
    return B;
}

} // namespace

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

    // Every cell is read and checked before the first call: a file with a bad cell sends nothing.
    std::vector<Row> rows;
    QStringList bad;
    bool endedByBlank = false;
    {
        QHash<QString, int> documents; // account, type and number -> the first row that carries them
        for (int r = 2; r <= lastRow; ++r) {
            Row row;
            row.r = r;
            if (!readCellWhole(sheet, r, B, &row.type, &error)) {
                bad << error;
                continue;
            }
            if (row.type == 0) {
                endedByBlank = true;
                break;
            }
            auto whole = [&](int col, qint64* v) {
                if (!readCellWhole(sheet, r, col, v, &error))
                    bad << error;
            };
            auto number = [&](int col, double* v) {
                if (!readCellNumber(sheet, r, col, v, &error))
                    bad << error;
            };
            whole(C, &row.account);
            whole(E, &row.number);
            row.currency = sheet.text(r, D);
            row.date = sheet.dateValue(r, F);
            if (!row.date.isValid())
                bad << QStringLiteral("La celda %1 debe tener una fecha y tiene \"%2\".").arg(cellName(r, F), sheet.text(r, F));
            number(G, &row.g);
            number(H, &row.h);
            number(I, &row.i);
            number(J, &row.j);
            number(K, &row.k);
            number(L, &row.l);
            whole(S, &row.receipt);
            row.remarks = sheet.text(r, M);
            row.branch = sheet.text(r, N);
            row.costCentre = sheet.text(r, O);
            row.section = sheet.text(r, P);
            row.ledgerAccount = sheet.text(r, Q);
            row.receivables = sheet.text(r, R);
            row.customer = sheet.text(r, T);
            const QString document = QStringLiteral("%1/%2/%3").arg(row.account).arg(row.type).arg(row.number);
            if (const auto first = documents.constFind(document); first != documents.cend())
                bad << QStringLiteral("La celda %1 repite el documento No. %2 de la fila %3 (misma cuenta y transacción).")
                           .arg(cellName(r, E))
                           .arg(row.number)
                           .arg(*first);
            else
                documents.insert(document, r);
            rows.push_back(std::move(row));
        }
    }
    if (!bad.isEmpty()) {
        showError(listed(QStringLiteral("No se cargó ninguna fila: el archivo tiene celdas que no se pueden cargar. "
                                        "Corríjalas y cargue el archivo de nuevo."),
                         bad));
        return;
    }

    std::optional<BusyState> busy(std::in_place);
    std::optional<Progress> progress(std::in_place, QStringLiteral("Carga de movimientos desde Excel"),
                                     int(rows.size()), false, QStringLiteral("fila"));
    QMap<int, QVariant> keys;
    QStringList alreadyLoaded;
    QStringList refused; // "Fila 5 (celda C5): ...", told once the load has ended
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
    // Rows loaded before, by this load or one that was interrupted: one list.
    auto tellAlreadyLoaded = [&]() {
        if (!alreadyLoaded.isEmpty())
            messageBox(listed(QStringLiteral("Estas filas ya estaban cargadas y no se cargaron de nuevo; su clave quedó en la columna A:"),
                              alreadyLoaded),
                       QStringLiteral("Info"), MsgIcon::Information);
    };
    // Rows the database refused: one list, after the load, never one box each.
    auto tellRefused = [&]() {
        if (!refused.isEmpty())
            showError(listed(QStringLiteral("Estas filas no se cargaron; no dejaron ningún movimiento:"), refused));
    };
    // The load stops: the keys are kept in the file before the failure is shown.
    auto stop = [&](const QString& message) {
        progress.reset();
        saveKeys();
        busy.reset();
        tellAlreadyLoaded();
        tellRefused();
        if (!message.isEmpty())
            showError(message);
    };
    auto finish = [&](const QString& message, const QString& title) {
        progress.reset();
        const bool saved = saveKeys();
        busy.reset();
        tellAlreadyLoaded();
        tellRefused();
        if (saved)
            messageBox(message, title, MsgIcon::Information);
    };

    // One row: its six calls in one unit of work, kept whole or not at all. Nothing is shown while the
    // unit is open; *message says what to show once it has ended.
    auto post = [&](const Row& row, qint64* id, QString* message, Call* call) -> Outcome {
        UnitOfWork unit;
        if (!unit)
            return Outcome::Failed;
        // 1. the movement
        Answer a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=") + whole(row.type)
                          + QStringLiteral(",@IdBancoCuenta=") + whole(row.account) + QStringLiteral(",@IdMoneda=") + sqlText(row.currency)
                          + QStringLiteral(",@Numero=") + whole(row.number) + QStringLiteral(",@Fecha=") + sqlText(fmtSqlDate(row.date))
                          + QStringLiteral(",@IdUsuario=") + user);
        if (a.failed)
            return Outcome::Failed;
        const QString find = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=") + whole(row.account)
            + QStringLiteral(",@IdTipoTransaccion=") + whole(row.type) + QStringLiteral(",@Numero=") + whole(row.number);
        if (!a.error.isEmpty()) {
            // a row a load posted before (this file, loaded again after an interruption) is not posted twice
            RecordSet found = DbCommand::run(find);
            if (!found)
                return Outcome::Failed;
            // (the same document with other amounts or another date is a different row: refused as it came)
            const bool same = !found.eof() && found.number(u"TipoConcilia") == 2
                && std::llround(found.number(u"Valor") * 10000) == std::llround((row.g + row.h + row.i + row.j) * 10000)
                && found.dateTime(u"Fecha").date() == row.date;
            if (same) {
                *id = qint64(found.number(u"IdTabla"));
                return Outcome::AlreadyLoaded;
            }
            *message = a.error;
            *call = Call::Movement;
            return Outcome::Refused;
        }
        // 2. its key, for column A
        RecordSet found = DbCommand::run(find);
        if (!found)
            return Outcome::Failed;
        if (found.eof()) {
            *message = QStringLiteral("No se encontró el movimiento de la fila %1 (cuenta %2, transacción %3, número %4) después de crearlo.")
                           .arg(row.r)
                           .arg(row.account)
                           .arg(row.type)
                           .arg(row.number);
            return Outcome::Failed;
        }
        *id = qint64(found.number(u"IdTabla"));
        found.close();
        const QString key = whole(*id);

        // 3. the amounts
        const double valor = row.g + row.h + row.i + row.j;
        const double total = row.k * valor;
        const double valorLocal = row.l * valor;
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=") + key + QStringLiteral(",@vEfectivo=") + sqlNumber(row.g)
                   + QStringLiteral(",@vChequePropio=") + sqlNumber(row.h) + QStringLiteral(",@vChequeOtrosLocal=") + sqlNumber(row.i)
                   + QStringLiteral(",@vChequeOtrosExt=") + sqlNumber(row.j) + QStringLiteral(",@Valor=") + sqlNumber(valor) + QStringLiteral(",@Total=")
                   + sqlNumber(total) + QStringLiteral(",@Tasa=") + sqlNumber(row.k) + QStringLiteral(",@TasaConta=") + sqlNumber(row.l)
                   + QStringLiteral(",@ValorLocal=") + sqlNumber(valorLocal) + QStringLiteral(",@IdUsuario=") + user
                   + QStringLiteral(",@Observaciones=") + sqlText(row.remarks) + QStringLiteral(",@Tipo='C',@TipoConcilia=2"));
        if (a.failed)
            return Outcome::Failed;
        if (!a.error.isEmpty())
            return *message = a.error, *call = Call::Amounts, Outcome::Refused;
        // 4. the accounting line on the other side
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @IdTabla=") + key + QStringLiteral(",@Opcion='03',@IdCuenta=") + sqlText(row.ledgerAccount)
                   + QStringLiteral(",@IdSucursal=") + sqlText(row.branch) + QStringLiteral(",@IdCentroCosto=") + sqlText(row.costCentre)
                   + QStringLiteral(",@IdSeccion=") + sqlText(row.section) + QStringLiteral(",@Debe=0,@Haber=") + sqlNumber(total));
        if (a.failed)
            return Outcome::Failed;
        if (!a.error.isEmpty())
            return *message = a.error, *call = Call::Ledger, Outcome::Refused;
        // 5. applied
        a = status(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=") + key + QStringLiteral(",@IdUsuario=") + user);
        if (a.failed)
            return Outcome::Failed;
        if (!a.error.isEmpty())
            return *message = a.error, *call = Call::Apply, Outcome::Refused;
        // 6. the customer's receipt, settled
        a = status(QStringLiteral("Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion=") + sqlText(row.receivables) + QStringLiteral(",@IdCliente=")
                   + sqlText(row.customer) + QStringLiteral(",@Numero=") + whole(row.receipt) + QStringLiteral(",@IdUsuario=") + user
                   + QStringLiteral(",@IdMovBanco=") + key);
        if (a.failed)
            return Outcome::Failed;
        if (!a.error.isEmpty())
            return *message = a.error, *call = Call::Receipt, Outcome::Refused;
        // the whole row in one durable commit
        return unit.commit() ? Outcome::Posted : Outcome::Failed;
    };

    for (const Row& row : rows) {
        qint64 id = 0;
        QString message;
        Call call = Call::Movement;
        switch (post(row, &id, &message, &call)) {
        case Outcome::Posted:
            keys.insert(row.r, double(id));
            break;
        case Outcome::AlreadyLoaded:
            keys.insert(row.r, double(id));
            alreadyLoaded << QStringLiteral("Fila %1: movimiento %2").arg(row.r).arg(id);
            break;
        case Outcome::Refused: // the row left nothing behind
            refused << QStringLiteral("Fila %1 (celda %2): %3").arg(row.r).arg(cellName(row.r, refusedColumn(call, message)), message);
            break;
        case Outcome::Failed:
            return stop(message);
        }
        progress->setDone(row.r - 1);
    }
    if (endedByBlank)
        return finish(QStringLiteral("Carga finalizada"), QStringLiteral("Info"));
    // the last row was passed without a blank B
    finish(QStringLiteral("Carga Finalizada"), QString());
}
