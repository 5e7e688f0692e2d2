/*
 * Turns the company database's shared SQL into the words SQLite or PostgreSQL needs, choosing on
 * each call by the back end the Dialect was built with. Table definitions pass through unchanged
 * on SQLite and get their type names rewritten for PostgreSQL. The expression helpers wrap
 * caller-supplied SQL text in back-end functions. upsert builds an INSERT ... ON CONFLICT that
 * both accept, and containsPattern makes the escaped pattern to bind to the '?' left by
 * likeNoCase.
 */
#include "companydb/dialect.h"
#include "companydb/procedure.h"

#include <QRegularExpression>

namespace cdb {

QString Dialect::ddl(const QString& statement) const
{
    if (sqlite())
        return statement;
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression datetime(QStringLiteral("\\bDATETIME\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    // CHAR(n) pads with blanks on PostgreSQL ('' reads back as ' '); the file keeps texts as written
    static const QRegularExpression fixedChar(QStringLiteral("\\bCHAR\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    QString s = statement;
    // The word boundary keeps an existing VARCHAR( as it is, since the A before CHAR is a word
    // character, so only a standalone CHAR(1) becomes VARCHAR(1).
    s.replace(fixedChar, QStringLiteral("VARCHAR("));
    s.replace(integer, QStringLiteral("BIGINT"));
    // The (0) drops fractional seconds, so stored times hold to the second.
    s.replace(datetime, QStringLiteral("TIMESTAMP(0)"));
    s.replace(blob, QStringLiteral("BYTEA"));
    return s;
}

QStringList Dialect::prelude() const
{
    // SQLite gets an empty list, so nothing runs before its first table.
    if (sqlite())
        return {};
    // money keeps its own name on PostgreSQL, so record sets know it from the schema
    return {QStringLiteral("CREATE DOMAIN AMOUNT AS BIGINT")};
}

QString Dialect::addDays(const QString& date, const QString& days) const
{
    // The day count is joined to ' days', so 5 gives the modifier '5 days' and -3 gives '-3 days'.
    if (sqlite())
        return QStringLiteral("date(%1, (%2) || ' days')").arg(date, days);
    return QStringLiteral("(CAST(%1 AS DATE) + CAST(%2 AS INTEGER))").arg(date, days);
}

QString Dialect::daysBetween(const QString& from, const QString& to) const
{
    // %1 is from and %2 is to, so the result is to minus from: the 1st to the 31st of a month
    // gives 30.
    if (sqlite())
        return QStringLiteral("CAST(julianday(%2) - julianday(%1) AS INTEGER)").arg(from, to);
    return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(from, to);
}

QString Dialect::year(const QString& date) const
{
    // The substr positions assume text stored as 'yyyy-MM-dd...': characters 1–4 hold the year and
    // 6–7 hold the month.
    if (sqlite())
        return QStringLiteral("CAST(substr(%1, 1, 4) AS INTEGER)").arg(date);
    return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(date);
}

QString Dialect::month(const QString& date) const
{
    if (sqlite())
        return QStringLiteral("CAST(substr(%1, 6, 2) AS INTEGER)").arg(date);
    return QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(date);
}

QString Dialect::dateText(const QString& date) const
{
    if (sqlite())
        return QStringLiteral("substr(%1, 1, 10)").arg(date);
    return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(date);
}

QString Dialect::stringAgg(const QString& expr, const QString& separatorLiteral) const
{
    if (sqlite())
        return QStringLiteral("group_concat(%1, %2)").arg(expr, separatorLiteral);
    // The CAST lets numeric expressions be joined as well as texts.
    return QStringLiteral("string_agg(CAST(%1 AS TEXT), %2)").arg(expr, separatorLiteral);
}

QString Dialect::likeNoCase(const QString& expr) const
{
    // lower() is Unicode-aware on both (the embedded file registers its own)
    return QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(expr);
}

QString Dialect::upsert(const QString& table, const QStringList& keyColumns, const QStringList& columns) const
{
    QStringList marks, updates;
    for (const QString& c : columns) {
        marks << QStringLiteral("?");
        // Key columns are left out of the SET list, matched without regard to case.
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(c);
    }
    QString s = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) ")
                    .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), keyColumns.join(QStringLiteral(", ")));
    // When every column is a key there is nothing to update, so a repeated key leaves the existing
    // row as it is.
    s += updates.isEmpty() ? QStringLiteral("DO NOTHING") : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    return s;
}

QString Dialect::containsPattern(const QString& text)
{
    if (text.size() > kSearchMax)
        throw Refusal{QStringLiteral("El texto a buscar es demasiado largo: se admiten hasta %1 caracteres.").arg(kSearchMax)};
    QString t = text.toLower();
    // The backslash is escaped first so the escapes added for % and _ are not doubled, e.g. 50%_a
    // becomes 50\%\_a.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return QStringLiteral("%") + t + QStringLiteral("%");
}

} // namespace cdb
