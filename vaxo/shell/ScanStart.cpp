/*
 * Starts a scan by copying the active settings into a new document and giving that document a
 * frame. Run applies the settings page, adjusts the settings and the A-scan display, then has
 * OpenScanDocument save them to a temporary file, which MakeScanDocument opens through the
 * matching template. While the new frame gets its initial update, g_starting names the document,
 * so its view can learn through IsStarting that it belongs to a scan start. The main frame's
 * scanning flag is set last and makes a further Run refuse.
 */
#include "ScanStart.h"

#include "shell/CDocManagerEx.h"

#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTCaps.h"
#include "outside/corvat/CUTContext.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/View.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

namespace {

const StringTableRegistrar g_strings{{IDS_CANNOT_OPEN_SCAN_VIEW, "Cannot open scanning view"}};

// Only compared, never dereferenced. It has no lock, so a start and its IsStarting queries belong
// on one thread.
const Document* g_starting = nullptr;

// Marks doc as being started for as long as the object lives.
class StartingMark {
public:
    explicit StartingMark(const Document* doc) : m_previous(g_starting) { g_starting = doc; }
    ~StartingMark() { g_starting = m_previous; }
    StartingMark(const StartingMark&) = delete;
    StartingMark& operator=(const StartingMark&) = delete;

private:
    // Restored on destruction, so a start nested in another gives the mark back to the outer
    // document.
    const Document* m_previous;
};

} // namespace

BOOL ScanStart::IsStarting(const Document* doc) {
    // Without the null test, a null doc would match the null g_starting between starts.
    return doc && doc == g_starting ? TRUE : FALSE;
}

BOOL ScanStart::IsSettingsView(const View* view) {
    return view && view->findChild<CCfgPropertySheet*>() ? TRUE : FALSE;
}

BOOL ScanStart::ApplySettingsView(View* view) {
    auto* sheet = view ? view->findChild<CCfgPropertySheet*>() : nullptr;
    CCfgPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr;
    return page && page->OnApply() ? TRUE : FALSE;
}

ScanStart::Context ScanStart::ApplicationContext() {
    Context c;
    c.frame = CCfgMainFrame::GetMainFrame();
    c.activeDoc = CCfgApp::GetActiveDoc();
    c.activeView = CCfgApp::GetActiveView();
    CCfgApp* app = CCfgApp::GetApp();
    c.tubeGrid = app ? app->IsTubeGrid() : FALSE;
    // The manager is looked up when the function is called, not when the context is made.
    c.findTemplate = [](const QString& path) -> DocTemplate* {
        CDocManagerEx* manager = CDocManagerEx::GetDocManager();
        return manager ? manager->FindTemplateForFile(path) : nullptr;
    };
    return c;
}

BOOL ScanStart::CanStart() {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    CCfgApp* app = CCfgApp::GetApp();
    // A scan needs the instrument: without it (analysis-only) the command is disabled.
    return frame && !frame->GetScanningFlag() && CCfgApp::GetActiveDoc() && app && app->GetHw(0) ? TRUE
                                                                                                 : FALSE;
}

ScanStart::Result ScanStart::Run(const Context& context) {
    CCfgMainFrame* frame = context.frame;
    if (frame && frame->GetScanningFlag()) {
        messageBox(QStringLiteral("Scan already in progress - please wait until this scan has completed"),
                   MB_ICONEXCLAMATION);
        return Refused;
    }
    auto* settings = dynamic_cast<CCfgDoc*>(context.activeDoc);
    // Applying comes before the save below, so that input still pending on the active page is part
    // of what gets copied.
    if (!IsSettingsView(context.activeView) || !ApplySettingsView(context.activeView))
        return NotStarted;

    if (settings) {
        CUTContext* ut = settings->GetUTContext();
        UTFn10* system = ut->GetSystemInfo();
        // This changes the settings document itself, and it has to precede the read below, which
        // decides whether the live A-scan runs.
        if (context.tubeGrid)
            system->SetAscanDuringScan(TRUE);
        if (frame) {
            const BOOL ascan = system->GetAscanDuringScan();
            if (ascan)
                frame->StartLiveAscan(FALSE);
            else
                frame->StopLiveAscan();
            // The command is sent only when the bar's visibility differs from the A-scan setting,
            // so a bar already in the right state is left alone.
            if ((frame->IsAscanBarVisible() ? TRUE : FALSE) != ascan)
                frame->OnCommand(ID_VIEW_ASCAN_BAR, 0);
        }
        ut->FillReportVersion();
        // Set before the save so that the new document reads it from the file; without a profile
        // entry the default of 1 turns it on.
        ut->GetScanInfo()->SetTriggerOnPosition(
            Profile::getInt(QStringLiteral("Hardware"), QStringLiteral("TiedToPosn"), 1) != 0);
        if (OpenScanDocument(context, settings))
            return Started;
    }
    messageBox(IDS_CANNOT_OPEN_SCAN_VIEW, MB_ICONEXCLAMATION);
    return Failed;
}

BOOL ScanStart::OpenScanDocument(const Context& context, Document* settings) {
    // A folder of our own, so the name is ours alone; it goes, with the file, on every path out.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zqXXXXXX"));
    if (!folder.isValid())
        return FALSE;
    const QString path = folder.filePath(QStringLiteral("zq.scn"));
    auto* cfg = static_cast<CCfgDoc*>(settings);
    // The qualified name calls CCfgDoc's own SaveFile even when the document's class overrides it.
    if (!cfg->CCfgDoc::SaveFile(path))
        return FALSE;
    // The folder is removed once this call has returned, so the new document has to finish with
    // the file by then.
    return MakeScanDocument(context, path);
}

BOOL ScanStart::MakeScanDocument(const Context& context, const QString& path) {
    DocTemplate* tmpl = context.findTemplate ? context.findTemplate(path) : nullptr;
    if (!tmpl)
        return FALSE;
    Document* doc = tmpl->CreateNewDocument();
    if (!doc)
        return FALSE;
    if (!doc->OnOpenDocument(path)) {
        delete doc; // never shown: it leaves the template's list
        return FALSE;
    }
    if (auto* scan = dynamic_cast<CCfgDoc*>(doc)) {
        // A copy, so that the rounding is handed a local object and not the document's own
        // capabilities.
        CUTCaps caps = *scan->GetUTCaps();
        CUTContext* ut = scan->GetUTContext();
        ut->RoundToHardwareValue(&caps);
        ut->GetReport()->SetText(UTFn16::kPlaceDate, QLocale::system().toString(QDateTime::currentDateTime(),
                                                                                QLocale::ShortFormat));
    }
    tmpl->SetDefaultTitle(doc);
    // The path leads to the temporary file, which is about to go, so the document must not keep it
    // as its own.
    doc->ClearPathName();

    ChildFrame* child = tmpl->CreateNewFrame(doc, nullptr);
    if (!child) {
        delete doc;
        return FALSE;
    }
    {
        // The mark covers just the initial update: IsStarting answers TRUE for this document
        // inside the call and no longer after the block.
        StartingMark mark(doc);
        tmpl->InitialUpdateFrame(child, doc, TRUE);
    }
    if (CCfgMainFrame* frame = context.frame) {
        frame->SetScanningFlag(TRUE);
        frame->OnDocChange(dynamic_cast<CCfgDoc*>(doc));
    }
    return TRUE;
}
