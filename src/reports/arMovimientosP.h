#pragma once
// The pending-movements report: one block per movement recorded but not yet applied (bank,
// account, currency, transaction, number, date, amount, accounting rate), its journal lines
// (account code in the company's account-code format, account name, cost centre, debit, credit)
// and the sums of its debits and credits. Letter portrait, quarter-inch margins.
#include "platform/report/report.h"

class QWidget;

namespace reports {

// The report's data call.
inline const QString kPendingMovementsCall = QStringLiteral("Exec cdxGetBancosMovimientos @Opcion='18'");

// The report as designed; its caller gives it its data, company name, logo and user.
rpt::Report arMovimientosP();

// Runs the report on the company of the context (its name, logo and user in the headings) and
// shows it in a preview window. Null when its data could not be read (the error was shown).
QWidget* previewMovimientosP();

} // namespace reports
