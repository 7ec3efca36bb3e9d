/*
 * Draws through a QPainter in logical coordinates, which are plain pixels or, after SetLoEnglish,
 * hundredths of an inch with y growing upward. Lines go through the painter's transform; frames,
 * stretched images and text are converted by LPtoDP and drawn with the transform reset. Clipping
 * is a stack of device-pixel regions that the painter's clip follows. The window contexts draw on
 * an off-screen image kept with the window: CClientDC changes it and requests a repaint, CPaintDC
 * copies it to the window on destruction.
 */
#include "CDC.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
QColor toQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF fromQRgb(QRgb c) {
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

constexpr const char* kSurfaceName = "vunlib.surface";

// Holds a window's off-screen copy; a child of the window, so it lives exactly as long as the window.
class SurfaceHolder : public QObject {
public:
    explicit SurfaceHolder(QWidget* window) : QObject(window) { setObjectName(kSurfaceName); }
    QImage image;
};
} // namespace

// Neither pointer is owned and both may be null: without a painter nothing is drawn, without
// pixels GetPixel returns CLR_INVALID.
CDC::CDC(QPainter* painter, QImage* pixels) : m_painter(painter), m_pixels(pixels) {}

CDC::~CDC() = default;

void CDC::SetLoEnglish(int deviceDpi) {
    m_loEnglish = true;
    // Pixels per logical unit, 0.96 at 96 dpi.
    m_scale = deviceDpi > 0 ? deviceDpi / 100.0 : 1.0;
    if (m_painter)
        m_painter->setTransform(QTransform::fromScale(m_scale, -m_scale));
}

double CDC::UnitsPerPixel() const {
    return 1.0 / m_scale;
}

QPoint CDC::LPtoDP(int x, int y) const {
    if (!m_loEnglish)
        return QPoint(x, y);
    // At 96 dpi the logical point (100, -50) becomes the pixel (96, 48).
    return QPoint(static_cast<int>(std::lround(x * m_scale)), static_cast<int>(std::lround(-y * m_scale)));
}

QRect CDC::LPtoDP(const CRect& rect) const {
    QPoint a = LPtoDP(rect.left, rect.top);
    QPoint b = LPtoDP(rect.right, rect.bottom);
    // The edges are sorted because the upward y axis, or a rectangle given backwards, can swap
    // them. Right and bottom stay exclusive.
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    return QRect(l, t, r - l, btm - t);
}

QRect CDC::deviceBounds() const {
    if (!m_painter || !m_painter->device())
        return QRect();
    return QRect(0, 0, m_painter->device()->width(), m_painter->device()->height());
}

COLORREF CDC::GetPixel(int x, int y) const {
    if (!m_pixels)
        return CLR_INVALID;
    QPoint p = LPtoDP(x, y);
    if (!m_pixels->rect().contains(p))
        return CLR_INVALID;
    // A point outside the clip is reported as invalid even though the image holds a colour there.
    if (!m_clipStack.empty() && !m_clipStack.back().contains(p))
        return CLR_INVALID;
    return fromQRgb(m_pixels->pixel(p));
}

void CDC::SetPixel(int x, int y, COLORREF colour) {
    if (!m_painter)
        return;
    if (!m_loEnglish) {
        m_painter->fillRect(QRect(x, y, 1, 1), toQColor(colour));
        return;
    }
    // One logical unit square, placed by its device corner so it covers the cell the point names.
    QPoint p = LPtoDP(x, y);
    // At least one pixel, since a small scale could round to zero and draw nothing.
    int side = std::max(1, static_cast<int>(std::lround(m_scale)));
    m_painter->save();
    m_painter->resetTransform();
    m_painter->fillRect(QRect(p.x(), p.y(), side, side), toQColor(colour));
    m_painter->restore();
}

void CDC::SetPen(COLORREF colour, int width) {
    m_penColour = colour;
    m_penWidth = std::max(width, 1);
}

void CDC::MoveTo(int x, int y) {
    m_current = QPoint(x, y);
}

void CDC::LineTo(int x, int y) {
    if (m_painter) {
        QPen pen(toQColor(m_penColour));
        pen.setWidthF(m_loEnglish ? m_penWidth : m_penWidth);
        pen.setCapStyle(Qt::FlatCap);
        // Width 0 is Qt's cosmetic pen, one device pixel under any transform. In the other mapping
        // the transform scales the width.
        if (!m_loEnglish && m_penWidth == 1)
            pen.setWidth(0);
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setPen(pen);
        m_painter->drawLine(m_current, QPoint(x, y));
        m_painter->restore();
    }
    // The position moves even without a painter.
    m_current = QPoint(x, y);
}

void CDC::FrameRect(const CRect& rect, COLORREF colour) {
    if (!m_painter)
        return;
    QRect d = LPtoDP(rect);
    if (d.isEmpty())
        return;
    int t = std::max(1, static_cast<int>(std::lround(m_scale)));
    QColor c = toQColor(colour);
    m_painter->save();
    m_painter->resetTransform();
    m_painter->fillRect(QRect(d.left(), d.top(), d.width(), std::min(t, d.height())), c);
    // bottom() is the last row inside the rectangle. With top 10, height 20 and t 2 it is 29, so
    // the strip starts at 28 and covers rows 28 and 29.
    m_painter->fillRect(QRect(d.left(), d.bottom() + 1 - t, d.width(), std::min(t, d.height())), c);
    m_painter->fillRect(QRect(d.left(), d.top(), std::min(t, d.width()), d.height()), c);
    m_painter->fillRect(QRect(d.right() + 1 - t, d.top(), std::min(t, d.width()), d.height()), c);
    m_painter->restore();
}

void CDC::Outline(const CRect& rect) {
    if (!m_painter)
        return;
    QPoint a = LPtoDP(rect.left, rect.top);
    QPoint b = LPtoDP(rect.right, rect.bottom);
    // A QRect built from two points includes both, so corners 0 and 10 give width 11. drawRect
    // reaches one pixel past the width it is given, hence the 1 taken off below: the line runs on
    // pixels 0 and 10, whereas FrameRect ends at 9.
    QRect d(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
            QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    QPen pen(toQColor(m_penColour));
    pen.setWidth(m_loEnglish ? std::max(1, static_cast<int>(std::lround(m_penWidth * m_scale))) : 0);
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1));
    m_painter->restore();
}

void CDC::DrawImage(int x, int y, const QImage& image) {
    if (!m_painter || image.isNull())
        return;
    if (m_loEnglish) {
        // The size goes to logical units so that StretchImage brings it back to the image's own
        // pixels: 96 pixels at scale 0.96 are 100 units. The bottom is y - h because y grows
        // upward.
        int w = static_cast<int>(std::lround(image.width() / m_scale));
        int h = static_cast<int>(std::lround(image.height() / m_scale));
        StretchImage(CRect(x, y, x + w, y - h), image);
        return;
    }
    m_painter->drawImage(QPoint(x, y), image);
}

void CDC::StretchImage(const CRect& dest, const QImage& image) {
    if (!m_painter || image.isNull())
        return;
    QPoint a = LPtoDP(dest.left, dest.top);
    QPoint b = LPtoDP(dest.right, dest.bottom);
    QRect d = LPtoDP(dest);
    if (d.isEmpty())
        return;
    QImage src = image;
    // d has its edges sorted and no longer shows direction, so mirroring is decided from the
    // unsorted corners.
    bool flipX = a.x() > b.x(), flipY = a.y() > b.y();
    if (flipX || flipY)
        src = image.mirrored(flipX, flipY);
    m_painter->save();
    m_painter->resetTransform();
    // Smoothing applies only when the width shrinks; an enlarged image keeps hard pixel edges.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, d.width() < image.width());
    m_painter->drawImage(d, src);
    m_painter->restore();
}

void CDC::SetFont(const QFont& font) {
    if (m_painter)
        m_painter->setFont(font);
}

QFont CDC::GetFont() const {
    return m_painter ? m_painter->font() : QFont();
}

int CDC::TextHeight() const {
    if (!m_painter || !m_painter->device())
        return 0;
    QFontMetrics fm(m_painter->font(), m_painter->device());
    // The metrics are in device pixels, as TextOut draws with the transform reset; the division
    // gives logical units, so 24 pixels at scale 0.96 are 25.
    return static_cast<int>(std::lround(fm.height() / m_scale));
}

int CDC::TextWidth(const QString& text) const {
    if (!m_painter || !m_painter->device())
        return 0;
    QFontMetrics fm(m_painter->font(), m_painter->device());
    return static_cast<int>(std::lround(fm.horizontalAdvance(text) / m_scale));
}

void CDC::TextOut(int x, int y, const QString& text, int flags) {
    if (!m_painter || !m_painter->device())
        return;
    QPoint p = LPtoDP(x, y);
    QFontMetrics fm(m_painter->font(), m_painter->device());
    // Bit 1 centres the text on the point; without it the point is the top left corner.
    if (flags & 1)
        p -= QPoint(fm.horizontalAdvance(text) / 2, fm.height() / 2);
    m_painter->save();
    // Under the LoEnglish transform, whose y scale is negative, the letters would come out upside
    // down.
    m_painter->resetTransform();
    m_painter->setPen(toQColor(m_penColour));
    // drawText places the baseline, so the ascent is added to get there from the top.
    m_painter->drawText(p + QPoint(0, fm.ascent()), text);
    m_painter->restore();
}

void CDC::SaveDC() {
    // Only the clip is saved, not pen, font or position. The flag records whether a clip was in
    // force, which the stack alone cannot tell once a level has been pushed.
    m_clipEnabledStack.push_back(!m_clipStack.empty());
    m_clipStack.push_back(m_clipStack.empty() ? QRegion(deviceBounds()) : m_clipStack.back());
}

void CDC::RestoreDC() {
    // A RestoreDC without a matching SaveDC does nothing.
    if (m_clipEnabledStack.empty())
        return;
    bool wasEnabled = m_clipEnabledStack.back();
    m_clipEnabledStack.pop_back();
    m_clipStack.pop_back();
    if (!m_painter)
        return;
    // setClipRegion reads its region through the current transform, so the transform is lifted
    // while the device-pixel region is set.
    QTransform t = m_painter->transform();
    m_painter->resetTransform();
    if (wasEnabled && !m_clipStack.empty())
        m_painter->setClipRegion(m_clipStack.back());
    else
        m_painter->setClipping(false);
    m_painter->setTransform(t);
}

void CDC::applyClip() {
    if (!m_painter)
        return;
    // The clip is kept in device pixels, whatever the mapping.
    QTransform t = m_painter->transform();
    m_painter->resetTransform();
    m_painter->setClipRegion(m_clipStack.back());
    m_painter->setTransform(t);
}

void CDC::IntersectClipRect(const CRect& rect) {
    // A clip set before any SaveDC becomes a base level that no RestoreDC removes, as it has no
    // entry in m_clipEnabledStack.
    if (m_clipStack.empty())
        m_clipStack.push_back(QRegion(deviceBounds()));
    m_clipStack.back() = m_clipStack.back().intersected(LPtoDP(rect));
    applyClip();
}

void CDC::ExcludeClipRect(const CRect& rect) {
    if (m_clipStack.empty())
        m_clipStack.push_back(QRegion(deviceBounds()));
    m_clipStack.back() = m_clipStack.back().subtracted(LPtoDP(rect));
    applyClip();
}

BOOL CDC::RectVisible(const CRect& rect) const {
    QRect d = LPtoDP(rect);
    if (d.isEmpty())
        return FALSE;
    // Without a clip the whole device counts as visible.
    QRegion area = m_clipStack.empty() ? QRegion(deviceBounds()) : m_clipStack.back();
    return area.intersects(d) ? TRUE : FALSE;
}

QImage* CClientDC::Surface(QWidget* window) {
    if (!window)
        return nullptr;
    // The name is the only evidence for this unchecked cast, so no other direct child of the
    // window may carry it.
    auto* holder =
        static_cast<SurfaceHolder*>(window->findChild<QObject*>(kSurfaceName, Qt::FindDirectChildrenOnly));
    if (!holder)
        holder = new SurfaceHolder(window);
    // A QImage of zero size is null and cannot be painted on, hence the minimum of one pixel.
    QSize size = window->size().expandedTo(QSize(1, 1));
    // After a resize the surface starts over in the window's background colour, and what was drawn
    // before is lost.
    if (holder->image.size() != size) {
        holder->image = QImage(size, QImage::Format_RGB32);
        holder->image.fill(window->palette().color(QPalette::Window));
    }
    return &holder->image;
}

// The base is constructed before m_ownPainter and may only store its address; painting begins in
// the body.
CClientDC::CClientDC(QWidget* window) : CDC(&m_ownPainter, Surface(window)), m_window(window) {
    if (QImage* s = Surface(window))
        m_ownPainter.begin(s);
}

CClientDC::~CClientDC() {
    if (m_ownPainter.isActive())
        m_ownPainter.end();
    // update() only queues a repaint; the drawing shows when the window is next painted through a
    // CPaintDC.
    if (m_window)
        m_window->update();
}

CPaintDC::CPaintDC(QWidget* window) : CDC(&m_ownPainter, CClientDC::Surface(window)), m_window(window) {
    if (QImage* s = CClientDC::Surface(window))
        m_ownPainter.begin(s);
}

CPaintDC::~CPaintDC() {
    if (m_ownPainter.isActive())
        m_ownPainter.end();
    if (m_window) {
        // Qt allows a painter on a widget only during its paint event, so this object must also be
        // destroyed within it.
        QPainter p(m_window);
        if (QImage* s = CClientDC::Surface(m_window))
            p.drawImage(0, 0, *s);
    }
}
