/*
 * Converts a check form's length from inches to tenths of a millimetre and sets a portrait page
 * 203.2 mm (8 inches) wide and that long.
 */
#include "platform/printing/checkpaper.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cmath>

int checkPaperLengthTenthsMm(double inches)
{
    return int(std::nearbyint(inches * 254.0)); // the default rounding mode rounds halves to even
}

void setCheckPaper(QPrinter* printer, double inches)
{
    if (!printer || !printer->isValid())
        return;
    // Example: 3.5 inches gives 889 tenths, so the page is 88.9 mm long.
    const double lengthMm = checkPaperLengthTenthsMm(inches) / 10.0;
    const QPageSize size(QSizeF(203.2, lengthMm), QPageSize::Millimeter, QStringLiteral("Cheque"), QPageSize::ExactMatch);
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageSize(size);
}
