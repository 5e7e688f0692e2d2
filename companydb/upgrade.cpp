// Versions of the company database's schema and the steps between them.
//
// To change the schema, add a step at the end of kSteps with the next version number:
//
//     {2, QStringLiteral("Movimientos: número entero, no negociable"), [](Upgrade& u) {
//          u.alterColumn("BancosMovimientos", "Numero", "BIGINT", "CAST(Numero AS BIGINT)");
//          u.addColumn("BancosMovimientos", "NoNegociable CHAR(1) NOT NULL DEFAULT 'N'");
//          u.exec("UPDATE BancosMovimientos SET Estado = CASE Estado WHEN 'A' THEN 'R' WHEN 'N' THEN 'A' ELSE Estado END");
//      }},
//
// New companies run it too (after schema.sql), so the demo data and the tests always see the
// schema an upgraded company has. Never change a step once it is on the main branch.
#include "companydb/upgrade.h"
#include "companydb/connection.h"
#include "companydb/schema.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace cdb {

namespace {

std::vector<UpgradeStep>& steps()
{
    static std::vector<UpgradeStep> s = {
        // {2, QStringLiteral("..."), [](Upgrade& u) { ... }},
    };
    return s;
}

// The statement without its "--" comments.
QString withoutComments(const QString& sql)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n')
                ++i;
            out += u'\n';
            continue;
        }
        out += c;
    }
    return out;
}

// The parts of a CREATE TABLE body separated by commas outside parentheses and quotes.
QStringList topLevelParts(const QString& body)
{
    QStringList parts;
    QString cur;
    int depth = 0;
    bool quoted = false;
    for (QChar c : body) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0) {
                parts << cur.trimmed();
                cur.clear();
                continue;
            }
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

QString firstWord(const QString& s)
{
    static const QRegularExpression w(QStringLiteral("^\\s*\"?([A-Za-z_][A-Za-z0-9_]*)"));
    const auto m = w.match(s);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList columnsOf(QSqlDatabase& db, const QString& table)
{
    QStringList cols;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        cols << q.value(1).toString();
    return cols;
}

void must(QSqlQuery& q, const QString& sql)
{
    if (!q.exec(sql))
        throw Failure{QStringLiteral("%1 [%2]").arg(q.lastError().text(), sql.simplified().left(160))};
}

void validateSteps()
{
    int expected = 2;
    for (const UpgradeStep& s : steps()) {
        if (s.version != expected)
            qFatal("upgrade step %d out of order (expected %d)", s.version, expected);
        ++expected;
    }
}

void setVersion(Ctx& ctx, int version)
{
    ctx.exec(QStringLiteral("DELETE FROM EsquemaVersion"));
    ctx.exec(QStringLiteral("INSERT INTO EsquemaVersion (Version, Fecha) VALUES (?, ?)"), {version, Ctx::now()});
}

} // namespace

const std::vector<UpgradeStep>& upgradeSteps() { return steps(); }

int currentSchemaVersion()
{
    validateSteps();
    return steps().empty() ? 1 : steps().back().version;
}

void addUpgradeStepForTesting(UpgradeStep step) { steps().push_back(std::move(step)); }
void clearUpgradeStepsForTesting() { steps().clear(); }

const Dialect& Upgrade::sql() const { return conn_.dialect(); }

void Upgrade::ddl(const QString& statement) { conn_.direct(conn_.dialect().ddl(statement)); }

void Upgrade::addColumn(const QString& table, const QString& definition)
{
    conn_.direct(conn_.dialect().ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition)));
}

void Upgrade::dropColumn(const QString& table, const QString& column)
{
    conn_.direct(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
}

void Upgrade::sqliteOnly(const QString& statement)
{
    if (conn_.dialect().sqlite())
        conn_.direct(statement);
}

void Upgrade::postgresOnly(const QString& statement)
{
    if (conn_.dialect().postgres())
        conn_.direct(statement);
}

void Upgrade::alterColumn(const QString& table, const QString& column, const QString& newType, const QString& convert,
                          const QString& defaultValue)
{
    const QString expr = convert.isEmpty() ? column : convert;
    if (conn_.dialect().postgres()) {
        if (!defaultValue.isEmpty())
            conn_.direct(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table, column));
        conn_.direct(conn_.dialect().ddl(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING %4").arg(table, column, newType, expr)));
        if (!defaultValue.isEmpty())
            conn_.direct(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table, column, defaultValue));
        return;
    }
    // the embedded file cannot change a column: the table is made again with the new type
    QSqlQuery q(conn_.db());
    q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE").arg(table));
    if (!q.next())
        throw Failure{QStringLiteral("La tabla %1 no existe.").arg(table)};
    const QString create = withoutComments(q.value(0).toString());
    q.finish();
    const qsizetype open = create.indexOf(u'(');
    const qsizetype close = create.lastIndexOf(u')');
    QStringList parts = topLevelParts(create.mid(open + 1, close - open - 1));
    static const QRegularExpression typeWords(
        QStringLiteral("^(\\s*\"?[A-Za-z_][A-Za-z0-9_]*\"?)(\\s+(?!CONSTRAINT\\b|PRIMARY\\b|NOT\\b|NULL\\b|UNIQUE\\b|CHECK\\b|DEFAULT\\b|"
                       "COLLATE\\b|REFERENCES\\b|GENERATED\\b|AS\\b)[A-Za-z]+(\\s+(?!CONSTRAINT\\b|PRIMARY\\b|NOT\\b|NULL\\b|UNIQUE\\b|"
                       "CHECK\\b|DEFAULT\\b|COLLATE\\b|REFERENCES\\b|GENERATED\\b|AS\\b)[A-Za-z]+)*\\s*(\\([^)]*\\))?)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression defaultClause(QStringLiteral("\\bDEFAULT\\s+('[^']*'|\\([^)]*\\)|[^\\s,]+)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    bool found = false;
    for (QString& p : parts) {
        if (firstWord(p).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const auto m = typeWords.match(p);
        p = m.captured(1) + u' ' + newType + u' ' + p.mid(m.capturedLength(0)).trimmed();
        if (!defaultValue.isEmpty())
            p.replace(defaultClause, QStringLiteral("DEFAULT ") + defaultValue);
        found = true;
    }
    if (!found)
        throw Failure{QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, column)};
    const QString head = create.left(open);
    const QString rebuilt = head + u'(' + parts.join(QStringLiteral(",\n    ")) + u')';
    const QStringList cols = columnsOf(conn_.db(), table);
    QStringList exprs;
    for (const QString& c : cols)
        exprs << (c.compare(column, Qt::CaseInsensitive) == 0 ? expr : c);
    rebuildSqliteTable(table, rebuilt, cols, exprs);
}

void Upgrade::rebuildSqliteTable(const QString& table, const QString& createStatement, const QStringList& columns,
                                 const QStringList& expressions)
{
    if (!conn_.dialect().sqlite())
        throw Failure{QStringLiteral("Error interno: una tabla sólo se reconstruye en el archivo de la empresa.")};
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?([A-Za-z_][A-Za-z0-9_]*)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString temp = table + QStringLiteral("__nuevo");
    QString create = createStatement;
    const auto m = head.match(create);
    create.replace(m.capturedStart(1), m.capturedLength(1), temp);
    QSqlQuery q(conn_.db());
    QStringList indexes;
    q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' COLLATE NOCASE AND sql IS NOT NULL").arg(table));
    while (q.next())
        indexes << q.value(0).toString();
    q.finish();
    must(q, create);
    must(q, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(temp, columns.join(u','), expressions.join(u','), table));
    must(q, QStringLiteral("DROP TABLE %1").arg(table));
    must(q, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, table));
    for (const QString& i : indexes)
        must(q, i);
}

// ------------------------------------------------------------------ versions

int recordedVersion(Connection& c)
{
    if (!c.hasTable(QStringLiteral("EsquemaVersion")))
        return 0;
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT MAX(Version) FROM EsquemaVersion")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// A file made before versions were recorded: its tables take the declared types of version 1.
static void adoptVersionOne(Connection& c, Upgrade& u)
{
    QSqlQuery q(c.db());
    for (const QString& statement : baselineStatements()) {
        static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const auto m = table.match(statement);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE").arg(name));
        if (!q.next()) {
            q.finish();
            must(q, statement);
            continue;
        }
        const QString old = withoutComments(q.value(0).toString()).simplified();
        q.finish();
        if (old == withoutComments(statement).simplified())
            continue;
        QStringList common;
        const QStringList oldColumns = columnsOf(c.db(), name);
        for (const QString& part : topLevelParts(withoutComments(statement).section(u'(', 1).section(u')', 0, -2))) {
            const QString col = firstWord(part);
            if (oldColumns.contains(col, Qt::CaseInsensitive))
                common << col;
        }
        u.rebuildSqliteTable(name, statement, common, common);
    }
}

bool bringUpToDate(Connection& c, QString* error)
{
    const int current = currentSchemaVersion();
    const int found = recordedVersion(c);
    if (found > current) {
        *error = QStringLiteral("La base de datos de la empresa es de una versión más reciente del programa (esquema %1; este programa "
                                "trabaja con el esquema %2). Actualice el programa en esta estación para abrirla.").arg(found).arg(current);
        return false;
    }
    if (found == current)
        return true;
    if (found == 0 && c.dialect().postgres()) {
        *error = QStringLiteral("La base de datos de %1 no registra la versión de su esquema; no es una base de datos de empresa.").arg(c.shownAddress());
        return false;
    }
    QString e;
    const bool ok = c.schemaChange(
        [&](Ctx& ctx) {
            // another workstation may have upgraded it while this one waited for the lock
            const int now = recordedVersion(c);
            if (now >= current)
                return;
            Upgrade u(c, ctx);
            if (now == 0)
                adoptVersionOne(c, u);
            for (const UpgradeStep& s : steps())
                if (s.version > now)
                    s.apply(u);
            setVersion(ctx, current);
        },
        &e);
    if (!ok) {
        *error = QStringLiteral("No se pudo actualizar la base de datos de la empresa de la versión %1 a la %2 de su esquema; "
                                "quedó como estaba. Detalle: %3").arg(found).arg(current).arg(e);
        return false;
    }
    return true;
}

void createCurrentSchema(Connection& c, Ctx& ctx)
{
    for (const QString& s : c.dialect().prelude())
        c.direct(s);
    for (const QString& s : baselineStatements())
        c.direct(c.dialect().ddl(s));
    Upgrade u(c, ctx);
    for (const UpgradeStep& s : steps())
        s.apply(u);
    setVersion(ctx, currentSchemaVersion());
}

} // namespace cdb
