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
#include <algorithm>

namespace cdb {

namespace {

// ------------------------------------------------------------------ version 2

// Raises a key counter to at least `last`.
void raiseCounter(Upgrade& u, const QString& table, qint64 last)
{
    Ctx& c = u.ctx();
    const qint64 now = c.scalar(QStringLiteral("SELECT Ultimo FROM Correlativos WHERE Tabla = ?"), {table}).toLongLong();
    if (last > now)
        c.exec(u.sql().upsert(QStringLiteral("Correlativos"), {QStringLiteral("Tabla")}, {QStringLiteral("Tabla"), QStringLiteral("Ultimo")}),
               {table, last});
}

// The digits of a document number written as text ("007" is 7, "R-5001" is 5001); none, or more than
// 18 of them, is no number.
QVariant wholeNumber(const QString& text)
{
    QString digits;
    for (QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > 18)
        return QVariant();
    return digits;
}

// Rewrites the texts of a number column that are not plain digits, so that the column can become a
// whole number.
void plainDigits(Upgrade& u, const QString& table, const QString& key, const QString& column, const QVariant& none)
{
    Ctx& c = u.ctx();
    const Result rows = c.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL").arg(key, column, table));
    for (const QVariantList& r : rows.rows) {
        const QString text = r[1].toString();
        const QVariant number = wholeNumber(text);
        if (number.toString() == text)
            continue;
        c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, key), {number.isNull() ? none : number, r[0]});
    }
}

// Movements: states 'P' pending, 'R' applied ("registrado"), 'A' void ("anulado"), with no other
// meaning; a reservation lives only in BancosReservas. Document numbers are whole numbers. The apply
// is stamped; a transfer's check may be non-negotiable and its deposit leg records how it was made.
// The bank-side journal line the header save keeps is flagged Automatica = 'S'. Receipts carry the
// receivables transaction code, the customer code and a whole number, and are 'P' pending or 'L'
// settled. (The ledger account transfers pass through is the parameter CUENTA_TRANSITO, a row of
// Parametros the company sets; a step writes no rows a copied company would bring again.)
void movementsAndReceipts(Upgrade& u)
{
    Ctx& c = u.ctx();
    const QDateTime now = Ctx::now();

    // version 1 stored 'A' applied, 'N' void and 'R' reserved: a reserved movement is an applied one
    // with a pending reservation of its amount
    const Result reserved = c.query(QStringLiteral("SELECT IdTabla, Total, IdUsuarioCrea FROM BancosMovimientos WHERE Estado = 'R' ORDER BY IdTabla"));
    qint64 reservation = std::max(c.scalar(QStringLiteral("SELECT MAX(IdReserva) FROM BancosReservas")).toLongLong(),
                                  c.scalar(QStringLiteral("SELECT Ultimo FROM Correlativos WHERE Tabla = 'BancosReservas'")).toLongLong());
    for (const QVariantList& r : reserved.rows)
        c.exec(QStringLiteral("INSERT INTO BancosReservas (IdReserva, IdMovimiento, Monto, Estado, IdUsuario, Fecha) VALUES (?, ?, ?, 'R', ?, ?)"),
               {++reservation, r[0], r[1], r[2], now});
    raiseCounter(u, QStringLiteral("BancosReservas"), reservation);

    plainDigits(u, QStringLiteral("BancosMovimientos"), QStringLiteral("IdTabla"), QStringLiteral("Numero"), QVariant());
    u.alterColumn(QStringLiteral("BancosMovimientos"), QStringLiteral("Numero"), QStringLiteral("BIGINT"), QStringLiteral("CAST(Numero AS BIGINT)"));
    u.addColumn(QStringLiteral("BancosMovimientos"), QStringLiteral("NoNegociable CHAR(1) NOT NULL DEFAULT 'N'"));
    u.addColumn(QStringLiteral("BancosMovimientos"), QStringLiteral("IdUsuarioAplica VARCHAR(20)"));
    u.addColumn(QStringLiteral("BancosMovimientos"), QStringLiteral("FechaAplica DATETIME"));
    u.addColumn(QStringLiteral("BancosMovimientos"), QStringLiteral("Deposito CHAR(1)"));
    // one statement, so the letters never mix
    u.exec(QStringLiteral("UPDATE BancosMovimientos SET Estado = CASE Estado WHEN 'A' THEN 'R' WHEN 'N' THEN 'A' ELSE Estado END"));
    // version 1 did not record the apply: it was the movement's last change
    u.exec(QStringLiteral("UPDATE BancosMovimientos SET IdUsuarioAplica = COALESCE(IdUsuarioModifica, IdUsuarioCrea), "
                          "FechaAplica = COALESCE(FechaModifica, FechaCrea) WHERE Estado = 'R'"));
    u.ddl(QStringLiteral("CREATE INDEX IF NOT EXISTS BancosMovimientosDocumento ON BancosMovimientos (IdBancoCuenta, IdTipoTransaccion, Numero)"));
    u.ddl(QStringLiteral("CREATE INDEX IF NOT EXISTS BancosMovimientosEstado ON BancosMovimientos (Estado)"));

    // the bank side of an existing entry: the first line on the account's ledger account, on the
    // movement's side, with no branch, cost centre or section
    u.addColumn(QStringLiteral("BancosMovimientosDiario"), QStringLiteral("Automatica CHAR(1) NOT NULL DEFAULT 'N'"));
    u.exec(QStringLiteral("UPDATE BancosMovimientosDiario SET Automatica = 'S' WHERE IdTabla IN ("
                          "SELECT MIN(d.IdTabla) FROM BancosMovimientosDiario d "
                          "JOIN BancosMovimientos m ON m.IdTabla = d.IdMovimiento "
                          "JOIN BancosTransacciones t ON t.IdTipoTransaccion = m.IdTipoTransaccion "
                          "JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta "
                          "WHERE d.IdCuenta = a.IdCuenta AND COALESCE(d.IdSucursal, '') = '' AND COALESCE(d.IdCentroCosto, '') = '' "
                          "AND COALESCE(d.IdSeccion, '') = '' "
                          "AND ((t.Tipo = 'C' AND d.Debe > 0 AND d.Haber = 0) OR (t.Tipo = 'D' AND d.Haber > 0 AND d.Debe = 0)) "
                          "GROUP BY d.IdMovimiento)"));
    u.ddl(QStringLiteral("CREATE INDEX IF NOT EXISTS BancosReservasMovimiento ON BancosReservas (IdMovimiento)"));
    u.ddl(QStringLiteral("CREATE INDEX IF NOT EXISTS BancosConciliacionesDetMovimiento ON BancosConciliacionesDet (IdMovimiento)"));

    // receipts: "R-5001" becomes transaction "R" and number 5001
    u.addColumn(QStringLiteral("CobrosRecibos"), QStringLiteral("CxC_Transaccion VARCHAR(10) NOT NULL DEFAULT ''"));
    u.addColumn(QStringLiteral("CobrosRecibos"), QStringLiteral("IdCliente VARCHAR(20) NOT NULL DEFAULT ''"));
    u.addColumn(QStringLiteral("CobrosRecibos"), QStringLiteral("IdUsuarioLiquida VARCHAR(20)"));
    u.addColumn(QStringLiteral("CobrosRecibos"), QStringLiteral("FechaLiquida DATETIME"));
    const Result receipts = c.query(QStringLiteral("SELECT IdRecibo, Numero FROM CobrosRecibos"));
    for (const QVariantList& r : receipts.rows) {
        const QString text = r[1].toString().trimmed();
        qsizetype digit = 0;
        while (digit < text.size() && !text[digit].isDigit())
            ++digit;
        QString code = text.left(digit);
        while (!code.isEmpty() && !code.back().isLetterOrNumber())
            code.chop(1);
        c.exec(QStringLiteral("UPDATE CobrosRecibos SET CxC_Transaccion = ? WHERE IdRecibo = ?"), {code.trimmed().left(10), r[0]});
    }
    plainDigits(u, QStringLiteral("CobrosRecibos"), QStringLiteral("IdRecibo"), QStringLiteral("Numero"), QStringLiteral("0"));
    u.alterColumn(QStringLiteral("CobrosRecibos"), QStringLiteral("Numero"), QStringLiteral("BIGINT"), QStringLiteral("CAST(Numero AS BIGINT)"));
    u.exec(QStringLiteral("UPDATE CobrosRecibos SET Estado = CASE WHEN IdMovimiento IS NULL THEN 'P' ELSE 'L' END"));
}

std::vector<UpgradeStep>& steps()
{
    static std::vector<UpgradeStep> s = {
        {2, QStringLiteral("Movimientos: estados P, R y A; número entero; aplicación, no negociable y depósito; línea automática del banco; "
                           "recibos con transacción, cliente y número entero"),
         movementsAndReceipts},
        // the bulk load settles one receipt a row, found by its transaction code and number
        {3, QStringLiteral("Recibos: índice por transacción y número"),
         [](Upgrade& u) { u.ddl(QStringLiteral("CREATE INDEX IF NOT EXISTS CobrosRecibosDocumento ON CobrosRecibos (CxC_Transaccion, Numero)")); }},
        // what an editor changes carries a version, so a save over someone else's change is refused
        {4, QStringLiteral("Versiones de bancos, cuentas, correlativos, formatos, transacciones y movimientos"),
         [](Upgrade& u) {
             for (const char* table : {"Bancos", "BancosCuentas", "BancosCorrelativos", "BancosFormatos", "BancosTransacciones",
                                       "BancosMovimientos"}) {
                 u.addColumn(QString::fromLatin1(table), QStringLiteral("Version BIGINT NOT NULL DEFAULT 1"));
                 u.addColumn(QString::fromLatin1(table), QStringLiteral("IdUsuarioVersion VARCHAR(20)"));
                 u.addColumn(QString::fromLatin1(table), QStringLiteral("FechaVersion DATETIME"));
             }
         }},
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

QStringList columnsOf(Connection& c, const QString& table)
{
    QStringList cols;
    for (const QVariantList& row : c.select(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        cols << row.value(1).toString();
    return cols;
}

// A statement the rebuild cannot go on without.
void must(Connection& c, const QString& sql)
{
    QString detail;
    if (!c.runAsWritten(sql, &detail))
        throw Failure{QStringLiteral("%1 [%2]").arg(detail, sql.simplified().left(160))};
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

// The steps of this program, before tests add theirs.
static size_t builtInSteps()
{
    static const size_t n = steps().size();
    return n;
}

// Tests may make the program work with an older version (0: no limit).
static int& versionLimit()
{
    static int limit = 0;
    return limit;
}

static bool active(const UpgradeStep& s) { return versionLimit() == 0 || s.version <= versionLimit(); }

const std::vector<UpgradeStep>& upgradeSteps() { return steps(); }

int currentSchemaVersion()
{
    validateSteps();
    int version = 1;
    for (const UpgradeStep& s : steps())
        if (active(s))
            version = s.version;
    return version;
}

void addUpgradeStepForTesting(UpgradeStep step)
{
    builtInSteps();
    steps().push_back(std::move(step));
}

void clearUpgradeStepsForTesting()
{
    steps().resize(builtInSteps(), UpgradeStep{0, QString(), nullptr});
    versionLimit() = 0;
}

void limitSchemaVersionForTesting(int version) { versionLimit() = version; }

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
    const std::vector<QVariantList> definition =
        conn_.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE").arg(table));
    if (definition.empty())
        throw Failure{QStringLiteral("La tabla %1 no existe.").arg(table)};
    const QString create = withoutComments(definition.front().value(0).toString());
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
    const QStringList cols = columnsOf(conn_, table);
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
    QStringList indexes;
    for (const QVariantList& row : conn_.select(
             QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1' COLLATE NOCASE AND sql IS NOT NULL").arg(table)))
        indexes << row.value(0).toString();
    must(conn_, create);
    must(conn_, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4").arg(temp, columns.join(u','), expressions.join(u','), table));
    must(conn_, QStringLiteral("DROP TABLE %1").arg(table));
    must(conn_, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, table));
    // an index on a column the table no longer has goes with the column (a file taken back to
    // version 1 loses what later steps added, and those steps make it again)
    const QStringList kept = columnsOf(conn_, table);
    for (const QString& i : indexes) {
        const qsizetype open = i.indexOf(u'('), close = i.lastIndexOf(u')');
        bool whole = open > 0 && close > open;
        for (const QString& part : i.mid(open + 1, close - open - 1).split(u','))
            whole = whole && kept.contains(firstWord(part), Qt::CaseInsensitive);
        if (whole)
            must(conn_, i);
    }
}

// ------------------------------------------------------------------ versions

int recordedVersion(Connection& c, QString* error)
{
    if (!c.hasTable(QStringLiteral("EsquemaVersion")))
        return 0;
    try {
        const std::vector<QVariantList> rows = c.select(QStringLiteral("SELECT MAX(Version) FROM EsquemaVersion"));
        if (!rows.empty())
            return rows.front().value(0).toInt();
        if (error)
            error->clear();
    } catch (const Failure& f) {
        if (error)
            *error = f.message;
    } catch (const ConnectionLost& l) {
        if (error)
            *error = l.detail;
    } catch (const Busy& b) {
        if (error)
            *error = b.detail;
    } catch (const RetryCall& r) {
        if (error)
            *error = r.detail;
    }
    return -1;
}

// A file made before versions were recorded: its tables take the declared types of version 1.
static void adoptVersionOne(Connection& c, Upgrade& u)
{
    for (const QString& statement : baselineStatements()) {
        static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                              QRegularExpression::CaseInsensitiveOption);
        const auto m = table.match(statement);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        const std::vector<QVariantList> found =
            c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE").arg(name));
        if (found.empty()) {
            must(c, statement);
            continue;
        }
        const QString old = withoutComments(found.front().value(0).toString()).simplified();
        if (old == withoutComments(statement).simplified())
            continue;
        QStringList common;
        const QStringList oldColumns = columnsOf(c, name);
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
    QString why;
    const int found = recordedVersion(c, &why);
    QString detail;
    if ((found <= 0) && !c.answers(&detail)) {
        *error = c.lostWhileOpening(detail);
        return false;
    }
    if (found < 0) {
        *error = QStringLiteral("No se pudo leer la base de datos de la empresa en %1 (¿tiene permiso el usuario de la conexión?). "
                                "Detalle: %2").arg(c.shownAddress(), why);
        return false;
    }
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
                if (s.version > now && active(s))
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
        if (active(s))
            s.apply(u);
    setVersion(ctx, currentSchemaVersion());
}

} // namespace cdb
