#pragma once
// A rubber band the operator drags over a widget: it starts at a press, follows the pointer (kept
// square when asked) and hands the band to its owner on release. A band of no size is no band.
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QRubberBand;
class QWidget;

class CMfcTracker : public QObject {
    Q_OBJECT
public:
    // done receives the band in area co-ordinates, or an empty rectangle when none resulted.
    using Done = std::function<void(const QRect& band)>;

    CMfcTracker(QWidget* area, bool square, Done done);
    ~CMfcTracker() override;

    // Starts the band at origin (area co-ordinates); the pointer's moves and release follow.
    void TrackRubberBand(const QPoint& origin);
    // The band from origin to point, square when asked (the smaller side on both).
    static QRect Band(const QPoint& origin, const QPoint& point, bool square);
    bool IsTracking() const { return m_tracking; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_area;
    bool m_square;
    Done m_done;
    QRubberBand* m_band = nullptr;
    QPoint m_origin;
    bool m_tracking = false;
};
