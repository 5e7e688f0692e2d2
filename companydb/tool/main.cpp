// caldora-companydb: creates company databases, runs command texts on them and moves them.
//   caldora-companydb init [--demo] [--company NAME] [--admin-password PASS] ADDRESS
//   caldora-companydb exec [--repeat N] ADDRESS "COMMAND TEXT"
//   caldora-companydb copy FROM TO
//   caldora-companydb set ADDRESS PARAMETER LEDGER-ACCOUNT
//   caldora-companydb check ADDRESS   (exit 0: nothing found; 1: findings, one a line; 3: could not be read)
// An ADDRESS is a company file (*.cbdb) or a PostgreSQL database (postgresql://server:port/database).
#include "companydb/check.h"
#include "companydb/database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

static QTextStream out(stdout);
static QTextStream err(stderr);

// Exit code 2 means a bad command line, apart from 1 for a failed command and 3 for a check that
// could not read the company.
static int usage()
{
    err << "Uso:\n"
           "  caldora-companydb init [--demo] [--company NOMBRE] [--admin-password CLAVE] DIRECCION\n"
           "  caldora-companydb exec [--repeat N] DIRECCION \"TEXTO DEL COMANDO\"\n"
           "  caldora-companydb copy ORIGEN DESTINO\n"
           "  caldora-companydb set DIRECCION PARAMETRO CUENTA-CONTABLE\n"
           "    PARAMETRO: CUENTA_TRANSITO (tránsito de las transferencias) o CUENTA_DIFERENCIAL\n"
           "    (diferencial cambiario de las transferencias entre monedas); una cuenta de detalle activa.\n"
           "  caldora-companydb check DIRECCION\n"
           "DIRECCION: un archivo de empresa (.cbdb) o una base de datos PostgreSQL\n"
           "  (postgresql://usuario@servidor:puerto/base; sin usuario se usa el de la conexión, cdx,\n"
           "  con la contraseña de CALDORA_DB_PASSWORD).\n";
    err.flush();
    return 2;
}

static QString askPassword(const QString& prompt)
{
    err << prompt;
    err.flush();
    termios old{};
    // Echo is turned off only when stdin is a terminal whose settings could be read; piped input
    // is read as one line as it comes.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~ECHO;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The Enter the user typed was not echoed, so a newline is written here.
        err << "\n";
        err.flush();
    }
    return line;
}

// Formats one value for a tab-separated row: null as NULL, dates in ISO form, doubles with 15
// significant digits so 0.1 + 0.2 prints as 0.3.
static QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    QString s = v.toString();
    // Tabs and line breaks become spaces, so every row stays one line with the right number of
    // columns.
    s.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return s;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program's own name.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString verb = args.takeFirst();
    if (verb == u"init") {
        cdb::Database::CreateOptions opt;
        bool passwordGiven = false;
        QString file;
        // Options and the address may come in any order; a flag with no value after it, an unknown
        // flag or a second address ends in usage.
        while (!args.isEmpty()) {
            const QString a = args.takeFirst();
            if (a == u"--demo")
                opt.demo = true;
            else if (a == u"--company" && !args.isEmpty())
                opt.companyName = args.takeFirst();
            else if (a == u"--admin-password" && !args.isEmpty()) {
                opt.adminPassword = args.takeFirst();
                passwordGiven = true;
            } else if (!a.startsWith(u"--") && file.isEmpty())
                file = a;
            else
                return usage();
        }
        if (file.isEmpty())
            return usage();
        // With --demo, a company name equal to "Mi Empresa, S.A.", given or left as is, becomes
        // the demo company's name.
        if (opt.demo && opt.companyName == u"Mi Empresa, S.A.")
            opt.companyName = QStringLiteral("Distribuidora La Ceiba, S.A.");
        // An explicitly empty password is refused with exit 1.
        if (passwordGiven && opt.adminPassword.isEmpty()) {
            err << "La contraseña del administrador no puede quedar vacía.\n";
            return 1;
        }
        // The demo gets the password admin; a real company asks for one and refuses an empty
        // answer.
        if (!passwordGiven) {
            if (opt.demo) {
                opt.adminPassword = QStringLiteral("admin");
            } else {
                opt.adminPassword = askPassword(QStringLiteral("Contraseña del administrador (admin): "));
                if (opt.adminPassword.isEmpty()) {
                    err << "La contraseña del administrador no puede quedar vacía.\n";
                    return 1;
                }
            }
        }
        QString e;
        if (!cdb::Database::create(file, opt, &e)) {
            err << e << "\n";
            return 1;
        }
        out << "Base de datos creada: " << cdb::shownAddress(file) << " (" << opt.companyName << ")\n";
        out << "Usuarios para ingresar:\n";
        // The password is shown only when it is the demo's own admin; otherwise the listing says
        // the given one.
        out << "  admin / " << (passwordGiven || !opt.demo ? QStringLiteral("(la contraseña indicada)") : QStringLiteral("admin"))
            << "  Administrador del Sistema\n";
        if (opt.demo) {
            out << "  demo / demo      Usuario de Demostración (todo el módulo)\n";
            out << "  mlopez / mlopez  María López (reportes y tasas de cambio)\n";
        }
        return 0;
    }
    if (verb == u"exec") {
        // --repeat N runs the text N times, printing every answer as it comes (load and durability tests)
        int repeat = 1;
        // --repeat is recognized only as the first two of exactly four arguments, e.g. exec
        // --repeat 3 ADDRESS "TEXT"; a count that is not a whole number of at least 1 ends in
        // usage.
        if (args.size() == 4 && args[0] == u"--repeat") {
            bool ok = false;
            repeat = args[1].toInt(&ok);
            if (!ok || repeat < 1)
                return usage();
            args = args.mid(2);
        }
        if (args.size() != 2)
            return usage();
        QString e;
        auto db = cdb::Database::open(args[0], &e);
        if (!db) {
            err << e << "\n";
            return 1;
        }
        int failures = 0;
        for (int i = 0; i < repeat; ++i) {
            cdb::Result r;
            // A failed run is reported and counted, and the loop goes on with the next one.
            if (!db->execute(args[1], &r, &e)) {
                err << "Error: " << e << "\n";
                err.flush();
                ++failures;
                continue;
            }
            if (!r.columns.isEmpty()) {
                // The column names are printed only on the first pass, once above all repeated
                // answers.
                if (i == 0)
                    out << r.columns.join(u'\t') << "\n";
                for (const auto& row : r.rows) {
                    QStringList cells;
                    for (const QVariant& v : row)
                        cells << cell(v);
                    out << cells.join(u'\t') << "\n";
                }
            }
            if (repeat > 1)
                out.flush();
        }
        // Exit 1 when any run failed, even if later ones succeeded.
        return failures ? 1 : 0;
    }
    if (verb == u"copy") {
        if (args.size() != 2)
            return usage();
        QString e, summary;
        if (!cdb::Database::copy(args[0], args[1], &e, &summary)) {
            err << e << "\n";
            return 1;
        }
        // summary is the text copy filled in.
        out << "Empresa copiada de " << cdb::shownAddress(args[0]) << " a " << cdb::shownAddress(args[1]) << ": " << summary << "\n";
        return 0;
    }
    if (verb == u"set") {
        // the ledger accounts of transfers: no window writes them
        if (args.size() != 3)
            return usage();
        QString e;
        auto db = cdb::Database::open(args[0], &e);
        if (!db) {
            err << e << "\n";
            return 1;
        }
        if (!db->setSetting(args[1], args[2], &e)) {
            err << e << "\n";
            return 1;
        }
        // Echoes the same normalization setSetting applies: the parameter trimmed and upper-cased,
        // the account trimmed.
        out << "Parámetro " << args[1].trimmed().toUpper() << " = " << args[2].trimmed() << "\n";
        return 0;
    }
    if (verb == u"check") {
        if (args.size() != 1)
            return usage();
        QString e;
        auto db = cdb::Database::open(args[0], &e);
        if (!db) {
            err << e << "\n";
            // Exit 3 also when the company cannot be opened at all.
            return 3;
        }
        cdb::CheckReport report;
        if (!cdb::checkCompany(*db, &report, &e)) {
            err << "No se pudo revisar la empresa: " << e << "\n";
            return 3;
        }
        // Each finding line is printed before the closing summary line.
        for (const QString& line : report.lines())
            out << line << "\n";
        if (report.findings.empty())
            out << "Revisión de " << cdb::shownAddress(args[0]) << ": sin hallazgos (" << report.storage.join(QStringLiteral("; ")) << ").\n";
        else
            out << "Revisión de " << cdb::shownAddress(args[0]) << ": " << report.findings.size()
                << (report.findings.size() == 1 ? " hallazgo.\n" : " hallazgos.\n");
        // Exit 0 with no findings, 1 with any.
        return report.findings.empty() ? 0 : 1;
    }
    return usage();
}
