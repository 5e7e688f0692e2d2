#include "companydb/database.h"
#include "companydb/parser.h"
#include "companydb/procedure.h"
#include "companydb/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>
#include <unordered_map>

namespace cdb {

// ---------------------------------------------------------------- statements

class StatementCache {
public:
    explicit StatementCache(QSqlDatabase db) : db_(std::move(db)) {}
    QSqlQuery& get(const QString& sql)
    {
        auto it = cache_.find(sql);
        if (it != cache_.end())
            return *it->second;
        auto q = std::make_unique<QSqlQuery>(db_);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw Failure{QStringLiteral("Error interno de la base de datos: %1").arg(q->lastError().text())};
        auto& ref = *q;
        cache_.emplace(sql, std::move(q));
        return ref;
    }
    void clear() { cache_.clear(); }

private:
    QSqlDatabase db_;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> cache_;
    // (std::unordered_map keeps references stable across inserts)
};

// ---------------------------------------------------------------- Ctx

static QString label(QStringView name) { return QStringLiteral("@") + name.toString(); }

QString Ctx::text(QStringView name) const
{
    const QVariant* v = call_.find(name);
    if (!v)
        throw Failure{QStringLiteral("Falta el parámetro %1.").arg(label(name))};
    return v->isNull() ? QString() : v->toString();
}

QString Ctx::text(QStringView name, const QString& def) const
{
    const QVariant* v = call_.find(name);
    if (!v)
        return def;
    return v->isNull() ? QString() : v->toString();
}

static double readNumber(const QVariant& v, QStringView name)
{
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw Failure{QStringLiteral("El parámetro %1 debe ser numérico.").arg(label(name))};
        return d;
    }
    return v.toDouble();
}

double Ctx::number(QStringView name) const
{
    const QVariant* v = call_.find(name);
    if (!v)
        throw Failure{QStringLiteral("Falta el parámetro %1.").arg(label(name))};
    return readNumber(*v, name);
}

double Ctx::number(QStringView name, double def) const
{
    const QVariant* v = call_.find(name);
    return v ? readNumber(*v, name) : def;
}

qint64 Ctx::integer(QStringView name) const { return qint64(std::llround(number(name))); }
qint64 Ctx::integer(QStringView name, qint64 def) const
{
    return call_.has(name) ? integer(name) : def;
}

QDate Ctx::date(QStringView name) const
{
    const QString s = text(name).trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid())
        throw Failure{QStringLiteral("La fecha del parámetro %1 no es válida: '%2'.").arg(label(name), s)};
    return d;
}

QSqlQuery& Ctx::prepared(const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = cache_.get(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        throw Failure{QStringLiteral("Error de la base de datos: %1").arg(q.lastError().text())};
    return q;
}

// Date and time columns are kept as ISO text; a column named Fecha... or
// LastLogin comes back as a date-time (or a date when it has no time).
static bool isDateColumn(const QString& name)
{
    return name.startsWith(u"Fecha", Qt::CaseInsensitive) || name.compare(u"LastLogin", Qt::CaseInsensitive) == 0;
}

static QVariant toDateValue(const QVariant& v)
{
    if (v.isNull() || v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    if (s.size() == 10) {
        QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? QVariant(d.startOfDay()) : v;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    return dt.isValid() ? QVariant(dt) : v;
}

Result Ctx::query(const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = prepared(sql, binds);
    Result r;
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    std::vector<bool> dateCol(n);
    for (int i = 0; i < n; ++i) {
        r.columns << rec.fieldName(i);
        dateCol[i] = isDateColumn(rec.fieldName(i));
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(dateCol[i] ? toDateValue(q.value(i)) : q.value(i));
        r.rows.push_back(std::move(row));
    }
    q.finish();
    return r;
}

QVariant Ctx::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = prepared(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

int Ctx::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = prepared(sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

qint64 Ctx::nextId(const QString& table)
{
    if (exec(QStringLiteral("UPDATE Correlativos SET Ultimo = Ultimo + 1 WHERE Tabla = ?"), {table}) == 0)
        exec(QStringLiteral("INSERT INTO Correlativos (Tabla, Ultimo) VALUES (?, 1)"), {table});
    return scalar(QStringLiteral("SELECT Ultimo FROM Correlativos WHERE Tabla = ?"), {table}).toLongLong();
}

// ---------------------------------------------------------------- Registry

void Registry::add(const QString& procedure, const QString& option, Access access, Handler h)
{
    procs_[procedure.toLower()].insert(option.toUpper(), Entry{access, std::move(h)});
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

static const Registry& registry()
{
    static const Registry r = [] {
        Registry reg;
        registerUsuarios(reg);
        registerMenu(reg);
        registerCatalogos(reg);
        registerContabilidad(reg);
        registerTransacciones(reg);
        registerTasas(reg);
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
                         r.rows.push_back({QDateTime::currentDateTime()});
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

class DatabaseImpl {
public:
    QString path;
    QString connectionName;
    QSqlDatabase db;
    std::unique_ptr<StatementCache> cache;

    ~DatabaseImpl()
    {
        cache.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }

    bool run(const QString& text, Result* result, QString* error);
    bool transaction(Access access, const std::function<Result(Ctx&)>& body, const Call& call, Result* result, QString* error);
};

Database::Database(std::unique_ptr<DatabaseImpl> impl) : d(std::move(impl)) {}
Database::~Database() = default;
QString Database::path() const { return d->path; }

// The pool lives until the application object ends (or for good when there is
// none), so no handle outlives the SQL driver at exit.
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

static std::unique_ptr<DatabaseImpl> connect(const QString& path, QString* error)
{
    auto impl = std::make_unique<DatabaseImpl>();
    impl->path = path;
    impl->connectionName = QStringLiteral("cdb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    impl->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->connectionName);
    impl->db.setDatabaseName(path);
    impl->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!impl->db.open()) {
        *error = QStringLiteral("No se pudo abrir la base de datos de la empresa \"%1\": %2").arg(path, impl->db.lastError().text());
        return nullptr;
    }
    QSqlQuery q(impl->db);
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    impl->cache = std::make_unique<StatementCache>(impl->db);
    return impl;
}

std::shared_ptr<Database> Database::open(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    const QString key = fi.absoluteFilePath();
    if (auto it = pool().constFind(key); it != pool().cend())
        return *it;
    if (!fi.exists() || !fi.isFile()) {
        *error = QStringLiteral("No se encuentra la base de datos de la empresa: \"%1\".").arg(path);
        return nullptr;
    }
    QFile f(key);
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16)) {
        *error = QStringLiteral("El archivo \"%1\" no es una base de datos de empresa.").arg(path);
        return nullptr;
    }
    f.close();
    if (!fi.isWritable()) {
        *error = QStringLiteral("La base de datos de la empresa \"%1\" es de solo lectura; no se puede trabajar en ella.").arg(path);
        return nullptr;
    }
    auto impl = connect(key, error);
    if (!impl)
        return nullptr;
    if (!impl->db.tables().contains(QStringLiteral("SYSDATA"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("El archivo \"%1\" no es una base de datos de empresa.").arg(path);
        return nullptr;
    }
    std::shared_ptr<Database> db(new Database(std::move(impl)));
    pool().insert(key, db);
    return db;
}

bool DatabaseImpl::transaction(Access access, const std::function<Result(Ctx&)>& body, const Call& call, Result* result,
                               QString* error)
{
    const bool writes = access == Access::Write;
    if (writes && !db.transaction()) {
        *error = QStringLiteral("No se pudo iniciar la transacción: %1").arg(db.lastError().text());
        return false;
    }
    try {
        Ctx ctx(db, *cache, call);
        *result = body(ctx);
        if (writes && !db.commit()) {
            const QString e = db.lastError().text();
            db.rollback();
            *error = QStringLiteral("No se pudo confirmar la transacción: %1").arg(e);
            return false;
        }
        return true;
    } catch (const Failure& f) {
        if (writes)
            db.rollback();
        *error = f.message;
        return false;
    }
}

bool DatabaseImpl::run(const QString& text, Result* result, QString* error)
{
    // procedure calls, the usual case, skip the few plain statements
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    const bool isCall = QStringView(text).mid(start, 4).compare(u"exec", Qt::CaseInsensitive) == 0;
    static const std::vector<Plain> none;
    for (const Plain& p : isCall ? none : plainStatements()) {
        const auto m = p.re.match(text);
        if (!m.hasMatch())
            continue;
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
        Call none;
        return transaction(p.writes ? Access::Write : Access::Read, [&](Ctx& c) { return p.run(c, value); }, none, result, error);
    }
    const auto call = parseCall(text, error);
    if (!call)
        return false;
    QString option;
    if (const QVariant* o = call->find(u"Opcion"))
        option = o->toString();
    bool known = false;
    const Registry::Entry* e = registry().find(call->procedure, option, &known);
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
    return transaction(e->access, e->handler, *call, result, error);
}

bool Database::execute(const QString& text, Result* result, QString* error)
{
    *result = Result{};
    return d->run(text, result, error);
}

bool Database::sql(const QString& statement, Result* result, QString* error)
{
    Call none;
    return d->transaction(Access::Write, [&](Ctx& c) { return c.query(statement); }, none, result, error);
}

bool Database::create(const QString& path, const CreateOptions& options, QString* error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("El archivo \"%1\" ya existe; no se sobrescribe.").arg(path);
        return false;
    }
    auto impl = connect(path, error);
    if (!impl)
        return false;
    QString e;
    bool ok = createSchema(impl->db, &e) && seedCompany(impl->db, options.companyName, options.adminPassword, &e)
        && (!options.demo || seedDemo(impl->db, &e));
    if (!ok) {
        impl.reset();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        *error = QStringLiteral("No se pudo crear la base de datos: %1").arg(e);
        return false;
    }
    return true;
}

} // namespace cdb
