#pragma once
// The account statement report: the movements of one account between two days with their
// credit, debit and running balance, in landscape, rows on alternating white and silver.
//
// Its preview opens at 135 % with a tool "Excel" of its own: the statement laid out again for a
// spreadsheet (the page header on the first page only, no page footers) and written to a
// workbook; the preview then closes.
#include "platform/report/report.h"

namespace rpt {
class ReportPreview;
}

// The report for the rows of `command` (cdxGetBancosMovimientos '05'), with the range text for
// lRangos and the account text for lTipo.
rpt::Report arEstadoCuenta(const QString& command, const QString& rangeText, const QString& accountText);

// Shows the report in its preview with the "Excel" tool; null when its rows could not be read.
rpt::ReportPreview* previewEstadoCuenta(const rpt::Report& report);
