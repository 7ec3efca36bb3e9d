#pragma once
// CTofdColourSwatch: the colour bar under the TOFD B-scan: the 128 grey levels of the plot's colour
// table with a -100 ... 100 % scale beneath.
#include "outside/vunlib/VunGeometry.h"

#include <QString>

class CDC;
class CPrintInfo;
class CVunPlot;
class CVunScale;

class CTofdColourSwatch {
public:
    // caption null: "Amplitude(%)".
    CTofdColourSwatch(CVunPlot* plot, const QString* caption = nullptr);
    virtual ~CTofdColourSwatch();
    CTofdColourSwatch(const CTofdColourSwatch&) = delete;
    CTofdColourSwatch& operator=(const CTofdColourSwatch&) = delete;

    BOOL OnSize(const CRect& rect);
    // Bar, frame and scale, when the rectangle is visible on the context.
    void Draw(CDC* dc);
    // Draws into rect (or the print information's drawing rectangle), then restores the stored one.
    void DrawScaled(CDC* dc, CPrintInfo* info, CRect* rect);

    const CRect& GetRect() const { return m_rect; }
    const QString& GetTitle() const { return m_strTitle; }
    CVunScale* GetScale() const { return m_pScale; }

    CVunPlot* m_pPlot;
    CRect m_rect;
    CVunScale* m_pScale = nullptr;
    QString m_strTitle;
};
