/*
 * Connects the view's TOFD record and the main frame's progress display to the tofdproc routines,
 * which do the signal work. Each operation describes the record's samples anew, so it follows the
 * record the view has at that moment, then passes on the training and effect areas with the
 * progress hooks.
 */
#include "CStraightRemovalHelper.h"

#include "CTofdView.h"

#include "outside/corvat/CUTTofd.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QCoreApplication>

// The view's delta shift setting is read once, here; changing it later does not affect this
// helper.
CStraightRemovalHelper::CStraightRemovalHelper(CTofdView* view)
    : m_nDoublings(view && view->m_bDeltaShift ? 4 : 0), m_pView(view) {}

CStraightRemovalHelper::~CStraightRemovalHelper() = default;

tofdproc::Samples CStraightRemovalHelper::samples() const {
    // Without a view or record the default description is passed on.
    tofdproc::Samples s;
    if (CUTTofd* t = m_pView ? m_pView->GetTofdRecord() : nullptr) {
        s.data = t->m_pData;
        s.samples = t->m_NumSamples;
        s.ascans = t->m_NumAscans;
        s.freq = t->m_DigFreq;
    }
    return s;
}

tofdproc::Progress CStraightRemovalHelper::progress() const {
    tofdproc::Progress p;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    // Without a main frame the three display hooks stay unset, but poll is still supplied.
    if (frame) {
        p.start = [frame](int total) { frame->AddProgress(total); };
        p.step = [frame] { frame->StepProgress(); };
        p.end = [frame] { frame->RemoveProgress(); };
    }
    // Repaints and timers run while the work goes on; input waits until it is done.
    p.poll = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    return p;
}

void CStraightRemovalHelper::ShiftLine(int lag, int a, const int8_t* source) {
    tofdproc::Samples s = samples();
    tofdproc::shiftLine(s, lag, a, source);
}

void CStraightRemovalHelper::AverageLines(const WinRect& r, int8_t* out) {
    const tofdproc::Samples s = samples();
    // The area is limited to the sample buffer before averaging; out must have room for the
    // result, as its size is not passed.
    tofdproc::averageLines(s, tofdproc::clampToBuffer(r, s), out);
}

BOOL CStraightRemovalHelper::Straighten(WinRect& training, WinRect& effect) {
    tofdproc::Samples s = samples();
    return tofdproc::straighten(s, m_nDoublings, training, effect, progress()) ? TRUE : FALSE;
}

BOOL CStraightRemovalHelper::RemoveStraight(WinRect& training, WinRect& effect) {
    tofdproc::Samples s = samples();
    return tofdproc::removeStraight(s, m_nDoublings, training, effect, progress()) ? TRUE : FALSE;
}

BOOL CStraightRemovalHelper::Normalise(WinRect& training, WinRect& effect, int mode, int16_t threshold) {
    tofdproc::Samples s = samples();
    return tofdproc::normalise(s, m_nDoublings, training, effect, mode, threshold, &m_nUnmatched, progress())
               ? TRUE
               : FALSE;
}
