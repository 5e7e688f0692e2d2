// The bulk load of movements from a spreadsheet (menu option BM09): the six calls of a row in
// their order and exact texts, the keys written into column A of the same file, the refused
// rows, the failures that stop the load with the keys kept, and the file left as it was besides.
#include "support/fixtures.h"
#include "support/workbooks.h"
#include "platform/readers.h"

#include "app/frmMenu.h"
#include "app/screens.h"
#include "core/appcontext.h"
#include "reports/bulkload.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>

namespace {

const QString kInstructions = QStringLiteral("El archivo de Excel debe contener la informacion en la hoja 1\r"
                                             "Debe de cumplir con los requerimientos indicados \r"
                                             "en cuanto el sistema encuentre una celda en blanco se detendra\r");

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

TEST_F(BulkLoad, EveryRowCarriesItsKeyAndARefusedRowNone)
{
    REQUIRE_OPENPYXL_WRITER();
    const QString accountRefused = QString::fromUtf8("La cuenta bancaria no existe o no está activa.");
    load(book({row(770001, 5002),
               row(770002, 5003, {{"C", 70000}}),                // refused at call 1: an account code beyond 16 bits, sent as it is
               row(770003, 5004, {{"F", "21-11-2026"}}),         // a date written as text
               row(770004, 5999),                                // refused at call 6: no such receipt; the movement stays applied
               row(770005, 5005, {{"G", 0}, {"H", 0}}),          // refused at call 3: no amount
               row(770006, 5006, {{"Q", "1101"}}),               // refused at call 4: a group account
               row(770007, 5007, {{"K", 7.8}, {"D", "USD"}}),    // refused at call 5: with a rate the Haber (the Total) leaves the entry unbalanced
               row(770008, 5008)}));
    const QStringList shown = messages.texts();
    ASSERT_EQ(shown.size(), 7) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown[1], accountRefused);
    EXPECT_EQ(shown[2], QString::fromUtf8("No existe el recibo RC 5999."));
    EXPECT_EQ(shown[3], QString::fromUtf8("El valor no puede ser cero."));
    EXPECT_EQ(shown[4], QString::fromUtf8("La cuenta contable 1101 no es una cuenta de detalle."));
    EXPECT_EQ(shown[5], QString::fromUtf8("La partida no cuadra: el debe suma 150.00 y el haber 1,170.00."));
    EXPECT_EQ(shown[6], "Carga finalizada");
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(messages.shown[size_t(i)].title, "Error");
    const QStringList calls = takeCommands();
    EXPECT_EQ(calls.filter("@IdBancoCuenta=70000,").size(), 1);

    QStringList expected;
    for (qint64 n : {770001, 770002, 770003, 770004, 770005, 770006, 770007, 770008}) {
        const qint64 key = keyOf(1, 1, n);
        expected << QStringLiteral("A%1=%2").arg(n - 770001 + 2).arg(key ? QString::number(key) : QStringLiteral("None"));
    }
    EXPECT_EQ(expected[1], "A3=None");
    EXPECT_EQ(readBackBook(path(), 9), expected + untouchedBookFacts());
    EXPECT_EQ(stateOf(keyOf(1, 1, 770001)), "R");
    EXPECT_EQ(stateOf(keyOf(1, 1, 770003)), "R");
    EXPECT_EQ(stateOf(keyOf(1, 1, 770004)), "R");
    EXPECT_EQ(stateOf(keyOf(1, 1, 770005)), "P");
    EXPECT_EQ(stateOf(keyOf(1, 1, 770006)), "P");
    EXPECT_EQ(stateOf(keyOf(1, 1, 770007)), "P");
    EXPECT_EQ(receiptOf(5008), "L/" + QString::number(keyOf(1, 1, 770008)));
    EXPECT_EQ(receiptOf(5006).left(2), "P/");
}

TEST_F(BulkLoad, AFailureStopsTheLoadAndKeepsTheKeysWritten)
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
    };
    qint64 number = 771000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const qint64 first = ++number, second = ++number, third = ++number, fourth = ++number;
        load(book({row(first, 5002), row(second, 5003), row(third, 5004, c.set), row(fourth, 5005)}));
        ASSERT_EQ(messages.texts(), QStringList({kInstructions, c.message}));
        EXPECT_EQ(messages.shown.back().title, "Error");
        EXPECT_FALSE(messages.busyChanges.back());
        const QString thirdKey = c.set.contains("G") ? QString::number(keyOf(1, 1, third)) : QStringLiteral("None");
        EXPECT_EQ(readBackBook(path(), 5), QStringList({"A2=" + QString::number(keyOf(1, 1, first)), "A3=" + QString::number(keyOf(1, 1, second)),
                                                        "A4=" + thirdKey, "A5=None"})
                                               + untouchedBookFacts());
        EXPECT_EQ(keyOf(1, 1, fourth), 0);
        // a second run refuses the rows already loaded and creates nothing twice
        sql("UPDATE CobrosRecibos SET Estado = 'P', IdMovimiento = NULL WHERE Numero IN (5002, 5003, 5004)");
    }
}

TEST_F(BulkLoad, LoadingAgainRefusesTheRowsAlreadyLoaded)
{
    REQUIRE_OPENPYXL_WRITER();
    load(book({row(772001, 5002), row(772002, 5003)}));
    const QStringList first = readBackBook(path(), 3);
    messages.clear();
    messages.files = {path()};
    runBulkLoad();
    EXPECT_EQ(messages.texts().mid(1),
              QStringList({QString::fromUtf8("Ya existe el documento No. 772001 en esta cuenta y transacción."),
                           QString::fromUtf8("Ya existe el documento No. 772002 en esta cuenta y transacción."), "Carga finalizada"}));
    EXPECT_EQ(readBackBook(path(), 3), first);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM BancosMovimientos WHERE Numero IN (772001, 772002)").rows[0][0].toInt(), 2);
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
