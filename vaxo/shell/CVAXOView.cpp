/*
 * Supplies the shared behaviour of the scan views: default picture hooks, a colour table filler,
 * size arithmetic for window decoration, and hiding the status bar mirror during printing. The
 * begin and end printing handlers work as a pair through one flag, so the mirror returns only if
 * printing hid it. Cursor state is kept apart from the views in a single file-wide record that a
 * save fills and a later restore reads.
 */
#include "CVAXOView.h"

#include "outside/vunlib/CVunDIB.h"
#include "vungraph/CVunScrollPlot.h"
#include "platform/ChildFrame.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/CursorClip.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QPointer>
#include <QWidget>

namespace {

// The first ten entries of the system palette: the display's fixed colours.
constexpr COLORREF kSystemColours[10] = {
    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240)};

// There is one record, so a second save before the restore overwrites the first. The QPointer
// turns null if the capturing widget is destroyed in the meantime.
struct CursorState {
    QRect clip;
    QPointer<QWidget> capture;
    QPoint position;
};
CursorState g_cursor;

// The scan views' read-out panes: each text is its pane's width template.
const StringTableRegistrar g_panes{
    {62400, "Pos: +0000mm, +0000mm"},
    {62401, "#1 Pos: +0000mm, +0000mm"},
    {62402, "#2 Pos: +0000mm, +0000mm"},
    {62403, "Chan: 00"},
    {62406, "Amp: +000%"},
    {62407, "#1 Amp: +000%"},
    {62408, "#2 Amp: +000%"},
    {62409, "Diff: +0000mm, +0000mm"},
    {62410, "Area: 00000mm\u00b2"},
    {62415, "Scan Position: 00000.0mm"},
    {62418, "Over-write   "},
    {62419, "Depth: 000.0mm"},
    {62422, "Led: 100%"},
    {62423, "Min: 00.0mm"},
    {62424, "Avg: 00.0mm"},
    {62425, "Max: 00.0mm"},
};

} // namespace

CVAXOView::CVAXOView(QWidget* parent) : CProView(parent) {}

CVAXOView::~CVAXOView() = default;

// The base has no picture; a view with one overrides this.
CVunDIB* CVAXOView::CreateScanBitmap(int) {
    return nullptr;
}

void CVAXOView::ApplyPalette(int, int) {}

RGBQUAD* CVAXOView::CopySystemPalette(CVunDIB* dib) {
    // The table must have room for at least ten entries; later entries are left as they are.
    RGBQUAD* table = dib ? dib->GetClrTabAddress() : nullptr;
    if (!table)
        return nullptr;
    for (int i = 0; i < 10; ++i) {
        // COLORREF keeps red in its lowest byte while RGBQUAD starts with blue, so the channels
        // are moved one by one.
        table[i].rgbBlue = static_cast<BYTE>(GetBValue(kSystemColours[i]));
        table[i].rgbGreen = static_cast<BYTE>(GetGValue(kSystemColours[i]));
        table[i].rgbRed = static_cast<BYTE>(GetRValue(kSystemColours[i]));
        table[i].rgbReserved = 0;
    }
    return table;
}

QWidget* CVAXOView::StatusBarMirror() {
    CMfcStatusBar* bar = CMfcStatusBar::GetStatusBar();
    return bar ? bar->GetMirror() : nullptr;
}

void CVAXOView::OnBeginPrinting(QPainter*, CPrintInfo*) {
    // Cleared first, so a mirror that was already hidden is not shown when printing ends.
    m_bMirrorHidden = FALSE;
    if (QWidget* mirror = StatusBarMirror(); mirror && mirror->isVisible()) {
        mirror->hide();
        m_bMirrorHidden = TRUE;
    }
}

void CVAXOView::OnEndPrinting(QPainter*, CPrintInfo*) {
    if (m_bMirrorHidden) {
        // The mirror is looked up again rather than remembered, since it may have gone while
        // printing.
        if (QWidget* mirror = StatusBarMirror())
            mirror->show();
    }
    m_bMirrorHidden = FALSE;
}

void CVAXOView::OnEndPrintPreview(QPainter* dc, CPrintInfo* info) {
    // Clearing the flag there makes a second end call harmless.
    OnEndPrinting(dc, info);
}

void SaveRestoreCursorState(BOOL save) {
    if (save) {
        g_cursor.clip = cursorclip::getClipCursor();
        g_cursor.capture = cursorclip::getCapture();
        g_cursor.position = cursorclip::getCursorPos();
        // Confinement and capture are released only after being recorded; the other way round the
        // record would hold the freed state.
        cursorclip::clipCursor(nullptr);
        cursorclip::releaseCapture();
        return;
    }
    // A null rectangle is taken as "not confined", so the restore lifts the confinement instead of
    // applying an empty one.
    if (g_cursor.clip.isNull())
        cursorclip::clipCursor(nullptr);
    else
        cursorclip::clipCursor(&g_cursor.clip);
    if (g_cursor.capture)
        cursorclip::setCapture(g_cursor.capture);
    cursorclip::setCursorPos(g_cursor.position);
}

void CVAXOView::AddPlotDecoration(CVunScrollPlot& plot, int& w, int& h) {
    // A control 300 wide with a plot area 250 wide adds 51 to w.
    w += plot.GetCtrlRect().Width() - plot.GetPlotRect().Width() + 1;
    h += plot.GetCtrlRect().Height() - plot.GetPlotRect().Height() + 1;
}

void CVAXOView::AddFrameDecoration(int& w, int& h) {
    if (ChildFrame* frame = GetParentFrame()) {
        // The first difference is the frame's border, the second what lies between the frame's
        // inside and this view. With 820 outside, 800 inside and a view of 780, w grows by 20 + 20
        // = 40.
        w += frame->frameGeometry().width() - frame->geometry().width() + frame->width() - width();
        h += frame->frameGeometry().height() - frame->geometry().height() + frame->height() - height();
    }
}
