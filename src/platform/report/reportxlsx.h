#pragma once
// Writes laid-out report pages into a spreadsheet: one row per line of text on
// the pages (pages follow each other), one column per left edge the texts share,
// numbers as numbers and dates as dates in their report formats, bold as bold.
#include "platform/report/report.h"

#include <functional>

namespace rpt {

bool exportSpreadsheet(const Document& doc, const QString& path, QString* error,
                       const std::function<bool(qint64 done, qint64 total)>& progress = {});

} // namespace rpt
