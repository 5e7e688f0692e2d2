#pragma once
// Draws laid-out report pages: one painter for the screen, the printer and PDF.
#include "platform/report/report.h"

#include <functional>

class QPainter;
class QPrinter;

namespace rpt {

// Draws page `index` (from 0) with the painter's units in twips from the page's top-left corner.
void paintPage(QPainter& painter, const Document& doc, int index);

// Progress of a long output: pages done and pages in all; false stops it.
using PageProgress = std::function<bool(int done, int total)>;

// Writes every page to a PDF file; the file appears under its name only when complete.
bool writePdf(const Document& doc, const QString& path, QString* error, const PageProgress& progress = {});

// Prints on a printer that the caller has set up (print dialog); the paper follows the report.
bool print(const Document& doc, QPrinter* printer, QString* error, const PageProgress& progress = {});

// Sets a printer's paper and orientation to the report's.
void setUpPrinter(const Document& doc, QPrinter* printer);

} // namespace rpt
