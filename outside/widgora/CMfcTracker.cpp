/*
 * Follows a drag by filtering the area's mouse events from TrackRubberBand until a button is
 * released. Moves and the release are consumed, so the area does not see them itself; other events
 * pass through.
 */
#include "CMfcTracker.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

CMfcTracker::CMfcTracker(QWidget* area, bool square, Done done)
    : QObject(area), m_area(area), m_square(square), m_done(std::move(done)) {
    // The band is a child of the area, which draws it in its own co-ordinates and owns it.
    m_band = new QRubberBand(QRubberBand::Rectangle, area);
}

CMfcTracker::~CMfcTracker() {
    if (m_tracking)
        m_area->removeEventFilter(this);
}

void CMfcTracker::TrackRubberBand(const QPoint& origin) {
    m_origin = origin;
    m_tracking = true;
    m_band->setGeometry(QRect(origin, QSize()));
    m_band->show();
    m_area->installEventFilter(this);
}

QRect CMfcTracker::Band(const QPoint& origin, const QPoint& point, bool square) {
    int dx = point.x() - origin.x();
    int dy = point.y() - origin.y();
    if (square) {
        // The smaller distance wins and each direction keeps its sign: dx 30, dy -20 become 20 and
        // -20.
        const int side = std::min(std::abs(dx), std::abs(dy));
        dx = dx < 0 ? -side : side;
        dy = dy < 0 ? -side : side;
    }
    return QRect(origin, QSize(dx, dy)).normalized();
}

bool CMfcTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_area || !m_tracking)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        m_band->setGeometry(Band(m_origin, static_cast<QMouseEvent*>(event)->position().toPoint(), m_square));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QRect band = Band(m_origin, static_cast<QMouseEvent*>(event)->position().toPoint(), m_square);
        // Tracking ends before the callback runs, so m_done may start another drag.
        m_tracking = false;
        m_area->removeEventFilter(this);
        m_band->hide();
        // A click, or a drag along one axis only, has a zero side and gives the empty rectangle.
        if (m_done)
            m_done(band.width() > 0 && band.height() > 0 ? band : QRect());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
