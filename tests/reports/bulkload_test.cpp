// The bulk load of movements from a spreadsheet (menu option BM09): the six calls of a row in
// their order and exact texts, the keys written into column A of the same file, the refused
// rows, the failures that stop the load with the keys kept, and the file left as it was besides.
#include "support/fixtures.h"
#include "support/workbooks.h"
#include "platform/readers.h"

#include "app/frmMenu.h"
#include "app/screens.h"
#include "companydb/database.h"
#include "base/appcontext.h"
#include "movements/bulkload.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <sys/stat.h>

namespace {

const QString kInstructions = QStringLiteral("El archivo de Excel debe contener la informacion en la hoja 1\r"
                                             "Debe de cumplir con los requerimientos indicados \r"
                                             "en cuanto el sistema encuentre una celda en blanco se detendra\r");
const QString kBadCells = QString::fromUtf8("No se cargó ninguna fila: el archivo tiene celdas que no se pueden cargar. "
                                            "Corríjalas y cargue el archivo de nuevo.");
const QString kRefused = QString::fromUtf8("Estas filas no se cargaron; no dejaron ningún movimiento:");
const QString kAlreadyLoaded = QString::fromUtf8("Estas filas ya estaban cargadas y no se cargaron de nuevo; su clave quedó en la columna A:");

QJsonArray header()
{
    QJsonArray h;
    for (const char* c : {"Llave", "Tipo", "Cuenta", "Moneda", "Numero", "Fecha", "Efectivo", "Propios", "Locales", "Exterior", "Tasa", "TasaConta",
                          "Observaciones", "Sucursal", "CentroCosto", "Seccion", "CuentaContable", "CxC", "Recibo", "Cliente"})
        h.append(QString::fromLatin1(c));
    return h;
}

// A deposit of 100.00 cash and 50.00 own checks on the quetzal account 1, settling receipt `receipt`
// of its customer; `set` changes columns by letter.
QJsonArray row(qint64 number, int receipt, const QJsonObject& set = {})
{
    QJsonObject v{{"B", 1},      {"C", 1},    {"D", "GTQ"}, {"E", number},  {"F", QJsonObject{{"date", "2026-11-20"}}},
                  {"G", 100},    {"H", 50},   {"I", 0},     {"J", 0},       {"K", 1},
                  {"L", 1},      {"M", QString::fromUtf8("Depósito de prueba")},
                  {"N", "01"},   {"Q", "1102001"},          {"R", "RC"},    {"S", receipt},
                  {"T", QStringLiteral("C%1").arg((receipt - 5001) % 7 + 1, 4, 10, QChar(u'0'))}};
    for (auto it = set.begin(); it != set.end(); ++it)
        v[it.key()] = it.value();
    QJsonArray r;
    for (char c = 'A'; c <= 'T'; ++c)
        r.append(v.value(QString(QChar(c))));
    return r;
}

QJsonArray book(std::initializer_list<QJsonArray> rows)
{
    QJsonArray b{header()};
    for (const QJsonArray& r : rows)
        b.append(r);
    return b;
}

QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class BulkLoad : public CompanyTest {
protected:
    void TearDown() override
    {
        setBulkLoadLastRowForTesting(0);
        CompanyTest::TearDown();
    }
    QString path() const { return dir.filePath("carga.xlsx"); }
    // Runs the menu's load on the book: the instructions, the file dialog answered with it.
    void load(const QJsonArray& rows)
    {
        ASSERT_TRUE(writeBook(path(), rows));
        messages.clear();
        messages.files = {path()};
        takeCommands();
        runBulkLoad();
    }
    qint64 keyOf(int account, int type, qint64 number)
    {
        const cdb::Result r = sql(QStringLiteral("SELECT IdTabla FROM BancosMovimientos WHERE IdBancoCuenta = %1 AND IdTipoTransaccion = %2 AND Numero = %3")
                                      .arg(account)
                                      .arg(type)
                                      .arg(number));
        return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
    }
    QString stateOf(qint64 movement)
    {
        const cdb::Result r = sql(QStringLiteral("SELECT Estado FROM BancosMovimientos WHERE IdTabla = %1").arg(movement));
        return r.rows.empty() ? QString() : r.rows[0][0].toString();
    }
    QString receiptOf(int number)
    {
        const cdb::Result r = sql(QStringLiteral("SELECT Estado, IdMovimiento FROM CobrosRecibos WHERE Numero = %1").arg(number));
        return r.rows[0][0].toString() + u'/' + r.rows[0][1].toString();
    }
};

TEST_F(BulkLoad, RowTwoBlankSendsNothingAndSavesTheFileUnchanged)
{
    REQUIRE_OPENPYXL_WRITER();
    ASSERT_TRUE(writeBook(path(), book({row(0, 5002, {{"B", QJsonValue()}}), row(770001, 5003)})));
    const QByteArray before = digest(path());
    messages.files = {path()};
    takeCommands();
    runBulkLoad();
    EXPECT_TRUE(takeCommands().isEmpty());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, kInstructions);
    EXPECT_EQ(messages.shown[0].title, "Info");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.shown[1].text, "Carga finalizada");
    EXPECT_EQ(messages.shown[1].title, "Info");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Information);
    ASSERT_EQ(messages.fileRequests.size(), 1u);
    EXPECT_EQ(messages.fileRequests[0].filter, "Excel Workbook (*.xlsx)");
    EXPECT_FALSE(messages.fileRequests[0].save);
    EXPECT_EQ(digest(path()), before);
    EXPECT_EQ(keyOf(1, 1, 770001), 0);
}

TEST_F(BulkLoad, CancellingTheDialogStopsQuietly)
{
    messages.files.clear();
    takeCommands();
    runBulkLoad();
    EXPECT_EQ(messages.texts(), QStringList({kInstructions}));
    EXPECT_TRUE(takeCommands().isEmpty());
    EXPECT_TRUE(messages.busyChanges.empty());
}

TEST_F(BulkLoad, SixCallsPerRowInOrderWithTheAmountsComputed)
{
    REQUIRE_OPENPYXL_WRITER();
    // a dollar deposit on the dollar account: amounts 100, 50, 0, 0, rate 1, accounting rate 7.5
    load(book({row(770001, 5002, {{"C", 2}, {"D", "USD"}, {"L", 7.5}, {"M", "Pago de O'Brien"}, {"F", "20/11/2026"}})}));
    const qint64 key = keyOf(2, 1, 770001);
    ASSERT_GT(key, 0);
    const QString k = QString::number(key);
    EXPECT_EQ(takeCommands(),
              QStringList({"Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=2,@IdMoneda='USD',@Numero=770001,"
                           "@Fecha='2026-11-20',@IdUsuario='demo'",
                           "Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=2,@IdTipoTransaccion=1,@Numero=770001",
                           "Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=" + k
                               + ",@vEfectivo=100,@vChequePropio=50,@vChequeOtrosLocal=0,@vChequeOtrosExt=0,@Valor=150,@Total=150,@Tasa=1,"
                                 "@TasaConta=7.5,@ValorLocal=1125,@IdUsuario='demo',@Observaciones='Pago de O''Brien',@Tipo='C',@TipoConcilia=2",
                           "Exec cdxSetBancosMovimientos @IdTabla=" + k
                               + ",@Opcion='03',@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',@IdSeccion='',@Debe=0,@Haber=150",
                           "Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=" + k + ",@IdUsuario='demo'",
                           "Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion='RC',@IdCliente='C0002',@Numero=5002,@IdUsuario='demo',"
                           "@IdMovBanco=" + k}));
    EXPECT_EQ(messages.texts(), QStringList({kInstructions, "Carga finalizada"}));
    EXPECT_EQ(stateOf(key), "R");
    EXPECT_EQ(receiptOf(5002), "L/" + k);
    EXPECT_EQ(sql(QStringLiteral("SELECT Observaciones, TipoConcilia FROM BancosMovimientos WHERE IdTabla = %1").arg(key)).rows[0][0].toString(),
              "Pago de O'Brien");
    // busy while it ran, a progress of rows, back to normal at the end
    ASSERT_FALSE(messages.busyChanges.empty());
    EXPECT_TRUE(messages.busyChanges.front());
    EXPECT_FALSE(messages.busyChanges.back());
    ASSERT_GE(messages.progressReports.size(), 2u);
    EXPECT_EQ(messages.progressReports.front().text, "fila 0 de 1");
    EXPECT_EQ(messages.progressReports[messages.progressReports.size() - 2].text, "fila 1 de 1");
    EXPECT_TRUE(messages.progressReports.back().finished);
    EXPECT_EQ(readBackBook(path(), 2), QStringList({"A2=" + k}) + untouchedBookFacts());
}

TEST_F(BulkLoad, EveryRowCarriesItsKeyAndARefusedRowLeavesNothing)
{
    REQUIRE_OPENPYXL_WRITER();
    const QString accountRefused = QString::fromUtf8("La cuenta bancaria no existe o no está activa.");
    load(book({row(770001, 5002),
               row(770002, 5003, {{"C", 70000}}),                // refused at call 1: an account code beyond 16 bits, sent as it is
               row(770003, 5004, {{"F", "21-11-2026"}}),         // a date written as text
               row(770004, 5999),                                // refused at call 6: no such receipt
               row(770005, 5005, {{"G", 0}, {"H", 0}}),          // refused at call 3: no amount
               row(770006, 5006, {{"Q", "1101"}}),               // refused at call 4: a group account
               row(770007, 5007, {{"K", 7.8}, {"D", "USD"}}),    // refused at call 5: with a rate the Haber (the Total) leaves the entry unbalanced
               row(770008, 5008)}));
    // the refused rows are told once, after the load, each by its row and the cell it is about
    EXPECT_EQ(messages.texts(),
              QStringList({kInstructions,
                           kRefused + QStringLiteral("\nFila 3 (celda C3): ") + accountRefused
                               + QString::fromUtf8("\nFila 5 (celda S5): No existe el recibo RC 5999."
                                                   "\nFila 6 (celda G6): El valor no puede ser cero."
                                                   "\nFila 7 (celda Q7): La cuenta contable 1101 no es una cuenta de detalle."
                                                   "\nFila 8 (celda K8): La partida no cuadra: el debe suma 150.00 y el haber 1,170.00."),
                           "Carga finalizada"}));
    EXPECT_EQ(messages.shown[1].title, "Error");
    EXPECT_EQ(messages.underProgress, std::vector<bool>(3, false));
    const QStringList calls = takeCommands();
    // refused at its creation, the row was looked for as one a load posted before, and it was not
    EXPECT_EQ(calls.filter("@IdBancoCuenta=70000,"),
              QStringList({"Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=70000,@IdMoneda='GTQ',@Numero=770002,"
                           "@Fecha='2026-11-20',@IdUsuario='demo'",
                           "Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=70000,@IdTipoTransaccion=1,@Numero=770002"}));
    // the row refused at its last call sent all six, and none of them was kept
    EXPECT_EQ(calls.filter("@Numero=5999,").size(), 1);

    // a refused row is posted not at all: no movement, pending or applied, and no key
    for (qint64 n : {770002, 770004, 770005, 770006, 770007})
        EXPECT_EQ(keyOf(1, 1, n), 0) << n;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero BETWEEN 770001 AND 770008").rows[0][0].toInt(), 3);
    const QString k1 = QString::number(keyOf(1, 1, 770001)), k3 = QString::number(keyOf(1, 1, 770003)), k8 = QString::number(keyOf(1, 1, 770008));
    EXPECT_EQ(readBackBook(path(), 9), QStringList({"A2=" + k1, "A3=None", "A4=" + k3, "A5=None", "A6=None", "A7=None", "A8=None", "A9=" + k8})
                                           + untouchedBookFacts());
    EXPECT_EQ(stateOf(k1.toLongLong()), "R");
    EXPECT_EQ(stateOf(k3.toLongLong()), "R");
    EXPECT_EQ(receiptOf(5008), "L/" + k8);
    EXPECT_EQ(receiptOf(5005), "P/");
    EXPECT_EQ(receiptOf(5006), "P/");
    EXPECT_EQ(receiptOf(5007), "P/");
}

// A file whose rows the database refuses by the thousand gives one list, cut like the list of bad
// cells, and the rows it loaded still get their keys.
TEST_F(BulkLoad, RefusedRowsAreListedInOneMessageCutAfterTwenty)
{
    REQUIRE_OPENPYXL_WRITER();
    QJsonArray b{header()};
    b.append(row(776001, 5002));
    for (int i = 0; i < 22; ++i)
        b.append(row(776100 + i, 5003, {{"C", 70000}}));
    b.append(row(776002, 5004, {{"D", "XXX"}}));
    b.append(row(776003, 5005));
    load(b);
    const QStringList shown = messages.texts();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'\n').toStdString();
    const QStringList lines = shown[1].split(u'\n');
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], kRefused);
    EXPECT_EQ(lines[1], QString::fromUtf8("Fila 3 (celda C3): La cuenta bancaria no existe o no está activa."));
    EXPECT_EQ(lines[20], QString::fromUtf8("Fila 22 (celda C22): La cuenta bancaria no existe o no está activa."));
    EXPECT_EQ(lines[21], QString::fromUtf8("y 3 más.")); // rows 23 and 24, and the currency of row 25
    EXPECT_EQ(shown[2], "Carga finalizada");
    EXPECT_EQ(messages.underProgress, std::vector<bool>(3, false));
    const QStringList back = readBackBook(path(), 26);
    EXPECT_EQ(back.value(0), "A2=" + QString::number(keyOf(1, 1, 776001)));
    EXPECT_EQ(back.value(1), "A3=None");
    EXPECT_EQ(back.value(24), "A26=" + QString::number(keyOf(1, 1, 776003)));

    // a document that exists already, not posted by a load, is refused at its number
    db("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=1,@IdMoneda='GTQ',@Numero=776005,"
       "@Fecha='2026-11-20',@IdUsuario='demo'");
    load(book({row(776005, 5006), row(776006, 5006, {{"D", "XXX"}})}));
    EXPECT_EQ(messages.texts().value(1),
              kRefused + QString::fromUtf8("\nFila 2 (celda E2): Ya existe el documento No. 776005 en esta cuenta y transacción."
                                           "\nFila 3 (celda D3): La moneda \"XXX\" no existe o no está activa."));
}

// Every cell is read before the first call: a file with a bad cell sends nothing and says which
// cells are bad, all of them in one message; the corrected file then loads whole.
TEST_F(BulkLoad, ABadCellSendsNothingAndTheCorrectedFileLoads)
{
    REQUIRE_OPENPYXL_WRITER();
    const struct {
        QJsonObject set;
        QString message;
    } cases[] = {
        {{{"B", "uno"}}, QString::fromUtf8("La celda B4 debe tener un número y tiene \"uno\".")},
        {{{"F", "mañana"}}, QString::fromUtf8("La celda F4 debe tener una fecha y tiene \"mañana\".")},
        {{{"E", 12.5}}, QString::fromUtf8("La celda E4 debe tener un número entero y tiene \"12.5\".")},
        {{{"G", "cien"}}, QString::fromUtf8("La celda G4 debe tener un número y tiene \"cien\".")},
        {{{"L", "siete"}}, QString::fromUtf8("La celda L4 debe tener un número y tiene \"siete\".")},
        {{{"S", "RC-1"}}, QString::fromUtf8("La celda S4 debe tener un número y tiene \"RC-1\".")},
        {{{"E", 771000}}, QString::fromUtf8("La celda E4 repite el documento No. %1 de la fila 2 (misma cuenta y transacción).")},
    };
    qint64 number = 771000;
    for (const auto& c : cases) {
        const qint64 first = number, second = number + 1, third = number + 2;
        QJsonObject set = c.set;
        QString message = c.message;
        if (message.contains("%1")) { // the third row repeats the first one's document
            set["E"] = first;
            message = message.arg(first);
        }
        SCOPED_TRACE(message.toStdString());
        const std::size_t busyBefore = messages.busyChanges.size();
        load(book({row(first, 5002), row(second, 5003), row(third, 5004, set)}));
        EXPECT_EQ(takeCommands(), QStringList());
        ASSERT_EQ(messages.texts(), QStringList({kInstructions, kBadCells + u'\n' + message}));
        EXPECT_EQ(messages.shown.back().title, "Error");
        EXPECT_EQ(messages.busyChanges.size(), busyBefore); // nothing ran
        EXPECT_EQ(readBackBook(path(), 4), QStringList({"A2=None", "A3=None", "A4=None"}) + untouchedBookFacts());
        EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero BETWEEN %1 AND %2").arg(first).arg(third)).rows[0][0].toInt(), 0);

        // the corrected file loads every row
        load(book({row(first, 5002), row(second, 5003), row(third, 5004)}));
        EXPECT_EQ(messages.texts(), QStringList({kInstructions, "Carga finalizada"}));
        EXPECT_EQ(readBackBook(path(), 4), QStringList({"A2=" + QString::number(keyOf(1, 1, first)), "A3=" + QString::number(keyOf(1, 1, second)),
                                                        "A4=" + QString::number(keyOf(1, 1, third))})
                                               + untouchedBookFacts());
        EXPECT_EQ(stateOf(keyOf(1, 1, third)), "R");
        // the next case starts again from receipts not yet settled and numbers not yet used
        sql("UPDATE CobrosRecibos SET Estado = 'P', IdMovimiento = NULL WHERE Numero IN (5002, 5003, 5004)");
        number += 10;
    }
}

TEST_F(BulkLoad, EveryBadCellIsListedInOneMessage)
{
    REQUIRE_OPENPYXL_WRITER();
    // several bad cells of several rows, in the order of the sheet
    load(book({row(774001, 5002, {{"G", "cien"}, {"K", "uno"}}), row(774002, 5003, {{"F", "ayer"}}), row(774001, 5004)}));
    EXPECT_EQ(takeCommands(), QStringList());
    EXPECT_EQ(messages.texts().value(1),
              kBadCells + QString::fromUtf8("\nLa celda G2 debe tener un número y tiene \"cien\"."
                                            "\nLa celda K2 debe tener un número y tiene \"uno\"."
                                            "\nLa celda F3 debe tener una fecha y tiene \"ayer\"."
                                            "\nLa celda E4 repite el documento No. 774001 de la fila 2 (misma cuenta y transacción)."));
    // a long list is cut after twenty cells
    QJsonArray b{header()};
    for (int i = 0; i < 25; ++i)
        b.append(row(774100 + i, 5002, {{"H", "cincuenta"}}));
    load(b);
    const QStringList lines = messages.texts().value(1).split(u'\n');
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[1], QString::fromUtf8("La celda H2 debe tener un número y tiene \"cincuenta\"."));
    EXPECT_EQ(lines[20], QString::fromUtf8("La celda H21 debe tener un número y tiene \"cincuenta\"."));
    EXPECT_EQ(lines[21], QString::fromUtf8("y 5 más."));
    EXPECT_EQ(takeCommands(), QStringList());
}

// Loading a loaded file again posts nothing twice: its rows are listed once as already loaded and
// keep their keys.
TEST_F(BulkLoad, LoadingAgainListsTheRowsAlreadyLoaded)
{
    REQUIRE_OPENPYXL_WRITER();
    load(book({row(772001, 5002), row(772002, 5003)}));
    const QStringList first = readBackBook(path(), 3);
    const qint64 k1 = keyOf(1, 1, 772001), k2 = keyOf(1, 1, 772002);
    messages.clear();
    messages.files = {path()};
    takeCommands();
    runBulkLoad();
    EXPECT_EQ(messages.texts().mid(1),
              QStringList({kAlreadyLoaded + QStringLiteral("\nFila 2: movimiento %1\nFila 3: movimiento %2").arg(k1).arg(k2), "Carga finalizada"}));
    EXPECT_EQ(messages.shown[1].title, "Info");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Information);
    // each row tried its creation, was refused, and was found as a load's
    EXPECT_EQ(takeCommands().filter("Exec cdxSetBancosMovimientos @Opcion='02'"), QStringList());
    EXPECT_EQ(readBackBook(path(), 3), first);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero IN (772001, 772002)").rows[0][0].toInt(), 2);

    // the same document numbers with another amount or date are other rows: refused, never taken as loaded
    load(book({row(772001, 5002, {{"G", 101}}), row(772002, 5003, {{"F", QJsonObject{{"date", "2026-11-21"}}}})}));
    const QString exists = QString::fromUtf8("Ya existe el documento No. %1 en esta cuenta y transacción.");
    EXPECT_EQ(messages.texts().filter("Fila"),
              QStringList({QString::fromUtf8("Estas filas no se cargaron; no dejaron ningún movimiento:\nFila 2 (celda E2): ") + exists.arg(772001) + "\n" + QString::fromUtf8("Fila 3 (celda E3): ")
                           + exists.arg(772002)}))
        << messages.texts().join("|").toStdString();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero IN (772001, 772002)").rows[0][0].toInt(), 2);
}

// A load that stopped half-way (its keys never reached the file) is completed by loading the same
// file again: the rows posted before get their keys back, the others are posted.
TEST_F(BulkLoad, AnInterruptedLoadIsCompletedByLoadingTheFileAgain)
{
    REQUIRE_OPENPYXL_WRITER();
    load(book({row(775001, 5002), row(775002, 5003)}));
    const qint64 k1 = keyOf(1, 1, 775001), k2 = keyOf(1, 1, 775002);
    // the whole file, without any key, as the interrupted load left it
    load(book({row(775001, 5002), row(775002, 5003), row(775003, 5004), row(775004, 5005)}));
    const qint64 k3 = keyOf(1, 1, 775003), k4 = keyOf(1, 1, 775004);
    ASSERT_GT(k3, 0);
    ASSERT_GT(k4, 0);
    EXPECT_EQ(messages.texts().mid(1),
              QStringList({kAlreadyLoaded + QStringLiteral("\nFila 2: movimiento %1\nFila 3: movimiento %2").arg(k1).arg(k2), "Carga finalizada"}));
    EXPECT_EQ(readBackBook(path(), 5), QStringList({QStringLiteral("A2=%1").arg(k1), QStringLiteral("A3=%1").arg(k2), QStringLiteral("A4=%1").arg(k3),
                                                    QStringLiteral("A5=%1").arg(k4)})
                                           + untouchedBookFacts());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero BETWEEN 775001 AND 775004").rows[0][0].toInt(), 4);
    EXPECT_EQ(receiptOf(5005), "L/" + QString::number(k4));
    // a movement of the same number that no load made is refused as before, not taken as loaded
    sql("UPDATE BancosMovimientos SET TipoConcilia = 1 WHERE Numero = 775001");
    load(book({row(775001, 5002)}));
    EXPECT_EQ(messages.texts().mid(1),
              QStringList({kRefused + QString::fromUtf8("\nFila 2 (celda E2): Ya existe el documento No. 775001 en esta cuenta y transacción."),
                           "Carga finalizada"}));
}

// The workbook is replaced in one step (a new file renamed over the old one), never written in place.
TEST_F(BulkLoad, TheWorkbookIsReplacedByARename)
{
    REQUIRE_OPENPYXL_WRITER();
    ASSERT_TRUE(writeBook(path(), book({row(776001, 5002)})));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
    messages.files = {path()};
    runBulkLoad();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{"carga.xlsx*"}, QDir::Files), QStringList({"carga.xlsx"})); // nothing left beside it
    EXPECT_EQ(readBackBook(path(), 2), QStringList({"A2=" + QString::number(keyOf(1, 1, 776001))}) + untouchedBookFacts());
}

TEST_F(BulkLoad, PassingTheLastRowEndsWithTheCapitalMessage)
{
    REQUIRE_OPENPYXL_WRITER();
    setBulkLoadLastRowForTesting(3);
    load(book({row(773001, 5002), row(773002, 5003), row(773003, 5004)}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Carga Finalizada");
    EXPECT_EQ(messages.shown[1].title, "");
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Information);
    EXPECT_GT(keyOf(1, 1, 773002), 0);
    EXPECT_EQ(keyOf(1, 1, 773003), 0);
    const QStringList back = readBackBook(path(), 4);
    EXPECT_EQ(back.mid(2, 2), QStringList({"A4=None", untouchedBookFacts().front()}));
}

TEST_F(BulkLoad, TheSampleFileSettlesDemoReceipts)
{
    const QString sample = QStringLiteral(CALDORA_SOURCE_DIR "/samples/carga_movimientos.xlsx");
    ASSERT_TRUE(QFile::exists(sample));
    ASSERT_TRUE(QFile::copy(sample, path()));
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    const int before = sql("SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L'").rows[0][0].toInt();
    messages.files = {path()};
    runBulkLoad();
    EXPECT_EQ(messages.texts(), QStringList({kInstructions, "Carga finalizada"}));
    const cdb::Result settled =
        sql("SELECT r.Numero, m.IdTabla, m.Estado FROM CobrosRecibos r JOIN BancosMovimientos m ON m.IdTabla = r.IdMovimiento "
            "WHERE r.Estado = 'L' AND m.TipoConcilia = 2 ORDER BY r.Numero");
    ASSERT_GE(settled.rows.size(), 3u);
    EXPECT_EQ(int(settled.rows.size()) + before, sql("SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L'").rows[0][0].toInt());
    QStringList keys;
    for (std::size_t i = 0; i < settled.rows.size(); ++i) {
        EXPECT_EQ(settled.rows[i][2].toString(), "R");
        keys << QStringLiteral("A%1=%2").arg(i + 2).arg(settled.rows[i][1].toLongLong());
    }
    REQUIRE_OPENPYXL();
    EXPECT_EQ(readBackBook(path(), int(settled.rows.size()) + 1, false), keys);
}

TEST_F(BulkLoad, MenuOptionRunsTheLoadAndShowsTheMenuAgain)
{
    registerScreens();
    auto* menu = new frmMenu;
    openChild(nullptr, menu);
    settle();
    messages.files.clear();
    menu->openOption("BM09");
    settle();
    EXPECT_EQ(messages.texts(), QStringList({kInstructions}));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isEnabled());
    menu->close();
}

// A workstation killed in the middle of a load, as a separate process: no row is left half-posted,
// the file is whole, and loading the same file again completes the load.
class BulkLoadKilled : public CompanyDbTest {};

TEST_P(BulkLoadKilled, NoRowIsLeftHalfPostedAndLoadingAgainCompletesIt)
{
    REQUIRE_OPENPYXL_WRITER();
    const int n = 500;
    // receipts of their own for every row
    QStringList receipts;
    for (int i = 1; i <= n; ++i)
        receipts << QStringLiteral("(%1, %2, 'Cliente de prueba', '2026-11-01', 'GTQ', 1500000, 'P', 'RC', 'C0001')").arg(1000 + i).arg(6000 + i);
    sql("INSERT INTO CobrosRecibos (IdRecibo, Numero, Cliente, Fecha, IdMoneda, Monto, Estado, CxC_Transaccion, IdCliente) VALUES " + receipts.join(u','));
    QJsonArray b{header()};
    for (int i = 1; i <= n; ++i)
        b.append(row(777000 + i, 6000 + i, {{"T", "C0001"}}));
    const QString path = dir.filePath("carga.xlsx");
    ASSERT_TRUE(writeBook(path, b));
    cdb::Database::closeAll(); // the process starts from what is on the disk

    // Three workstations in turn load the file and are killed, each some way into a row after
    // twenty more rows: every movement left behind is a whole row.
    const QString mine = "SELECT m.IdTabla FROM BancosMovimientos m WHERE m.Numero BETWEEN 777001 AND 777500";
    int posted = 0;
    QRandomGenerator random(20261213);
    for (int kill = 0; kill < 3; ++kill) {
        SCOPED_TRACE(kill);
        QProcess p;
        p.start(QStringLiteral(CALDORA_BULKLOAD_PROCESS), {dbPath, path});
        ASSERT_TRUE(p.waitForStarted(10000));
        int done = 0;
        QByteArray out;
        while (done < posted + 20 && p.state() == QProcess::Running) {
            p.waitForReadyRead(20000);
            out += p.readAllStandardOutput();
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("fila\t"))
                    done = std::max(done, line.mid(5).toInt());
        }
        QThread::usleep(random.bounded(3000)); // somewhere in the middle of the next row
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "the load ended before it was killed";
        cdb::Database::closeAll();

        // every movement the load left is a whole row: applied, with its accounting line, settling its receipt
        const int now = sql("SELECT COUNT(*) FROM (" + mine + ") x").rows[0][0].toInt();
        EXPECT_GE(now, posted + 20);
        EXPECT_LT(now, n);
        posted = now;
        EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero BETWEEN 777001 AND 777500 AND Estado = 'R'").rows[0][0].toInt(), posted);
        EXPECT_EQ(sql("SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L' AND IdMovimiento IN (" + mine + ")").rows[0][0].toInt(), posted);
        EXPECT_EQ(sql("SELECT COUNT(DISTINCT d.IdMovimiento) FROM BancosMovimientosDiario d WHERE d.IdCuenta = '1102001' AND d.IdMovimiento IN (" + mine
                      + ")")
                      .rows[0][0]
                      .toInt(),
                  posted);
        // the workbook was never written: openpyxl reads it whole, without keys
        EXPECT_EQ(readBackBook(path, 3), QStringList({"A2=None", "A3=None"}) + untouchedBookFacts());
        cdb::Database::closeAll();
    }

    // the same file again: the rows posted before are listed and keep their movements, the rest are posted
    messages.clear();
    loadMovementsFile(path);
    const QStringList shown = messages.texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(kAlreadyLoaded + "\nFila 2: movimiento ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("y %1 más.").arg(posted - 20))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], "Carga finalizada");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero BETWEEN 777001 AND 777500 AND Estado = 'R'").rows[0][0].toInt(), n);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM CobrosRecibos WHERE Estado = 'L' AND Numero BETWEEN 6001 AND 6500").rows[0][0].toInt(), n);
    const cdb::Result keys = sql("SELECT IdTabla FROM BancosMovimientos WHERE Numero BETWEEN 777001 AND 777500 ORDER BY Numero");
    QStringList expected;
    for (std::size_t i = 0; i < keys.rows.size(); ++i)
        expected << QStringLiteral("A%1=%2").arg(i + 2).arg(keys.rows[i][0].toLongLong());
    EXPECT_EQ(readBackBook(path, n + 1, false), expected);
}

BOTH_BACKENDS(BulkLoadKilled);
