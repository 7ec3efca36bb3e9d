#pragma once
// CItemTofdOverlay: a text, line or point overlay on the TOFD B-scan, stored as a marker entry of the
// context (its id is the marker's index). It draws on the plot's screen copy above the display bitmap
// and erases by restoring pixels from that bitmap, never outside it.
#include "vungraph/CPlotItem.h"

#include <QString>

#include <memory>

class CUTContext;
class QFont;

class CItemTofdOverlay : public CPlotItem {
public:
    // Kinds.
    enum Kind : int { KindPoint = 0, KindText = 5, KindLine = 6 };
    // Marker types in bits 0-1 of the overlay flags.
    enum MarkerType : DWORD { TypeText = 0, TypeLine = 1, TypePoint = 2 };
    // Text anchors in bits 2-3: the corner of the text box on the overlay's point.
    enum Anchor : int { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };
    static constexpr DWORD kDefaultFlags = 0x00090004; // 9 points, "Top-Left"
    static constexpr DWORD kArrowStart = 0x10;
    static constexpr DWORD kArrowEnd = 0x20;
    static constexpr COLORREF kNoColour = 0xFF000000; // automatic colour, or no background
    static constexpr COLORREF kAutoColour = 0x0000FFFF;
    // The id of an overlay being placed until it is first saved.
    static constexpr int kNewId = 1070;

    CItemTofdOverlay();
    CItemTofdOverlay(int id, int kind, COLORREF colour, int invertedCross);
    ~CItemTofdOverlay() override;

    static CPlotItem* CreateObject() { return new CItemTofdOverlay; }

    void Draw(CDC* dc) override;
    BOOL HitTest(const CPoint& point) override;
    // Only a visible, selected (dragged) item is erased: its own pixels come back from the bitmap.
    void Erase(CDC* dc) override;
    BOOL DataToScrn(CFloatRect* data, CRect* screen) override;
    BOOL ScrnToData(CRect* screen, CFloatRect* data) override;
    BOOL SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) override;
    // A single point moves whole; otherwise only the end point (right, bottom) moves.
    void SetPoint(CPoint& point) override;
    using CPlotItem::Draw;
    using CPlotItem::HitTest;
    using CPlotItem::SetPoint;

    // Stores the overlay in its marker entry of the plot's context (a new entry when the id names
    // none; the item then takes the new index as id). FALSE without a context or when refused.
    BOOL SaveToMarker();
    BOOL SaveToMarker(CUTContext& context);
    // Loads the overlay from marker entry index of the plot's context: FALSE unless it exists and is
    // defined. The item takes the index as id, the colours and the flags, then its place by type.
    BOOL LoadFromMarker(int index);
    BOOL LoadFromMarker(CUTContext& context, int index);
    // An open arrow head at tip of the segment from tail (none under 8 pixels); erase restores the
    // 17 x 17 pixels around the tip from the bitmap instead.
    void DrawArrowHead(CDC* dc, const CPoint& tail, const CPoint& tip, BOOL erase);

    // The text box of w x h placed on (x, y) by anchor.
    static CRect PlaceText(int x, int y, int w, int h, int anchor);
    // The wing points of an arrow head at tip; false (no head) when the segment is under 8 pixels.
    static bool ArrowWings(const CPoint& tail, const CPoint& tip, CPoint* wing1, CPoint* wing2);
    // The 7-pixel hit box around centre (from - 7 inclusive to + 7 exclusive).
    static bool InHitBox(const CPoint& centre, const CPoint& point);

    int GetKind() const { return m_nKind; }
    const QString& GetText() const { return m_strText; }
    COLORREF GetBackColour() const { return m_BackColour; }
    DWORD GetOverlayFlags() const { return m_dwFlags; }
    // Text size in points from bits 16-23 of the flags (0 reads as 9).
    int GetTextSize() const;
    void SetTextSize(int points);
    int GetAnchor() const { return int((m_dwFlags >> 2) & 0x3); }
    void SetAnchor(int anchor) { m_dwFlags = (m_dwFlags & ~DWORD(0xC)) | (DWORD(anchor & 0x3) << 2); }
    const CRect& GetTextRect() const { return m_TextRect; }
    // The colour drawn: automatic (0xFF000000) is yellow.
    COLORREF DrawColour() const;
    // Swaps the line's start and end in both rectangles and exchanges the arrow bits.
    void SwapEnds();

    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    int m_bInvertedCross = 1;
    int m_nKind = KindText;
    QString m_strText;
    COLORREF m_BackColour = kNoColour;
    CRect m_TextRect;
    DWORD m_dwFlags = kDefaultFlags;

private:
    // The plot bitmap's colour at a screen pixel; CLR_INVALID outside the bitmap.
    COLORREF bitmapColour(CDC* dc, int x, int y) const;
    void restorePixel(CDC* dc, int x, int y) const;
    void restoreCross(CDC* dc, const CPoint& p, int half) const;
    void drawCross(CDC* dc, const CPoint& p, int half, COLORREF colour) const;
    void drawShape(CDC* dc);
    const QFont& font();

    std::unique_ptr<QFont> m_pFont;
    int m_nFontSize = -1;
};
