#include "companydb/database.h"
#include "companydb/clock.h"
#include "companydb/connection.h"
#include "companydb/parser.h"
#include "companydb/procedure.h"
#include "companydb/rights.h"
#include "companydb/schema.h"
#include "companydb/upgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace cdb {

// ---------------------------------------------------------------- Registry

void Registry::add(const QString& procedure, const QString& option, Access access, Handler h)
{
    add(procedure, option, access, std::move(h), access == Access::Write ? StatusRow::error() : StatusRow::none());
}

void Registry::add(const QString& procedure, const QString& option, Access access, Handler h, StatusRow status)
{
    auto& options = procs_[procedure.toLower()];
    // Two families answering the same option would hide one of them: a fault of the program.
    if (options.contains(option.toUpper()))
        qFatal("companydb: %s @Opcion='%s' is registered twice", qPrintable(procedure), qPrintable(option));
    options.insert(option.toUpper(), Entry{access, std::move(h), std::move(status)});
}

const Registry::Entry* Registry::find(const QString& procedure, const QString& option, bool* known) const
{
    auto p = procs_.constFind(procedure.toLower());
    *known = p != procs_.cend();
    if (!*known)
        return nullptr;
    auto e = p->constFind(option.toUpper());
    return e == p->cend() ? nullptr : &*e;
}

bool Registry::takesOption(const QString& procedure) const
{
    auto p = procs_.constFind(procedure.toLower());
    return p != procs_.cend() && !p->contains(QString());
}

QList<QPair<QString, QString>> Registry::registered(Access access) const
{
    QList<QPair<QString, QString>> list;
    for (auto p = procs_.cbegin(); p != procs_.cend(); ++p)
        for (auto o = p->cbegin(); o != p->cend(); ++o)
            if (o->access == access)
                list.append({p.key(), o.key()});
    return list;
}

Registry& procedures()
{
    static Registry r = [] {
        Registry reg;
        registerUsuarios(reg);
        registerMenu(reg);
        registerCatalogos(reg);
        registerContabilidad(reg);
        registerTransacciones(reg);
        registerTasas(reg);
        registerMovimientos(reg);
        registerMovimientosReportes(reg);
        registerTransferencias(reg);
        registerCheques(reg);
        registerDocumentos(reg);
        registerConciliaciones(reg);
        registerCobros(reg);
        return reg;
    }();
    return r;
}

// ---------------------------------------------------------------- plain statements

namespace {
struct Plain {
    QRegularExpression re;
    std::function<Result(Ctx&, const QVariant& value)> run;
    bool writes;
};
}

static const std::vector<Plain>& plainStatements()
{
    static const std::vector<Plain> list = [] {
        const auto opts = QRegularExpression::CaseInsensitiveOption;
        std::vector<Plain> v;
        v.push_back({QRegularExpression(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+SYSDATA\\s*;?\\s*$"), opts),
                     [](Ctx& c, const QVariant&) { return c.query(QStringLiteral("SELECT * FROM SYSDATA")); }, false});
        v.push_back({QRegularExpression(QStringLiteral("^\\s*SELECT\\s+CBVER\\s+FROM\\s+SYSDATA\\s*;?\\s*$"), opts),
                     [](Ctx& c, const QVariant&) { return c.query(QStringLiteral("SELECT CBVER FROM SYSDATA")); }, false});
        v.push_back({QRegularExpression(QStringLiteral("^\\s*SELECT\\s+GETDATE\\s*\\(\\s*\\)\\s+AS\\s+FECHA\\s*;?\\s*$"), opts),
                     [](Ctx&, const QVariant&) {
                         Result r;
                         r.columns << QStringLiteral("FECHA");
                         r.rows.push_back({Ctx::now()});
                         r.types = {ColumnType::DateTime};
                         return r;
                     },
                     false});
        v.push_back({QRegularExpression(QStringLiteral("^\\s*Update\\s+Usuarios\\s+Set\\s+LastLogin\\s*=\\s*GetDate\\s*\\(\\s*\\)\\s+Where\\s+IdUsuario\\s*=(.*)$"), opts | QRegularExpression::DotMatchesEverythingOption),
                     [](Ctx& c, const QVariant& id) {
                         c.exec(QStringLiteral("UPDATE Usuarios SET LastLogin = ? WHERE LOWER(IdUsuario) = LOWER(?)"),
                                {Ctx::now(), id.toString()});
                         return Result{};
                     },
                     true});
        v.push_back({QRegularExpression(QStringLiteral("^\\s*Select\\s+Valor\\s+From\\s+Parametros\\s+Where\\s+Parametro\\s*=(.*)$"), opts | QRegularExpression::DotMatchesEverythingOption),
                     [](Ctx& c, const QVariant& name) {
                         return c.query(QStringLiteral("SELECT Valor FROM Parametros WHERE Parametro = ?"), {name.toString()});
                     },
                     false});
        return v;
    }();
    return list;
}

// ---------------------------------------------------------------- Database

Database::Database(std::shared_ptr<Connection> c, QString sessionUser) : c_(std::move(c)), sessionUser_(std::move(sessionUser)) {}
Database::~Database() = default;
QString Database::address() const { return c_->address(); }
Backend Database::backend() const { return c_->backend(); }
int Database::schemaVersion() const { return recordedVersion(*c_); }
void Database::setLockWait(int ms) { Connection::setLockWait(ms); }

// The pool lives until the application object ends (or for good when there is none), so no
// connection outlives the SQL drivers at exit.
static QHash<QString, std::shared_ptr<Database>>& pool()
{
    static auto* p = [] {
        auto* h = new QHash<QString, std::shared_ptr<Database>>;
        if (QCoreApplication::instance())
            qAddPostRoutine([] { Database::closeAll(); });
        return h;
    }();
    return *p;
}

void Database::closeAll() { pool().clear(); }

static QString poolKey(const QString& address, const Login& login)
{
    if (isPostgresAddress(address))
        return address.trimmed() + QStringLiteral("|") + login.user;
    return QFileInfo(address).absoluteFilePath();
}

void Database::close(const QString& address)
{
    const QString trimmed = address.trimmed();
    for (auto it = pool().begin(); it != pool().end();) {
        if (it.key() == QFileInfo(trimmed).absoluteFilePath() || it.key().startsWith(trimmed + QStringLiteral("|")))
            it = pool().erase(it);
        else
            ++it;
    }
}

// Checks that a file can hold a company before it is opened.
static bool checkFile(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        *error = QStringLiteral("No se encuentra la base de datos de la empresa: \"%1\".").arg(path);
        return false;
    }
    QFile f(fi.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16)) {
        *error = QStringLiteral("El archivo \"%1\" no es una base de datos de empresa.").arg(path);
        return false;
    }
    f.close();
    if (!fi.isWritable()) {
        *error = QStringLiteral("La base de datos de la empresa \"%1\" es de solo lectura; no se puede trabajar en ella.").arg(path);
        return false;
    }
    return true;
}

namespace {
// Dates with times are kept in local time. Without TZ the C library reads the zone file again for
// every local time it converts (a stat of /etc/localtime each), which is most of the cost of reading
// 100,000 of them; naming the same file once makes it read it once.
void settleLocalZone()
{
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}
} // namespace

bool Database::beginUnit(QString* error) { return c_->beginUnit(error); }
bool Database::commitUnit(QString* error) { return c_->commitUnit(error); }
void Database::rollbackUnit() { c_->rollbackUnit(); }
bool Database::inUnit() const { return c_->unitDepth() > 0; }
qint64 Database::commits() const { return c_->commits(); }

std::shared_ptr<Database> Database::openSeparate(const QString& address, QString* error, const Login& login)
{
    return open(address, error, login, false);
}

std::shared_ptr<Database> Database::open(const QString& address, QString* error, const Login& login)
{
    return open(address, error, login, true);
}

std::shared_ptr<Database> Database::open(const QString& address, QString* error, const Login& login, bool pooled)
{
    static const bool zoneSettled = (settleLocalZone(), true);
    Q_UNUSED(zoneSettled);
    const QString key = poolKey(address, login);
    // a session user works on the pooled connection through a Database of its own
    const QString sessionUser = login.sessionUser.trimmed();
    auto forSession = [&](const std::shared_ptr<Database>& db) {
        return sessionUser.isEmpty() ? db : std::shared_ptr<Database>(new Database(db->c_, sessionUser));
    };
    if (auto it = pool().constFind(key); pooled && it != pool().cend())
        return forSession(*it);
    const bool pg = isPostgresAddress(address);
    const QString where = pg ? address.trimmed() : QFileInfo(address).absoluteFilePath();
    if (!pg && !checkFile(address, error))
        return nullptr;
    auto c = Connection::open(where, login, error);
    if (!c)
        return nullptr;
    if (!c->hasTable(QStringLiteral("SYSDATA"))) {
        *error = pg ? QStringLiteral("La base de datos de %1 no es una base de datos de empresa (está vacía o es de otro sistema).")
                          .arg(c->shownAddress())
                    : QStringLiteral("El archivo \"%1\" no es una base de datos de empresa.").arg(address);
        return nullptr;
    }
    if (!bringUpToDate(*c, error))
        return nullptr;
    std::shared_ptr<Database> db(new Database(std::move(c)));
    if (pooled)
        pool().insert(key, db);
    return forSession(db);
}

bool Database::execute(const QString& text, Result* result, QString* error)
{
    *result = Result{};
    // procedure calls, the usual case, skip the few plain statements
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    const bool isCall = QStringView(text).mid(start, 4).compare(u"exec", Qt::CaseInsensitive) == 0;
    bool ok = false;
    bool matched = false;
    if (!isCall) {
        for (const Plain& p : plainStatements()) {
            const auto m = p.re.match(text);
            if (!m.hasMatch())
                continue;
            matched = true;
            QVariant value;
            if (m.lastCapturedIndex() >= 1) {
                // the rest of the text must be one quoted value (and an optional ';')
                const QString rest = m.captured(1);
                qsizetype pos = 0;
                if (!parseLiteral(rest, pos, &value) || value.typeId() != QMetaType::QString) {
                    *error = QStringLiteral("Texto de comando mal formado: se esperaba un texto entre comillas.");
                    return false;
                }
                while (pos < rest.size() && (rest[pos].isSpace() || rest[pos] == u';'))
                    ++pos;
                if (pos != rest.size()) {
                    *error = QStringLiteral("Texto de comando mal formado después del valor.");
                    return false;
                }
            }
            const Call none;
            bool several = false;
            ok = c_->call(p.writes ? Access::Write : Access::Read, StatusRow::none(), &several,
                          [&](Ctx& c) { return p.run(c, value); }, none, result, error);
            break;
        }
    }
    if (!matched) {
        const auto call = parseCall(text, error);
        if (!call)
            return false;
        QString option;
        if (const QVariant* o = call->find(u"Opcion"))
            option = o->toString();
        bool known = false;
        const Registry::Entry* e = procedures().find(call->procedure, option, &known);
        if (!known) {
            *error = QStringLiteral("El procedimiento \"%1\" no existe en la base de datos de la empresa.").arg(call->procedure);
            return false;
        }
        if (!e) {
            *error = call->has(u"Opcion")
                ? QStringLiteral("El procedimiento \"%1\" no tiene la opción '%2'.").arg(call->procedure, option)
                : QStringLiteral("Falta el parámetro @Opcion para el procedimiento \"%1\".").arg(call->procedure);
            return false;
        }
        if (e->access == Access::Write && !sessionUser_.isEmpty()) {
            // acting for the session user: its name on the call, its rights checked as the call starts
            Call acting = *call;
            actAs(sessionUser_, acting);
            ok = c_->call(e->access, e->status, &e->severalStatements,
                          [&](Ctx& c) {
                              checkRights(c, sessionUser_);
                              return e->handler(c);
                          },
                          acting, result, error);
        } else {
            ok = c_->call(e->access, e->status, &e->severalStatements, e->handler, *call, result, error);
        }
    }
    if (ok)
        prepareAnswer(*result);
    return ok;
}

bool Database::sql(const QString& statement, Result* result, QString* error)
{
    const Call none;
    bool several = true;
    // definitions cannot be prepared: they run as written
    static const QRegularExpression definition(QStringLiteral("^\\s*(CREATE|ALTER|DROP|GRANT|REVOKE)\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool direct = definition.match(statement).hasMatch();
    return c_->call(Access::Write, StatusRow::none(), &several,
                    [&](Ctx& c) {
                        if (!direct)
                            return c.query(statement);
                        c_->direct(statement);
                        return Result{};
                    },
                    none, result, error);
}

bool Database::read(const std::function<void(Ctx&)>& body, QString* error)
{
    const Call none;
    bool several = true;
    Result ignored;
    return c_->call(Access::Read, StatusRow::none(), &several,
                    [&](Ctx& c) {
                        body(c);
                        return Result{};
                    },
                    none, &ignored, error);
}

// ---------------------------------------------------------------- creating

// A connection to a place where a new company may be made: a file that does not exist yet, or an
// empty PostgreSQL database (made when missing and the login may).
static std::unique_ptr<Connection> newPlace(const QString& address, const Login& login, QString* error)
{
    if (!isPostgresAddress(address)) {
        if (QFileInfo::exists(address)) {
            *error = QStringLiteral("El archivo \"%1\" ya existe; no se sobrescribe.").arg(address);
            return nullptr;
        }
        return Connection::open(QFileInfo(address).absoluteFilePath(), login, error);
    }
    PostgresAddress a;
    if (!parsePostgresAddress(address, &a, error))
        return nullptr;
    QString e;
    auto c = Connection::open(address.trimmed(), login, &e);
    if (!c && e.contains(QStringLiteral("no existe en el servidor"))) {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!plainName.match(a.database).hasMatch()) {
            *error = QStringLiteral("La base de datos \"%1\" no existe; créela en el servidor (su nombre no es sencillo).").arg(a.database);
            return nullptr;
        }
        QString ae;
        QString adminAddress = address.trimmed();
        adminAddress.replace(QRegularExpression(QStringLiteral("/") + QRegularExpression::escape(a.database) + QStringLiteral("(\\?|$)")),
                             QStringLiteral("/postgres\\1"));
        auto maint = Connection::open(adminAddress, login, &ae);
        if (!maint) {
            *error = e;
            return nullptr;
        }
        QSqlQuery q(maint->db());
        q.exec(QStringLiteral("SET default_transaction_read_only = off"));
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(a.database))) {
            *error = QStringLiteral("La base de datos \"%1\" no existe y no se pudo crear con el usuario de la conexión: %2")
                         .arg(a.database, q.lastError().databaseText().simplified());
            return nullptr;
        }
        maint.reset();
        c = Connection::open(address.trimmed(), login, &e);
    }
    if (!c) {
        *error = e;
        return nullptr;
    }
    if (!c->isEmpty()) {
        *error = QStringLiteral("La base de datos de %1 no está vacía; no se sobrescribe.").arg(c->shownAddress());
        return nullptr;
    }
    return c;
}

static void discardPlace(const QString& address, std::unique_ptr<Connection>& c)
{
    c.reset();
    if (!isPostgresAddress(address)) {
        QFile::remove(address);
        QFile::remove(address + QStringLiteral("-wal"));
        QFile::remove(address + QStringLiteral("-shm"));
    }
}

bool Database::create(const QString& address, const CreateOptions& options, QString* error, const Login& login)
{
    auto c = newPlace(address, login, error);
    if (!c)
        return false;
    QString e;
    const bool ok = c->schemaChange(
        [&](Ctx& ctx) {
            createCurrentSchema(*c, ctx);
            seedCompany(ctx, options.companyName, options.adminPassword);
            if (options.demo)
                seedDemo(ctx, options.today.isValid() ? options.today : today());
        },
        &e);
    if (!ok) {
        discardPlace(address, c);
        *error = QStringLiteral("No se pudo crear la base de datos: %1").arg(e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- copying

bool Database::copy(const QString& from, const QString& to, QString* error, QString* summary, const Login& login)
{
    auto source = open(from, error, login);
    if (!source)
        return false;
    auto target = newPlace(to, login, error);
    if (!target)
        return false;
    Connection& src = *source->c_;
    QStringList done;
    qint64 total = 0;
    QString e;
    // what is copied is one consistent state of the source
    Result ignored;
    bool several = true;
    const Call none;
    QString readError;
    const bool ok = target->schemaChange(
        [&](Ctx& ctx) {
            createCurrentSchema(*target, ctx);
            QStringList order = baselineTables();
            for (const QString& t : src.tables())
                if (!order.contains(t, Qt::CaseInsensitive))
                    order << t;
            const bool read = src.call(Access::Read, StatusRow::none(), &several,
                [&](Ctx& in) {
                    for (const QString& table : order) {
                        if (table.compare(u"EsquemaVersion", Qt::CaseInsensitive) == 0 || !src.hasTable(table))
                            continue;
                        const Result rows = in.query(QStringLiteral("SELECT * FROM %1").arg(table));
                        if (rows.columns.isEmpty())
                            continue;
                        QStringList marks;
                        for (int i = 0; i < rows.columns.size(); ++i)
                            marks << QStringLiteral("?");
                        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(table, rows.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                        for (const QVariantList& row : rows.rows)
                            ctx.exec(insert, row);
                        done << QStringLiteral("%1 %2").arg(table).arg(rows.rows.size());
                        total += qint64(rows.rows.size());
                    }
                    return Result{};
                },
                none, &ignored, &readError);
            if (!read)
                throw Failure{readError};
        },
        &e);
    if (!ok) {
        discardPlace(to, target);
        *error = QStringLiteral("No se pudo copiar la empresa: %1").arg(e);
        return false;
    }
    if (summary)
        *summary = QStringLiteral("%1 filas en %2 tablas (%3).").arg(total).arg(done.size()).arg(done.join(QStringLiteral(", ")));
    return true;
}

} // namespace cdb
