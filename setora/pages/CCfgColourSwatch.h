#pragma once
// CCfgColourSwatch: draws a palette as a horizontal colour bar with a value scale under it and, when a
// no-signal colour is given, a "No Signal" box at its right end; on screen, in print and in reports.
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CPrintInfo.h"
#include "outside/vunlib/VunGeometry.h"

#include <QString>

#include <memory>

class CVunScale;
class UTFn9;

class CCfgColourSwatch {
public:
    // text: the scale's caption (null: "Depth(mm)"); a "%" after its first character makes the scale
    // labels whole numbers.
    explicit CCfgColourSwatch(UTFn9* palette, const char* text = nullptr);
    ~CCfgColourSwatch();
    CCfgColourSwatch(const CCfgColourSwatch&) = delete;
    CCfgColourSwatch& operator=(const CCfgColourSwatch&) = delete;

    BOOL OnSize(CRect& rect);
    // FALSE when cx or cy is 0; otherwise the rectangle keeps its left and top and ends at cx, cy.
    BOOL OnSize(UINT type, int cx, int cy);
    // noSignal: the colour of the "No Signal" box, or null for none.
    void Draw(CDC* dc, const COLORREF* noSignal);
    // Draws into rect, or into the page's drawing rectangle at the origin when rect is null; nothing
    // without either.
    void Print(CDC* dc, CPrintInfo* info, CRect* rect, const COLORREF* noSignal);

    const CRect& GetRect() const { return m_rect; }
    void SetPalette(UTFn9* palette) { m_pPalette = palette; }
    const QString& GetText() const { return m_text; }
    BOOL IsPlainNumbers() const { return m_bPlainNumbers; }
    // The value scale, once drawn.
    CVunScale* GetScale() const { return m_pScale.get(); }

private:
    CRect m_rect;
    std::unique_ptr<CVunScale> m_pScale;
    UTFn9* m_pPalette;
    QString m_text;
    BOOL m_bPlainNumbers;
};
