#pragma once
// What the program's banded reports share: the heading values every report receives from the
// context (company name, logo, user, data on the company's connection), and the program's own
// mark and text at the foot of each page.
//
// The report engine knows nothing of the company; this is where the company meets it: the rows
// of a command text on a connection, and the company's logo.
#include "companydb/result.h"
#include "platform/report/report.h"

#include <QPixmap>
#include <memory>

namespace reports {

// The picture at the foot of every page (Image1): the program's mark.
QPixmap footerPicture();
// The text beside it.
QString footerText();

// The rows a command text answers on a connection, read when the report runs. The company answers a
// command whole, so they all come in the first page. A failed command has shown its error (the
// command layer does) and stops the run. An empty command gives no rows.
rpt::DataSource commandRows(const QString& connectionString, const QString& command);
// Rows already read.
rpt::DataSource resultRows(std::shared_ptr<const cdb::Result> rows);
// A record set's columns and rows as the engine takes them.
rpt::RowPage rowPage(const cdb::Result& rows);

// The company's logo: the picture chosen by AppContext.logoIndex, its own or a built-in one.
QPixmap companyLogoPicture();
// An image control that shows the company's logo.
rpt::Control companyLogo(const QString& name, QRect rect);

// Gives a report what its caller hands every report: the data command on the company's
// connection (dcRepo), the company name in NomCorp, the company logo in LogCorp and the user id
// in lUsuario. Controls the report lacks are left alone.
void fillFromContext(rpt::Report& report, const QString& command);

} // namespace reports
