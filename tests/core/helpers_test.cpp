/*
 * Tests the command layer against the fixture's company database. The tests cover opening and
 * closing connections, reading record sets by column name, showing each failure once, refusing
 * numbers that cannot be written, and carrying text values through unchanged. Each CommandLayer
 * test runs on CompanyTest: its messages collector shows what was displayed, and takeCommands
 * returns the command texts that passed the observer since the last call. The last tests drive
 * CodeCombo and DataGrid as standalone widgets and check the rounding of checkPaperLengthTenthsMm.
 */
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "base/session.h"
#include "widgets/combo.h"
#include "base/dbcommand.h"
#include "widgets/grid.h"
#include "base/values.h"
#include "platform/printing/checkpaper.h"

#include <QAbstractItemView>
#include <QTest>
#include <limits>

// Adds nothing to CompanyTest; the name only groups these tests.
class CommandLayer : public CompanyTest {};

TEST_F(CommandLayer, RecordSetsOwnTheirRowsAndReadColumnsByName)
{
    ASSERT_TRUE(DbCommand::open("", 0));
    // The record set is read after both closes below, so it must hold its own rows and not depend
    // on the connection staying open.
    RecordSet rs = DbCommand::execute("Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'");
    DbCommand::close();
    DbCommand::close(); // harmless
    ASSERT_TRUE(rs);
    QStringList groups;
    for (; !rs.eof(); rs.moveNext()) {
        groups << rs.text(u"idmenu"); // columns without regard to case
        // the server clock read in the middle of a list does not disturb the list
        EXPECT_TRUE(serverNow().isValid());
    }
    // The comparison fails if any row is missing, repeated or out of the order the procedure
    // returned.
    EXPECT_EQ(groups, QStringList({"BC", "BM", "BR", "BA"}));
    // An unknown column reads as null, and no message is shown for it.
    EXPECT_TRUE(rs.isNull(u"NoSuchColumn"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandLayer, AHelperThatOpensAndClosesLeavesItsCallersConnection)
{
    ASSERT_TRUE(DbCommand::open("", 0));
    EXPECT_TRUE(serverNow().isValid()); // opens and closes its own connection
    EXPECT_EQ(readParameter("SAP"), "N"); // and so does this one
    RecordSet rs = DbCommand::execute("SELECT CBVER FROM SYSDATA");
    EXPECT_TRUE(rs);
    EXPECT_EQ(rs.text(u"CBVER"), QStringLiteral(CALDORA_VERSION));
    // Only the connection opened at the start remains: the two helpers neither left theirs open
    // nor closed this one.
    EXPECT_EQ(DbCommand::openConnections(), 1);
    DbCommand::close();
    EXPECT_EQ(DbCommand::openConnections(), 0);
    EXPECT_FALSE(DbCommand::execute("SELECT CBVER FROM SYSDATA")); // nothing open any more
    // The failed execute is the only thing in this test that shows a message.
    EXPECT_EQ(messages.texts(), QStringList({QString::fromUtf8("No hay una conexión abierta con la base de datos de la empresa.")}));
}

TEST_F(CommandLayer, FailuresAreShownOnceAndTheCallerStops)
{
    // A company file that does not exist, so open fails and names the file in its one message.
    appContext().connectionString = connectionStringFor(dir.filePath("no-existe.cbdb"));
    EXPECT_FALSE(DbCommand::open("", 0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_TRUE(messages.last().contains("no-existe.cbdb"));

    appContext().connectionString = connectionStringFor("SRVSQL01");
    messages.clear();
    EXPECT_FALSE(DbCommand::run("SELECT GETDATE() AS FECHA"));
    EXPECT_EQ(messages.shown.size(), 1u);

    // Back on the working company, the connection succeeds and only the unknown option of the
    // procedure fails.
    appContext().connectionString = connectionStringFor(dbPath);
    messages.clear();
    EXPECT_FALSE(DbCommand::run("Exec cdxGetMenu @Opcion='Z', @IdModulo='CB'"));
    EXPECT_EQ(messages.texts(), QStringList({"El procedimiento \"cdxGetMenu\" no tiene la opción 'Z'."}));
}

// A number that cannot be written (not a number, or beyond 15 digits) stops its command before it
// is sent: the reason shows once, the caller sees a failed call, and the program goes on.
TEST_F(CommandLayer, ACommandWithANumberThatCannotBeWrittenIsNeverSent)
{
    // 1e300 and 1e15 have more than 15 digits (1e15 is 1 followed by 15 zeros, 16 digits), NaN is
    // not a number, and negative infinity has no digits at all.
    const double refused[] = {1e300, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1e15};
    for (double v : refused) {
        // Empties the observer's list so the check below sees only this pass's commands.
        takeCommands();
        messages.clear();
        EXPECT_FALSE(DbCommand::run("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=" + sqlNumber(v)));
        EXPECT_FALSE(DbCommand::runOn(appContext().connectionString, "Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=" + sqlNumber(v)));
        EXPECT_TRUE(takeCommands().isEmpty()) << v;
        // Both run and runOn refuse the value, so the same refusal text appears twice.
        EXPECT_EQ(messages.texts(), QStringList({numberRefusal(v), numberRefusal(v)})) << v;
        EXPECT_EQ(messages.shown[0].title, "Error");
        EXPECT_EQ(DbCommand::openConnections(), 0);
    }
    messages.clear();
    // 1e-320 is tiny but finite; it is written as 0, and the command is sent.
    EXPECT_TRUE(DbCommand::run("Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=" + sqlNumber(1e-320)));
    EXPECT_EQ(takeCommands(), QStringList({"Exec cdxGetBancosMovimientos @Opcion = '03', @IdTabla=0"}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandLayer, EveryTextPassesTheObserver)
{
    takeCommands();
    readParameter("SAP");
    serverNow();
    // The two helpers pass their texts to the observer in the order they were called.
    EXPECT_EQ(takeCommands(), QStringList({"Select Valor From Parametros Where Parametro='SAP'", "SELECT GETDATE() AS FECHA"}));
}

TEST_F(CommandLayer, HostileTextValuesReachTheDatabaseUnchanged)
{
    // Quotes, comment markers, statement separators and line breaks; sqlText must carry each one
    // as plain data.
    const QString values[] = {"o'brien", "a'; DELETE FROM Usuarios; --", "dos\nlíneas\r\n", "--", "'", "''", "x' OR '1'='1", "; ;"};
    for (const QString& v : values) {
        RecordSet rs = DbCommand::run("Exec cdxGetUsuarios @Opcion='03', @IdUsuario=" + sqlText(v) + ", @Contrasena=" + sqlText(v)
                                      + ", @Modulo='CB'");
        ASSERT_TRUE(rs) << v.toStdString();
        // Each value is a wrong user and password, so the procedure answers with its error row.
        EXPECT_EQ(rs.text(u"Error"), QString::fromUtf8("El usuario o la contraseña no son correctos."));
        EXPECT_EQ(readParameter(v), "");
        // No user has any of these ids, so no row changes; the counts after the loop confirm it.
        DbCommand::run("Update Usuarios Set LastLogin=GetDate() Where IdUsuario=" + sqlText(v));
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Usuarios").rows[0][0].toInt(), 5);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Usuarios WHERE LastLogin IS NOT NULL").rows[0][0].toInt(), 0);
}

TEST_F(CommandLayer, ListAndParameterHelpers)
{
    CodeCombo list;
    // A query that returns no rows leaves the list empty, with no shown text and no tag.
    fillCombo(&list, "Nombre", "IdMenu", "Exec cdxGetMenu @Opcion = 'C', @Consulta = 'nada de nada', @IdModulo = 'CB'");
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.shownText(), "");
    EXPECT_EQ(list.tag(), "");
    fillCombo(&list, "Nombre", "IdMenu", "Exec cdxGetMenu @Opcion = 'A', @IdModulo = 'CB'");
    EXPECT_EQ(list.count(), 4);
    // keyAt reads the IdMenu column, so index 1 holds the second id returned.
    EXPECT_EQ(list.keyAt(1), "BM");
    EXPECT_EQ(list.tag(), ""); // no entry is chosen
    EXPECT_EQ(readParameter("SAP"), "N");
    EXPECT_EQ(readParameter("NO-EXISTE"), "");
    // A row whose value is NULL reads the same as a missing parameter.
    sql("INSERT INTO Parametros (Parametro, Valor) VALUES ('NULO', NULL)");
    EXPECT_EQ(readParameter("NULO"), "");
}

// Typing picks the line that starts with what was typed, blanks included; the list opens on F4.
TEST(Combo, TypeAheadTakesBlanks)
{
    CodeCombo list;
    list.addEntry("Banco Agromercantil", "BAM");
    list.addEntry("Banco de Antigua", "BDA");
    list.addEntry("Banco Industrial", "BI");
    list.addEntry("Banco Internacional", "BIN");
    list.show();
    list.setFocus();
    // The whole typed prefix is matched, blank included, so "Banco Inte" passes over "Banco
    // Industrial". Typing alone does not open the list.
    QTest::keyClicks(&list, "Banco Inte");
    EXPECT_FALSE(list.view()->isVisible());
    EXPECT_EQ(list.shownText(), "Banco Internacional");
    EXPECT_EQ(list.tag(), "BIN");
    QTest::keyClick(&list, Qt::Key_F4);
    EXPECT_TRUE(list.view()->isVisible());
    // Closes the popup that F4 opened before the widget goes away.
    list.hidePopup();
}

TEST(Grid, SelectedRowNeedsADataRow)
{
    DataGrid g;
    g.setHeaders({"", "Codigo", "Banco"});
    // Row 1 does not exist yet, so making it current selects nothing, and that stays true after
    // rows are added.
    g.setCurrentRow(1);
    EXPECT_EQ(g.rows(), 1);
    EXPECT_FALSE(g.hasSelectedRow());
    g.addRow({"BIN", "Banco Industrial"});
    g.addRow({"BPA", "Banco del Pacífico"});
    EXPECT_FALSE(g.hasSelectedRow());
    g.setCurrentRow(2);
    EXPECT_TRUE(g.hasSelectedRow());
    // Row 0 is the header, and addRow fills from column 1, so the second added row's code is at
    // (2, 1).
    EXPECT_EQ(g.text(2, 1), "BPA");
    g.swapDataRows(1, 2);
    EXPECT_EQ(g.text(1, 1), "BPA");
    // Clearing removes only the data rows; the header stays and the selection goes.
    g.clearData();
    EXPECT_EQ(g.rows(), 1);
    EXPECT_FALSE(g.hasSelectedRow());
}

TEST(CheckPaper, LengthInTenthsOfAMillimetreHalvesToEven)
{
    // Inches times 254 give tenths of a millimetre. 3.5 gives exactly 889 and 11 gives 2794, while
    // the halves 190.5 and 317.5 go to the even neighbours 190 and 318.
    EXPECT_EQ(checkPaperLengthTenthsMm(3.5), 889);
    EXPECT_EQ(checkPaperLengthTenthsMm(0.75), 190);  // 190.5
    EXPECT_EQ(checkPaperLengthTenthsMm(1.25), 318);  // 317.5
    EXPECT_EQ(checkPaperLengthTenthsMm(11), 2794);
}
