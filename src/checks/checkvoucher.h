#pragma once
// The check with its voucher printed through the report engine from a check print format: each
// parameter row of the format places one of the check's six items (1 place and date, 2 amount
// in figures, 3 amount in words, 4 payee, 5 non-negotiable mark, 6 check number) at X and Y
// inches from the paper's edges, in F points.
#include "platform/report/report.h"

class QWidget;

namespace checks {

// The voucher report of a movement, its check items placed by a format (0: where the report's
// layout puts them). False, having said why, when the movement answers no check (nothing to print).
bool checkVoucherReport(qint64 movementId, qint64 formatCode, rpt::Report* report);

// Builds that report and shows it in the report engine's preview, from which the user prints it.
// Null when there was nothing to show (the reason was shown).
QWidget* printCheckVoucher(qint64 movementId, qint64 formatCode);

// The sample check that lines a format up with the bank's stock: the voucher report filled with
// values of its own (a sample payee and amount, today's date, a remark and two journal lines),
// always marked "** NO NEGOCIABLE **". No movement of the company is read, so a company without
// movements prints it too, and a real check can never come out of the printer by mistake. Its
// items are placed by the format as for a movement's check. False only when the format's rows
// could not be read (the reason was shown).
bool sampleCheckReport(qint64 formatCode, rpt::Report* report);

// Builds the sample and shows it in the preview; null when there was nothing to show.
QWidget* printSampleCheck(qint64 formatCode);

} // namespace checks
