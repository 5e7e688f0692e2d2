#pragma once
// What a stored procedure of the company database sees: its call, the database, and helpers to
// read parameters, run statements and refuse. See companydb/README.md for how to write one.
#include "companydb/dialect.h"
#include "companydb/parser.h"
#include "companydb/result.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>

namespace cdb {

// A fault: the call fails with this text (the client shows it in the "Error" box) and everything
// it wrote is undone. For what cannot happen in a sound call: a missing parameter, a text where a
// number belongs, a broken database.
struct Failure {
    QString message;
};

// A refusal: everything the call wrote is undone and the client receives the procedure's status
// row with this text in `Error` (the procedure's other columns null). A procedure that answers no
// status row fails the call with the text instead. Raise it through Ctx::refuse.
struct Refusal {
    QString message;
    bool stale = false; // the record changed since its editor read it (see Ctx::changes)
};

// A record that an editor reads, changes and saves: it carries a version (Version, with who gave it
// and when in IdUsuarioVersion and FechaVersion).
struct Versioned {
    const char* table;
    const char* key;
    const char* what;   // "El movimiento", "La cuenta bancaria" ...
    bool feminine;
};
namespace versioned {
extern const Versioned kBank, kAccount, kRange, kFormat, kType, kMovement;
}

enum class Access { Read, Write };

class Connection;

// The limits of the parameter readers.
constexpr double kRateMax = 9999999.99999999;   // rates: eight decimals in 15 significant digits
constexpr double kNumberMax = 1e15;             // other numbers (measures, factors)

class Ctx {
public:
    Ctx(Connection& connection, const Call& call, Access access);

    const Call& call() const { return call_; }
    const Dialect& sql() const;
    Backend backend() const { return sql().backend(); }

    // --- parameters ---------------------------------------------------------------------------
    // A missing required parameter, or a text where a number belongs, fails the call with a clear
    // text. A number that is not finite or lies beyond what its kind holds is refused naming the
    // field (a status row where the procedure answers one).
    bool has(QStringView name) const { return call_.has(name); }
    QString text(QStringView name) const;                      // required; null reads ""
    QString text(QStringView name, const QString& def) const;  // optional
    double number(QStringView name) const;                     // finite, within ±kNumberMax
    double number(QStringView name, double def) const;
    qint64 integer(QStringView name) const;                    // whole number (rounded) within 64 bits
    qint64 integer(QStringView name, qint64 def) const;
    // An amount the database keeps: exact whole ten-thousandths within what an amount field takes,
    // ±kAmountLimit (9,999,999,999,999.99); beyond it the amount is refused naming the field.
    qint64 money(QStringView name) const;
    qint64 money(QStringView name, qint64 defTenThousandths) const;
    // An amount the call carries but the database does not keep (a product the window computes):
    // exact whole ten-thousandths within the money type.
    qint64 moneyNotKept(QStringView name) const;
    double rate(QStringView name) const;                       // finite, within ±kRateMax
    double rate(QStringView name, double def) const;
    QDate date(QStringView name) const;                        // 'yyyy-MM-dd' (a time part is allowed)
    QDate date(QStringView name, const QDate& def) const;

    // --- refusing -----------------------------------------------------------------------------
    // Undoes everything this call wrote and answers the status row with `message`. Returning a
    // status row whose `Error` is not empty from a writing call does the same.
    [[noreturn]] void refuse(const QString& message) const { throw Refusal{message}; }

    // --- versions -----------------------------------------------------------------------------
    // The call changes record `key` of `kind`. When it carries @Version (the version its editor read:
    // the program sends it to its own database only) and the record changed since, the call is
    // refused naming who changed it and when. Either way the record gets the next version, stamped
    // with the call's user and time, and the call's answer carries it in a column `Version`, so an
    // editor that saves again in the same sitting sends the version it was given. A record that does
    // not exist is left to the procedure's own refusal. Call it before the procedure's other checks.
    void changes(const Versioned& kind, const QVariant& key);
    // The call changes another record besides the one its editor sent (the other half of a transfer):
    // it gets the next version too, unchecked and not answered.
    void alsoChanges(const Versioned& kind, const QVariant& key);
    // The call creates record `key` of `kind`: its answer carries version 1.
    void creates(const Versioned& kind, const QVariant& key);
    // The version the call's answer carries (set by changes / creates).
    const QVariant& answeredVersion() const { return answeredVersion_; }

    // --- statements ---------------------------------------------------------------------------
    // Prepared once per connection and reused. '?' placeholders, values bound in order. QDate and
    // QDateTime bind as dates on both back-ends; amounts bind as whole ten-thousandths (qint64).
    // Columns come back typed by the schema (see ColumnType); name computed columns with AS.
    Result query(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    int exec(const QString& sql, const QVariantList& binds = {});
    qint64 nextId(const QString& table); // never repeats; taken inside the call's transaction

    // The current date and time, to the second.
    static QDateTime now();

    // The check number this connection (this workstation) last drew from a range and did not hand
    // back (empty, or one number). Forgotten with the call or the unit of work that drew it when that
    // is undone.
    QList<qint64>& drawnNumbers(qint64 range);

private:
    friend class Connection;
    Connection& conn_;
    const Call& call_;
    Access access_;
    QVariant answeredVersion_;
};

using Handler = std::function<Result(Ctx&)>;

// How a procedure answers a refusal: the columns of its status row (the text goes into `Error`),
// or none, when a refusal fails the call.
struct StatusRow {
    QStringList columns;
    static StatusRow error() { return {{QStringLiteral("Error")}}; }
    static StatusRow none() { return {}; }
};

// Procedures by name (without regard to case) and option code.
class Registry {
public:
    // A writing procedure answers a status row with `Error` unless told otherwise; a reading one none.
    void add(const QString& procedure, const QString& option, Access access, Handler h);
    void add(const QString& procedure, const QString& option, Access access, Handler h, StatusRow status);
    // A procedure that has no @Opcion: registered with an empty option.
    struct Entry {
        Access access;
        Handler handler;
        StatusRow status;
        mutable bool severalStatements = false; // learnt: a reading call that needs its own transaction
    };
    const Entry* find(const QString& procedure, const QString& option, bool* procedureKnown) const;
    bool takesOption(const QString& procedure) const;
    // Every procedure and option registered for `access` (lower-case names).
    QList<QPair<QString, QString>> registered(Access access) const;

private:
    QHash<QString, QHash<QString, Entry>> procs_;
};

// The registry of every procedure; tests may add their own before the first call. Each option is
// registered once: a second registration of the same option stops the program.
Registry& procedures();

// The families of procedures; each lives in companydb/procs/<family>.cpp.
void registerUsuarios(Registry&);
void registerMenu(Registry&);
void registerCatalogos(Registry&);
void registerContabilidad(Registry&);
void registerTransacciones(Registry&);
void registerTasas(Registry&);
void registerMovimientos(Registry&);
void registerMovimientosReportes(Registry&);
void registerTransferencias(Registry&);
void registerCheques(Registry&);
void registerDocumentos(Registry&);
void registerConciliaciones(Registry&);
void registerCobros(Registry&);

} // namespace cdb
