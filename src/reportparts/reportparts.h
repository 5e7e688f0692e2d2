#pragma once
// What the program's banded reports share: the heading values every report receives from the
// context (company name, logo, user, data on the company's connection), and the program's own
// mark and text at the foot of each page.
#include "platform/report/report.h"

#include <QPixmap>

namespace reports {

// The picture at the foot of every page (Image1): the program's mark.
QPixmap footerPicture();
// The text beside it.
QString footerText();

// Gives a report what its caller hands every report: the data command on the company's
// connection (dcRepo), the company name in NomCorp, the company logo in LogCorp and the user id
// in lUsuario. Controls the report lacks are left alone.
void fillFromContext(rpt::Report& report, const QString& command);

} // namespace reports
