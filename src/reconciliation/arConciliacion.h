#pragma once
// The reconciliation report: the summary from the bank statement's balance to the books'
// (sub-report arConciliacionDetalle in the report header), then the documents not yet on the
// statement, grouped by kind with a total per kind, on rows alternately grey and white.
#include "platform/report/report.h"

#include <memory>

namespace rpt {
class ReportPreview;
}

// The two designs. arConciliacion's start event puts a new arConciliacionDetalle into its
// sub-report control srConcilia, with the command held by the hidden label rSql and the
// amounts signed with the currency sign held by the hidden label Signo.
rpt::Report arConciliacion();
std::shared_ptr<rpt::Report> arConciliacionDetalle();

// The amount format of the report's money fields: the currency sign printed before the number.
QString signedAmountFormat(const QString& sign);

// The report of one reconciliation, filled as the list's print action fills it, for a sign
// already read.
rpt::Report reconciliationReport(const QString& key, const QString& bank, const QString& account, const QString& currency,
                                 const QString& period, const QString& state, const QString& sign);

// The list's print action: reads the currency sign, fills the report and shows it in the
// preview window (null when it could not be run; the error was shown).
rpt::ReportPreview* printReconciliation(const QString& key, const QString& bank, const QString& account, const QString& currency,
                                       const QString& period, const QString& state);
