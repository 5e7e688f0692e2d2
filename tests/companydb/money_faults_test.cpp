// Faults the randomized trials of the money operations found, kept as plain cases on both back-ends.
#include "support/fixtures.h"

#include "companydb/check.h"
#include "companydb/database.h"

class MoneyFaults : public CompanyDbTest {
protected:
    QStringList findings()
    {
        QString e;
        auto d = cdb::Database::open(dbPath, &e);
        cdb::CheckReport report;
        if (!d || !cdb::checkCompany(*d, &report, &e))
            ADD_FAILURE() << e.toStdString();
        return report.lines();
    }
    // A deposit of 250.00 into the quetzal account 1, made and applied as a bulk-load row does;
    // answers its key.
    qint64 deposit(qint64 number)
    {
        const QString date = "'" + isoToday() + "'";
        EXPECT_EQ(statusOf(db(QString("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=1,@IdBancoCuenta=1,@IdMoneda='GTQ',@Numero=%1,"
                                      "@Fecha=%2,@IdUsuario='demo'")
                                  .arg(number)
                                  .arg(date))),
                  "");
        const qint64 id = db(QString("Exec cdxGetBancosMovimientos @Opcion='02',@IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero=%1").arg(number))
                              .first(u"IdTabla")
                              .toLongLong();
        EXPECT_EQ(statusOf(db(QString("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=250,@vChequePropio=0,@vChequeOtrosLocal=0,"
                                      "@vChequeOtrosExt=0,@Valor=250,@Total=250,@Tasa=1,@TasaConta=1,@ValorLocal=250,@IdUsuario='demo',"
                                      "@Observaciones='Carga masiva',@Tipo='C',@TipoConcilia=2")
                                  .arg(id))),
                  "");
        EXPECT_EQ(statusOf(db(QString("Exec cdxSetBancosMovimientos @IdTabla=%1,@Opcion='03',@IdCuenta='1102001',@IdSucursal='01',@IdCentroCosto='',"
                                      "@IdSeccion='',@Debe=0,@Haber=250")
                                  .arg(id))),
                  "");
        EXPECT_EQ(statusOf(db(QString("Exec cdxSetBancosMovimientos @Opcion='05', @IdTabla=%1,@IdUsuario='demo'").arg(id))), "");
        return id;
    }
    QString settle(qint64 movement)
    {
        return statusOf(db(QString("Exec cdxSetCobrosRecibos @Opcion='08',@CxC_Transaccion='RC',@IdCliente='C0002',@Numero=5002,@IdUsuario='demo',"
                                   "@IdMovBanco=%1")
                               .arg(movement)));
    }
};

// Voiding a deposit that settled a receipt left the receipt settled by a void movement, so the
// customer's payment counted though it never reached the bank, and the receipt could not be
// settled by the deposit that replaced it.
TEST_P(MoneyFaults, VoidingADepositReturnsTheReceiptItSettledToPending)
{
    const qint64 first = deposit(990301);
    ASSERT_EQ(settle(first), "");
    EXPECT_EQ(statusOf(db("Exec cdxSetBancosMovimientos @Opcion='10',@IdBancoCuenta=1,@IdTipoTransaccion=1,@Numero=990301,@IdUsuario='demo'")), "");
    const cdb::Result r = sql("SELECT Estado, IdMovimiento, IdUsuarioLiquida, FechaLiquida FROM CobrosRecibos WHERE Numero = 5002");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), "P");
    EXPECT_TRUE(r.rows[0][1].isNull());
    EXPECT_TRUE(r.rows[0][2].isNull());
    EXPECT_TRUE(r.rows[0][3].isNull());
    EXPECT_TRUE(findings().filter("recibo").isEmpty()) << findings().join("\n").toStdString();
    // the deposit that replaces it settles it
    EXPECT_EQ(settle(deposit(990302)), "");
}

BOTH_BACKENDS(MoneyFaults);
