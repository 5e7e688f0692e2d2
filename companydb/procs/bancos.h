#pragma once
// What the bank procedures share: how a bank account is named, how a movement's state reads, how
// a document number is read and how an amount is written in a message.
#include "companydb/procedure.h"

#include <optional>

namespace cdb::bancos {

// The account as every list names it: bank name, " - ", account number, one blank and the
// account's currency ("Banco Industrial del Norte - 001-123456-7 GTQ"). `bank` and `account`
// are the aliases of Bancos and BancosCuentas in the statement.
inline QString accountText(const QString& bank = QStringLiteral("b"), const QString& account = QStringLiteral("a"))
{
    return QStringLiteral("%1.Banco || ' - ' || %2.Cuenta || ' ' || %2.IdMoneda").arg(bank, account);
}

// The stored state letter as a word: 'P' pending, 'R' applied, 'A' void.
inline QString stateWord(const QString& movement = QStringLiteral("m"))
{
    return QStringLiteral("CASE %1.Estado WHEN 'P' THEN 'Pendiente' WHEN 'R' THEN 'Aplicado' WHEN 'A' THEN 'Anulado' ELSE %1.Estado END")
        .arg(movement);
}

// The code of the check transaction type.
inline const QString kCheckType = QStringLiteral("CHQ");

// A document number as the windows send it: a whole number of 1 to 18 digits, so "007" is 7.
// Returns 0 when the value is not such a number (0 itself included). A missing parameter fails
// the call.
qint64 documentNumber(const Ctx& c, QStringView name);

// An amount of whole ten-thousandths as a message writes it: "1,000.00" (four decimals when two
// would hide a difference, see `differing`).
QString amountText(qint64 tenThousandths, bool fourDecimals = false);

// ------------------------------------------------------------------ sums of amounts
//
// A sum of amounts never wraps. SQL sums an amount in two parts, its billions of ten-thousandths and
// the rest (`splitSum`): each part of a sum stays far within 64 bits for any number of rows a company
// holds, on both back-ends (a plain SUM fails on the embedded file past 64 bits). C++ keeps a sum in
// 128 bits (`Sum`), and `answered` gives it as a procedure answers an amount, refusing a sum beyond
// what an amount field shows (kAmountLimit).

// The two columns `name`Alto and `name`Resto that sum `amount`, an expression of one row's amount.
// `pattern` signs it, with %1 where the amount goes ("CASE WHEN t.Tipo = 'C' THEN %1 ELSE -%1 END");
// "%1" sums it as it is.
QString splitSum(const QString& amount, const QString& name, const QString& pattern = QStringLiteral("%1"));

class Sum {
public:
    Sum() = default;
    explicit Sum(qint64 start) : total_(start) {}
    Sum& operator+=(qint64 v)
    {
        total_ += v;
        return *this;
    }
    Sum& operator-=(qint64 v)
    {
        total_ -= v;
        return *this;
    }
    Sum& operator+=(const Sum& s)
    {
        total_ += s.total_;
        return *this;
    }
    // Adds what the two columns of `splitSum` answered: in the first row of `r`, or the values.
    void addSplit(const Result& r, QStringView name);
    void addSplit(const QVariant& high, const QVariant& rest);
    bool operator==(const Sum& s) const { return total_ == s.total_; }
    // Within ±kAmountLimit, what an amount field shows.
    bool shown() const { return total_ >= -kAmountLimit && total_ <= kAmountLimit; }
    // The sum in whole ten-thousandths; a sum beyond what an amount field shows refuses the call:
    // "<what> está fuera del rango que se admite (...); revise los montos de la cuenta."
    qint64 answered(const Ctx& c, const QString& what) const;

private:
    __int128 total_ = 0;
};

// The refusal of a sum beyond what an amount field shows.
QString sumOutOfRange(const QString& what);

// An amount in the accounting currency, as the journal shows it: a stored amount (ten-thousandths)
// times a rate, rounded half away from zero; nothing when the product lies beyond 64 bits.
std::optional<qint64> accountingAmount(qint64 stored, double rate);
// The same inside a call: a product beyond the money type refuses the call.
qint64 accounting(const Ctx& c, qint64 stored, double rate);

// The clock on every row of a report's answer: a date-time column REPORTDATE.
void addReportDate(Result& r);

// Whether the user holds the transaction type (BancosTransaccionesUsuarios), compared without
// regard to case.
bool holdsType(Ctx& c, const QString& user, qint64 type);

} // namespace cdb::bancos
