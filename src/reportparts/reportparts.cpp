#include "reportparts/reportparts.h"

#include "core/appcontext.h"

#include <QLinearGradient>
#include <QPainter>

namespace reports {

QPixmap footerPicture()
{
    // a ledger's two columns under a roof of a bank's front, in the program's blue
    QPixmap pm(120, 96);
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

void fillFromContext(rpt::Report& report, const QString& command)
{
    const AppContext& c = appContext();
    report.data.connectionString = c.connectionString;
    report.data.command = command;
    if (rpt::Control* name = report.control(QStringLiteral("NomCorp")))
        name->text = c.corporateName;
    if (rpt::Control* logo = report.control(QStringLiteral("LogCorp")))
        logo->picture = rpt::companyLogo(logo->name, logo->rect).picture;
    if (rpt::Control* user = report.control(QStringLiteral("lUsuario")))
        user->text = c.userId;
}

} // namespace reports
