#pragma once
// The few places where SQLite and PostgreSQL speak differently. Everything else in the company
// database is written once, in SQL that both run.
#include "companydb/result.h"

#include <QString>
#include <QStringList>

namespace cdb {

enum class Backend { SQLite, PostgreSQL };

class Dialect {
public:
    explicit Dialect(Backend b) : backend_(b) {}
    Backend backend() const { return backend_; }
    bool sqlite() const { return backend_ == Backend::SQLite; }
    bool postgres() const { return backend_ == Backend::PostgreSQL; }

    // Table definitions (schema and upgrade steps) are written with these type names:
    //   INTEGER, BIGINT      whole numbers (64-bit on both)
    //   AMOUNT               money in whole ten-thousandths (64-bit)
    //   DOUBLE PRECISION     rates, factors, measures
    //   VARCHAR(n), CHAR(1)  texts (kept as written on both: no padding)
    //   DATE, DATETIME       a day; a day and time to the second
    //   BLOB                 bytes
    // ddl() turns such a statement into this back-end's own words.
    QString ddl(const QString& statement) const;
    // What must exist before the first table (PostgreSQL's AMOUNT domain).
    QStringList prelude() const;

    // --- expressions for procedures -----------------------------------------------------------
    // `date` moved by a whole number of days (an expression or a bound '?').
    QString addDays(const QString& date, const QString& days) const;
    // Whole days from `from` to `to` (both dates).
    QString daysBetween(const QString& from, const QString& to) const;
    // Year and month of a date or date-time, as whole numbers.
    QString year(const QString& date) const;
    QString month(const QString& date) const;
    // A date or date-time as text 'yyyy-MM-dd'.
    QString dateText(const QString& date) const;
    // The texts of a group joined with `separator` (a literal, e.g. "', '").
    QString stringAgg(const QString& expr, const QString& separatorLiteral) const;
    // "<expr> LIKE ? ESCAPE '\'" without regard to case; bind containsPattern(text).
    QString likeNoCase(const QString& expr) const;
    // "LIMIT n" at the end of a SELECT.
    QString limit(int n) const { return QStringLiteral(" LIMIT %1").arg(n); }
    // An insert that updates the row when its key exists: INSERT ... ON CONFLICT (key) DO UPDATE.
    // Bind the values of `columns` in order.
    QString upsert(const QString& table, const QStringList& keyColumns, const QStringList& columns) const;

    // A LIKE pattern that matches `text` anywhere, with % and _ taken literally (lower case).
    // A text longer than kSearchMax is refused (a Refusal) with a Spanish message: no field holds it,
    // and a long pattern is more than LIKE takes.
    static QString containsPattern(const QString& text);
    static constexpr int kSearchMax = 200;

private:
    Backend backend_;
};

} // namespace cdb
