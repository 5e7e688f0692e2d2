#pragma once
// What a stored procedure of the company database sees: its call, the
// database, and small helpers to read parameters and run cached statements.
#include "companydb/parser.h"
#include "companydb/result.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <stdexcept>

class QSqlQuery;

namespace cdb {

// Raised inside a procedure: the call fails with this text and its transaction is undone.
struct Failure {
    QString message;
};

class StatementCache;

class Ctx {
public:
    Ctx(QSqlDatabase db, StatementCache& cache, const Call& call)
        : call_(call), db_(std::move(db)), cache_(cache) {}

    const Call& call() const { return call_; }

    // Parameters. A missing required parameter is a failure with a clear text.
    bool has(QStringView name) const { return call_.has(name); }
    QString text(QStringView name) const;                      // required; null reads ""
    QString text(QStringView name, const QString& def) const;  // optional
    double number(QStringView name) const;                     // required; text must read as a number
    double number(QStringView name, double def) const;
    qint64 integer(QStringView name) const;
    qint64 integer(QStringView name, qint64 def) const;
    qint64 money(QStringView name) const { return toMoney(number(name)); }
    qint64 money(QStringView name, double def) const { return toMoney(number(name, def)); }
    QDate date(QStringView name) const;                        // 'yyyy-MM-dd' (a time part is allowed)

    // Statements, prepared once per database and reused. '?' placeholders, values bound in order.
    Result query(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    int exec(const QString& sql, const QVariantList& binds = {});
    qint64 nextId(const QString& table); // never repeats; taken inside the call's transaction

    static qint64 toMoney(double v) { return qint64(v * 10000.0 + (v < 0 ? -0.5 : 0.5)); }
    static QString now() { return QDateTime::currentDateTime().toString(Qt::ISODate); }
    static QString sqlDate(const QDate& d) { return d.toString(Qt::ISODate); }

private:
    QSqlQuery& prepared(const QString& sql, const QVariantList& binds);
    const Call& call_;
    QSqlDatabase db_;
    StatementCache& cache_;
};

using Handler = std::function<Result(Ctx&)>;

enum class Access { Read, Write };

// Procedures by name (without regard to case) and option code.
class Registry {
public:
    void add(const QString& procedure, const QString& option, Access access, Handler h);
    // A procedure that has no @Opcion: registered with an empty option.
    struct Entry {
        Access access;
        Handler handler;
    };
    const Entry* find(const QString& procedure, const QString& option, bool* procedureKnown) const;
    bool takesOption(const QString& procedure) const;

private:
    QHash<QString, QHash<QString, Entry>> procs_;
};

// The families of procedures; each lives in companydb/procs/<family>.cpp.
void registerUsuarios(Registry&);
void registerMenu(Registry&);
void registerCatalogos(Registry&);
void registerContabilidad(Registry&);
void registerTransacciones(Registry&);
void registerTasas(Registry&);

} // namespace cdb
