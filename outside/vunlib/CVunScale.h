#pragma once
// An axis ruler beside a plot: ticks and labels in real units over a pixel extent, a caption (the
// quantity and its unit) along its outer edge, a mark that follows the mouse. It is drawn by its
// owner's paint handler into its own rectangle of the parent, in its scale colour.
#include "CDC.h"
#include "VunGeometry.h"
#include "platform/WinTypes.h"

#include <QString>
#include <vector>

class QWidget;

class CVunScale {
public:
    // Kinds: where the ruler stands against the plot.
    enum Kind { Above = 1, Left = 2, Right = 4, Below = 8 };
    // Flags: 0x20 labels with decimals, as many as the digits allow (without it, once digits are
    // given, labels are whole numbers on whole-number ticks); 0x80 compact (short ticks, labels at
    // major ticks only); 0x400 a base line along the plot.
    enum Flag : UINT { Decimals = 0x20, Compact = 0x80, BaseLine = 0x400 };

    struct Tick {
        int pixel;   // offset from the start of the extent
        float value; // real value at the tick
        bool major;  // labelled tick
    };

    CVunScale();
    ~CVunScale();

    // fontSize: label height in pixels on screen.
    BOOL Create(int kind, UINT flags, const CRect& rect, QWidget* parent, float minValue, float maxValue,
                int fontSize);
    int GetKind() const { return m_kind; }
    UINT GetFlags() const { return m_flags; }
    bool IsHorizontal() const { return m_kind == Above || m_kind == Below; }

    // Removes then adds flags.
    void ModifyStyle(UINT remove, UINT add) { m_flags = (m_flags & ~remove) | add; }

    // The caption drawn along the ruler (empty: none).
    void SetCaption(const QString& caption);
    const QString& GetCaption() const { return m_caption; }
    // Significant digits of a label at most (with flag 0x20); until digits are given, labels carry
    // the decimals their tick step needs.
    void SetDigits(int digits) { m_digits = digits; }
    int GetDigits() const { return m_digits; }
    // Colour of ticks, labels and caption (black at first).
    void SetColour(COLORREF colour);
    COLORREF GetColour() const { return m_colour; }

    void SetRect(const CRect& rect) { m_rect = rect; }
    const CRect& GetRect() const { return m_rect; }
    void SetClipRect(const CRect& rect) { m_clip = rect; }
    const CRect& GetClipRect() const { return m_clip; }
    void SetParent(QWidget* parent) { m_parent = parent; }

    // The real values at the start and the end of the ruler's extent.
    void SetExtent(float minValue, float maxValue);
    float GetExtentMin() const { return m_min; }
    float GetExtentMax() const { return m_max; }
    // Asks the parent to repaint the clip rectangle.
    void Invalidate(bool erase);

    // Puts the mouse mark at a client point of the parent (its coordinate along the ruler counts);
    // a point outside the ruler's extent removes the mark.
    void SetMousePoint(int x, int y);
    void ClearMouse();
    int GetMousePixel() const { return m_mouse; }

    // A marker (a small triangle pointing at the plot) at a real value along the ruler, shown while a
    // scan runs to say where the probe is; hidden until Marker(TRUE).
    void SetMarker(float value);
    void Marker(BOOL show);
    BOOL IsMarkerShown() const { return m_markerShown ? TRUE : FALSE; }
    float GetMarkerValue() const { return m_marker; }
    // The marker's pixel offset along an extent of length pixels, or -1 when hidden or outside it.
    int MarkerPixel(int length) const;

    // Sets the label font size in points for a device (0: the device's default size); returns the
    // previous size.
    int MakeFont(int points, CDC* dc);
    int GetFontSize() const { return m_fontSize; }

    void Draw(CDC* dc);
    // Draws the ruler into a logical rectangle of a printing context.
    void Print(CDC* dc, const CRect& rect);

    // Tick positions over an extent of `length` pixels from minValue to maxValue, with labelled ticks at
    // least `spacing` pixels apart; none for an empty extent or a zero real range.
    static std::vector<Tick> Ticks(float minValue, float maxValue, int length, int spacing);
    static QString Label(float value, float step);
    // Pixel offsets of the labelled ticks over an extent of length pixels, as the ruler draws them
    // at that label spacing; for grids drawn in a plot beside it.
    std::vector<int> GetBlips(int length, int spacing) const;
    // A label as this ruler writes it: with digits given and flag 0x20 the step's decimals limited to
    // the digits, with digits given and no 0x20 a whole number, else the step's decimals.
    QString FormatLabel(float value, float step) const;

private:
    void drawInto(CDC* dc, const QRect& device, bool printing);
    bool wholeLabels() const { return m_digits == 0 || (m_digits > 0 && !(m_flags & Decimals)); }

    int m_kind = 0;
    UINT m_flags = 0;
    CRect m_rect;
    CRect m_clip;
    QWidget* m_parent = nullptr;
    float m_min = 0.0f;
    float m_max = 0.0f;
    int m_fontSize = 9;
    bool m_fontInPoints = false;
    int m_mouse = -1;
    float m_marker = 0.0f;
    bool m_markerShown = false;
    QString m_caption;
    int m_digits = -1;
    COLORREF m_colour = 0;
};
