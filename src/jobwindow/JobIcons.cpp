#include "jobwindow/JobIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace JobIcons {

namespace {

QPixmap blankPixmap(int size = 16)
{
    QPixmap p(size, size);
    p.fill(Qt::transparent);
    return p;
}

void drawCheck(QPainter &g, const QColor &c)
{
    QPen pen(c, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    g.setPen(pen);
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    g.drawPath(path);
}

void drawTag(QPainter &g, const QColor &c)
{
    g.setPen(QPen(c.darker(140), 1));
    g.setBrush(c);
    QPolygonF tag;
    tag << QPointF(2, 4) << QPointF(10, 4) << QPointF(14, 8) << QPointF(10, 12) << QPointF(2, 12);
    g.drawPolygon(tag);
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(10, 8), 1.2, 1.2);
}

} // namespace

QIcon markIcon(int number)
{
    static QHash<int, QIcon> cache;
    if (auto it = cache.find(number); it != cache.end())
        return *it;
    QPixmap p = blankPixmap();
    {
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        switch (number) {
        case 2: drawCheck(g, QColor(0, 110, 0)); break;
        case 3: drawCheck(g, QColor(150, 150, 150)); break;
        case 4: drawTag(g, QColor(210, 30, 30)); break;
        case 5: drawTag(g, QColor(200, 140, 140)); break;
        default: break;
        }
    }
    QIcon icon(p);
    cache.insert(number, icon);
    return icon;
}

} // namespace JobIcons
