/*
 * Draws a weld kind as two grey plate halves with a dashed centre line. sample makes up dimensions
 * for the kind, WeldRules turns them into 20 floats, which are ten x, y points, and draw scales
 * these into the rectangle. Points 0 to 3 shape the left half, 4 to 7 the right one, and 8 and 9
 * end the centre line.
 */
#include "WeldPicture.h"

#include "CCfgWeldRules.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace WeldPicture {

namespace {

// Dimensions that show the kind's shape plainly: a plate of 100, each used part of the height in
// proportion, a narrow gap, 30-degree bevels.
WeldRules::Dims sample(int kind) {
    using namespace WeldRules;
    Dims d;
    d.offset = 0;
    d.thickness = 100;
    const bool u = Uses(kind, UpperHeight), c = Uses(kind, CentreHeight), l = Uses(kind, LowerHeight);
    // The used heights always add up to 100. Upper and lower alone make 4 parts of 25, so 50 + 50;
    // all three make 5 parts of 20, so 40 + 20 + 40. A kind using none would divide by zero
    // without the test below.
    const int parts = (u ? 2 : 0) + (c ? 1 : 0) + (l ? 2 : 0);
    const float unit = parts ? 100.0f / float(parts) : 0.0f;
    d.upper = u ? 2 * unit : 0;
    d.centre = c ? unit : 0;
    d.lower = l ? 2 * unit : 0;
    d.width = 16;
    for (float& a : d.angle)
        a = 30;
    return d;
}

} // namespace

void draw(QPainter& painter, const QRectF& rect, int kind, const QColor& background) {
    painter.save();
    painter.fillRect(rect, background);
    WeldRules::Dims d = sample(kind);
    float v[20];
    // The background is already filled, so a kind without an outline leaves a plain rectangle.
    if (WeldRules::Vertices(kind, d, v, 20) != 20) {
        painter.restore();
        return;
    }
    float reach = 0;
    for (int i = 0; i < 8; ++i)
        reach = std::max(reach, std::fabs(v[2 * i]));
    const float half = reach + 40; // plate shown beyond the preparation
    const QRectF area = rect.adjusted(3, 6, -3, -6);
    // Maps x from -half..half to the full width and y from 0..100 to the full height. With half =
    // 100, x = -100 falls on the left edge and x = 0 in the middle.
    const auto at = [&](float x, float y) {
        return QPointF(area.left() + (x + half) / (2 * half) * area.width(),
                       area.top() + y / 100.0 * area.height());
    };
    const auto vertex = [&](int i) { return at(v[2 * i], v[2 * i + 1]); };
    const QPolygonF left{at(-half, 0), vertex(0), vertex(1), vertex(2), vertex(3), at(-half, 100)};
    // The points are taken backwards, 7 to 4, so that this outline runs from the top edge to the
    // bottom one as the left half does.
    const QPolygonF right{at(half, 0), vertex(7), vertex(6), vertex(5), vertex(4), at(half, 100)};
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(176, 176, 176));
    painter.drawPolygon(left);
    painter.drawPolygon(right);
    painter.setPen(QPen(QColor(128, 0, 0), 1, Qt::DashLine));
    painter.drawLine(vertex(8), vertex(9));
    painter.restore();
}

} // namespace WeldPicture
