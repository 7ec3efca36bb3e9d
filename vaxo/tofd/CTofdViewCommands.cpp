// The TOFD view's display commands: zoom, fit, 1:1, the axis units, the slice, echodynamic and
// colour-scale panes, interpolation and delta shifts, the scrolling the slices follow, and their
// enable and tick rules.
#include "CTofdView.h"

#include "CTofdAscanSlice.h"
#include "CTofdColourSwatch.h"
#include "TofdViewRules.h"

#include "outside/corvat/CUTTofd.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "vungraph/CItemCross.h"

namespace {

constexpr int kSliceCursorItem = 1000;
// Both flags are set together for the 1:1 scale, but the tests in this file use a plain AND, so a
// plot with only one of the two bits also counts as 1:1 and refuses to zoom.
constexpr UINT kOneToOne = CVunScrollPlot::ColumnPerPixel | CVunScrollPlot::RowPerPixel;
constexpr int kSliceExactWidth = CVunScrollPlot::ExactWidth;

// A BOOL may hold any non-zero value, so it is stored as exactly 1 or 0.
void writeSetting(const char* key, BOOL on) {
    Profile::writeInt(QStringLiteral("Settings"), QString::fromLatin1(key), on ? 1 : 0);
}

// Each text holds two parts split at the newline, in the MFC manner: the long prompt for the
// status bar, then the short tooltip.
const StringTableRegistrar g_viewCommandStrings{
    {ID_VIEW_COLOUR_SCALE, "Show or hide the colour scale under the B-scan\nColour Scale"},
    {ID_VIEW_HORZ_SLICE, "Show or hide the A-scan slice along the scan\nA-scan Horz Slice"},
    {ID_VIEW_VERT_SLICE, "Show or hide the A-scan slice beside the B-scan\nA-scan Vert Slice"},
    {ID_VIEW_HORZ_ECHO, "Show or hide the echodynamic along the scan\nEchodynamic (Horz)"},
    {ID_VIEW_VERT_ECHO, "Show or hide the echodynamic beside the B-scan\nEchodynamic (Vert)"},
    {ID_VIEW_FILLED_ECHO, "Fill the echodynamic profiles\nFilled Echodynamics"},
    {ID_VIEW_INTERPOLATE, "Interpolate the RF data of magnified views\nInterpolate RF"},
    {ID_ANALYSIS_DELTA_SHIFT, "Use delta shifts in the TOFD calculations\nDelta Shifts"},
    {ID_VIEW_FIT, "Show the whole scan in the window\nFit to Window"},
    {ID_VIEW_ONE_TO_ONE, "Show one data column and row per screen pixel\n1:1 Scale"},
    {ID_VIEW_HORZ_UNITS, "Change the units of the horizontal axis\nAxis Units (Horz)"},
    {ID_VIEW_VERT_UNITS, "Change the units of the vertical axis\nAxis Units (Vert)"},
};

// A null slice is neither an echodynamic nor an A-scan, so a hidden pane leaves both of its menu
// entries unticked.
bool isEcho(const CTofdAscanSlice* slice) {
    return slice && (slice->GetMode() & CTofdAscanSlice::ModeEchodynamic) != 0;
}

bool isAscan(const CTofdAscanSlice* slice) {
    return slice && (slice->GetMode() & CTofdAscanSlice::ModeEchodynamic) == 0;
}

} // namespace

void CTofdView::registerViewCommands() {
    onCommand(ID_VIEW_ZOOM_IN, [this] { OnZoomIn(); });
    onCommand(ID_VIEW_ZOOM_OUT, [this] { OnZoomOut(); });
    onCommand(ID_VIEW_FIT, [this] { OnFitToWindow(); });
    onCommand(ID_VIEW_ONE_TO_ONE, [this] { OnOneToOneScale(); });
    onCommand(ID_VIEW_HORZ_UNITS, [this] { OnHorzAxisUnits(); });
    onCommand(ID_VIEW_VERT_UNITS, [this] { OnVertAxisUnits(); });
    onCommand(ID_VIEW_HORZ_SLICE, [this] { OnHorzAscanSlice(); });
    onCommand(ID_VIEW_VERT_SLICE, [this] { OnVertAscanSlice(); });
    onCommand(ID_VIEW_HORZ_ECHO, [this] { OnHorzEchodynamic(); });
    onCommand(ID_VIEW_VERT_ECHO, [this] { OnVertEchodynamic(); });
    onCommand(ID_VIEW_FILLED_ECHO, [this] { OnFilledEchodynamics(); });
    onCommand(ID_VIEW_COLOUR_SCALE, [this] { OnColourScale(); });
    onCommand(ID_VIEW_INTERPOLATE, [this] { OnInterpolateRf(); });
    onCommand(ID_ANALYSIS_DELTA_SHIFT, [this] { OnDeltaShift(); });
    // Scrolling changes only the plot, and this callback is what makes the slices follow it.
    m_Plot.SetViewChanged([this] { followPlotView(); });

    // The predicate is captured by value because the handler outlives this call. It is evaluated
    // at each menu update, so the ticks follow the members without any command having to set them.
    auto tick = [this](UINT id, std::function<bool()> on) {
        onUpdateCommandUI(id, [on](CmdUI* ui) { ui->SetCheck(on() ? 1 : 0); });
    };
    tick(ID_VIEW_COLOUR_SCALE, [this] { return m_pSwatch != nullptr; });
    tick(ID_VIEW_HORZ_SLICE, [this] { return isAscan(m_pHorzSlice); });
    tick(ID_VIEW_VERT_SLICE, [this] { return isAscan(m_pVertSlice); });
    tick(ID_VIEW_HORZ_ECHO, [this] { return isEcho(m_pHorzSlice); });
    tick(ID_VIEW_VERT_ECHO, [this] { return isEcho(m_pVertSlice); });
    tick(ID_VIEW_FILLED_ECHO, [this] { return m_bFillEchodyn != FALSE; });
    tick(ID_VIEW_INTERPOLATE, [this] { return m_bInterpolate != FALSE; });
    tick(ID_ANALYSIS_DELTA_SHIFT, [this] { return m_bDeltaShift != FALSE; });
    tick(ID_VIEW_FIT, [this] { return showsWholeData(); });
    // Zooming and the 1:1 scale would disturb a running scan's display: disabled while it runs.
    const auto zoomable = [this] { return (m_Plot.GetDrawMode() & kOneToOne) == 0 && !HasScanThread(); };
    onUpdateCommandUI(ID_VIEW_ZOOM_IN, [zoomable](CmdUI* ui) { ui->Enable(zoomable() ? TRUE : FALSE); });
    onUpdateCommandUI(ID_VIEW_ZOOM_OUT, [this, zoomable](CmdUI* ui) {
        ui->Enable(zoomable() ? TRUE : FALSE);
        ui->SetCheck(showsWholeData() ? 1 : 0);
    });
    // Unlike the zoom commands, this one stays enabled while the 1:1 scale is on, because the same
    // command switches it off.
    onUpdateCommandUI(ID_VIEW_ONE_TO_ONE, [this](CmdUI* ui) {
        ui->Enable(HasScanThread() ? FALSE : TRUE);
        ui->SetCheck((m_Plot.GetDrawMode() & kOneToOne) ? 1 : 0);
    });
}

// True only on an exact match, right and bottom being exclusive: with 800 A-scans of 512 samples
// the view must be (0, 0, 800, 512), and (1, 0, 800, 512) already answers false. Without a scan
// the answer is false, so m_pTofd is not read.
bool CTofdView::showsWholeData() const {
    if (!hasScan())
        return false;
    const CRect& v = const_cast<CTofdScrollPlot&>(m_Plot).GetViewRect();
    return v == CRect(0, 0, m_pTofd->m_NumAscans, m_pTofd->m_NumSamples);
}

void CTofdView::followPlotView() {
    // Each slice gets its own copy: a slice keeps its own extent across and writes it into the rectangle.
    if (m_pHorzSlice) {
        CRect view = m_Plot.GetViewRect();
        m_pHorzSlice->SetViewRect(&view);
        // An echodynamic profile depends on the samples shown.
        if (isEcho(m_pHorzSlice))
            m_pHorzSlice->InvalidatePlot();
    }
    if (m_pVertSlice) {
        CRect view = m_Plot.GetViewRect();
        m_pVertSlice->SetViewRect(&view);
        if (isEcho(m_pVertSlice))
            m_pVertSlice->InvalidatePlot();
    }
}

// The plot must take the rectangle first: followPlotView reads the view back from the plot, so in
// the reverse order the slices would keep the old extent.
void CTofdView::applyZoom(const WinRect& view) {
    CRect v(view.left, view.top, view.right, view.bottom);
    m_Plot.SetViewRect(&v);
    followPlotView();
    UpdateScaleColours();
    update();
}

void CTofdView::OnZoomIn() {
    // Repeats the menu's enable rule, so a direct call during a scan or at 1:1 changes nothing,
    // and also covers a view without a scan, where there are no record sizes to pass on.
    if (!hasScan() || HasScanThread() || (m_Plot.GetDrawMode() & kOneToOne))
        return;
    const CRect& v = m_Plot.GetViewRect();
    applyZoom(tofdview::zoomIn(WinRect(v.left, v.top, v.right, v.bottom), m_pTofd->m_NumAscans,
                               m_pTofd->m_NumSamples));
}

void CTofdView::OnZoomOut() {
    if (!hasScan() || HasScanThread() || (m_Plot.GetDrawMode() & kOneToOne))
        return;
    const CRect& v = m_Plot.GetViewRect();
    applyZoom(tofdview::zoomOut(WinRect(v.left, v.top, v.right, v.bottom), m_pTofd->m_NumAscans,
                                m_pTofd->m_NumSamples));
}

// Also works during a scan, which is why no enable rule is registered for it.
void CTofdView::OnFitToWindow() {
    if (HasScanThread()) {
        // OnOneToOneScale returns at once while a scan thread exists, so the draw mode is cleared
        // directly here, under the view's lock.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_Plot.SetDrawMode(0);
        m_Plot.ScaleToFit();
    } else {
        // Leaving 1:1 through its own command also resets the horizontal slice's draw mode and
        // lays the panes out again, which clearing the plot's flags alone would not do.
        if (m_Plot.GetDrawMode() & kOneToOne)
            OnOneToOneScale();
        m_Plot.ScaleToFit();
    }
    followPlotView();
    UpdateScaleColours();
    update();
}

void CTofdView::OnOneToOneScale() {
    if (HasScanThread())
        return;
    if ((m_Plot.GetDrawMode() & kOneToOne) == 0) {
        m_Plot.SetDrawMode(int(kOneToOne));
        // The horizontal slice lies along the plot's columns, so it has to switch to exact width
        // together with the plot. The vertical slice has no such link and keeps its mode.
        if (m_pHorzSlice)
            m_pHorzSlice->SetDrawMode(kSliceExactWidth);
    } else {
        m_Plot.SetDrawMode(0);
        if (m_pHorzSlice)
            m_pHorzSlice->SetDrawMode(0);
    }
    // Hint 0 only lays out again; the image and its colour table stay as they are.
    OnUpdate(this, 0, nullptr);
}

void CTofdView::OnHorzAxisUnits() {
    m_nHorzUnits = tofdview::nextHorzUnits(m_nHorzUnits);
    SetupAxes();
    update();
}

void CTofdView::OnVertAxisUnits() {
    // The next unit depends on the record's processing flags; without a record they count as 0.
    m_nVertUnits = tofdview::nextVertUnits(m_nVertUnits, m_pTofd ? m_pTofd->m_ProcessFlags : 0);
    SetupAxes();
    update();
}

// Orientation 1 is the horizontal slice, 0 the vertical one. The caller owns the result.
CTofdAscanSlice* CTofdView::newSlice(int orientation, int mode) {
    auto* slice = new CTofdAscanSlice(orientation, mode);
    auto* cross = new CItemCross(kSliceCursorItem, CItemCross::Crosshair, 0, 0);
    cross->SetFlags(CPlotItem::NotFilled, orientation == 1 ? CPlotItem::MovesVert : CPlotItem::MovesHorz);
    slice->GetItemList().Add(cross);
    return slice;
}

// One pane per side serves both kinds. With an A-scan slice shown, asking for the A-scan removes
// it, while asking for the echodynamic replaces it.
void CTofdView::toggleSlice(bool horizontal, bool echo) {
    // A reference to the member pointer, so the assignments below change the view's own slice.
    CTofdAscanSlice*& slice = horizontal ? m_pHorzSlice : m_pVertSlice;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The other kind is replaced; the same kind toggles off.
        const bool same = echo ? isEcho(slice) : isAscan(slice);
        // The kind had to be read before this delete. The pointer is cleared at once, so when the
        // pane toggles off the layout below finds null and not a freed slice.
        delete slice;
        slice = nullptr;
        if (!same) {
            int mode = CTofdAscanSlice::ModeAscan;
            if (echo)
                mode = CTofdAscanSlice::ModeEchodynamic | (m_bFillEchodyn ? CTofdAscanSlice::ModeFilled : 0);
            slice = newSlice(horizontal ? 1 : 0, mode);
            const int drawMode = m_Plot.GetDrawMode();
            // A slice created while the plot is already at 1:1 missed the switch in
            // OnOneToOneScale and gets exact width here. The two kinds differ only when a single
            // flag is set: with RowPerPixel alone an echodynamic gets exact width and an A-scan
            // does not.
            if (horizontal && ((echo && (drawMode & kOneToOne)) || (!echo && (drawMode & CVunScrollPlot::ColumnPerPixel))))
                slice->SetDrawMode(kSliceExactWidth);
        }
    }
    // Runs after the lock's block has ended; the layout gives the new slice its place or returns
    // the space of the removed one.
    OnUpdate(this, 0, nullptr);
    CalcFrameMargins();
    update();
}

void CTofdView::OnHorzAscanSlice() {
    toggleSlice(true, false);
}

void CTofdView::OnVertAscanSlice() {
    toggleSlice(false, false);
}

void CTofdView::OnHorzEchodynamic() {
    toggleSlice(true, true);
}

void CTofdView::OnVertEchodynamic() {
    toggleSlice(false, true);
}

// The choice is flipped and saved even when no echodynamic is shown; toggleSlice reads it when it
// creates the next one. A new layout is needed only if a visible slice changed its mode.
void CTofdView::OnFilledEchodynamics() {
    m_bFillEchodyn = !m_bFillEchodyn;
    bool changed = false;
    for (CTofdAscanSlice* slice : {m_pHorzSlice, m_pVertSlice}) {
        if (!isEcho(slice))
            continue;
        slice->SetMode(m_bFillEchodyn ? (slice->GetMode() | CTofdAscanSlice::ModeFilled)
                                      : (slice->GetMode() & ~CTofdAscanSlice::ModeFilled));
        changed = true;
    }
    if (changed) {
        OnUpdate(this, 0, nullptr);
        update();
    }
    writeSetting("FillEchodyn", m_bFillEchodyn);
}

// The pointer doubles as the shown state that the menu tick reads, so it must be null before
// OnUpdate lays out the panes.
void CTofdView::OnColourScale() {
    if (m_pSwatch) {
        delete m_pSwatch;
        m_pSwatch = nullptr;
    } else {
        m_pSwatch = new CTofdColourSwatch(&m_Plot);
    }
    OnUpdate(this, 0, nullptr);
    CalcFrameMargins();
    update();
}

void CTofdView::OnInterpolateRf() {
    m_bInterpolate = !m_bInterpolate;
    // The image itself is not rebuilt; discarding the plot's drawn content is enough for the new
    // setting to show.
    m_Plot.InvalidatePlot();
    update();
    writeSetting("InterpolateTofd", m_bInterpolate);
}

// Nothing is redrawn here: the flag is only stored, in the view and in the profile.
void CTofdView::OnDeltaShift() {
    m_bDeltaShift = !m_bDeltaShift;
    writeSetting("DeltaShift", m_bDeltaShift);
}

BOOL CTofdView::OnHScroll(UINT code, UINT pos, QScrollBar* bar) {
    // The plot's view change brings the slices along (followPlotView).
    return m_Plot.OnHScroll(code, pos, bar);
}

// The slices follow vertical scrolling through the same callback, and echodynamic ones are redrawn
// because their profile depends on the rows in view.
BOOL CTofdView::OnVScroll(UINT code, UINT pos, QScrollBar* bar) {
    return m_Plot.OnVScroll(code, pos, bar);
}
