#pragma once
// What the movement screen tests share: movements of their own made straight on the company
// database, and the movement editor opened on one of them.
#include "support/screens.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "movements/frmMov_BancosTranData.h"

#include "widgets/fields.h"
#include "base/formats.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class MovementTest : public CompanyTest {
protected:
    // Transaction types and accounts of the demo company.
    enum { DEP = 1, CHQ = 2 };
    enum { GTQ_ACCOUNT = 1, USD_ACCOUNT = 2 };

    void SetUp() override
    {
        CompanyTest::SetUp();
        appContext().salesCurrency = "GTQ";
    }

    // The Error of a writing call run straight on the company database.
    QString status(const QString& command) { return db(command).first(u"Error").toString(); }

    // A pending movement of our own; its internal id.
    qint64 create(int type, int account, const QString& currency, qint64 number, const QString& date = "2025-03-05")
    {
        const QString error = status(QString("Exec cdxSetBancosMovimientos @Opcion='01',@IdTipoTransaccion=%1,@IdBancoCuenta=%2,"
                                             "@IdMoneda='%3',@Numero=%4,@Fecha='%5',@IdUsuario='demo'")
                                         .arg(type).arg(account).arg(currency).arg(number).arg(date));
        EXPECT_EQ(error, "");
        const auto r = sql(QString("SELECT IdTabla FROM BancosMovimientos WHERE IdTipoTransaccion=%1 AND IdBancoCuenta=%2 AND Numero=%3")
                               .arg(type).arg(account).arg(number));
        return r.rows.empty() ? 0 : r.rows[0][0].toLongLong();
    }
    // Saves a movement's header (cash only for a credit, the value for a debit).
    void saveHeader(qint64 id, const QString& kind, double valor, double tasa, double tasaConta)
    {
        const double cash = kind == "C" ? valor : 0;
        EXPECT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='02',@IdTabla=%1,@vEfectivo=%2,@vChequePropio=0,"
                                 "@vChequeOtrosLocal=0,@vChequeOtrosExt=0,@Valor=%3,@Total=%4,@Tasa=%5,@TasaConta=%6,@ValorLocal=0,"
                                 "@IdUsuario='demo',@Observaciones='',@Tipo='%7',@TipoConcilia=1")
                         .arg(id).arg(cash).arg(valor).arg(valor * tasa).arg(tasa).arg(tasaConta).arg(kind)),
                  "");
    }
    // Adds a journal line; its key.
    qint64 addLine(qint64 id, const QString& account, double debe, double haber, const QString& branch = "", const QString& centre = "",
                   const QString& section = "")
    {
        EXPECT_EQ(status(QString("Exec cdxSetBancosMovimientos @Opcion='03', @IdTabla=%1,@IdCuenta='%2',@IdSucursal='%3',"
                                 "@IdCentroCosto='%4',@IdSeccion='%5',@Debe=%6,@Haber=%7")
                         .arg(id).arg(account, branch, centre, section).arg(debe).arg(haber)),
                  "");
        return sql(QString("SELECT MAX(IdTabla) FROM BancosMovimientosDiario WHERE IdMovimiento=%1").arg(id)).rows[0][0].toLongLong();
    }

    frmMov_BancosTranData* openEditor(qint64 id)
    {
        auto* e = new frmMov_BancosTranData(QString::number(id));
        openChild(nullptr, e);
        settle();
        return e;
    }

    // Moves the focus out of a field, as the user leaving it.
    void leave(QWidget* field, QWidget* to)
    {
        field->setFocus();
        settle();
        to->setFocus();
        settle();
    }
    void typeAndLeave(QLineEdit* field, const QString& text, QWidget* to)
    {
        field->setFocus();
        settle();
        field->selectAll();
        QTest::keyClicks(field, text);
        to->setFocus();
        settle();
    }

    static QStringList row(DataGrid* grid, int r, int first, int last)
    {
        QStringList l;
        for (int c = first; c <= last; ++c)
            l << grid->text(r, c);
        return l;
    }
};
