/*
 * Draws a ruler along one side of a plot, with ticks, number labels, an optional caption, a marker
 * triangle and a line at the mouse position. Create gives it a rectangle in the parent widget and
 * a value range. Most later changes only store state and ask the parent to repaint that area; the
 * painting happens when Draw is called. Draw and Print share drawInto, which works in device
 * pixels and takes its tick positions from Ticks, measured from the ruler's start.
 */
#include "CVunScale.h"

#include "platform/ColorRef.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// CRect's far edges lie outside the rectangle, so QRect is built from a width and height rather
// than from corners.
QRect toQRect(const CRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

CVunScale::CVunScale() = default;
CVunScale::~CVunScale() = default;

BOOL CVunScale::Create(int kind, UINT flags, const CRect& rect, QWidget* parent, float minValue,
                       float maxValue, int fontSize) {
    // An unknown side is refused before anything is stored, so the ruler keeps its earlier
    // settings.
    if (kind != Above && kind != Left && kind != Right && kind != Below)
        return FALSE;
    m_kind = kind;
    m_flags = flags;
    m_rect = rect;
    // Invalidate repaints m_clip, which starts out as the whole ruler.
    m_clip = rect;
    m_parent = parent;
    m_min = minValue;
    m_max = maxValue;
    m_fontSize = fontSize > 0 ? fontSize : 9;
    // The size given here counts in pixels on screen; MakeFont switches the ruler to points.
    m_fontInPoints = false;
    m_mouse = -1;
    return TRUE;
}

void CVunScale::SetCaption(const QString& caption) {
    if (caption != m_caption) {
        m_caption = caption;
        Invalidate(false);
    }
}

void CVunScale::SetColour(COLORREF colour) {
    if (colour != m_colour) {
        m_colour = colour;
        Invalidate(false);
    }
}

QString CVunScale::FormatLabel(float value, float step) const {
    if (wholeLabels())
        return QString::number(std::lround(value));
    QString text = Label(value, step);
    // At most m_digits significant digits: decimals go first.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Whole digits are counted without the sign and are not cut; only decimals give way. With
    // m_digits = 4, value 123.456 and step 0.002, Label gives 123.456; three whole digits leave
    // room for one decimal, so the label becomes 123.5.
    if (m_digits > 0 && dot >= 0) {
        int whole = 0;
        for (qsizetype i = 0; i < dot; ++i)
            whole += text.at(i).isDigit() ? 1 : 0;
        const int decimals = std::max(0, std::min(int(text.size() - dot - 1), m_digits - whole));
        const double v = std::fabs(value) < 1e-9 ? 0.0 : value;
        text = QString::number(v, 'f', decimals);
    }
    return text;
}

// Unlike the caption and colour setters this requests no repaint, so the caller has to call
// Invalidate for the new range to show.
void CVunScale::SetExtent(float minValue, float maxValue) {
    m_min = minValue;
    m_max = maxValue;
}

void CVunScale::Invalidate(bool) {
    if (m_parent)
        m_parent->update(toQRect(m_clip));
}

void CVunScale::SetMousePoint(int x, int y) {
    // The mark is kept as an offset from the ruler's start, or -1 when the point lies beyond
    // either end. Only the coordinate along the ruler counts, and a repaint is requested only when
    // the mark changes.
    int along = IsHorizontal() ? x - m_rect.left : y - m_rect.top;
    int length = IsHorizontal() ? m_rect.Width() : m_rect.Height();
    int mark = along >= 0 && along < length ? along : -1;
    if (mark != m_mouse) {
        m_mouse = mark;
        Invalidate(false);
    }
}

void CVunScale::ClearMouse() {
    if (m_mouse >= 0) {
        m_mouse = -1;
        Invalidate(false);
    }
}

void CVunScale::SetMarker(float value) {
    if (value != m_marker) {
        m_marker = value;
        // A hidden marker just remembers its value; Marker(TRUE) then shows it there.
        if (m_markerShown)
            Invalidate(false);
    }
}

void CVunScale::Marker(BOOL show) {
    if ((show != FALSE) != m_markerShown) {
        m_markerShown = show != FALSE;
        Invalidate(false);
    }
}

int CVunScale::MarkerPixel(int length) const {
    if (!m_markerShown || length <= 0 || m_max == m_min)
        return -1;
    // Works for reversed ranges too, as both differences change sign: from 50 to 0 over 200
    // pixels, a marker at 10 gives -40 / -50 * 200 = 160.
    const double at = double(m_marker - m_min) / double(m_max - m_min) * length;
    // Written as a negated test so that NaN is rejected as well.
    if (!(at >= 0.0 && at <= double(length)))
        return -1;
    // A marker at the very end of the range falls on length, one past the last pixel: 200 becomes
    // 199.
    return std::min(int(at), length - 1);
}

// Returns the previous size as a bare number, which may have been in pixels if it came from
// Create.
int CVunScale::MakeFont(int points, CDC*) {
    int previous = m_fontSize;
    m_fontSize = points > 0 ? points : 8;
    m_fontInPoints = true;
    return previous;
}

std::vector<CVunScale::Tick> CVunScale::Ticks(float minValue, float maxValue, int length, int spacing) {
    std::vector<Tick> ticks;
    double range = static_cast<double>(maxValue) - minValue;
    if (length <= 0 || range == 0.0 || !std::isfinite(range))
        return ticks;
    double span = std::fabs(range);
    // Picks the smallest step of 1, 2, 5 or 10 times a power of ten that keeps labels at least
    // about spacing apart. For 0 to 100 over 400 pixels with spacing 50: 8 labels, raw = 12.5, mag
    // = 10, so step = 20 and minor = 4. That gives 26 ticks, every fifth one major, with 40 at
    // pixel 160.
    int labels = std::max(1, length / std::max(spacing, 1));
    double raw = span / labels;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * mag;
        if (step >= raw)
            break;
    }
    double minor = step / 5.0;
    double lo = std::min<double>(minValue, maxValue), hi = std::max<double>(minValue, maxValue);
    // The small tolerance keeps a tick that lies exactly on a range end from being lost to
    // rounding.
    long long first = static_cast<long long>(std::ceil(lo / minor - 1e-9));
    long long last = static_cast<long long>(std::floor(hi / minor + 1e-9));
    // Bounds the work and memory: a tick count beyond this limit yields an empty list.
    if (last - first > 100000)
        return ticks;
    for (long long i = first; i <= last; ++i) {
        // Each value is computed from its index instead of by repeated addition, so rounding
        // errors do not build up along the ruler.
        double v = i * minor;
        int px = static_cast<int>(std::floor((v - minValue) / range * length));
        // A pixel equal to length is let through, so the tick at maxValue survives; drawInto pulls
        // it back onto the last pixel.
        if (px < 0 || px > length)
            continue;
        ticks.push_back({px, static_cast<float>(v), i % 5 == 0});
    }
    // On a reversed range rising values have falling pixels, so the list is turned round to run
    // from the ruler's start.
    if (range < 0)
        std::reverse(ticks.begin(), ticks.end());
    return ticks;
}

QString CVunScale::Label(float value, float step) {
    int decimals = 0;
    double s = std::fabs(static_cast<double>(step));
    // Counts how many times the step must be multiplied by ten to reach 1, up to four: 0.05 goes
    // to 0.5 and then 5, giving two decimals.
    while (decimals < 4 && s > 0 && s < 1.0 - 1e-9) {
        s *= 10;
        ++decimals;
    }
    // Values that are zero but for rounding are set to 0, which avoids a label such as -0.0.
    double v = std::fabs(value) < 1e-9 ? 0.0 : value;
    return QString::number(v, 'f', decimals);
}

void CVunScale::Draw(CDC* dc) {
    if (!dc || m_rect.IsRectEmpty())
        return;
    drawInto(dc, dc->LPtoDP(m_rect), false);
}

void CVunScale::Print(CDC* dc, const CRect& rect) {
    if (!dc)
        return;
    // Uses the caller's rectangle instead of m_rect. The printing flag takes the font size as
    // points and leaves out the white background, marker and mouse line.
    drawInto(dc, dc->LPtoDP(rect), true);
}

std::vector<int> CVunScale::GetBlips(int length, int spacing) const {
    std::vector<int> pixels;
    // Yields the positions of the labelled ticks, for instance for grid lines; they match the
    // drawn ruler only when length and spacing equal those used in drawInto.
    for (const Tick& t : Ticks(m_min, m_max, length, spacing)) {
        if (!t.major)
            continue;
        if (wholeLabels() && std::fabs(t.value - std::round(t.value)) >= 1e-4f)
            continue;
        pixels.push_back(t.pixel);
    }
    return pixels;
}

void CVunScale::drawInto(CDC* dc, const QRect& d, bool printing) {
    QPainter* p = dc->Painter();
    if (!p || d.isEmpty())
        return;
    bool horz = IsHorizontal();
    int length = horz ? d.width() : d.height();
    int depth = horz ? d.height() : d.width();
    QFont font = p->font();
    if (m_fontInPoints || printing)
        font.setPointSize(m_fontSize);
    else
        font.setPixelSize(m_fontSize);
    // Measured for the painter's own device, so text widths are right at a printer's resolution as
    // well as on screen.
    QFontMetrics fm(font, p->device());
    // Labels side by side need the width of a long sample number; stacked ones get three text
    // heights each.
    int spacing = horz ? fm.horizontalAdvance(QStringLiteral("-00000.0")) : fm.height() * 3;
    std::vector<Tick> ticks = Ticks(m_min, m_max, length, spacing);
    if (wholeLabels()) {
        // Whole-number labels stand only at whole numbers.
        std::vector<Tick> whole;
        for (const Tick& t : ticks) {
            if (std::fabs(t.value - std::round(t.value)) < 1e-4f)
                whole.push_back(t);
        }
        ticks.swap(whole);
    }
    // The step decides the number of decimals in the labels. It is the distance between two major
    // ticks when the list starts with one, and otherwise five times the first gap: ticks starting
    // at 8 and 12 give 20.
    float step = 0;
    for (size_t i = 1; i < ticks.size(); ++i)
        if (ticks[i].major && ticks[0].major) {
            step = ticks[i].value - ticks[0].value;
            break;
        }
    if (step == 0 && ticks.size() > 1)
        step = (ticks[1].value - ticks[0].value) * 5;
    // A caption takes a line along the outer edge.
    const int captionDepth = m_caption.isEmpty() ? 0 : fm.height();
    // Tick length follows the ruler's depth, less the caption's line. With depth 40 and a caption
    // of 12, 28 / 3 = 9 is then capped at 40 / 5 = 8, and minor ticks get 4.
    int majorLen = std::max(2, (depth - captionDepth) / ((m_flags & Compact) ? 5 : 3));
    if (captionDepth)
        majorLen = std::min(majorLen, std::max(2, depth / 5));
    int minorLen = std::max(1, majorLen / 2);

    p->save();
    // d is already in device pixels, so the painter's mapping must go before the clip is set or
    // anything is drawn; otherwise it would be applied twice. The outer save and restore bring
    // back the caller's state.
    p->resetTransform();
    p->setClipRect(d, Qt::IntersectClip);
    p->setFont(font);
    const QColor ink = colorRefToQColor(m_colour);
    // A pen of width 0 is one device pixel wide at any resolution.
    p->setPen(QPen(ink, 0));
    if (!printing)
        p->fillRect(d, QColor(Qt::white));
    if (captionDepth) {
        const QString caption = fm.elidedText(m_caption, Qt::ElideRight, length);
        const int w = fm.horizontalAdvance(caption);
        p->save();
        switch (m_kind) {
        case Above:
            p->drawText(d.left() + (length - w) / 2, d.top() + fm.ascent(), caption);
            break;
        case Below:
            p->drawText(d.left() + (length - w) / 2, d.bottom() - fm.descent(), caption);
            break;
        case Left:
            // Read from the bottom up, its top towards the outer edge.
            p->translate(d.left() + fm.ascent(), d.top() + (length + w) / 2);
            p->rotate(-90);
            p->drawText(0, 0, caption);
            break;
        // The mirror of the left side: read from the top down, again with the top of the text
        // towards the outer edge.
        default:
            p->translate(d.right() - fm.ascent(), d.top() + (length - w) / 2);
            p->rotate(90);
            p->drawText(0, 0, caption);
            break;
        }
        p->restore();
    }
    // The edge that faces the plot.
    QLine base;
    switch (m_kind) {
    case Above:
        base = QLine(d.left(), d.bottom(), d.right(), d.bottom());
        break;
    case Below:
        base = QLine(d.left(), d.top(), d.right(), d.top());
        break;
    case Left:
        base = QLine(d.right(), d.top(), d.right(), d.bottom());
        break;
    default:
        base = QLine(d.left(), d.top(), d.left(), d.bottom());
        break;
    }
    if (m_flags & BaseLine)
        p->drawLine(base);
    for (const Tick& t : ticks) {
        int len = t.major ? majorLen : minorLen;
        // The clamp keeps a tick at the far end visible: pixel 200 of a 200-pixel ruler is drawn
        // at 199.
        int pos = (horz ? d.left() : d.top()) + std::min(t.pixel, length - 1);
        QString text = FormatLabel(t.value, step);
        int tw = fm.horizontalAdvance(text);
        // Ticks grow away from the plot's edge, with the labels beyond them. drawText places the
        // baseline, hence the ascent and descent offsets, and half the ascent roughly centres a
        // label on its tick at the sides.
        switch (m_kind) {
        case Above:
            p->drawLine(pos, d.bottom(), pos, d.bottom() - len);
            if (t.major)
                p->drawText(pos - tw / 2, d.bottom() - len - fm.descent(), text);
            break;
        case Below:
            p->drawLine(pos, d.top(), pos, d.top() + len);
            if (t.major)
                p->drawText(pos - tw / 2, d.top() + len + fm.ascent(), text);
            break;
        case Left:
            p->drawLine(d.right(), pos, d.right() - len, pos);
            if (t.major)
                p->drawText(d.right() - len - 2 - tw, pos + fm.ascent() / 2, text);
            break;
        default:
            p->drawLine(d.left(), pos, d.left() + len, pos);
            if (t.major)
                p->drawText(d.left() + len + 2, pos + fm.ascent() / 2, text);
            break;
        }
    }
    const int marker = printing ? -1 : MarkerPixel(length);
    if (marker >= 0) {
        // A triangle on the plot's edge of the ruler, its tip at the marker.
        const int pos = (horz ? d.left() : d.top()) + marker;
        const int size = std::max(3, std::min(depth / 2, 8));
        QPolygon tri;
        // base starts at the ruler's near end on the plot's edge, so moving along it by the
        // marker's offset gives the tip.
        const QPoint tip = base.p1() + (horz ? QPoint(pos - d.left(), 0) : QPoint(0, pos - d.top()));
        // The body extends away from the plot: towards smaller coordinates for Above and Left,
        // larger for Below and Right.
        const int away = (m_kind == Above || m_kind == Left) ? -size : size;
        if (horz)
            tri << tip << QPoint(tip.x() - size / 2 - 1, tip.y() + away)
                << QPoint(tip.x() + size / 2 + 1, tip.y() + away);
        else
            tri << tip << QPoint(tip.x() + away, tip.y() - size / 2 - 1)
                << QPoint(tip.x() + away, tip.y() + size / 2 + 1);
        p->setPen(QPen(Qt::blue, 0));
        p->setBrush(QBrush(Qt::blue));
        p->drawPolygon(tri);
        p->setBrush(Qt::NoBrush);
    }
    // Checked again because the mark was measured against m_rect, while length is that of the
    // rectangle being drawn. Coming last, the line stays on top of ticks and marker.
    if (!printing && m_mouse >= 0 && m_mouse < length) {
        p->setPen(QPen(Qt::red, 0));
        int pos = (horz ? d.left() : d.top()) + m_mouse;
        if (horz)
            p->drawLine(pos, d.top(), pos, d.bottom());
        else
            p->drawLine(d.left(), pos, d.right(), pos);
    }
    p->restore();
}
