#pragma once
// What the statement, document query and void screen tests share: an account of the test's own
// with movements written as they are stored, and the texts sent to a procedure.
#include "support/fixtures.h"

#include "base/appcontext.h"
#include "widgets/combo.h"
#include "widgets/grid.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

enum TestType { DEP = 1, CHQ = 2, NC = 3, ND = 4 };

class ReportsTest : public CompanyTest {
protected:
    static constexpr int kAccount = 6; // "Banco de Crédito Internacional - 900-000001-0 GTQ"

    void SetUp() override
    {
        CompanyTest::SetUp();
        appContext().corporateName = QStringLiteral("Distribuidora La Ceiba, S.A.");
        sql("INSERT INTO BancosCuentas (IdTabla, IdBanco, Cuenta, NombreCuenta, IdMoneda, IdCuenta, Activa) "
            "VALUES (6, 'BCI', '900-000001-0', 'Cuenta de Pruebas', 'GTQ', '1101004', 'S')");
    }
    static QString accountText() { return QString::fromUtf8("Banco de Crédito Internacional - 900-000001-0 GTQ"); }

    // A movement as it is stored: amounts in whole ten-thousandths, in the test's account.
    struct M {
        qint64 id;
        int type;
        qint64 number;
        QDate day;
        qint64 total;
        const char* state = "R";
        const char* payee = "";
        const char* remarks = "";
        const char* reconciled = "N";
    };
    static QString quoted(const char* text) { return QString::fromUtf8(text).replace(u'\'', QStringLiteral("''")); }
    void add(const M& m)
    {
        sql(QStringLiteral("INSERT INTO BancosMovimientos (IdTabla, IdTipoTransaccion, IdBancoCuenta, Numero, Fecha, IdMoneda, Tasa, TasaConta, Valor, "
                           "Total, Observaciones, NombreChequeCuenta, Estado, TipoConcilia, Conciliado, IdUsuarioCrea, FechaCrea) "
                           "VALUES (%1, %2, 6, %3, '%4', 'GTQ', 1, 1, %5, %5, '%6', '%7', '%8', 1, '%9', 'demo', '%4T09:00:00')")
                .arg(m.id)
                .arg(m.type)
                .arg(m.number)
                .arg(m.day.toString(Qt::ISODate))
                .arg(m.total)
                .arg(quoted(m.remarks), quoted(m.payee), QString::fromLatin1(m.state), QString::fromLatin1(m.reconciled)));
    }

    // The texts sent that start with `start`, forgetting every text sent so far.
    QStringList sent(const QString& start)
    {
        QStringList l;
        for (const QString& c : takeCommands())
            if (c.startsWith(start))
                l << c;
        return l;
    }
    static QString day(const QDate& d) { return d.toString(Qt::ISODate); }
};

// Triggers a tool of a window's tool bar by its object name.
inline void triggerTool(QWidget* w, const QString& name)
{
    for (QAction* a : child<QToolBar>(w, "Toolbar1")->actions())
        if (a->objectName() == name) {
            a->trigger();
            settle();
            return;
        }
    ADD_FAILURE() << "no tool " << name.toStdString();
}
