#pragma once
// CVAXOView: the base of the program's picture views (pulse-echo, TOFD, line scan, 3-D). Other parts
// of the program obtain a scan picture through it, change its contrast and brightness, and prepare a
// colour table; while the view prints, the status bar's floating mirror window is hidden.
#include "outside/flowen/CProView.h"
#include "outside/vunlib/CPalette.h"
#include "outside/vunlib/VunBitmapInfo.h"

// File > Export > Scan to Word: the RTF report page of the scan views.
constexpr UINT ID_EXPORT_WORD = 32885;

class CVunDIB;
class CVunScrollPlot;
class CPrintInfo;
class QPainter;

class CVAXOView : public CProView {
public:
    explicit CVAXOView(QWidget* parent = nullptr);
    ~CVAXOView() override;

    // A new picture of the whole scan, owned by the caller; null when the view has none.
    virtual CVunDIB* CreateScanBitmap(int option);
    // Rebuilds the picture's colours for contrast and brightness (percent) and redraws.
    virtual void ApplyPalette(int contrast, int brightness);
    // Copies the first 10 system colours into the DIB's colour table; answers the table.
    virtual RGBQUAD* CopySystemPalette(CVunDIB* dib);

    void OnBeginPrinting(QPainter* dc, CPrintInfo* info) override;
    void OnEndPrinting(QPainter* dc, CPrintInfo* info) override;
    void OnEndPrintPreview(QPainter* dc, CPrintInfo* info) override;

    // The status bar's floating mirror window of the main window, or null.
    static QWidget* StatusBarMirror();

    int GetContrast() const { return m_nContrast; }
    void SetContrast(int percent) { m_nContrast = percent; }
    int GetBrightness() const { return m_nBrightness; }
    void SetBrightness(int percent) { m_nBrightness = percent; }
    CPalette& GetPalette() { return m_Palette; }
    BOOL IsMirrorHidden() const { return m_bMirrorHidden; }

protected:
    // What a plot's rulers and scroll bars add to its data area, added to w and h.
    static void AddPlotDecoration(CVunScrollPlot& plot, int& w, int& h);
    // What the child frame's border and caption add to this view, added to w and h.
    void AddFrameDecoration(int& w, int& h);

    CPalette m_Palette;
    int m_nContrast = 0;
    int m_nBrightness = 0;
    BOOL m_bMirrorHidden = FALSE;
};

// Saves (TRUE) or restores (FALSE) the pointer's confinement, the mouse capture and the pointer's
// position around a modal dialog; saving also frees the pointer and releases the capture.
void SaveRestoreCursorState(BOOL save);
