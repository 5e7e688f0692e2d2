/*
 * Connects the report engine to the company: the footer mark and text, data sources built from a
 * command or from rows already read, and the company logo. fillFromContext sets the data and the
 * three heading controls a report carries. commandRows runs no query until the engine asks for the
 * first page.
 */
#include "reportparts/reportparts.h"

#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/logos.h"

#include <QLinearGradient>
#include <QPainter>

namespace reports {

QPixmap footerPicture()
{
    // a ledger's two columns under a roof of a bank's front, in the program's blue
    QPixmap pm(120, 96);
    // The pixmap is filled transparent first, so only the drawn shapes show in the footer.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(31, 78, 121);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({QPointF(60, 4), QPointF(114, 30), QPointF(6, 30)}));
    for (int x : {16, 40, 68, 92})
        p.drawRect(QRectF(x, 36, 12, 40));
    p.drawRect(QRectF(6, 80, 108, 12));
    return pm;
}

QString footerText() { return QStringLiteral("Caldora Bancos ®"); }

rpt::RowPage rowPage(const cdb::Result& rows)
{
    rpt::RowPage page;
    page.columns = rows.columns;
    page.rows = rows.rows; // the rows' lists are shared, not copied value by value
    page.last = true;
    return page;
}

rpt::DataSource commandRows(const QString& connectionString, const QString& command)
{
    rpt::DataSource source;
    if (command.trimmed().isEmpty())
        return source;
    // The lambda captures copies of the connection string and the command, so the source outlives
    // the caller's strings.
    source.fetch = [connectionString, command](int first, int, rpt::RowPage* out, QString*) {
        // Any request past the first row gets an empty page, because the command's whole result
        // was already handed over at first = 0.
        if (first > 0) {
            *out = rpt::RowPage();
            return true;
        }
        const RecordSet rows = DbCommand::runOn(connectionString, command);
        if (!rows)
            return false; // the command layer has shown why
        *out = rowPage(*rows.result());
        return true;
    };
    return source;
}

rpt::DataSource resultRows(std::shared_ptr<const cdb::Result> rows)
{
    return rows ? rpt::rowsOf(rowPage(*rows)) : rpt::DataSource();
}

QPixmap companyLogoPicture()
{
    const AppContext& c = appContext();
    QPixmap picture = c.logo(c.logoIndex);
    // When the company's own logo is null, a built-in one is used, but only for indexes 1 to 26;
    // otherwise the null picture is returned.
    if (picture.isNull() && c.logoIndex >= 1 && c.logoIndex <= 26)
        picture = builtInLogos()[c.logoIndex];
    return picture;
}

rpt::Control companyLogo(const QString& name, QRect rect) { return rpt::image(name, rect, companyLogoPicture()); }

void fillFromContext(rpt::Report& report, const QString& command)
{
    const AppContext& c = appContext();
    report.data = commandRows(c.connectionString, command);
    if (rpt::Control* name = report.control(QStringLiteral("NomCorp")))
        name->text = c.corporateName;
    if (rpt::Control* logo = report.control(QStringLiteral("LogCorp")))
        logo->picture = companyLogoPicture();
    if (rpt::Control* user = report.control(QStringLiteral("lUsuario")))
        user->text = c.userId;
}

} // namespace reports
