#pragma once
// Device contexts of the plot library: a drawing surface over a QPainter, with Windows-style logical
// coordinates (pixels, or 0.01 inch with y upwards when printing), clipping, pens and pixel access.
// CClientDC and CPaintDC draw on a window's off-screen copy, so items can read what lies beneath
// them and redraw outside a paint event; the paint event copies it to the screen.
#include "VunGeometry.h"
#include "platform/WinTypes.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <vector>

class QWidget;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

class CDC {
public:
    // pixels: the image the painter paints on, when it is one (pixel reads need it).
    explicit CDC(QPainter* painter, QImage* pixels = nullptr);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    QPainter* Painter() { return m_painter; }

    // Low-English mapping: one logical unit is 0.01 inch, y points upwards (the page top is y = 0).
    void SetLoEnglish(int deviceDpi);
    bool IsLoEnglish() const { return m_loEnglish; }
    BOOL IsPrinting() const { return m_printing; }
    void SetPrinting(bool printing) { m_printing = printing; }
    QPoint LPtoDP(int x, int y) const;
    // The device rectangle that a logical rectangle (exclusive far edges) covers, normalised.
    QRect LPtoDP(const CRect& rect) const;
    // Logical units per device pixel across (1 on screen).
    double UnitsPerPixel() const;

    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF colour);

    void SetPen(COLORREF colour, int width = 1);
    COLORREF GetPenColour() const { return m_penColour; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // A one-pixel frame inside the rectangle (exclusive far edges).
    void FrameRect(const CRect& rect, COLORREF colour);
    // An unfilled outline with the current pen through both corners, far edges included.
    void Outline(const CRect& rect);
    void DrawImage(int x, int y, const QImage& image);
    // Stretches an image into a logical rectangle; a rectangle with bottom above top flips it upright.
    void StretchImage(const CRect& dest, const QImage& image);

    void SetFont(const QFont& font);
    QFont GetFont() const;
    // Text height in logical units.
    int TextHeight() const;
    int TextWidth(const QString& text) const;
    // Draws text with its top-left corner (flags 0) or its centre (flags 1) at a logical point.
    void TextOut(int x, int y, const QString& text, int flags = 0);

    void SaveDC();
    void RestoreDC();
    void IntersectClipRect(const CRect& rect);
    void ExcludeClipRect(const CRect& rect);
    BOOL RectVisible(const CRect& rect) const;

private:
    QRect deviceBounds() const;
    void applyClip();

    QPainter* m_painter;
    QImage* m_pixels;
    bool m_loEnglish = false;
    bool m_printing = false;
    double m_scale = 1.0;
    QPoint m_current;
    COLORREF m_penColour = 0;
    int m_penWidth = 1;
    std::vector<QRegion> m_clipStack;
    std::vector<bool> m_clipEnabledStack;
};

// Draws on a window's off-screen copy; the window is repainted from it when the context is released.
class CClientDC : public CDC {
public:
    explicit CClientDC(QWidget* window);
    ~CClientDC() override;

    // The window's off-screen copy, made or resized to the window's size on demand.
    static QImage* Surface(QWidget* window);

private:
    QWidget* m_window;
    QPainter m_ownPainter;
};

// A paint event's context: draws on the window's off-screen copy and copies it to the window when
// released. Use it only inside the window's paint event.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(QWidget* window);
    ~CPaintDC() override;

private:
    QWidget* m_window;
    QPainter m_ownPainter;
};
