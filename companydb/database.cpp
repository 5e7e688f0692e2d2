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
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (!checkOpenedCompany(*c, address, error))
        return nullptr;
    std::shared_ptr<Database> db(new Database(std::move(c)));
    if (pooled)
        pool().insert(key, db);
    return forSession(db);
}

// ---------------------------------------------------------------- texts of a call

// A value as a message may quote it: at most kQuotedMax characters, then "…".
static constexpr int kQuotedMax = 60;
static QString quoted(const QString& value)
{
    return value.size() <= kQuotedMax ? value : value.left(kQuotedMax) + QStringLiteral("…");
}

// The longest text a column of each name takes in the schema (the widest of the columns that share
// the name), by the name in lower case.
static const QHash<QString, int>& textSizes()
{
    static const QHash<QString, int> sizes = [] {
        QHash<QString, int> h;
        static const QRegularExpression column(QStringLiteral("(?:^|[(,])\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+VARCHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        for (const QString& statement : baselineStatements()) {
            for (auto it = column.globalMatch(statement); it.hasNext();) {
                const auto m = it.next();
                int& size = h[m.captured(1).toLower()];
                size = std::max(size, m.captured(2).toInt());
            }
        }
        return h;
    }();
    return sizes;
}

// The texts of a call are refused in Spanish before any procedure or the database sees them: a NUL
// (PostgreSQL takes none in a text); in a writing call, a user name longer than the column of users
// (a reading call only finds no such user); any other text
// longer than the widest column of its name once it is too long for any field at all (beyond
// kLongText): a procedure's own refusal, with its own words, comes first for the texts it checks.
static constexpr int kLongText = 1000;
static bool checkTexts(const Call& call, bool writing, QString* error)
{
    for (const auto& [name, value] : call.params) {
        if (value.typeId() != QMetaType::QString)
            continue;
        const QString text = value.toString();
        if (text.contains(QChar(u'\0'))) {
            *error = QStringLiteral("El texto de @%1 contiene un carácter nulo, que no se admite.").arg(name);
            return false;
        }
        const auto size = textSizes().constFind(name.toLower());
        const bool user = writing && name.startsWith(QStringLiteral("IdUsuario"), Qt::CaseInsensitive);
        if (size != textSizes().cend() && text.size() > *size && (user || text.size() > kLongText)) {
            *error = QStringLiteral("El texto de @%1 es demasiado largo: se admiten hasta %2 caracteres y tiene %3 (\"%4\").")
                         .arg(name).arg(*size).arg(text.size()).arg(quoted(text));
            return false;
        }
    }
    return true;
}

bool checkOpenedCompany(Connection& c, const QString& address, QString* error)
{
    if (!c.hasTable(QStringLiteral("SYSDATA"))) {
        QString detail;
        if (!c.answers(&detail))
            *error = c.lostWhileOpening(detail);
        else if (c.dialect().postgres())
            *error = QStringLiteral("La base de datos de %1 no es una base de datos de empresa (está vacía o es de otro sistema).")
                         .arg(c.shownAddress());
        else
            *error = QStringLiteral("El archivo \"%1\" no es una base de datos de empresa.").arg(address);
        return false;
    }
    return bringUpToDate(c, error);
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
                Call one;
                one.params.append({p.re.pattern().contains(QStringLiteral("IdUsuario")) ? QStringLiteral("IdUsuario")
                                                                                        : QStringLiteral("Parametro"),
                                   value});
                if (!checkTexts(one, false, error))
                    return false;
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
            *error = QStringLiteral("El procedimiento \"%1\" no existe en la base de datos de la empresa.").arg(quoted(call->procedure));
            return false;
        }
        if (!e) {
            *error = call->has(u"Opcion")
                ? QStringLiteral("El procedimiento \"%1\" no tiene la opción '%2'.").arg(quoted(call->procedure), quoted(option))
                : QStringLiteral("Falta el parámetro @Opcion para el procedimiento \"%1\".").arg(quoted(call->procedure));
            return false;
        }
        if (!checkTexts(*call, e->access == Access::Write, error))
            return false;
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

// A place where a new company is being made: a file that did not exist, or an empty PostgreSQL
// database (made when missing and the login may).
//
// A file is written under a name of its own in the same folder and takes its name only when it is
// complete, so a program stopped half-way (killed, a power cut) leaves no half-made company under
// the name, only a "*.parcial-*" file to delete, and the same command can run again. The file and
// the -wal/-shm that SQLite makes next to it (with the file's permissions) are readable by their
// owner only: they hold the books and the password hashes.
//
// On PostgreSQL the whole company is written in one transaction: a stopped program leaves the
// database as empty as it was, and an empty database is accepted again.
struct NewPlace {
    std::unique_ptr<Connection> c;
    QString address; // as given
    QString temp;    // a file: where it is written until it is complete
};

static bool newPlace(const QString& address, const Login& login, NewPlace* place, QString* error)
{
    place->address = address;
    if (!isPostgresAddress(address)) {
        if (QFileInfo::exists(address)) {
            *error = QStringLiteral("El archivo \"%1\" ya existe; no se sobrescribe.").arg(address);
            return false;
        }
        const QString target = QFileInfo(address).absoluteFilePath();
        QString temp;
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temp = QStringLiteral("%1.parcial-%2").arg(target).arg(QRandomGenerator::system()->bounded(100000000u), 8, 10, QChar(u'0'));
            fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            *error = QStringLiteral("No se pudo crear el archivo \"%1\": %2").arg(address, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        ::fchmod(fd, 0600); // whatever the umask
        ::close(fd);
        place->temp = temp;
        place->c = Connection::open(temp, login, error);
        if (!place->c) {
            QFile::remove(temp);
            return false;
        }
        return true;
    }
    PostgresAddress a;
    if (!parsePostgresAddress(address, &a, error))
        return false;
    QString e;
    auto c = Connection::open(address.trimmed(), login, &e);
    if (!c && e.contains(QStringLiteral("no existe en el servidor"))) {
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        if (!plainName.match(a.database).hasMatch()) {
            *error = QStringLiteral("La base de datos \"%1\" no existe; créela en el servidor (su nombre no es sencillo).").arg(a.database);
            return false;
        }
        QString ae;
        QString adminAddress = address.trimmed();
        adminAddress.replace(QRegularExpression(QStringLiteral("/") + QRegularExpression::escape(a.database) + QStringLiteral("(\\?|$)")),
                             QStringLiteral("/postgres\\1"));
        auto maint = Connection::open(adminAddress, login, &ae);
        if (!maint) {
            *error = e;
            return false;
        }
        QString detail;
        maint->runAsWritten(QStringLiteral("SET default_transaction_read_only = off"), &detail);
        if (!maint->runAsWritten(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(a.database), &detail)) {
            *error = QStringLiteral("La base de datos \"%1\" no existe y no se pudo crear con el usuario de la conexión: %2")
                         .arg(a.database, detail);
            return false;
        }
        maint.reset();
        c = Connection::open(address.trimmed(), login, &e);
    }
    if (!c) {
        *error = e;
        return false;
    }
    if (!c->isEmpty()) {
        *error = QStringLiteral("La base de datos de %1 no está vacía; no se sobrescribe.").arg(c->shownAddress());
        return false;
    }
    place->c = std::move(c);
    return true;
}

static void removeFileCompany(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

static void discardPlace(NewPlace& place)
{
    place.c.reset();
    if (!place.temp.isEmpty())
        removeFileCompany(place.temp);
}

// A complete company file takes its name. The connection is closed first, so everything is in the
// file itself (SQLite folds the write-ahead log into it and deletes the log on the last close).
static bool finishPlace(NewPlace& place, QString* error)
{
    place.c.reset();
    if (place.temp.isEmpty())
        return true;
    const QString target = QFileInfo(place.address).absoluteFilePath();
    bool ok = !QFileInfo::exists(place.temp + QStringLiteral("-wal"));
    // link() never replaces a file that appeared meanwhile, as rename() would; where the folder
    // takes no links (some shared folders), a rename that first looks for the name
    auto name = [&] {
        if (::link(QFile::encodeName(place.temp).constData(), QFile::encodeName(target).constData()) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        return QFile::rename(place.temp, target);
    };
    if (ok && !name()) {
        *error = QStringLiteral("No se pudo dar el nombre \"%1\" a la base de datos: %2")
                     .arg(place.address, QString::fromLocal8Bit(strerror(errno)));
        removeFileCompany(place.temp);
        return false;
    }
    if (!ok) {
        *error = QStringLiteral("No se pudo cerrar la base de datos nueva \"%1\".").arg(place.address);
        removeFileCompany(place.temp);
        return false;
    }
    removeFileCompany(place.temp);
    return true;
}

bool Database::create(const QString& address, const CreateOptions& options, QString* error, const Login& login)
{
    NewPlace place;
    if (!newPlace(address, login, &place, error))
        return false;
    auto& c = place.c;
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
        discardPlace(place);
        *error = QStringLiteral("No se pudo crear la base de datos: %1").arg(e);
        return false;
    }
    return finishPlace(place, error);
}

// ---------------------------------------------------------------- copying

bool Database::copy(const QString& from, const QString& to, QString* error, QString* summary, const Login& login)
{
    auto source = open(from, error, login);
    if (!source)
        return false;
    NewPlace place;
    if (!newPlace(to, login, &place, error))
        return false;
    auto& target = place.c;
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
        discardPlace(place);
        *error = QStringLiteral("No se pudo copiar la empresa: %1").arg(e);
        return false;
    }
    if (!finishPlace(place, error))
        return false;
    if (summary)
        *summary = QStringLiteral("%1 filas en %2 tablas (%3).").arg(total).arg(done.size()).arg(done.join(QStringLiteral(", ")));
    return true;
}

} // namespace cdb
