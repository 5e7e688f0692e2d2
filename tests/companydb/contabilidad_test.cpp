// Chart of accounts as the lookup and the account fields read it.
#include "support/fixtures.h"

#include "base/values.h"

class Chart : public CompanyDbTest {
protected:
    // Runs the call through the fixture's db() and returns the IdCuenta of each row, in the order
    // the procedure answers. The comparisons below therefore check order as well as membership.
    // The column is found by name, so its position does not matter.
    QStringList codes(const QString& call)
    {
        QStringList l;
        const cdb::Result r = db(call);
        for (const auto& row : r.rows)
            l << row[r.column(u"IdCuenta")].toString();
        return l;
    }
};

TEST_P(Chart, ListsMatchCodeOrNameInAnyCase)
{
    // Each case gives the option, the filter text, and the codes expected in order. Upper and
    // lower case give the same rows, and a dashed code such as "1-1-01-00" finds the same six
    // accounts as "1101". Option '09' also answers the summary account 1101.
    const struct {
        const char* option;
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"03", "banco del pac", {"1101004", "1101006"}},
        {"03", "BANCO DEL PAC", {"1101004", "1101006"}},
        {"03", "1-1-01-00", {"1101001", "1101002", "1101003", "1101004", "1101005", "1101006"}},
        {"03", "1101", {"1101001", "1101002", "1101003", "1101004", "1101005", "1101006"}},
        {"09", "1101", {"1101", "1101001", "1101002", "1101003", "1101004", "1101005", "1101006"}},
        {"05", "comisiones", {"5101001"}},
        {"03", "100%", {}},
        {"03", "o'brien", {}},
    };
    for (const auto& c : cases) {
        QString filter = QString::fromUtf8(c.filter);
        // Doubling single quotes keeps the filter one SQL string inside the Exec text. Without it,
        // "o'brien" would end the literal after the o.
        filter.replace("'", "''");
        EXPECT_EQ(codes(QStringLiteral("Exec cdxGetContaCuentas @Opcion='%1', @Cuenta='%2'").arg(c.option, filter)), c.expected)
            << c.option << " " << c.filter;
    }
    // no filter: every detail account for '03', the whole chart for '09'
    const int detail = sql("SELECT COUNT(*) FROM ContaCuentas WHERE TipoCuenta = 'D'").rows[0][0].toInt();
    // Both counts come straight from the table, so the expectations follow whatever size the demo
    // chart has.
    const int all = sql("SELECT COUNT(*) FROM ContaCuentas").rows[0][0].toInt();
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='03', @Cuenta=''").size(), detail);
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='09', @Cuenta=''").size(), all);
    const cdb::Result r = db("Exec cdxGetContaCuentas @Opcion='03', @Cuenta=''");
    EXPECT_EQ(r.columns, QStringList({"IdCuenta", "Cuenta", "TipoCuenta"}));
}

TEST_P(Chart, OneAccountByCode)
{
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='1101'"), QStringList({"1101"}));
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='07', @IdCuenta='1101'"), QStringList());
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='07', @IdCuenta='1101002'"), QStringList({"1101002"}));
    EXPECT_EQ(codes("Exec cdxGetContaCuentas @Opcion='07', @IdCuenta=''"), QStringList());
    const cdb::Result r = db("Exec cdxGetContaCuentas @Opcion='06', @IdCuenta='5101002'");
    // A lookup by code also carries the Seccion column; '5101002' answers "S".
    EXPECT_EQ(r.rows[0][r.column(u"Seccion")].toString(), "S");
}

// The demo chart of accounts fits the demo company's format: no account of it shows as "Error".
TEST_P(Chart, EveryDemoAccountFitsTheCompanyFormat)
{
    // Every account code is checked against the format read from SYSDATA, which the formatting
    // gives back as "Error" when a code does not fit.
    const QString mask = sql("SELECT ContaFormatoCuentas FROM SYSDATA").rows[0][0].toString();
    for (const auto& row : sql("SELECT IdCuenta FROM ContaCuentas").rows)
        EXPECT_NE(formatAccount(row[0].toString(), mask), "Error") << row[0].toString().toStdString();
}

BOTH_BACKENDS(Chart);
