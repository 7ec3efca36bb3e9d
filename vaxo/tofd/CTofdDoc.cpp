/*
 * Puts TOFD rules in front of the base document's open, close, save and report steps. Closing and
 * the save question first ask whether a view is scanning and go to the base when none is; saving
 * is handed to the first view, which knows the formats and names.
 */
#include "CTofdDoc.h"

#include "CTofdView.h"
#include "TofdDocRules.h"

#include "shell/ScanStart.h"
#include "shell/ScanViewStop.h"

#include "platform/MessageBox.h"

CTofdDoc::CTofdDoc() = default;
CTofdDoc::~CTofdDoc() = default;

BOOL CTofdDoc::IsScanStart() const {
    return (m_bScanStart || ScanStart::IsStarting(this)) ? TRUE : FALSE;
}

BOOL CTofdDoc::OnOpenDocument(const QString& path) {
    if (!CVAXODoc::OnOpenDocument(path))
        return FALSE;
    // Tested after the base load, since the channels are in the context that the load fills.
    if (tofddoc::chooseChannel(m_Context) == 0) {
        messageBox(QStringLiteral("No TOFD channel in this scan"), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CTofdDoc::CanCloseFrame(ChildFrame* frame) {
    if (scanviewstop::stopForClose<CTofdView>(*this))
        return FALSE;
    return CVAXODoc::CanCloseFrame(frame);
}

BOOL CTofdDoc::SaveModified() {
    if (scanviewstop::stopForSavePrompt<CTofdView>(*this))
        return FALSE;
    return CVAXODoc::SaveModified();
}

BOOL CTofdDoc::DoFileSave() {
    auto* view = dynamic_cast<CTofdView*>(GetFirstView());
    if (!view)
        return CVAXODoc::DoFileSave();
    view->OnFileSave();
    // The answer comes from the document's state, so a cancelled Save As, which leaves the
    // document changed, reports FALSE.
    return IsChanged() ? FALSE : TRUE;
}

BOOL CTofdDoc::FillReportVelocities() {
    CVAXODoc::FillReportVelocities();
    UTFn16* report = m_Context.GetReport();
    const UTFn7* channel = m_Context.GetChannel(m_nAnalysisChannel);
    if (channel) {
        report->SetTextAt(120,
                          tofddoc::gainText(channel->GetGain())); // "Sensitivity"
        report->SetTextAt(108,
                          tofddoc::angleText(channel->GetRxProbeInfo()->GetAngle())); // "Angle"
        if (const CUTTofd* record = channel->GetTofdInfo())
            report->SetTextAt(104, tofddoc::separationText(record->m_ProbeSeparation)); // "P.C.S."
    }
    // Written with or without a channel, as the thickness comes from the geometry; the result
    // tells whether the channel values were filled too.
    report->SetTextAt(96, tofddoc::thicknessText(m_Context.GetGeometry()->GetThickness())); // "Thickness"
    return channel ? TRUE : FALSE;
}
