#pragma once
// CTofdDoc: the TOFD scan document (template 129). The scan lives in the TOFD
// record of the analysed channel inside the context; the document refuses to
// close or to be asked to save while its view scans (turning the request into
// Stop/Abort), refuses a file with no TOFD channel to show, and fills the
// report with TOFD values.
#include "shell/CVAXODoc.h"
#include "shell/ScanStart.h"

class CTofdDoc : public CVAXODoc {
public:
    CTofdDoc();
    ~CTofdDoc() override;

    // For every TOFD view: without a scan thread its pause and stop flags are
    // set; with one, Stop/Abort is posted to it and the close refused.
    BOOL CanCloseFrame(ChildFrame* frame) override;
    // A first view that scans gets Stop/Abort and the answer FALSE; otherwise the
    // base decides.
    BOOL SaveModified() override;
    // The save the save question asks for: the first view's File > Save (Save As with the proposed
    // name for a new scan, the program's own format or a plug-in's); TRUE when the scan is saved.
    BOOL DoFileSave() override;
    // The base's velocities, then gain, probe angle and separation of the
    // analysis channel and the thickness; FALSE when the analysis channel does
    // not exist.
    BOOL FillReportVelocities() override;
    // The base load; a file whose context offers no channel to show is refused
    // with "No TOFD channel in this scan".
    BOOL OnOpenDocument(const QString& path) override;

    // A new scan: the scan start is making this document's frame, or the document
    // was marked as one. A record without samples in any other document is only
    // shown.
    BOOL IsScanStart() const;
    void SetScanStart(BOOL on) { m_bScanStart = on ? TRUE : FALSE; }

private:
    BOOL m_bScanStart = FALSE;
};
