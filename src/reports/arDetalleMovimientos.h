#pragma once
// The movement detail report: the movements of one account between two dates, one line each
// (date, number, payee, value, remarks) on alternating white and silver, the total at the end.
// Letter landscape, half-inch margins. Its preview carries an "Excel" tool that writes the
// movement lines, under the column captions, to a workbook.
#include "platform/report/report.h"

class QWidget;

namespace reports {

// The four heading lines the selector hands the report.
struct DetalleHeadings {
    QString line1 = QStringLiteral("Detalle de Movimientos");
    QString line2; // "Fecha Inicial: ...  Fecha Final: ..."
    QString line3; // the account
    QString line4; // the transaction type, empty for every type
};

// The report as designed.
rpt::Report arDetalleMovimientos();

// Runs the report on `command` with the context's company and user and shows it at 135 %, with
// the "Excel" tool. Null when its data could not be read (the error was shown).
QWidget* previewDetalleMovimientos(const QString& command, const DetalleHeadings& headings);

// What the "Excel" tool does in a preview of the report: lays the report out again without its
// report header, report footer and page footer, and with the column captions on the first page
// only; asks for the workbook's name; writes the pages to it and opens it; closes the preview
// in every case (a cancelled name or a failure writes nothing).
void exportDetalleMovimientos(QWidget* preview, const rpt::Report& report);

} // namespace reports
