#pragma once
// CPulseEchoDoc: the pulse-echo and corrosion-map scan document (template 155). Beside the base
// document's context, grid and A-scan store it keeps per-channel conversion tables built from the
// context, and with them converts raw peak records into plate position, depth and percent amplitude,
// frames the plate extent of a planned scan, gathers thickness statistics, filters peaks offline and
// calibrates camera scans. It refuses to close, or to be asked to save, while its view scans.
#include "pulseecho/CKivMapScan.h"
#include "pulseecho/PEDISPLAYINFO.h"
#include "shell/CVAXODoc.h"
#include "shell/ChannelTable.h"

#include "outside/vunlib/VunGeometry.h"

class CMfcProgressWnd;

// The conversion values of one channel.
struct PeSpeedUp {
    float m_ClkScale = 0.0f;   // gate-1 units per clock
    float m_ClkOffset = 0.0f;  // gate-1 units at clock 0 (0 with a DAC trigger or in display mode 5)
    float m_GateStart = 0.0f;  // gate 1, in its units
    float m_GateEnd = 0.0f;
    float m_ProbeAngle = 0.0f; // receive probe, degrees
    short m_ProbeSkew = 0;     // receive probe, whole degrees
    float m_ProbeOffsetX = 0.0f;
    float m_ProbeOffsetY = 0.0f;
    float m_AngleSin = 0.0f;
    float m_AngleCos = 1.0f;
    int m_DisplayMode = 0;     // gate-1 display mode
    BOOL m_SkipCorrection = FALSE;
};

class CPulseEchoDoc : public CVAXODoc {
public:
    CPulseEchoDoc();
    ~CPulseEchoDoc() override;

    // Fills the per-channel tables and the scan values from the context; TRUE.
    BOOL BuildSpeedUps();
    // Converts a raw record in place into plate position, depth and percent amplitude; FALSE when
    // its echo lies outside the gate window or its channel is not one of the context.
    BOOL PeakToPlate(UTFn2& peak) const;
    // The plate extent of the planned scan, into frame (the document's grid when null). FALSE, frame
    // unchanged, for a zero or non-finite step or an extent that is not finite.
    BOOL CalcScanExtent(UTGridFrame* frame = nullptr);
    // Columns and rows of the grid frame into size[0] and size[1]; answers their product. A frame
    // with a zero or non-finite step, or a negative extent, has no cells.
    int GetGridSize(int size[2]) const;
    // Smallest, largest and mean of the cells' smallest depths; nothing written without a value.
    void GetThicknessStats(float* minimum, float* maximum, float* mean);
    // Marks the peaks that the display gates' filter requests reject, then clears the requests;
    // TRUE. A progress window shows the walk; a cancel keeps the marks already set.
    BOOL FilterPeaks(PEDISPLAYINFO& info);
    // Camera calibration of a video-tracking scan: 0 nothing done or failed, 2 grid re-scaled and
    // every peak re-mapped, else the context's non-zero result with nothing changed.
    int CalibrateVideoTracking(BOOL progress);
    // The base load, then the tables; a polar scan reads its geometry.
    const char* LoadFile(const QString& path, BOOL bScan, BOOL bLoadAscans) override;

    // The whole grid as CSV depths (WriteCsv); FALSE when a file could not be written.
    BOOL ExportCsv(const QString& path);
    // The range (grid columns and rows) as CSV; wider than 250 columns the user may split it into
    // files of 250 columns. FALSE when a file could not be opened, written or closed (no message).
    BOOL WriteCsv(const QString& path, const CRect& range);

    // Whether the document was made by a scan start (its view then starts the acquisition); tests
    // mark one themselves.
    BOOL IsScanStart() const;
    void SetScanStart(BOOL on) { m_bScanStart = on ? TRUE : FALSE; }

    // A view that scans gets Stop/Abort and the close is refused; views that do not are stopped.
    BOOL CanCloseFrame(ChildFrame* frame) override;
    // A first view that scans gets Stop/Abort and the answer FALSE; otherwise the base decides.
    BOOL SaveModified() override;

    // The conversion values of a record's channel, or null for an ID the context lacks.
    const PeSpeedUp* SpeedUp(int8_t id) const { return m_SpeedUps.Find(id); }
    // The progress window of the running filter walk, or null.
    CMfcProgressWnd* FilterProgress() const { return m_pFilterProgress; }

    ChannelTable<PeSpeedUp> m_SpeedUps;
    BOOL m_bArrayAxis = FALSE;
    float m_Thickness = 0.0f;
    float m_ThirdAxisStart = 0.0f;
    CKivMapScan m_MapScan;
    int m_FirstAxisUnits = AXIS_MM;

private:
    BOOL writeCsvBlock(const QString& path, const CRect& range);

    CMfcProgressWnd* m_pFilterProgress = nullptr;
    BOOL m_bScanStart = FALSE;
};
