#pragma once
// CPulseEchoView: the C-scan view of pulse-echo and corrosion-map scans (template 155). It renders the
// document's peak grid into an 8-bit palette image, one byte per grid cell, and keeps the display block
// (colour modes, panes, display gates) and the axis captions.
#include "pulseecho/PEDISPLAYINFO.h"
#include "shell/CVAXOView.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPulseEchoDoc;
class CVunDIB;
class UTFn9;

class CPulseEchoView : public CVAXOView {
public:
    explicit CPulseEchoView(QWidget* parent = nullptr);
    ~CPulseEchoView() override;

    CPulseEchoDoc* GetDocument() const;

    // Writes the C-scan palette into the image's colour table; FALSE without an image or a document.
    BOOL BuildColourTable(CVunDIB* image);
    // Renders image rows first to end - 1 in a colour mode; with stride the rows start at the image's
    // padded line length, else they are packed (width bytes apart). FALSE without an image or when the
    // column buffer cannot be had.
    BOOL RenderRows(CVunDIB* image, int mode, int first, int end, BOOL stride);
    // Sizes the image to the grid, builds its colour table and renders every row; FALSE without an
    // image or a document, or when the image cannot be made.
    BOOL RenderImage(CVunDIB* image, int mode, BOOL stride);
    // The palette index of a value in a colour table (107 when it has no colour).
    static BYTE CalcPaletteIndex(float value, const UTFn9& table);
    // Fills the display gates from the context; TRUE.
    BOOL InitGateInfo(BOOL reset);
    // Fills the axis captions and units from the context.
    void GetAxisTitle();
    // The text with a lone unit symbol spelled out ("Degrees", "Inch").
    static QString GetUnitsText(const QString& text);
    // The caption of a value scale and of the colour it is drawn in.
    static QString DrawScaleLabels(int valueMode, int colourMode, const QString* units);

    BOOL HasScanThread() const { return m_pScanThread ? TRUE : FALSE; }

    CVunDIB* m_pImage = nullptr;
    PEDISPLAYINFO m_Display;
    BOOL m_bRowRender = TRUE;
    // One byte per image row, 1 = rendered; only in row mode.
    std::unique_ptr<uint8_t[]> m_pRowDone;
    // The row renderer's accumulator, one value per image column.
    std::vector<float> m_pColumnValues;
    QString m_XTitle, m_YTitle, m_XUnits, m_YUnits;

    std::thread* m_pScanThread = nullptr;
    std::recursive_mutex m_Lock;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bStop{0};
};
