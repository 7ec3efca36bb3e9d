#pragma once
// CLineDoc: the line-scan document (templates 134, masks 0x4 and 0x80). It stores nothing beyond the
// base scan document (the peak grid holds one row per position of the fast axis); it adds per-channel
// conversion tables built from the context and the conversion of one raw hit into scan position,
// lateral offset and depth. It refuses to close, or to be asked to save, while its view scans. The
// constructor sets the free-skew flag, so the channel page offers probe skews.
#include "shell/CVAXODoc.h"
#include "shell/ChannelTable.h"

// The conversion values of one channel.
struct LineChannel {
    float m_ClkScale = 0.0f;   // gate-1 units per clock
    float m_ClkOffset = 0.0f;  // gate-1 units at clock 0 (0 with a DAC trigger or in display mode 5)
    float m_GateStart = 0.0f;  // gate 1, in its units
    float m_GateEnd = 0.0f;    // 0 for a disabled or undefined channel
    uint8_t m_Threshold = 0;   // percent
    float m_ProbeAngle = 0.0f; // receive probe, degrees
    int16_t m_ProbeSkew = 0;   // receive probe, whole degrees
    float m_ProbeOffsetX = 0.0f;
    float m_ProbeOffsetY = 0.0f; // negated when the fast axis steps backwards
    float m_AngleSin = 0.0f;
    float m_AngleCos = 1.0f;
    int m_DisplayMode = 0; // gate-1 display mode
    BOOL m_SkipCorrection = FALSE;
    BOOL m_Changed = FALSE; // set by the last rebuild when any value differed
    BOOL m_Active = FALSE;  // enabled and defined: only such a channel's hits pass the gate
};

class CLineDoc : public CVAXODoc {
public:
    CLineDoc();
    ~CLineDoc() override;

    // Rebuilds the tables from the context and marks the channels whose values changed; TRUE.
    BOOL UpdateChannelTables();
    // Converts a hit in place (fromHardware: its amplitude is still raw). FALSE when the caller drops
    // it: outside the channel's gate window, below the threshold (a stored hit), of a disabled or
    // undefined channel, or a hardware record of a channel the context lacks. A stored hit of such a
    // channel is kept unchanged.
    BOOL TransformHit(UTFn2* hit, BOOL fromHardware) const;
    // TRUE when a stored record of a numeric channel (display modes 2 to 5) has a non-zero amplitude.
    BOOL HasPeaks();
    // The base load; a file whose strip would need more than the most rows a line scan holds is
    // refused with a message.
    BOOL OnOpenDocument(const QString& path) override;
    // A new scan: the scan start is making this document's frame, or the document was marked as one
    // (the next raster line). Any other document is only shown.
    BOOL IsScanStart() const;
    void SetScanStart(BOOL on) { m_bScanStart = on ? TRUE : FALSE; }

    // The settings-document base's contents only.
    void DeleteContents() override;

    // Scanning views get Stop/Abort and the close is refused; views that do not are stopped.
    BOOL CanCloseFrame(ChildFrame* frame) override;
    // A first view that scans gets Stop/Abort and the answer FALSE; otherwise the base decides.
    BOOL SaveModified() override;

    // The conversion values of a record's channel, or null for an ID the context lacks.
    const LineChannel* Channel(int8_t id) const { return m_Channels.Find(id); }
    float GetThickness() const { return m_Thickness; }

private:
    ChannelTable<LineChannel> m_Channels;
    float m_Thickness = 0.0f;
    BOOL m_bScanStart = FALSE;
};
