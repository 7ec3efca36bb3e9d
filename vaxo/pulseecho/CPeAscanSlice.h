#pragma once
// CPeAscanSlice: the A-scan pane above the C-scan (and in the line-scan views): one record of signed
// 8-bit samples drawn as a trace over a dotted grid, with an optional cursor line, and the position
// and amplitude read-out under the mouse. It keeps its own copy of the record, so the source may
// change or go away afterwards.
#include "vungraph/CVunSlice.h"

#include <QString>

#include <cstdint>
#include <memory>

class CPrintInfo;
class CUTContext;
class UTFn7;

class CPeAscanSlice : public CVunSlice {
public:
    // The record layout: channel ID at 4, scan X at 8, scan Y at 12, sample count at 16, samples from 20.
    static constexpr int kHeader = 20;
    static constexpr int kMaxSamples = 65536;

    CPeAscanSlice(CUTContext* context, int orientation);
    ~CPeAscanSlice() override;

    // Rebuilds the trace (orientation not 0).
    void PlotChanged(CRect* view) override;
    virtual void BuildTrace();
    virtual void PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect);

    // Shows a record (null: none). A new channel, or force, re-creates the pane for the channel; the
    // record's samples are copied up to the pane's buffer.
    void SetAscan(const BYTE* record, BOOL force);
    // Shows A-scan `position` of the channel's waveform buffer; nothing for a position beyond it.
    void SetAscanFromChannel(UTFn7* channel, int position, BOOL force);
    // A negative index removes the cursor line.
    void SetCursorSample(int index);
    void SetCursorX(float x);
    void Draw(CDC* dc, int active) override;
    using CVunScrollPlot::Draw;
    // The read-out of a client point of the parent into panes 62400 and 62406; FALSE off the plot.
    BOOL ShowCursor(UINT flags, CPoint point);

    // The pane's own copy of the record, its state and the texts of its last read-out.
    const BYTE* GetRecord() const { return m_pRecord.get(); }
    BOOL HasRecord() const { return m_bHasRecord; }
    int GetSampleCount() const;
    short GetChannel() const { return m_Channel; }
    int GetRectifyType() const { return m_RectifyType; }
    int GetCursorSample() const { return m_CursorSample; }
    const QString& GetPosText() const { return m_PosText; }
    const QString& GetAmpText() const { return m_AmpText; }

    short m_Channel = -1;
    BOOL m_bHasRecord = FALSE;
    int m_RectifyType = 3;
    int m_GateUnits = 1;
    int m_CursorSample = -1;
    uint32_t m_CursorTag = 0;
    CUTContext* m_pContext = nullptr;

private:
    // Re-creates the pane for a channel with count samples; FALSE (state untouched) when it fails.
    BOOL recreate(int channelId, int count);
    void setPane(UINT paneId, const QString& text);

    std::unique_ptr<BYTE[]> m_pRecord;
    QString m_PosText;
    QString m_AmpText;
};
