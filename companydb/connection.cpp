/*
 * Holds one open link to a company database, either a PostgreSQL server or an SQLite file, and
 * runs the procedures' calls on it. call is the usual path. It prepares again any statements made
 * stale by a schema change and begins a transaction; a reading call with one statement runs
 * without one until it needs a second. It then runs the body through a Ctx and commits or undoes,
 * turning the link's exceptions into a message, a status row or another attempt. Prepared
 * statements are cached by SQL text and described once, with column names put back in the schema's
 * spelling. beginUnit, commitUnit and rollbackUnit group calls into one transaction, nesting
 * through the savepoint cdb_unit and wrapping each call inside through cdb_call; whenever writes
 * are undone, drawn_ goes back to the value saved before them.
 */
#include "companydb/connection.h"
#include "companydb/schema.h"
#include "companydb/upgrade.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace cdb {

namespace {

// Shared by every Connection in the process: setLockWait changes it for all of them, and
// busyMessage reports it in seconds.
int g_lockWaitMs = 10000;          // how long a writing call waits for another writer
// Counted from 1, so a call runs at most three times in all; a restart for NeedsTransaction does
// not use one of them.
constexpr int kAttempts = 3;       // runs of one call after a serialization failure or a lost connection

// Whole seconds print without decimals, others with one: 10000 gives "10", 2500 gives "2.5".
QString seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

// A message that quotes a value ("...") quotes at most its first 60 characters: a refusal of a
// 10 MB text is not a 10 MB message.
QString withShortQuotes(const QString& message)
{
    constexpr qsizetype kMax = 60;
    // A message of up to 120 characters is returned untouched, even if a quote inside it is longer
    // than 60.
    if (message.size() <= 2 * kMax)
        return message;
    QString out;
    qsizetype pos = 0;
    // Copies the text up to and including each opening quote, then the quoted part (shortened if
    // needed), then the closing quote, and carries on after it.
    for (;;) {
        const qsizetype open = message.indexOf(u'"', pos);
        const qsizetype close = open < 0 ? -1 : message.indexOf(u'"', open + 1);
        // No further pair of quotes: the rest, including an unpaired opening quote, is copied as
        // it is.
        if (close < 0) {
            out += QStringView(message).mid(pos);
            break;
        }
        out += QStringView(message).mid(pos, open + 1 - pos);
        const QStringView inside = QStringView(message).mid(open + 1, close - open - 1);
        // Example: a quote of 200 characters becomes its first 60 followed by "…", and the text
        // around it stays whole.
        out += inside.size() > kMax ? inside.left(kMax).toString() + QStringLiteral("…") : inside.toString();
        out += u'"';
        pos = close + 1;
    }
    return out;
}


} // namespace

QString busyMessage()
{
    // Reports the process-wide wait, so the seconds shown are the ones the caller configured with
    // setLockWait.
    return QStringLiteral("La base de datos de la empresa está ocupada: otro usuario está grabando en ella. "
                          "Se esperó %1 segundos; intente de nuevo en un momento.").arg(seconds(g_lockWaitMs));
}

void Connection::setLockWait(int ms) { g_lockWaitMs = ms; }
int Connection::lockWait() { return g_lockWaitMs; }

// ------------------------------------------------------------------ opening

std::unique_ptr<Connection> Connection::open(const QString& address, const Login& login, QString* error)
{
    std::unique_ptr<Connection> c;
    if (isPostgresAddress(address)) {
        PostgresAddress pg;
        if (!parsePostgresAddress(address, &pg, error))
            return nullptr;
        c.reset(new Connection(Backend::PostgreSQL));
        Login used = login;
        // A user in the address replaces the whole login, including the session user, so such a
        // connection is not restricted to one program user.
        if (!pg.user.isEmpty())
            used = {pg.user, pg.password, QString()};
        // shown_ names the user actually used and never the password; it is the only form of the
        // address put in messages.
        PostgresAddress shown = pg;
        shown.user = used.user;
        c->shown_ = shown.shown();
        c->link_ = postgresLink(pg, used, c->shown_);
    } else {
        c.reset(new Connection(Backend::SQLite));
        c->shown_ = address;
        c->link_ = sqliteLink(address);
    }
    // address_ keeps the text as given, password included, while shown_ is what messages use.
    c->address_ = address;
    // On a failed connect the new Connection is destroyed here and *error carries the link's
    // message.
    if (!c->connect(error))
        return nullptr;
    return c;
}

Connection::~Connection()
{
    // byLiteral_ holds raw pointers into cache_, so it is emptied before the statements it points
    // to go.
    byLiteral_.clear();
    cache_.clear(); // the statements go before the link they belong to
    link_.reset();
}

bool Connection::connect(QString* error)
{
    // Statements prepared on an earlier link are dropped before opening, so none of them is run on
    // the new one.
    forgetStatements();
    if (!link_->open(error))
        return false;
    loadColumnTypes();
    return true;
}

bool Connection::reopen(QString* error)
{
    // Any transaction died with the old link, so a later rollback or commit must not reach the new
    // one.
    inTransaction_ = false;
    return connect(error);
}

void Connection::loadColumnTypes()
{
    // schemaNames_ maps each lower-case name to the schema's spelling and is rebuilt from scratch
    // on every load.
    schemaNames_.clear();
    link_->loadColumnTypes();
    // the names as the schema writes them (PostgreSQL answers them in lower case)
    for (const QString& n : schemaIdentifiers())
        schemaNames_.insert(n.toLower(), n);
}

// ------------------------------------------------------------------ statements

void Connection::forgetStatements()
{
    byLiteral_.clear();
    cache_.clear();
    link_->forgetStatements();
}

Connection::Statement& Connection::statement(const QString& sql)
{
    // A statement written in the program (a literal, never freed) is found again by where its
    // text lies, without hashing it; its text is still compared.
    const bool literal = const_cast<QString&>(sql).data_ptr().d_ptr() == nullptr && !sql.isEmpty();
    if (literal) {
        const auto known = byLiteral_.find(sql.constData());
        // The pointer is only a shortcut: the text is still compared before the cached statement
        // is used.
        if (known != byLiteral_.end() && known->second->sql == sql)
            return *known->second;
    }
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        // The pointer shortcut is recorded the second time a literal is asked for, once its
        // statement is already in cache_.
        if (literal)
            byLiteral_[sql.constData()] = it->second.get();
        return *it->second;
    }
    auto s = std::make_unique<Statement>();
    s->sql = sql;
    // Each distinct text is prepared once per link and kept in cache_ until forgetStatements.
    s->st = link_->prepare(sql);
    auto& ref = *s;
    cache_.emplace(sql, std::move(s));
    return ref;
}

void Connection::run(Statement& s, const QVariantList& binds, Access access)
{
    ++statementsInCall_;
    // In a lazy read the second statement throws NeedsTransaction, and call runs the body again
    // inside a transaction.
    if (lazyRead_ && statementsInCall_ > 1)
        throw NeedsTransaction{};
    // Whether a statement writes is decided by the link; a reading call may never run one that
    // does.
    if (access == Access::Read && s.st->writes)
        throw Failure{QStringLiteral("El procedimiento de lectura intentó grabar en la base de datos; no se permite.")};
    s.st->run(binds);
    // Columns are described after the first run that produces any, and the result is kept for
    // every later run of the statement.
    if (!s.described && s.st->columnCount() > 0)
        describe(s);
}

QString Connection::restoreCase(const QString& name, const QString& sql) const
{
    // a name as the statement writes it: first an alias after AS, then any word of the statement,
    // then the schema's spelling
    static const QRegularExpression word(QStringLiteral("\\b(AS\\s+)?([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    QString any;
    for (auto it = word.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (m.capturedLength(1) > 0)
            return m.captured(2);
        // Without an alias, the first spelling met in the statement wins, so "m.IdTabla" turns
        // "idtabla" back into "IdTabla".
        if (any.isEmpty())
            any = m.captured(2);
    }
    if (!any.isEmpty())
        return any;
    // A name not in the statement takes the schema's spelling, or stays as the server gave it when
    // the schema does not know it either.
    return schemaNames_.value(name.toLower(), name);
}

void Connection::describe(Statement& s)
{
    LinkStatement& st = *s.st;
    const int n = st.columnCount();
    s.columns.clear();
    s.types.assign(n, ColumnType::Any);
    // Only a link that folds names, such as PostgreSQL's lower case, needs the spelling put back.
    const bool folded = link_->foldsNames();
    for (int i = 0; i < n; ++i) {
        const QString name = st.columnName(i);
        s.columns << (folded ? restoreCase(name, s.sql) : name);
        s.types[i] = st.columnType(i);
    }
    s.described = true;
}

Result Connection::rows(Statement& s)
{
    Result r;
    r.columns = s.columns;
    r.types = s.types;
    const int n = int(s.columns.size());
    LinkStatement& st = *s.st;
    // A statement with no columns, such as a write, is finished at once and gives an empty Result
    // with no rows.
    if (n == 0) {
        st.finish();
        return r;
    }
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant v = st.value(i);
            // A column typed Any keeps the link's value; the others are converted by
            // normalizedValue to their declared type.
            row.append(s.types[i] == ColumnType::Any ? v : normalizedValue(v, s.types[i]));
        }
        r.rows.push_back(std::move(row));
    }
    st.finish();
    return r;
}

QVariant Connection::firstValue(Statement& s)
{
    QVariant v;
    LinkStatement& st = *s.st;
    // With no columns or no rows the value stays a null QVariant.
    if (!s.columns.isEmpty() && st.next()) {
        v = st.value(0);
        if (s.types[0] != ColumnType::Any)
            v = normalizedValue(v, s.types[0]);
    }
    st.finish();
    return v;
}

int Connection::affected(Statement& s) { return s.st->affected(); }

void Connection::direct(const QString& sql)
{
    // Counted like run, but it has no lazy-read limit and no read-only check. A failure's message
    // quotes at most 120 characters of the simplified SQL.
    ++statementsInCall_;
    link_->exec(sql, QStringLiteral("Error de la base de datos [%1]").arg(sql.simplified().left(120)));
}

// Goes straight to the link: no cache, no statement count and no value normalization.
std::vector<QVariantList> Connection::select(const QString& sql) { return link_->select(sql); }

bool Connection::runAsWritten(const QString& sql, QString* detail)
{
    // The four link exceptions become false with their detail, and nothing is thrown for them; any
    // other exception still propagates.
    try {
        link_->exec(sql, QString());
        return true;
    } catch (const Failure& f) {
        *detail = f.message;
    } catch (const Busy& b) {
        *detail = b.detail;
    } catch (const RetryCall& r) {
        *detail = r.detail;
    } catch (const ConnectionLost& l) {
        *detail = l.detail;
    }
    return false;
}

QStringList Connection::tables()
{
    QStringList out;
    // Table names come back in the schema's spelling when the schema knows them.
    for (const QString& t : link_->tableNames())
        out << schemaNames_.value(t.toLower(), t);
    return out;
}

bool Connection::hasTable(const QString& name)
{
    for (const QString& t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// True when the link reports no table at all.
bool Connection::isEmpty() { return tables().isEmpty(); }

bool Connection::answers(QString* detail) { return link_->answers(detail); }

QString Connection::lostWhileOpening(const QString& detail) const
{
    return QStringLiteral("Se perdió la conexión con el servidor PostgreSQL de la empresa (%1) mientras se abría la empresa: "
                          "el servidor se detuvo o dejó de responder. Intente de nuevo cuando el servidor esté disponible. "
                          "Detalle: %2").arg(shown_, detail);
}

// ------------------------------------------------------------------ transactions

void Connection::begin(Access access)
{
    statementsInCall_ = 0;
    // writing_ decides whether the later commit counts in commits_.
    writing_ = access == Access::Write;
    // from here a failure undoes whatever was begun
    inTransaction_ = true;
    link_->begin(access);
    statementsInCall_ = 0;
}

void Connection::commit()
{
    // Outside a transaction (a lazy read that stayed at one statement) there is nothing to
    // confirm.
    if (!inTransaction_)
        return;
    try {
        link_->commit();
    } catch (...) {
        // A commit that threw leaves no transaction to undo, so a later rollback does nothing.
        inTransaction_ = false;
        throw;
    }
    inTransaction_ = false;
    // Only writing transactions are counted; reads commit without changing commits_.
    commits_ += writing_ ? 1 : 0;
}

// Lets every statement's last run go: nothing holds the transaction open.
void Connection::finishStatements()
{
    // Every cached statement is finished, not only the ones this call ran.
    for (auto& [sql, s] : cache_)
        s->st->finish();
}

void Connection::rollback()
{
    if (!inTransaction_)
        return;
    // The flag is cleared first, so a second rollback after a failing one does nothing.
    inTransaction_ = false;
    finishStatements();
    link_->rollback();
}

static bool refusedInStatus(const Result& r)
{
    // A writing call can refuse through its answer: a string Error in the first row that is not
    // empty. A missing Error column, no rows or an empty string means the call did not refuse.
    const int c = r.column(u"Error");
    if (c < 0 || r.rows.empty())
        return false;
    const QVariant& v = r.rows.front()[c];
    return v.typeId() == QMetaType::QString && !v.toString().isEmpty();
}

static Result statusFor(const StatusRow& status, const Refusal& refusal)
{
    // Every status column is null except the first one named Error (matched regardless of case),
    // which holds the shortened refusal message.
    Result r;
    r.columns = status.columns;
    QVariantList row;
    bool placed = false;
    for (const QString& c : status.columns) {
        if (!placed && c.compare(u"Error", Qt::CaseInsensitive) == 0) {
            row << withShortQuotes(refusal.message);
            placed = true;
        } else {
            row << QVariant();
        }
    }
    if (refusal.stale) {
        // the editor offers to read the record again
        r.columns << QStringLiteral("Modificado");
        row << QStringLiteral("S");
    }
    r.rows.push_back(row);
    return r;
}

// The version a writing call gave its record goes back with its answer (see Ctx::changes).
static void answerVersion(const Ctx& ctx, Result& r)
{
    // Nothing is added when the call gave no version or its answer already has a Version column.
    const QVariant& v = ctx.answeredVersion();
    if (v.isNull() || r.column(u"Version") >= 0)
        return;
    // An answer with no columns and no rows gets one empty row, so the version has a row to go in.
    if (r.columns.isEmpty() && r.rows.empty())
        r.rows.push_back({});
    // A type is appended only when the answer carries types, so columns and types keep the same
    // length.
    if (!r.types.empty())
        r.types.push_back(ColumnType::Integer);
    r.columns << QStringLiteral("Version");
    for (QVariantList& row : r.rows)
        row << v;
}

// Runs body once per attempt. A Refusal gives a status row when status has columns, otherwise an
// error. RetryCall waits and tries again, and a lost connection reopens and runs again. Busy and
// Failure end the call with a message.
bool Connection::call(Access access, const StatusRow& status, bool* severalStatements, const std::function<Result(Ctx&)>& body,
                      const Call& c, Result* result, QString* error)
{
    // Inside a unit the call runs under a savepoint with no retries, because a rerun would repeat
    // only part of the unit.
    if (unitDepth_ > 0)
        return callInUnit(access, status, body, c, result, error);
    bool committing = false;
    // Taken once before every attempt, so each undone attempt returns drawn_ to the same value.
    const auto drawnBefore = drawn_;
    // what the call drew is forgotten with what it wrote
    auto undo = [&] {
        rollback();
        drawn_ = drawnBefore;
    };
    for (int attempt = 1;; ++attempt) {
        committing = false;
        try {
            refreshStaleStatements();
            // severalStatements is a flag kept by the caller: once set, this and later reads with
            // it begin a transaction from the start.
            lazyRead_ = access == Access::Read && !(severalStatements && *severalStatements);
            if (lazyRead_) {
                // one statement is consistent by itself: a reading call starts its transaction only
                // when it needs a second one (then it runs again, inside one)
                statementsInCall_ = 0;
                inTransaction_ = false;
            } else {
                begin(access);
            }
            Ctx ctx(*this, c, access);
            Result r = body(ctx);
            // The Error row is returned as the answer, but nothing the call wrote stays behind.
            if (access == Access::Write && refusedInStatus(r)) {
                undo(); // a refusal never leaves half of what the call wrote behind
                *result = std::move(r);
                return true;
            }
            // The version goes into the answer before the commit, so an answer that is returned
            // always carries it.
            answerVersion(ctx, r);
            // A connection lost from here on may have committed on the server, which the handler
            // below treats differently.
            committing = true;
            commit();
            lazyRead_ = false;
            *result = std::move(r);
            return true;
        } catch (const Refusal& f) {
            undo();
            lazyRead_ = false;
            if (status.columns.isEmpty()) {
                *error = withShortQuotes(f.message);
                return false;
            }
            *result = statusFor(status, f);
            return true;
        } catch (const Failure& f) {
            undo();
            lazyRead_ = false;
            *error = withShortQuotes(f.message);
            return false;
        } catch (const NeedsTransaction&) {
            undo();
            lazyRead_ = false;
            // The restart does not count as an attempt; without the caller's flag there is nowhere
            // to remember the need, so the call fails.
            if (severalStatements)
                *severalStatements = true;
            else
                return *error = QStringLiteral("Error interno: la lectura necesita una transacción."), false;
            --attempt;
        } catch (const Busy&) {
            undo();
            lazyRead_ = false;
            *error = busyMessage();
            return false;
        } catch (const RetryCall& r) {
            undo();
            lazyRead_ = false;
            if (attempt >= kAttempts) {
                *error = QStringLiteral("La base de datos de la empresa está muy ocupada: la operación no se pudo completar "
                                        "después de %1 intentos. Intente de nuevo. (%2)").arg(kAttempts).arg(r.detail);
                return false;
            }
            // The wait grows with each attempt and has a random part so competing workstations
            // spread out: 10 to 29 ms after the first run, 20 to 39 ms after the second.
            QThread::msleep(10 * attempt + QRandomGenerator::global()->bounded(20));
        } catch (const ConnectionLost& lost) {
            // No rollback is sent over the dead link; the flags and drawn_ are reset by hand.
            inTransaction_ = false;
            drawn_ = drawnBefore;
            lazyRead_ = false;
            // The server may have committed before the link dropped, so the call is not run again
            // and the user is told to check.
            if (committing) {
                *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1) mientras se confirmaba la "
                                        "operación: no se sabe si quedó grabada. Revise antes de repetirla.").arg(shown_);
                QString ignored;
                reopen(&ignored);
                return false;
            }
            QString e;
            // On a failed reopen, the reopen message replaces the lost connection's detail.
            if (attempt >= kAttempts || !reopen(&e)) {
                *error = e.isEmpty() ? QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1). Detalle: %2")
                                           .arg(shown_, lost.detail)
                                     : QStringLiteral("Se perdió la conexión con el servidor de la base de datos. %1").arg(e);
                return false;
            }
            // nothing of the call was kept: run it again on the new connection
        }
    }
}

// ------------------------------------------------------------------ units of work

void Connection::control(const QString& sql, const QString& what) { link_->control(sql, what); }

// The schema changed under the prepared statements (another workstation upgraded the company):
// they are prepared again, unless the company is now newer than this program.
void Connection::refreshStaleStatements()
{
    // The link raises this flag; until then every cached statement is kept.
    if (!link_->staleStatements)
        return;
    // Any open transaction is dropped before the statements it used are forgotten.
    rollback();
    forgetStatements();
    loadColumnTypes();
    link_->staleStatements = false;
    QString why;
    // A company recorded with a newer schema version than this program's stops the call here, and
    // the flag stays cleared.
    if (recordedVersion(*this, &why) > currentSchemaVersion())
        throw Failure{QStringLiteral("La base de datos de la empresa fue actualizada por una versión más reciente del programa. "
                                     "Cierre el programa y actualícelo en esta estación.")};
}

bool Connection::beginUnit(QString* error)
{
    // Nested units reuse the one name cdb_unit; SQL ROLLBACK TO and RELEASE act on the most recent
    // savepoint of that name, which is the innermost unit.
    if (unitDepth_ > 0) {
        // a unit inside a unit: a savepoint of the outer one
        if (unitBroken_) {
            *error = unitBrokenMessage_;
            return false;
        }
        try {
            // If the savepoint cannot be made, the whole outer transaction is given up, and later
            // calls of the unit fail with this message.
            control(QStringLiteral("SAVEPOINT cdb_unit"), QStringLiteral("No se pudo iniciar la transacción"));
        } catch (const Failure& f) {
            breakUnit(f.message);
            *error = f.message;
            return false;
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
            *error = unitBrokenMessage_;
            return false;
        }
        unitDrawn_.push_back(drawn_);
        ++unitDepth_;
        return true;
    }
    // Opening the outermost unit retries like call: up to kAttempts runs on RetryCall or a lost
    // connection, none on Busy.
    for (int attempt = 1;; ++attempt) {
        try {
            refreshStaleStatements();
            lazyRead_ = false;
            begin(Access::Write);
            // unitDrawn_ is a stack of drawn_ values, one per open unit, outermost first.
            unitDrawn_.assign(1, drawn_);
            unitDepth_ = 1;
            unitBroken_ = false;
            unitBrokenMessage_.clear();
            return true;
        } catch (const Busy&) {
            rollback();
            *error = busyMessage();
            return false;
        } catch (const Failure& f) {
            rollback();
            *error = f.message;
            return false;
        } catch (const RetryCall& r) {
            rollback();
            if (attempt >= kAttempts) {
                *error = r.detail;
                return false;
            }
        } catch (const ConnectionLost& lost) {
            inTransaction_ = false;
            QString e;
            if (attempt >= kAttempts || !reopen(&e)) {
                *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1). Detalle: %2")
                             .arg(shown_, e.isEmpty() ? lost.detail : e);
                return false;
            }
        } catch (const NeedsTransaction&) {
            rollback();
            *error = QStringLiteral("Error interno: la transacción no se pudo iniciar.");
            return false;
        }
    }
}

void Connection::breakUnit(const QString& message)
{
    // Only the first message is kept, so every later call of the broken unit reports the original
    // cause.
    if (!unitBroken_) {
        unitBroken_ = true;
        unitBrokenMessage_ = message;
    }
    // The whole transaction is rolled back, not just the inner savepoint, and drawn_ returns to
    // its value before the outermost unit.
    rollback();
    if (!unitDrawn_.empty())
        drawn_ = unitDrawn_.front();
}

bool Connection::commitUnit(QString* error)
{
    // With no unit open there is nothing to confirm, so this succeeds.
    if (unitDepth_ == 0)
        return true;
    if (unitDepth_ > 1) {
        --unitDepth_;
        unitDrawn_.pop_back();
        // The inner unit's level is closed even when broken; the outer one still has to be
        // committed or rolled back to end it.
        if (unitBroken_) {
            *error = unitBrokenMessage_;
            return false;
        }
        try {
            control(QStringLiteral("RELEASE SAVEPOINT cdb_unit"), QStringLiteral("No se pudo confirmar la transacción"));
            return true;
        } catch (const Failure& f) {
            breakUnit(f.message);
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
        }
        *error = unitBrokenMessage_;
        return false;
    }
    // The outermost unit ends here whatever follows, so the depth and stack are cleared before
    // committing.
    const auto drawnBefore = unitDrawn_.front();
    unitDepth_ = 0;
    unitDrawn_.clear();
    // The transaction of a broken unit was already rolled back by breakUnit; only the message and
    // drawn_ remain to settle.
    if (unitBroken_) {
        unitBroken_ = false;
        *error = unitBrokenMessage_;
        drawn_ = drawnBefore;
        return false;
    }
    try {
        commit();
        return true;
    } catch (const ConnectionLost&) {
        inTransaction_ = false;
        *error = QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1) mientras se confirmaba la "
                                "operación: no se sabe si quedó grabada. Revise antes de repetirla.").arg(shown_);
        QString ignored;
        reopen(&ignored);
        return false;
    } catch (const Failure& f) {
        *error = f.message;
    } catch (const Busy&) {
        *error = busyMessage();
    } catch (const RetryCall& r) {
        *error = QStringLiteral("La base de datos de la empresa está muy ocupada: la operación no se pudo completar y no quedó "
                                "grabada. Intente de nuevo. (%1)").arg(r.detail);
    } catch (const NeedsTransaction&) {
        *error = QStringLiteral("Error interno: la transacción no se pudo confirmar.");
    }
    // A commit that failed for any reason but a lost connection is rolled back, and drawn_ returns
    // to its value before the unit.
    rollback();
    drawn_ = drawnBefore;
    return false;
}

void Connection::rollbackUnit()
{
    if (unitDepth_ == 0)
        return;
    if (unitDepth_ > 1) {
        // The inner unit's own snapshot is restored, not the outermost one.
        drawn_ = unitDrawn_.back();
        unitDrawn_.pop_back();
        --unitDepth_;
        // A broken unit has nothing left to undo: its transaction is already gone.
        if (unitBroken_)
            return;
        try {
            undoTo(QStringLiteral("cdb_unit"));
        } catch (...) {
            breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
        }
        return;
    }
    // Outermost level: all unit state is cleared before the rollback, so the next beginUnit starts
    // clean.
    drawn_ = unitDrawn_.front();
    unitDrawn_.clear();
    unitDepth_ = 0;
    unitBroken_ = false;
    unitBrokenMessage_.clear();
    rollback();
}

// Undoes what was written since the savepoint and lets it go; pending statements are finished first.
void Connection::undoTo(const QString& savepoint)
{
    // Pending statements are finished first so none of them still holds a read open when the
    // savepoint is undone.
    finishStatements();
    // If the server already dropped the transaction there is no savepoint to go back to, so this
    // is reported as a failure.
    if (link_->transactionGone())
        throw Failure{QStringLiteral("La base de datos deshizo la transacción de la operación; no quedó nada grabado.")};
    // Released after the rollback so the savepoint name does not pile up within the transaction.
    control(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint, QStringLiteral("No se pudo deshacer la llamada"));
    control(QStringLiteral("RELEASE SAVEPOINT ") + savepoint, QStringLiteral("No se pudo deshacer la llamada"));
}

void Connection::undoCall()
{
    try {
        undoTo(QStringLiteral("cdb_call"));
    } catch (const Failure& f) {
        breakUnit(f.message);
    } catch (...) {
        breakUnit(QStringLiteral("Se perdió la transacción de la operación con la base de datos de la empresa; no quedó nada grabado."));
    }
}

// Runs one call of an open unit under the savepoint cdb_call. Refusals and ordinary failures undo
// only that call, and the unit goes on. A retry request or a lost connection breaks the whole
// unit.
bool Connection::callInUnit(Access access, const StatusRow& status, const std::function<Result(Ctx&)>& body, const Call& c,
                            Result* result, QString* error)
{
    if (unitBroken_) {
        *error = unitBrokenMessage_;
        return false;
    }
    const auto drawnBefore = drawn_;
    auto undo = [&] {
        undoCall();
        // If undoing the call broke the unit, drawn_ goes back to the outermost unit's value, not
        // just to before this call.
        drawn_ = unitBroken_ && !unitDrawn_.empty() ? unitDrawn_.front() : drawnBefore;
    };
    lazyRead_ = false;
    statementsInCall_ = 0;
    bool started = false;
    try {
        // started stays false until the savepoint exists, and the handlers below only undo to it
        // when it does.
        control(QStringLiteral("SAVEPOINT cdb_call"), QStringLiteral("No se pudo iniciar la llamada"));
        started = true;
        Ctx ctx(*this, c, access);
        Result r = body(ctx);
        if (access == Access::Write && refusedInStatus(r)) {
            undo(); // the refused call leaves nothing; the unit goes on
            *result = std::move(r);
            return true;
        }
        answerVersion(ctx, r);
        control(QStringLiteral("RELEASE SAVEPOINT cdb_call"), QStringLiteral("No se pudo completar la llamada"));
        *result = std::move(r);
        return true;
    } catch (const Refusal& f) {
        undo();
        if (status.columns.isEmpty()) {
            *error = withShortQuotes(f.message);
            return false;
        }
        *result = statusFor(status, f);
        return true;
    } catch (const Failure& f) {
        // Without a savepoint to return to, the unit cannot be kept consistent, so it is broken.
        if (started)
            undo();
        else
            breakUnit(f.message);
        *error = withShortQuotes(f.message);
        return false;
    } catch (const Busy&) {
        if (started)
            undo();
        *error = busyMessage();
        return false;
    } catch (const NeedsTransaction&) {
        undo();
        *error = QStringLiteral("Error interno: la lectura necesita una transacción.");
        return false;
    } catch (const RetryCall& r) {
        // the server gave up the whole transaction: the unit is undone as a whole, never half run again
        breakUnit(QStringLiteral("La base de datos de la empresa está muy ocupada: la operación se deshizo completa y no quedó "
                                 "grabada. Intente de nuevo. (%1)").arg(r.detail));
        *error = unitBrokenMessage_;
        return false;
    } catch (const ConnectionLost& lost) {
        // The transaction went with the link; breakUnit's rollback is then a no-op, and the link
        // is reopened for later units.
        inTransaction_ = false;
        breakUnit(QStringLiteral("Se perdió la conexión con el servidor de la base de datos (%1): la operación se deshizo completa "
                                 "y no quedó grabada. Detalle: %2").arg(shown_, lost.detail));
        QString ignored;
        reopen(&ignored);
        *error = unitBrokenMessage_;
        return false;
    }
}

// Applies a change of the tables in one writing transaction without a Call. Cached statements and
// column types are reloaded afterwards, whatever the outcome, since the schema may have changed.
bool Connection::schemaChange(const std::function<void(Ctx&)>& body, QString* error)
{
    const Call none;
    auto references = [&](bool on) {
        try {
            link_->exec(on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF"), QString());
        } catch (...) {
            // told by the statements that follow
        }
    };
    if (dialect_.sqlite())
        references(false); // a table made again keeps its references by name
    bool ok = false;
    lazyRead_ = false;
    try {
        begin(Access::Write);
        Ctx ctx(*this, none, Access::Write);
        body(ctx);
        if (dialect_.sqlite()) {
            // References are checked before the commit, so a change that would break them is
            // rolled back instead of kept.
            const std::vector<QVariantList> broken = link_->select(QStringLiteral("PRAGMA foreign_key_check"));
            if (!broken.empty())
                throw Failure{QStringLiteral("la tabla %1 quedaría con referencias rotas").arg(broken.front().value(0).toString())};
        }
        commit();
        ok = true;
    } catch (const Failure& f) {
        *error = f.message;
    } catch (const Refusal& f) {
        *error = f.message;
    } catch (const Busy&) {
        *error = busyMessage();
    } catch (const RetryCall& r) {
        *error = r.detail;
    } catch (const ConnectionLost& l) {
        *error = QStringLiteral("se perdió la conexión con el servidor (%1)").arg(l.detail);
    } catch (const NeedsTransaction&) {
        *error = QStringLiteral("error interno");
    }
    // Any failure above leaves the transaction open; it is rolled back here before the references
    // are switched back on.
    if (!ok)
        rollback();
    if (dialect_.sqlite())
        references(true);
    forgetStatements();
    loadColumnTypes();
    return ok;
}

} // namespace cdb
