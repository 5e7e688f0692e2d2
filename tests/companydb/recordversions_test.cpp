// Two workstations edit one record: each save carries the version its editor read, and a save over a
// change made since is refused, naming who made it and when. An editor that saves several times in
// one sitting sends the version each save gave back, so it never refuses itself.
#include "support/fixtures.h"

#include "companydb/clock.h"
#include "companydb/database.h"
#include "companydb/procedure.h"

#include <QProcess>

namespace {

// A workstation of its own: its own connection to the company, its own transactions.
struct Workstation {
    std::shared_ptr<cdb::Database> db;
    cdb::Result run(const QString& text)
    {
        cdb::Result r;
        QString e;
        if (!db->execute(text, &r, &e)) {
            ADD_FAILURE() << e.toStdString() << " <- " << text.toStdString();
            return {};
        }
        return r;
    }
    // The version a reading call answers for its record.
    qint64 version(const QString& read) { return run(read).first(u"Version").toLongLong(); }
};

QString stamp() { return cdb::Ctx::now().toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

} // namespace

class RecordVersions : public CompanyDbTest {
protected:
    // As the program opens it for `user` (its calls that name no user act for it), or unrestricted.
    Workstation open(const QString& user = QString())
    {
        QString e;
        cdb::Login login = cdb::fixedLogin();
        login.sessionUser = user;
        Workstation w{cdb::Database::openSeparate(dbPath, &e, login)};
        EXPECT_TRUE(w.db) << e.toStdString();
        return w;
    }
    qint64 scalar(const QString& statement)
    {
        const cdb::Result r = sql(statement);
        return r.rows.empty() ? -1 : r.rows.front().front().toLongLong();
    }
    qint64 pendingDepositWithLine()
    {
        return scalar("SELECT MIN(m.IdTabla) FROM BancosMovimientos m WHERE m.Estado = 'P' AND m.IdTipoTransaccion = 1 AND m.Valor > 0 "
                      "AND EXISTS (SELECT 1 FROM BancosMovimientosDiario d WHERE d.IdMovimiento = m.IdTabla AND d.Automatica = 'N')");
    }
    static QString header(qint64 id, const char* amount, const QString& user, const QString& version = QString())
    {
        QString t = QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='02', @IdTabla=%1, @vEfectivo=%2, @vChequePropio=0, "
                                   "@vChequeOtrosLocal=0, @vChequeOtrosExt=0, @Valor=%2, @Total=%2, @Tasa=1, @TasaConta=1, @ValorLocal=%2, "
                                   "@IdUsuario='%3', @Observaciones='', @Tipo='C', @TipoConcilia=1")
                        .arg(id)
                        .arg(QString::fromLatin1(amount), user);
        return version.isEmpty() ? t : t + QStringLiteral(", @Version=") + version;
    }
};

// The story: A and B open one pending deposit; B saves 1,200.00; A's 1,500.00 is refused and
// B's amounts stay. A reads it again and saves, then works on its lines without refusing itself.
TEST_P(RecordVersions, ASaveOverAnotherWorkstationsChangeIsRefused)
{
    const qint64 id = pendingDepositWithLine();
    ASSERT_GT(id, 0);
    const QString read = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='02', @IdTabla=%1").arg(id);
    Workstation a = open("demo"), b = open();
    const qint64 v = a.version(read);
    ASSERT_GE(v, 1);
    ASSERT_EQ(b.version(read), v);

    cdb::Result saved = b.run(header(id, "1200", "mlopez", QString::number(v)));
    EXPECT_EQ(statusOf(saved), "");
    EXPECT_EQ(saved.first(u"Version").toLongLong(), v + 1);

    const cdb::Result refused = a.run(header(id, "1500", "demo", QString::number(v)));
    EXPECT_EQ(statusOf(refused),
              QStringLiteral("El movimiento fue modificado por mlopez el %1 después de que usted lo abrió.").arg(stamp()));
    EXPECT_EQ(refused.first(u"Modificado").toString(), "S");
    EXPECT_EQ(refused.first(u"Version"), QVariant());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Valor FROM BancosMovimientos WHERE IdTabla = %1").arg(id)), 12000000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Version FROM BancosMovimientos WHERE IdTabla = %1").arg(id)), v + 1);

    // read again: saves, then each call sends what the one before gave back
    qint64 now = a.version(read);
    ASSERT_EQ(now, v + 1);
    const auto step = [&](const QString& text) {
        const cdb::Result r = a.run(text + QStringLiteral(", @Version=%1").arg(now));
        EXPECT_EQ(statusOf(r), "") << text.toStdString();
        EXPECT_EQ(r.first(u"Version").toLongLong(), now + 1) << text.toStdString();
        now = r.first(u"Version").toLongLong();
    };
    step(header(id, "1500", "demo"));
    const QString account = sql("SELECT MIN(IdCuenta) FROM ContaCuentas WHERE TipoCuenta = 'D' AND Sucursal = 'N' AND CentroCosto = 'N' "
                                "AND Seccion = 'N' AND Activa = 'S'")
                                .rows.front()
                                .front()
                                .toString();
    step(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1, @IdCuenta='%2', @IdSucursal='', @IdCentroCosto='', "
                        "@IdSeccion='', @Debe=0, @Haber=1500")
             .arg(id)
             .arg(account));
    const qint64 line = scalar(QStringLiteral("SELECT MAX(IdTabla) FROM BancosMovimientosDiario WHERE IdMovimiento = %1").arg(id));
    step(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='04', @IdTabla=%1, @IdCuenta='%2', @IdSucursal='', @IdCentroCosto='', "
                        "@IdSeccion='', @Debe=0, @Haber=1400")
             .arg(line)
             .arg(account));
    step(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1").arg(line));
    // B still holds v + 1: a line of its own is refused, naming demo
    const cdb::Result late = b.run(QStringLiteral("Exec cdxSetBancosMovimientos @Opcion='06', @IdTabla=%1, @Version=%2")
                                       .arg(scalar(QStringLiteral("SELECT MAX(IdTabla) FROM BancosMovimientosDiario WHERE IdMovimiento = %1 "
                                                                  "AND Automatica = 'N'")
                                                       .arg(id)))
                                       .arg(v + 1));
    EXPECT_TRUE(statusOf(late).startsWith("El movimiento fue modificado por demo el ")) << statusOf(late).toStdString();

    // a call without a version (a list's "Aplicar", a SQL Server client) is not checked, and moves the version on
    EXPECT_EQ(statusOf(b.run(header(id, "1500", "mlopez"))), "");
    EXPECT_EQ(a.version(read), now + 1);
}

// The plain command tool sends the same texts: a stale version is refused there too, and nothing changes.
TEST_P(RecordVersions, TheCommandToolIsHeldToTheVersionToo)
{
    const qint64 id = pendingDepositWithLine();
    ASSERT_GT(id, 0);
    const qint64 v = scalar(QStringLiteral("SELECT Version FROM BancosMovimientos WHERE IdTabla = %1").arg(id));
    Workstation a = open();
    ASSERT_EQ(statusOf(a.run(header(id, "1200", "demo", QString::number(v)))), "");
    QProcess p;
    p.start(QStringLiteral(CALDORA_TOOL), {QStringLiteral("exec"), dbPath, header(id, "1500", "mlopez", QString::number(v))});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("El movimiento fue modificado por demo el %1 después de que usted lo abrió.").arg(stamp())))
        << out.toStdString() << QString::fromUtf8(p.readAllStandardError()).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Valor FROM BancosMovimientos WHERE IdTabla = %1").arg(id)), 12000000);
}

// Each catalogue record has a version of its own, answered by the call that reads it for its editor.
// A check-number draw leaves a range's version alone; a format's items move its format's version.
TEST_P(RecordVersions, EachCatalogueRecordHasItsOwn)
{
    const qint64 account = scalar("SELECT MIN(IdTabla) FROM BancosCuentas");
    const qint64 range = scalar("SELECT MIN(IdTabla) FROM BancosCorrelativos WHERE Estado = 'A'");
    const qint64 format = scalar("SELECT MIN(IdFormato) FROM BancosFormatos");
    const qint64 type = scalar("SELECT MIN(IdTipoTransaccion) FROM BancosTransacciones");
    ASSERT_GT(account, 0);
    ASSERT_GT(range, 0);
    ASSERT_GT(format, 0);
    const QString bank = sql(QStringLiteral("SELECT IdBanco FROM BancosCuentas WHERE IdTabla = %1").arg(account)).rows.front().front().toString();
    const cdb::Result acc = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=%1").arg(account));
    const cdb::Result rng = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla=%1").arg(range));
    const cdb::Result fmt = db(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=%1").arg(format));
    const cdb::Result typ = db(QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='02', @IdTipoTransaccion=%1").arg(type));
    const QString typeKind = typ.first(u"Tipo").toString().left(1);
    const QString rangeValues = QStringLiteral("@IdBancoCuenta=%1, @Descripcion='%2', @Inicial=%3, @Final=%4, @Actual=%5, @IdFormato=%6, @Estado='%7'")
                                    .arg(account)
                                    .arg(rng.first(u"Descripcion").toString())
                                    .arg(rng.first(u"Inicial").toLongLong())
                                    .arg(rng.first(u"Final").toLongLong())
                                    .arg(rng.first(u"Actual").toLongLong())
                                    .arg(rng.first(u"IdFormato").toLongLong())
                                    .arg(rng.first(u"Estado").toString());
    const QString accountValues =
        QStringLiteral("@IdBanco='%1', @Cuenta='%2', @NombreCuenta='%3', @IdMoneda='%4', @IdCuenta='%5', @Transferencias='%6', "
                       "@Comision=0, @IdCuentaCHR='', @CobroCHR=0, @CuentaSAP=''")
            .arg(bank, acc.first(u"Cuenta").toString(), acc.first(u"Nombre_Cuenta").toString(), acc.first(u"IdMoneda").toString(),
                 acc.first(u"IdCuenta").toString(), acc.first(u"Enc_Transferencias").toString());

    struct Case {
        const char* what;
        QString read;    // the editor's reading call
        QString save;    // its save, without @IdUsuario and @Version
        QString refusal; // after "<what> fue modificad… por mlopez el <stamp>"
    };
    const std::vector<Case> cases = {
        {"banco", QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='02', @IdBanco='%1'").arg(bank),
         QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='02', @IdBanco='%1', @Banco='Banco cambiado'").arg(bank), "El banco fue modificado"},
        {"cuenta", QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='04', @IdTabla=%1").arg(account),
         QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='04', @IdTabla=%1, ").arg(account) + accountValues,
         "La cuenta bancaria fue modificada"},
        {"correlativo", QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='06', @IdTabla=%1").arg(range),
         QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='06', @IdTabla=%1, ").arg(range) + rangeValues,
         "El correlativo de cheques fue modificado"},
        {"formato", QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='09', @IdFormato=%1").arg(format),
         QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='08', @IdFormato=%1, @Descripcion='%2', @Largo=%3")
             .arg(format)
             .arg(fmt.first(u"Descripcion").toString())
             .arg(fmt.first(u"Largo").toDouble()),
         "El formato de cheque fue modificado"},
        {"tipo", QStringLiteral("Exec cdxGetBancosTransacciones @Opcion='02', @IdTipoTransaccion=%1").arg(type),
         QStringLiteral("Exec cdxSetBancosTransacciones @Opcion='02', @IdTipoTransaccion=%1, @Codigo='%2', @Descripcion='%3', @Tipo='%4'")
             .arg(type)
             .arg(typ.first(u"Codigo").toString(), typ.first(u"Descripcion").toString(), typeKind),
         "El tipo de transacción fue modificado"},
    };
    Workstation a = open(), b = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 v = a.version(c.read);
        ASSERT_GE(v, 1);
        const QString save = c.save + QStringLiteral(", @IdUsuario='%1', @Version=%2");
        const cdb::Result first = b.run(save.arg("mlopez").arg(v));
        ASSERT_EQ(statusOf(first), "");
        EXPECT_EQ(first.first(u"Version").toLongLong(), v + 1);
        const cdb::Result second = a.run(save.arg("demo").arg(v));
        const bool feminine = c.refusal.endsWith(u'a');
        EXPECT_EQ(statusOf(second), QStringLiteral("%1 por mlopez el %2 después de que usted %3 abrió.")
                                        .arg(c.refusal, stamp(), feminine ? QStringLiteral("la") : QStringLiteral("lo")));
        EXPECT_EQ(a.version(c.read), v + 1);
    }

    // a format's items: each save answers the next version
    qint64 v = a.version(cases[3].read);
    for (int item : {1, 2}) {
        const cdb::Result r = a.run(QStringLiteral("Exec cdxSetBancosCatalogo @Opcion='09', @IdFormato=%1, @IdParametro=%2, @X=1, @Y=1, @F=10, "
                                                   "@IdUsuario='demo', @Version=%3")
                                        .arg(format)
                                        .arg(item)
                                        .arg(v));
        ASSERT_EQ(statusOf(r), "");
        EXPECT_EQ(r.first(u"Version").toLongLong(), ++v);
    }

    // drawing a check number and handing it back leave the range's version as it was
    const qint64 rv = a.version(cases[2].read);
    const cdb::Result drawn = a.run(QStringLiteral("Exec cdxGetBancosCatalogo @Opcion='14', @IdTabla=%1, @IdUsuario='demo'").arg(range));
    ASSERT_EQ(statusOf(drawn), "");
    EXPECT_EQ(a.version(cases[2].read), rv);

    // a new record starts at version 1
    const cdb::Result made = a.run("Exec cdxSetBancosCatalogo @Opcion='01', @IdBanco='VRS', @Banco='Versiones', @IdUsuario='demo'");
    ASSERT_EQ(statusOf(made), "");
    EXPECT_EQ(made.first(u"Version").toLongLong(), 1);
}

BOTH_BACKENDS(RecordVersions);
