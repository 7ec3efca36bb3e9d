#pragma once
// The dockable live A-scan bar of the main frame: what the frame calls of it. Fire draws the
// current channel's newest A-scan; the rest are the bar's View and A-scan menu commands and the
// state the frame reads. The display itself (trace, gates, cursors) overrides these operations;
// this base keeps only the flags, so a frame runs with it and tests replace it.
#include "platform/WinTypes.h"

#include <QDockWidget>

class CCfgDoc;

// Controls of the bar that are disabled while a scan runs: the A-scan start and width edits.
constexpr UINT IDC_ASCAN_START = 11460;
constexpr UINT IDC_ASCAN_WIDTH = 11461;

class CAscanDlgBar : public QDockWidget {
public:
    explicit CAscanDlgBar(QWidget* parent = nullptr) : QDockWidget(parent) {}

    // Draws the newest A-scan of the current channel; TRUE when the live A-scan is to go on.
    virtual BOOL Fire() { return TRUE; }
    // The frame's document changed: the bar takes its settings again.
    virtual void OnDocChange() {}
    // The channel (zero-based) the bar shows.
    virtual int GetChannel() const { return 0; }

    virtual void ResetAscan() {}
    virtual void ZoomAscan(int percent) { (void)percent; }
    virtual void ScrollAscan(int percent) { (void)percent; }
    virtual void SwapDock() { m_bDocked = !m_bDocked; }
    virtual BOOL IsDocked() const { return m_bDocked; }
    virtual void Cursors() { m_bCursor = !m_bCursor; }
    virtual BOOL IsCursor() const { return m_bCursor; }
    virtual void ShowText(BOOL on) { m_bText = on; }
    virtual BOOL IsText() const { return m_bText; }
    virtual void SetInterpolate(BOOL on) { m_bInterpolate = on; }
    virtual BOOL IsInterpolate() const { return m_bInterpolate; }
    // The noise statistics shown while the hardware's diagnostics run.
    virtual void SetNoiseStats(BOOL on) { m_bNoiseStats = on; }
    virtual BOOL GetNoiseStats() const { return m_bNoiseStats; }
    // Enables or disables one of the bar's controls (IDC_ASCAN_START, IDC_ASCAN_WIDTH).
    virtual void EnableControl(UINT id, BOOL enable) { (void)id, (void)enable; }
    // Both height settings of the bar (docked and floating), in pixels.
    virtual void SetBarHeight(int height) { m_nHeight = height; }
    int GetBarHeight() const { return m_nHeight; }

private:
    BOOL m_bDocked = TRUE;
    BOOL m_bCursor = FALSE;
    BOOL m_bText = FALSE;
    BOOL m_bInterpolate = FALSE;
    BOOL m_bNoiseStats = FALSE;
    int m_nHeight = 140;
};
