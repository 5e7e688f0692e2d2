// Bank catalogue procedures: banks, accounts, check-number ranges and their numbering.
#include "support/fixtures.h"

class Catalogs : public CompanyDbTest {
protected:
    // Takes the first column of the first row, or a null QVariant when the statement returns no
    // row, so a missing row and a NULL column both read as isNull().
    QVariant value(const QString& statement) { const cdb::Result r = sql(statement); return r.rows.empty() ? QVariant() : r.rows[0][0]; }
    // Sends option 03 with a full set of values for a new account at bank BIN, so each case passes
    // only the parameters it changes as a text such as "@Cuenta='900-2',@IdCuenta='1101002'". The
    // answer's status text comes back, and an empty text means the account was taken.
    QString account(const QString& overrides)
    {
        return statusOf(db(withParams("Exec cdxSetBancosCatalogo @Opcion='03'",
                                      {{"IdBanco", "'BIN'"}, {"Cuenta", "'900-1'"}, {"IdMoneda", "'GTQ'"}, {"Transferencias", "'Ana'"},
                                       {"Comision", "2.5"}, {"IdCuenta", "'1101002'"}, {"NombreCuenta", "'Cuenta de prueba'"},
                                       {"IdUsuario", "'demo'"}, {"CobroCHR", "0"}, {"IdCuentaCHR", "''"}, {"CuentaSAP", "''"}},
                                      overrides)));
    }
    // Sends option 05 for a new check-number range on bank account 1 with format 1 and state 'A'.
    // The three numbers become Inicial, Final and Actual, and overrides can change any other
    // parameter, such as the account or the description.
    QString range(qint64 first, qint64 last, qint64 current, const QString& overrides = QString())
    {
        return statusOf(db(withParams("Exec cdxSetBancosCatalogo @Opcion='05'",
                                      {{"IdBancoCuenta", "1"}, {"Descripcion", "'Nueva'"}, {"Inicial", QString::number(first)},
                                       {"Final", QString::number(last)}, {"Actual", QString::number(current)}, {"IdFormato", "1"},
                                       {"Estado", "'A'"}, {"IdUsuario", "'demo'"}},
                                      overrides)));
    }
    // The next number of a range: (Error, Corre).
    std::pair<QString, QVariant> next(int range)
    {
        // Option 14 answers one row even when it refuses: for an inactive range, Error holds the
        // refusal and Corre is null. So r.rows[0] is read in every case, and the column check
        // first makes sure row[0] is Error and row[1] is Corre.
        const cdb::Result r = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=%1").arg(range));
        EXPECT_EQ(r.columns, QStringList({"Error", "Corre"}));
        return {r.rows[0][0].toString(), r.rows[0][1]};
    }
};

// Checks the checks before each bank insert or update, then the two audit stamps. 'bin' is refused
// as a duplicate of the stored 'BIN', so codes are compared without regard to case.
TEST_P(Catalogs, BanksAreCreatedOnceAndAudited)
{
    // Plain UTF-8 char pointers, turned into QString with fromUtf8, because the expected texts
    // carry accented letters.
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='',@Banco='Banco Nuevo',@IdUsuario='demo'", "El código del banco es obligatorio."},
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='BIN',@Banco='Otro Banco',@IdUsuario='demo'", "Ya existe un banco con el código \"BIN\"."},
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='bin',@Banco='Otro Banco',@IdUsuario='demo'", "Ya existe un banco con el código \"bin\"."},
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='ABCD',@Banco='Otro Banco',@IdUsuario='demo'", "El código del banco no puede tener más de 3 caracteres."},
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='BNX',@Banco='   ',@IdUsuario='demo'", "El nombre del banco es obligatorio."},
        {"Exec cdxSetBancosCatalogo @Opcion='02',@IdBanco='ZZZ',@Banco='No existe',@IdUsuario='demo'", "El banco con código \"ZZZ\" no existe."},
        {"Exec cdxSetBancosCatalogo @Opcion='01',@IdBanco='BNX',@Banco='Banco O''Higgins',@IdUsuario='demo'", ""},
        {"Exec cdxSetBancosCatalogo @Opcion='02',@IdBanco='BIN',@Banco='Banco Industrial',@IdUsuario='mlopez'", ""},
    };
    // Each call's status must equal the expected text, with "" meaning it was taken. The call
    // itself is printed when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ(statusOf(db(QString::fromUtf8(c.call))), QString::fromUtf8(c.error)) << c.call;

    // The bank created by the cases was sent as 'Banco O''Higgins' and must come back with a
    // single apostrophe, so the doubled quote is read as an escaped quote.
    const cdb::Result created = db("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco='BNX'");
    ASSERT_EQ(created.rows.size(), 1u);
    EXPECT_EQ(created.rows[0][created.column(u"Banco")].toString(), "Banco O'Higgins");
    EXPECT_EQ(created.rows[0][created.column(u"IdUsuarioCrea")].toString(), "demo");
    // A new bank gets a creation date but no modification date until it is changed.
    EXPECT_TRUE(created.rows[0][created.column(u"FechaCrea")].toDateTime().isValid());
    EXPECT_TRUE(created.rows[0][created.column(u"FechaModifica")].isNull());

    // The change to BIN by mlopez stamps IdUsuarioModifica and a QDateTime FechaModifica, but
    // keeps IdUsuarioCrea as the seeded 'admin'.
    const cdb::Result changed = db("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco='BIN'");
    EXPECT_EQ(changed.rows[0][changed.column(u"IdUsuarioModifica")].toString(), "mlopez");
    EXPECT_EQ(changed.rows[0][changed.column(u"FechaModifica")].typeId(), QMetaType::QDateTime);
    EXPECT_EQ(changed.rows[0][changed.column(u"IdUsuarioCrea")].toString(), "admin");
}

// Account checks run in order: a number that already exists at BIN, a blank number, a group or
// unknown accounting account, an unknown currency, a SAP number with non-digits and a negative
// commission. An empty IdCuenta is accepted.
TEST_P(Catalogs, AccountRules)
{
    const struct {
        const char* tail;
        const char* error;
    } cases[] = {
        {"@Cuenta='001-123456-7',@IdCuenta='1101002'", "La cuenta \"001-123456-7\" ya existe en este banco."},
        {"@Cuenta='  ',@IdCuenta='1101002'", "El número de cuenta es obligatorio."},
        {"@Cuenta='900-1',@IdCuenta='1101'", "La cuenta contable 1101 (cuenta del banco) no es una cuenta de detalle."},
        {"@Cuenta='900-1',@IdCuenta='7777777'", "La cuenta contable 7777777 (cuenta del banco) no existe."},
        {"@Cuenta='900-1',@IdCuenta='1101002',@IdMoneda='XXX'", "La moneda \"XXX\" no existe."},
        {"@Cuenta='900-1',@IdCuenta='1101002',@CuentaSAP='12A'", "La cuenta SAP sólo puede contener dígitos."},
        {"@Cuenta='900-1',@IdCuenta='1101002',@Comision=-1", "La comisión por transferencia no puede ser negativa."},
        {"@Cuenta='900-1',@IdCuenta=''", ""},
        {"@Cuenta='900-2',@IdCuenta='1101002'", ""},
    };
    // The two accepted cases create accounts 900-1 and 900-2 at BIN. Because the earlier refusals
    // wrote nothing, 900-1 is still free when the second-to-last case runs.
    for (const auto& c : cases) {
        EXPECT_EQ(account(QString::fromUtf8(c.tail)), QString::fromUtf8(c.error)) << c.tail;
    }
    // the same number at another bank is another account
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='03',@IdBanco='BCI',@Cuenta='001-123456-7',@IdMoneda='USD',@Transferencias='',"
                          "@Comision=0,@IdCuenta='1101003',@NombreCuenta='Dólares',@IdUsuario='demo',@CobroCHR=12.3456,@IdCuentaCHR='1102002',@CuentaSAP='123'")),
              "");
    // Bank BCI must end up with just the account created above. Its IdTabla is then the key for
    // the option 04 read.
    const cdb::Result list = db("Exec cdxGetBancosCatalogo @Opcion='03', @IdBanco='BCI'");
    ASSERT_EQ(list.rows.size(), 1u);
    const qint64 id = list.rows[0][list.column(u"IdTabla")].toLongLong();
    // The list shows the currency's description, not its code USD.
    EXPECT_EQ(list.rows[0][list.column(u"Moneda")].toString(), QString::fromUtf8("Dólares de EE.UU."));

    // Option 04 reads one account by IdTabla. CobroCHR must keep all four decimals of 12.3456, and
    // CuentaCHR and CuentaConta carry the names of the accounting accounts 1102002 and 1101003.
    const cdb::Result one = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=%1").arg(id));
    EXPECT_DOUBLE_EQ(one.rows[0][one.column(u"CobroCHR")].toDouble(), 12.3456);
    EXPECT_EQ(one.rows[0][one.column(u"CuentaCHR")].toString(), "Cheques Rechazados por Cobrar");
    EXPECT_EQ(one.rows[0][one.column(u"CuentaConta")].toString(), QString::fromUtf8("Banco Industrial del Norte - Monetaria US$"));

    // a change keeps the number; the currency of an account with movements stays
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='04',@IdTabla=1,@IdBanco='BIN',@Cuenta='001-999',@IdMoneda='GTQ',@Transferencias='',"
                          "@Comision=0,@IdCuenta='1101002',@NombreCuenta='X',@IdUsuario='demo',@CobroCHR=0,@IdCuentaCHR='',@CuentaSAP=''")),
              QString::fromUtf8("El número de una cuenta existente no se puede cambiar."));
    // Account 1 keeps its number 001-123456-7 here, so this refusal comes from the currency change
    // alone.
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='04',@IdTabla=1,@IdBanco='BIN',@Cuenta='001-123456-7',@IdMoneda='USD',@Transferencias='',"
                          "@Comision=0,@IdCuenta='1101002',@NombreCuenta='X',@IdUsuario='demo',@CobroCHR=0,@IdCuentaCHR='',@CuentaSAP=''")),
              "No se puede cambiar la moneda: la cuenta ya tiene movimientos.");
    // A change with the same number and currency is accepted, and every other field may change.
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='04',@IdTabla=1,@IdBanco='BIN',@Cuenta='001-123456-7',@IdMoneda='GTQ',@Transferencias='Luis',"
                          "@Comision=30,@IdCuenta='1101002',@NombreCuenta='Monetaria',@IdUsuario='mlopez',@CobroCHR=0,@IdCuentaCHR='',@CuentaSAP='77'")),
              "");
    // A commission of 30 is stored as 300000, which is 30 × 10000, so amounts are kept as integers
    // in ten-thousandths.
    EXPECT_EQ(value("SELECT Comision_Transf FROM BancosCuentas WHERE IdTabla = 1").toLongLong(), 300000);
    // The empty IdCuentaCHR sent with the change is stored as NULL.
    EXPECT_TRUE(value("SELECT IdCuentaCHR FROM BancosCuentas WHERE IdTabla = 1").isNull());
    EXPECT_EQ(value("SELECT IdUsuarioModifica FROM BancosCuentas WHERE IdTabla = 1").toString(), "mlopez");
}

// With parameter SAP set to 'S', the number, the name and both accounting accounts may be empty, a
// group account or unknown. The currency is still checked, and duplicate numbers are still
// refused.
TEST_P(Catalogs, ACompanyOnSapNeedsOnlyTheCurrencyOfAnAccount)
{
    // The parameter is changed before any call, so every case below runs with SAP on.
    sql("UPDATE Parametros SET Valor = 'S' WHERE Parametro = 'SAP'");
    const struct {
        const char* tail;
        const char* error;
    } cases[] = {
        {"@Cuenta='',@NombreCuenta='',@IdCuenta='',@IdCuentaCHR=''", ""},
        {"@Cuenta='77',@NombreCuenta='',@IdCuenta='1101',@IdCuentaCHR='7777777'", ""},
        {"@Cuenta='78',@IdMoneda=''", "La moneda \"\" no existe."},
        {"@Cuenta='77'", "La cuenta \"77\" ya existe en este banco."},
    };
    // Order matters: the second case creates account 77, and the last case is refused only because
    // of it.
    for (const auto& c : cases)
        EXPECT_EQ(account(QString::fromUtf8(c.tail)), QString::fromUtf8(c.error)) << c.tail;
    // Under SAP, the group account 1101 is stored as sent, although the normal path refuses it as
    // not a detail account.
    EXPECT_EQ(value("SELECT IdCuenta FROM BancosCuentas WHERE Cuenta = '77'").toString(), "1101"); // kept as given
}

// Ranges of one account may not share a number. Bounds are inclusive, so 2000 - 2100 overlaps 1001
// - 2000 on the single number 2000, while 2001 - 3000 is accepted and becomes the range "Nueva"
// that the later change runs into.
TEST_P(Catalogs, RangesMayNotOverlapWithinAnAccount)
{
    // account 1 holds 1-1000 and 1001-2000
    const struct {
        // 64-bit numbers, as range() takes them.
        qint64 first, last, current;
        const char* extra;
        const char* error;
    } cases[] = {
        {1500, 2500, 1500, "", "El rango 1500 - 2500 se traslapa con el correlativo \"Chequera Q 2026\" (1001 - 2000) de la misma cuenta."},
        {900, 950, 900, "", "El rango 900 - 950 se traslapa con el correlativo \"Chequera Q 2025 (agotada)\" (1 - 1000) de la misma cuenta."},
        {2000, 2100, 2000, "", "El rango 2000 - 2100 se traslapa con el correlativo \"Chequera Q 2026\" (1001 - 2000) de la misma cuenta."},
        {3000, 2999, 3000, "", "El número final debe ser mayor que el inicial."},
        {3000, 4000, 4001, "", "El número actual debe estar entre el inicial y el final."},
        {0, 4000, 1, "", "Los números del correlativo deben ser mayores que cero."},
        {3000, 4000, 3000, ",@IdFormato=99", "El formato de impresión 99 no existe."},
        {3000, 4000, 3000, ",@IdBancoCuenta=99", "La cuenta bancaria 99 no existe."},
        {3000, 4000, 3000, ",@Descripcion=' '", "La descripción del correlativo es obligatoria."},
        {2001, 3000, 2001, "", ""},
        // the same numbers at another account are no overlap
        {1001, 2000, 1001, ",@IdBancoCuenta=4", ""},
    };
    // The extras are ASCII only, so fromLatin1 is enough. The range is printed when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ(range(c.first, c.last, c.current, QString::fromLatin1(c.extra)), QString::fromUtf8(c.error)) << c.first << "-" << c.last;

    // a change may keep its own numbers but not reach a neighbour
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='06',@IdTabla=1,@IdBancoCuenta=1,@Descripcion='Chequera',@Inicial=1001,@Final=2000,"
                          "@Actual=1500,@IdFormato=0,@Estado='I',@IdUsuario='demo'")),
              "");
    // Widening range 1 to 2500 reaches "Nueva" (2001 - 3000), which the loop above created, so
    // this refusal depends on the loop running first.
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosCatalogo @Opcion='06',@IdTabla=1,@IdBancoCuenta=1,@Descripcion='Chequera',@Inicial=1001,@Final=2500,"
                          "@Actual=1500,@IdFormato=0,@Estado='I',@IdUsuario='demo'")),
              "El rango 1001 - 2500 se traslapa con el correlativo \"Nueva\" (2001 - 3000) de la misma cuenta.");
    // Option 06 reads range 1 after the accepted change. Format 0 has no format row, so its name
    // comes back null.
    const cdb::Result one = db("Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla=1");
    EXPECT_EQ(one.rows[0][one.column(u"Estado")].toString(), "I");
    EXPECT_EQ(one.rows[0][one.column(u"IdFormato")].toInt(), 0);
    EXPECT_TRUE(one.rows[0][one.column(u"Formato")].isNull());
}

// A hand-built range 9 of five numbers, 10 to 14, on account 4 shows the order of issue, skipping,
// hand-back and closing.
TEST_P(Catalogs, CheckNumbersAreHandedOutOnce)
{
    // Inserted directly with Actual 10, so the first number handed out should be 10.
    sql("INSERT INTO BancosCorrelativos (IdTabla, IdBancoCuenta, Descripcion, Inicial, Final, Actual, Estado) VALUES (9, 4, 'Corta', 10, 14, 10, 'A')");
    sql("INSERT INTO BancosCorrelativosUsados (IdCorrelativo, Numero) VALUES (9, 11)"); // taken by hand earlier

    // The first number is 10 with an empty Error. Corre is compared as a qint64 QVariant.
    EXPECT_EQ(next(9), std::make_pair(QString(), QVariant(qint64(10))));
    // 11 already sits in BancosCorrelativosUsados, so after 10 the next number is 12.
    EXPECT_EQ(next(9).second.toLongLong(), 12); // 11 is skipped
    // handing back the last number given: it goes out again first
    EXPECT_EQ(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=9")), "");
    // Right after one hand-back, a second finds no number to hand back.
    EXPECT_EQ(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=9")), QString::fromUtf8("No hay un número entregado que devolver."));
    // The handed-back 12 is issued again before the count moves on to 13.
    EXPECT_EQ(next(9).second.toLongLong(), 12);
    EXPECT_EQ(next(9).second.toLongLong(), 13);
    EXPECT_EQ(value("SELECT Estado FROM BancosCorrelativos WHERE IdTabla = 9").toString(), "A");
    // 14 equals Final, so issuing it sets the range's Estado from 'A' to 'I'.
    EXPECT_EQ(next(9).second.toLongLong(), 14); // the last one closes the range
    EXPECT_EQ(value("SELECT Estado FROM BancosCorrelativos WHERE IdTabla = 9").toString(), "I");
    // The closed range refuses by name, and Corre is null on that same row.
    EXPECT_EQ(next(9).first, QString::fromUtf8("El correlativo \"Corta\" no está activo."));
    EXPECT_TRUE(next(9).second.isNull());

    // handed back, the closing number opens the range again for itself
    EXPECT_EQ(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=9")), "");
    // Handing back 14, the closing number, makes the range usable again, and 14 goes out once
    // more.
    EXPECT_EQ(next(9).second.toLongLong(), 14);
    // Used numbers are 10, 11, 12, 13 and 14, five rows, with each reissued number counted once.
    // No hand-back is left pending.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosUsados WHERE IdCorrelativo = 9").toInt(), 5);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BancosCorrelativosDevueltos WHERE IdCorrelativo = 9").toInt(), 0);
}

// A number that a movement carries cannot be handed back, and the refusal leaves the range moving
// forward.
TEST_P(Catalogs, ANumberThatAMovementCarriesIsNotHandedBack)
{
    // Takes the next number of range 1. UltimoEntregado must then hold that same number.
    const auto [error, number] = next(1);
    ASSERT_EQ(error, "");
    EXPECT_EQ(value("SELECT UltimoEntregado FROM BancosCorrelativos WHERE IdTabla = 1").toLongLong(), number.toLongLong());
    // Puts the number on the movement with the lowest IdTabla, with IdCorrelativo 1, so a movement
    // carries it.
    sql(QStringLiteral("UPDATE BancosMovimientos SET IdCorrelativo = 1, Numero = '%1' WHERE IdTabla = (SELECT MIN(IdTabla) FROM BancosMovimientos)")
            .arg(number.toLongLong()));
    EXPECT_EQ(statusOf(db("Exec cdxGetBancosCatalogo @Opcion='15', @IdTabla=1")),
              QStringLiteral("El cheque No. %1 ya está en un movimiento; no se puede devolver.").arg(number.toLongLong()));
    // After the refused hand-back the number stays used, so the next one is number + 1.
    EXPECT_EQ(next(1).second.toLongLong(), number.toLongLong() + 1);
    // an inactive or unknown range gives nothing
    EXPECT_EQ(next(4).first, QString::fromUtf8("El correlativo \"Chequera Q 2025 (agotada)\" no está activo."));
    // An unknown range is refused by its id, because there is no description to show.
    EXPECT_EQ(next(77).first, "El correlativo 77 no existe.");
}

TEST_P(Catalogs, FormatsAndCurrencies)
{
    // Option 12 lists the format codes and descriptions, ordered so that 14 comes after 6.
    const cdb::Result f = db("Exec cdxGetBancosCatalogo @Opcion='12'");
    EXPECT_EQ(f.columns, QStringList({"IdFormato", "Descripcion"}));
    QStringList formatCodes;
    for (const auto& row : f.rows)
        formatCodes << row[0].toString();
    EXPECT_EQ(formatCodes, QStringList({"1", "2", "3", "4", "5", "6", "14"})); // the six fixed layouts and the sample check's

    // Collects the IdMoneda column of every row of a call, in the order the call returns them.
    auto codes = [&](const char* call) {
        QStringList l;
        const cdb::Result r = db(QString::fromLatin1(call));
        for (const auto& row : r.rows)
            l << row[r.column(u"IdMoneda")].toString();
        return l;
    };
    // MXN is stored with Activa 'N', so it must not show in the list below.
    sql("INSERT INTO Monedas (IdMoneda, Descripcion, Activa) VALUES ('MXN', 'Pesos', 'N')");
    EXPECT_EQ(codes("Exec cdxGetMonedas @Opcion='A'"), QStringList({"EUR", "GTQ", "USD"}));
    // Option 'G', also sent with spaces around '=', leaves out GTQ. After MONEDA_VENTA is set to
    // USD it leaves out USD instead, so it leaves out the currency named in SYSDATA.MONEDA_VENTA.
    EXPECT_EQ(codes("Exec cdxGetMonedas @Opcion = 'G'"), QStringList({"EUR", "USD"}));
    sql("UPDATE SYSDATA SET MONEDA_VENTA = 'USD'");
    EXPECT_EQ(codes("Exec cdxGetMonedas @Opcion='G'"), QStringList({"EUR", "GTQ"}));
}

BOTH_BACKENDS(Catalogs);
