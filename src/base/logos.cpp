/*
 * Draws the built-in emblem pictures at run time instead of loading them from files. drawLogo
 * paints one 160×120 transparent pixmap for an index, and builtInLogos collects indices 1 to 26
 * into a list that can be indexed directly by logo number. Colour, shape and letter all derive
 * from the index alone, so a given index always gives the same picture.
 */
#include "base/logos.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

// Each logo is a simple emblem: one of six shapes in one of 26 colours, with a thin ring.
static QPixmap drawLogo(int index)
{
    const QSize size(160, 120);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue steps 137 degrees per index, so neighbouring indices get far-apart hues. For
    // example, index 3 gives hue 411 % 360 = 51, saturation 150 + 0 = 150 and value 120 + 3 × 25 =
    // 195.
    const QColor base = QColor::fromHsv((index * 137) % 360, 150 + (index % 3) * 30, 120 + (index % 4) * 25);
    const QColor light = base.lighter(160);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const double r = 44;
    p.setPen(QPen(base.darker(130), 3));
    p.setBrush(Qt::NoBrush);
    // The ring has radius r + 8 = 52 around centre y 60, so with its 3-pixel pen it still fits
    // inside the 120-pixel height. It is drawn before the gradient brush is set, so it stays
    // unfilled.
    p.drawEllipse(c, r + 8, r + 8);
    QLinearGradient g(c - QPointF(r, r), c + QPointF(r, r));
    g.setColorAt(0, light);
    g.setColorAt(1, base);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    auto polygon = [&](int sides, double rotation) {
        QPolygonF poly;
        for (int i = 0; i < sides; ++i) {
            const double a = rotation + 2 * M_PI * i / sides;
            poly << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.drawPolygon(poly);
    };
    switch ((index - 1) % 6) {
    case 0: p.drawEllipse(c, r, r); break;
    // Vertices at 45° give an upright square. Case 3, with rotation 0, puts the vertices on the
    // axes and gives a diamond. The triangle at -90° points up because the y axis grows downward.
    case 1: polygon(4, M_PI / 4); break;
    case 2: polygon(3, -M_PI / 2); break;
    case 3: polygon(4, 0); break;
    case 4: polygon(6, 0); break;
    case 5:
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::white);
        p.drawEllipse(c, r * 0.55, r * 0.55);
        p.setBrush(base);
        p.drawEllipse(c, r * 0.3, r * 0.3);
        break;
    }
    // a letter of the alphabet marks each logo apart
    QFont f(QStringLiteral("Sans Serif"), 26, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 230));
    // Index 1 gives 'A' and index 26 gives 'Z'.
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, QString(QChar(u'A' + (index - 1) % 26)));
    return pm;
}

QVector<QPixmap> builtInLogos()
{
    // There are 27 slots so that indices 1 to 26 land at their own number. Slot 0 stays a null
    // pixmap.
    QVector<QPixmap> list(27);
    for (int i = 1; i <= 26; ++i)
        list[i] = drawLogo(i);
    return list;
}
