/*
 * Adds a cut-off pick after the inherited parameter dialog and resamples the record while showing
 * progress in the main frame.
 */
#include "CDlgLinearise.h"

#include "CTofdView.h"
#include "TofdLinearRules.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTTofd.h"
#include "setora/framework/CCfgMainFrame.h"

#include <mutex>

CDlgLinearise::CDlgLinearise(CTofdView* view) : CDlgTofd2of4(view, 32843) {}

int CDlgLinearise::DoModal() {
    // An earlier call left kApply here when the parameters were accepted, so this call moves on to
    // the cut-off instead of running the dialog again.
    if (m_nState == tofdtool::kApply) {
        m_nState = kCutoffPicked;
        return m_nState;
    }
    if (m_nState == tofdtool::kCancel)
        return m_nState;
    const int r = CDlgTofd2of4::DoModal();
    if (r == tofdtool::kApply)
        m_nState = tofdtool::kApply;
    return r;
}

BOOL CDlgLinearise::Linearise(int cutoff) {
    CUTTofd* t = GetRecord();
    if (!t)
        return FALSE;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (frame)
        frame->AddProgress(t->m_NumAscans);
    bool ok;
    if (m_pView) {
        // Held for the whole resampling, so other threads that take m_Lock wait until it is
        // finished; the progress steps run inside it.
        std::lock_guard<std::recursive_mutex> lock(m_pView->m_Lock);
        ok = tofdlinear::linearise(*t, cutoff, [frame] {
            if (frame)
                frame->StepProgress();
        });
    } else {
        ok = tofdlinear::linearise(*t, cutoff);
    }
    if (frame)
        frame->RemoveProgress();
    return ok ? TRUE : FALSE;
}
