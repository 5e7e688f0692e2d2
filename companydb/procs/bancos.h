#pragma once
// What the bank procedures share: how a bank account is named, how a movement's state reads, how
// a document number is read and how an amount is written in a message.
#include "companydb/procedure.h"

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

// Whether the user holds the transaction type (BancosTransaccionesUsuarios), compared without
// regard to case.
bool holdsType(Ctx& c, const QString& user, qint64 type);

} // namespace cdb::bancos
