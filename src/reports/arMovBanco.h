#pragma once
// The printed record of one bank document: its header (type, bank, account, number, signer, day,
// payee, currency, amount, remarks, who applied it and when) and its accounting entry, with the
// totals of the entry and the signature lines.
#include "platform/report/report.h"

// The report for the rows of `command` (cdxGetBancosMovimientos '14' of one movement).
rpt::Report arMovBanco(const QString& command);
