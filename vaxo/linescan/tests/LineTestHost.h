#pragma once
// The line view's part for the column plots in tests and benchmarks: a document, a strip image and
// strip rows that stand for scan positions `step` apart; no A-scan pane, no window.
#include "linescan/LinePlotHost.h"

class LineTestHost : public LinePlotHost {
public:
    explicit LineTestHost(float rowStep) : step(rowStep) {}
    CLineDoc* GetLineDoc() const override { return doc; }
    CVunDIB* GetStripImage() const override { return image; }
    float GetStripRealY(int row) const override { return step * float(row); }
    QString GetUnitsText() const override { return QStringLiteral("mm"); }
    CPeAscanSlice* GetAscanPane() const override { return nullptr; }
    void DrawAscanPane() override {}
    BOOL IsCursorMode() const override { return FALSE; }
    CCfgWeldOverlayPage* GetWeldPage() override { return nullptr; }
    QWidget* GetWindow() override { return nullptr; }

    float step;
    CLineDoc* doc = nullptr;
    CVunDIB* image = nullptr;
};
