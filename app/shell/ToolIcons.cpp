/*
 * Draws the program's icons in code. Each public function hands a painting lambda to draw(), which
 * paints it antialiased onto a transparent S by S pixmap and wraps the result in an icon. Every
 * coordinate below assumes that 32-unit square, so changing S alone crops or shrinks the pictures
 * rather than rescaling them. The integer arguments pick variants: lock and weather compare with 0
 * only, so any non-zero value gives the second picture, while bell colours only index 2 and adds a
 * slash only for index 3.
 */
#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <functional>

namespace {
// The side of every icon in pixels; all shapes in this file are placed on this 32-unit grid.
constexpr int S = 32;

// The pixmap is filled transparent first so only the painted shapes show, and antialiasing is on
// for every icon.
QIcon draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pm(S, S);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return QIcon(pm);
}

// The body is one closed path: a flared rim from (6,24) to (26,24) with sides curving up to a dome
// at y=5. The clapper is a small circle at (16,26), just below the rim. The outline uses the fill
// colour darkened by a factor of 1.6, so every bell colour gets a matching edge.
void bellShape(QPainter& p, const QColor& c)
{
    QPainterPath path;
    path.moveTo(6, 24);
    path.cubicTo(9, 21, 9, 16, 9, 13);
    path.cubicTo(9, 7, 12, 5, 16, 5);
    path.cubicTo(20, 5, 23, 7, 23, 13);
    path.cubicTo(23, 16, 23, 21, 26, 24);
    path.closeSubpath();
    p.setPen(QPen(c.darker(160), 1.5));
    p.setBrush(c);
    p.drawPath(path);
    p.drawEllipse(QPointF(16, 26), 2.5, 2.5);
}
} // namespace

namespace ToolIcons {

// Index 0 draws the shackle over the body at x 9 to 23 and an orange body. Any other index moves
// the shackle right to x 17 to 31 so it looks open, and turns the body green. Arc angles are in
// sixteenths of a degree, so 180 * 16 is a half circle.
QIcon lock(int image)
{
    return draw([image](QPainter& p) {
        p.setPen(QPen(QColor(90, 90, 90), 3));
        p.setBrush(Qt::NoBrush);
        if (image == 0)
            p.drawArc(QRectF(9, 4, 14, 16), 0, 180 * 16);
        else
            p.drawArc(QRectF(17, 2, 14, 16), 0, 180 * 16);
        p.setPen(QPen(QColor(120, 80, 0), 1.5));
        p.setBrush(image == 0 ? QColor(230, 170, 30) : QColor(120, 200, 90));
        p.drawRoundedRect(QRectF(6, 13, 20, 16), 3, 3);
        p.setBrush(QColor(60, 40, 0));
        p.drawEllipse(QPointF(16, 20), 2, 2);
    });
}

// Index 0 is a sun: eight rays 45 degrees apart, drawn from radius 9 to 14 around (16,16), then a
// disc of radius 7 over their inner ends. For i = 2, a is pi/2 and the ray runs from (16,25) to
// (16,30). Any other index is a cloud built from two circles and a rounded bar, with three rain
// strokes, each slanting 2 left over 6 down.
QIcon weather(int image)
{
    return draw([image](QPainter& p) {
        if (image == 0) {
            p.setPen(QPen(QColor(240, 150, 0), 2));
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.drawLine(QPointF(16 + 9 * qCos(a), 16 + 9 * qSin(a)),
                           QPointF(16 + 14 * qCos(a), 16 + 14 * qSin(a)));
            }
            p.setBrush(QColor(255, 200, 0));
            p.drawEllipse(QPointF(16, 16), 7, 7);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(150, 160, 175));
            p.drawEllipse(QPointF(11, 14), 6, 6);
            p.drawEllipse(QPointF(19, 11), 8, 8);
            p.drawRoundedRect(QRectF(5, 12, 23, 9), 4, 4);
            p.setPen(QPen(QColor(40, 110, 220), 2));
            for (int x : {9, 16, 23})
                p.drawLine(QPointF(x, 24), QPointF(x - 2, 30));
        }
    });
}

// Only index 2 gets the gold bell; every other index is grey. Index 3 adds a red corner-to-corner
// slash, so 0 or 1 gives a plain grey bell.
QIcon bell(int image)
{
    return draw([image](QPainter& p) {
        bellShape(p, image == 2 ? QColor(255, 190, 0) : QColor(170, 170, 170));
        if (image == 3) {
            p.setPen(QPen(QColor(210, 30, 30), 3));
            p.drawLine(5, 5, 27, 27);
        }
    });
}

// The gear's teeth are eight thick round-capped strokes from radius 8 to 12. The body disc of
// radius 9 covers their inner ends, and a white hub of radius 3.5 sits at the centre.
QIcon settings()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(70, 90, 110), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 8 * qCos(a), 16 + 8 * qSin(a)),
                       QPointF(16 + 12 * qCos(a), 16 + 12 * qSin(a)));
        }
        p.setPen(QPen(QColor(70, 90, 110), 1));
        p.setBrush(QColor(120, 140, 160));
        p.drawEllipse(QPointF(16, 16), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
    });
}

QIcon timetables()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 5, 22, 23));
        p.setBrush(QColor(200, 60, 60));
        p.drawRect(QRectF(5, 5, 22, 6));
        p.setPen(QPen(QColor(80, 80, 80), 1.5));
        for (int y : {15, 19, 23})
            p.drawLine(8, y, 24, y);
    });
}

// Each of the three rows has a tick beside a line. The tick goes down 2 and then up 4: for y = 10
// it runs (9,10) to (11,12) to (14,8).
QIcon belllog()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(250, 245, 220));
        p.drawRect(QRectF(6, 4, 20, 24));
        p.setPen(QPen(QColor(40, 130, 60), 2));
        for (int y : {10, 16, 22}) {
            p.drawLine(QPointF(9, y), QPointF(11, y + 2));
            p.drawLine(QPointF(11, y + 2), QPointF(14, y - 2));
        }
        p.setPen(QPen(QColor(80, 80, 80), 1.5));
        for (int y : {10, 16, 22})
            p.drawLine(16, y, 23, y);
    });
}

QIcon reading()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(40, 80, 150), 1.5));
        p.setBrush(QColor(90, 140, 220));
        QPolygonF speaker({{5, 12}, {10, 12}, {16, 6}, {16, 26}, {10, 20}, {5, 20}});
        p.drawPolygon(speaker);
        p.setBrush(Qt::NoBrush);
        // Both waves span -60 to +60 degrees, so they open to the right of the speaker.
        p.drawArc(QRectF(13, 9, 10, 14), -60 * 16, 120 * 16);
        p.drawArc(QRectF(12, 5, 16, 22), -60 * 16, 120 * 16);
    });
}

QIcon help()
{
    return draw([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 120, 200));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(20);
        p.setFont(f);
        // The text rectangle is the whole square, so AlignCenter puts the mark on the disc's
        // centre.
        p.drawText(QRectF(0, 0, S, S), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon close()
{
    return draw([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 50, 50));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(11, 11, 21, 21);
        p.drawLine(21, 11, 11, 21);
    });
}

// The application icon is the gold bell of bell(2).
QIcon app() { return bell(2); }

} // namespace ToolIcons
