/*
 * Paints a lamp from three stored numbers: SetLed brings them into range and asks for a repaint,
 * and paintEvent turns them into a brush and an outlined shape.
 */
#include "CDynLed.h"

#include <QPainter>
#include <QRadialGradient>

CDynLed::CDynLed(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CDynLed::SetLed(int colour, int mode, int shape) {
    // paintColour indexes its table with this value, so it must stay within 0 to 2. Unlike for
    // mode and shape, -1 here means red.
    m_colour = colour >= Red && colour <= Grey ? colour : Red;
    if (mode != -1)
        m_mode = mode >= Raised && mode <= Flat ? mode : Raised;
    if (shape != -1)
        m_shape = shape == Square ? Square : Round;
    update();
}

QColor CDynLed::paintColour() const {
    static const QColor lit[] = {QColor(230, 30, 30), QColor(30, 200, 40), QColor(160, 160, 160)};
    const QColor c = lit[m_colour];
    return m_mode == Off ? c.darker(300) : c;
}

void CDynLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 pixels leave room for the outline: a 14 by 14 widget gives a side of 12, starting at
    // 1.
    const int side = qMin(width(), height()) - 2;
    const QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor c = paintColour();
    if (m_mode == Raised) {
        QRadialGradient g(r.center() - QPointF(side / 5.0, side / 5.0), side / 1.5);
        g.setColorAt(0, c.lighter(170));
        g.setColorAt(1, c);
        p.setBrush(g);
    } else {
        p.setBrush(c);
    }
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    if (m_shape == Square)
        p.drawRect(r);
    else
        p.drawEllipse(r);
}
