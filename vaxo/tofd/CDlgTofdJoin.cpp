#include "CDlgTofdJoin.h"

#include "CTofdDoc.h"
#include "CTofdView.h"
#include "TofdJoinRules.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/ChildFrame.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

constexpr UINT IDS_SELECT_FILE = 62478;
constexpr UINT IDS_SELF_JOIN = 62479;
constexpr UINT IDS_SAFT_DIFFERS = 62480;
constexpr UINT IDS_LINEAR_DIFFERS = 62481;
constexpr UINT IDS_UNSUPPORTED = 62482;
constexpr UINT IDS_FREQ_DIFFERS = 62483;
constexpr UINT IDS_OUT_OF_MEMORY = 62484;
constexpr uint32_t kJoinFlag = 0x20;

const StringTableRegistrar g_joinStrings{
    {62477, "Select the datum point on the image for joining (Zoom in/out using +/- keys)"},
    {62478, "Select file to Join"},
    {62479, "Can not join a file to itself!"},
    {62480, "Can not join files since different SAFT processing"},
    {62481, "Can not join files since different Linearisation processing"},
    {62482, "Unsupported/corrupt scan file - joining aborted"},
    {62483, "Files have different digitisation frequencies!\n\nDo you want to continue and join the files ?"},
    {62484, "Out of Memory during Joining!"},
};

// The Join Scans command makes the TOFD join tool.
const bool g_factory = [] {
    CMainFrame::SetJoinToolFactory([](CMainFrame* frame) -> CMainFrameJoinTool* { return new CDlgTofdJoin(frame); });
    return true;
}();

QString canonical(const QString& path) {
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// The open document whose file is path, or null.
Document* openDocument(const QString& path) {
    const QString wanted = canonical(path);
    WinApp* app = WinApp::instance();
    if (!app || wanted.isEmpty())
        return nullptr;
    for (DocTemplate* tmpl : app->docTemplates())
        for (Document* doc : tmpl->documents())
            if (canonical(doc->GetPathName()) == wanted)
                return doc;
    return nullptr;
}

// The visible, not minimised children side by side, each the whole height of the area.
void tileVertically(QMdiArea* area) {
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            shown.push_back(w);
    if (shown.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int width = r.width() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(r.left() + i * width, r.top(), width, r.height());
    }
}

} // namespace

CDlgTofdJoin::CDlgTofdJoin(CMainFrame* owner) : CToolDialog(static_cast<CTofdView*>(nullptr)), m_pOwner(owner) {
    (void)g_factory;
    if (CVAXOApp* app = CVAXOApp::GetVAXOApp()) {
        m_nKeptMaxView = app->GetMaxView();
        m_bKeptMaxView = true;
        app->SetMaxView(0);
    }
}

CDlgTofdJoin::CDlgTofdJoin(CTofdView* view) : CToolDialog(view) {}

CDlgTofdJoin::~CDlgTofdJoin() {
    if (m_bKeptMaxView)
        if (CVAXOApp* app = CVAXOApp::GetVAXOApp())
            app->SetMaxView(m_nKeptMaxView);
}

void CDlgTofdJoin::postContinue() {
    if (m_pOwner)
        postMessage(m_pOwner, WM_COMMAND, ID_JOIN_SCANS, 0);
}

void CDlgTofdJoin::watch(QObject* object) {
    if (object)
        connect(object, &QObject::destroyed, this, [this] { onGone(); });
}

void CDlgTofdJoin::onGone() {
    // Every move to state 1 posts the command that ends the join; a join not yet comparing has no
    // windows to lose.
    if (m_nState < 4)
        return;
    m_nState = 1;
    postContinue();
}

void CDlgTofdJoin::CloseSecondScan() {
    CTofdView* second = m_pSecondView;
    m_pSecondView = nullptr;
    if (!second)
        return;
    disconnect(second, nullptr, this, nullptr);
    if (m_bSecondWasOpen) {
        // The operator's own window stays open; only its pick ends.
        if (second->m_pTool && dynamic_cast<CDlgTofdJoin*>(second->m_pTool))
            second->EndTool(nullptr);
        return;
    }
    if (ChildFrame* frame = second->GetParentFrame())
        frame->DestroyWindow();
}

void CDlgTofdJoin::JoinScans() {
    switch (m_nState) {
    case 2:
        m_nState = 3;
        postContinue();
        return;
    case 3:
        chooseFile();
        postContinue();
        return;
    case 4:
        compareScans();
        return;
    case 5:
        if (!m_pFirstFrame || !m_pFirstView || !m_pSecondView) {
            m_nState = 1;
            postContinue();
            return;
        }
        m_pFirstFrame->MDIActivate();
        postMessage(m_pFirstView, WM_COMMAND, kPickCommand, 0);
        m_nState = 6;
        return;
    case 6:
        finishJoin();
        return;
    default:
        return;
    }
}

void CDlgTofdJoin::chooseFile() {
    m_nState = 1;
    WinApp* app = WinApp::instance();
    if (!app || !m_pOwner)
        return;
    QString path;
    if (!app->docManager()->DoPromptFileName(path, loadString(IDS_SELECT_FILE), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                             TRUE, nullptr))
        return;
    ChildFrame* firstFrame = m_pOwner->MDIGetActive();
    auto* first = firstFrame ? dynamic_cast<CTofdView*>(firstFrame->GetActiveView()) : nullptr;
    if (!first || !first->GetDocument())
        return;
    const QString own = canonical(first->GetDocument()->GetPathName());
    if (!own.isEmpty() && own == canonical(path)) {
        messageBox(IDS_SELF_JOIN, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pFirstFrame = firstFrame;
    m_pFirstView = first;
    watch(firstFrame);
    watch(first);

    CTofdView* second = nullptr;
    if (Document* open = openDocument(path)) {
        // A scan the operator has open already is joined from its own window, which stays open.
        second = dynamic_cast<CTofdView*>(open->GetFirstView());
        m_bSecondWasOpen = second != nullptr;
    } else {
        auto* cmd = dynamic_cast<CCmdLineApp*>(app);
        const BOOL scanning = m_pOwner->SetScanningFlag(TRUE);
        if (m_pOwner->IsAscanBarVisible())
            m_pOwner->OnViewAscanBar();
        QMdiArea* area = m_pOwner->mdiArea();
        for (QMdiSubWindow* w : area->subWindowList())
            w->showMinimized();
        firstFrame->showNormal();
        const BOOL reporting = cmd ? cmd->IsReporting() : FALSE;
        const int exitCode = cmd ? cmd->GetExitCode() : 0;
        if (cmd)
            cmd->Report(TRUE);
        Document* doc = app->OpenDocumentFile(path);
        if (cmd) {
            cmd->Report(reporting);
            cmd->SetExitCode(exitCode);
        }
        if (doc) {
            second = dynamic_cast<CTofdView*>(doc->GetFirstView());
            if (!second)
                doc->OnCloseDocument();
        }
        if (second && second->GetParentFrame())
            second->GetParentFrame()->showNormal();
        m_pOwner->SetScanningFlag(scanning);
    }
    if (!second || second == first) {
        messageBox(IDS_UNSUPPORTED, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pSecondView = second;
    watch(second);
    if (ChildFrame* frame = second->GetParentFrame()) {
        frame->showNormal();
        tileVertically(m_pOwner->mdiArea());
        frame->MDIActivate();
    }
    m_nState = 4;
}

void CDlgTofdJoin::compareScans() {
    CUTTofd* a = m_pFirstView ? m_pFirstView->GetTofdRecord() : nullptr;
    CUTTofd* b = m_pSecondView ? m_pSecondView->GetTofdRecord() : nullptr;
    m_nState = 1;
    if (!a || !b) {
        postContinue();
        return;
    }
    const uint32_t differ = a->m_ProcessFlags ^ b->m_ProcessFlags;
    if (differ & TOFD_SAFT) {
        messageBox(IDS_SAFT_DIFFERS, MB_OK | MB_ICONEXCLAMATION);
        postContinue();
        return;
    }
    if (differ & TOFD_LINEAR) {
        messageBox(IDS_LINEAR_DIFFERS, MB_OK | MB_ICONEXCLAMATION);
        postContinue();
        return;
    }
    if (a->m_DigFreq != b->m_DigFreq && messageBox(IDS_FREQ_DIFFERS, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        postContinue();
        return;
    }
    m_nState = 5;
    postMessage(m_pSecondView, WM_COMMAND, kPickCommand, 0);
}

BOOL CDlgTofdJoin::JoinBuffers(CTofdView* first, CTofdView* second) {
    if (!first || !second || !first->m_pTool || !second->m_pTool)
        return FALSE;
    CUTTofd* a = first->GetTofdRecord();
    CUTTofd* b = second->GetTofdRecord();
    if (!a || !b)
        return FALSE;
    const WinRect pickA = first->m_pTool->m_rect.GetRect();
    const WinRect pickB = second->m_pTool->m_rect.GetRect();
    CUTContext* context = first->GetContext();
    UTFn7* channel = context ? context->GetChannel(first->GetChannel()) : nullptr;
    UTFn11* scan = context ? context->GetScanInfo() : nullptr;
    CUTScanAxis* axis = scan ? scan->GetAxis(scan->GetFastAxisNumber()) : nullptr;
    tofdjoin::JoinResult result;
    {
        std::lock_guard<std::recursive_mutex> lock(first->m_Lock);
        result = tofdjoin::JoinBuffers(*a, *b, QPoint(pickA.left, pickA.top), QPoint(pickB.left, pickB.top), channel,
                                       axis);
    }
    switch (result) {
    case tofdjoin::JoinResult::Joined:
        return TRUE;
    case tofdjoin::JoinResult::OutOfMemory:
        messageBox(IDS_OUT_OF_MEMORY, MB_OK | MB_ICONSTOP);
        return FALSE;
    case tofdjoin::JoinResult::TooLarge:
        messageBox(QStringLiteral("The joined scan would hold more than %1 samples, the most a scan can hold.\n\n"
                                  "Joining aborted")
                       .arg(kUTMaxTofdSamples),
                   MB_OK | MB_ICONSTOP);
        return FALSE;
    default:
        return FALSE;
    }
}

void CDlgTofdJoin::finishJoin() {
    CTofdView* first = m_pFirstView;
    CTofdView* second = m_pSecondView;
    if (first && second && JoinBuffers(first, second)) {
        CUTTofd* t = first->GetTofdRecord();
        t->m_ProcessFlags |= kJoinFlag;
        QString name;
        first->MakeProcessedName(name, t->m_ProcessFlags);
        if (CTofdDoc* doc = first->GetDocument()) {
            doc->SetModified(TRUE, FALSE);
            doc->SetPathName(name, FALSE);
        }
        if (CUTContext* context = first->GetContext())
            if (UTFn16* report = context->GetReport())
                report->SetText(UTFn16::kPlaceProcessing, t->MakeProcessString());
        first->OnUpdate(first, 1, nullptr);
        if (m_pFirstFrame && m_pOwner) {
            m_pFirstFrame->showNormal();
            m_pFirstFrame->setGeometry(m_pOwner->mdiArea()->viewport()->rect());
        }
    }
    if (first && first->m_pTool) {
        first->m_pTool->m_nState = 2;
        first->m_pTool->NextStep();
    } else {
        m_nState = 1;
        postContinue();
    }
}

int CDlgTofdJoin::DoModal() {
    if (m_nState == 2)
        return 2;
    if (m_nState == kPicking) {
        m_nState = 1;
        return 1;
    }
    m_nState = kPicking;
    return m_nState;
}
