// Scan > Start on the real document manager, templates, main frame and settings sheet: refusals,
// the template per technique, the new document's state, the temporary file, and failures.
#include "shell/ScanStart.h"

#include "ShellTestApp.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXODocTemplate.h"

#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"

#include "platform/ChildFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the scan documents and views saw.
struct Seen {
    QString openedPath;
    // Taken while the document is being opened, since the folder no longer exists when the test
    // can look.
    QFileDevice::Permissions folderPermissions;
    int initialUpdates = 0;
    bool startingInUpdate = false;
    // The one member that a test sets: it makes ScanDoc refuse to open.
    bool failOpen = false;
};
// Global because the templates create the documents and views themselves, which leaves a test no
// place to hand in a recorder. SetUp resets it.
Seen g_seen;

class ScanDoc : public CVAXODoc {
public:
    // Records the path before deciding the outcome, so a test of a failed open can still check
    // what became of the file.
    BOOL OnOpenDocument(const QString& path) override {
        g_seen.openedPath = path;
        g_seen.folderPermissions = QFileInfo(QFileInfo(path).absolutePath()).permissions();
        return g_seen.failOpen ? FALSE : CVAXODoc::OnOpenDocument(path);
    }
};

class ScanView : public View {
public:
    // The starting state is sampled before the base class runs, as it holds only during the start;
    // the tests see it false once Run has returned.
    void OnInitialUpdate() override {
        ++g_seen.initialUpdates;
        g_seen.startingInUpdate = ScanStart::IsStarting(GetDocument());
        View::OnInitialUpdate();
    }
};

// Stands in for a settings page whose answer to a save can be chosen, and counts how often it was
// asked.
class TestPage : public CCfgPropertyPage {
public:
    BOOL accept = TRUE;
    int saves = 0;
    BOOL SaveContext() override {
        ++saves;
        return accept;
    }
};

class ScanStartTest : public ::testing::Test {
protected:
    // Builds a fresh profile, main frame, document manager and settings sheet, so no test depends
    // on the scans or settings of another.
    void SetUp() override {
        app = &ShellTestApp::get();
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        g_seen = Seen{};
        frame = std::make_unique<CCfgMainFrame>();
        app->m_pMainWnd = frame.get();
        manager = new CDocManagerEx;
        app->SetDocManager(manager); // a fresh one each test, with the templates below

        // The templates share this string and with it the .scn extension, so a file's extension
        // cannot decide between them; the technique has to.
        const QString scan = "\nScan\nScan\nVaxo Scan Files (*.scn)\n.scn\nVaxo.Document\nVaxo Scan";
        const struct {
            // Bit n of the mask stands for technique n: 0x4 is technique 2, and 0x3C28 includes
            // bits 3 and 13. A mask of -1 matches any technique, yet technique 0 is expected to
            // get 129, and technique 6, which no narrower mask covers, gets 130 and not 10128.
            UINT id;
            int32_t mask;
        } list[] = {{129, 0x1}, {134, 0x4}, {135, 0x80}, {155, 0x3C28}, {10128, -1}, {130, -1}};
        for (const auto& t : list) {
            auto* tmpl = CVAXODocTemplate::create<ScanDoc, ChildFrame, ScanView>(t.id, scan, t.mask);
            manager->AddDocTemplate(tmpl);
            templates[t.id] = tmpl;
        }

        settings = std::make_unique<CVAXODoc>();
        settingsView = std::make_unique<View>();
        sheet = new CCfgPropertySheet(settingsView.get());
        page = new TestPage;
        sheet->AddPage(page);
        sheet->Create(settingsView.get());
    }
    // Documents are closed while the main frame still exists. The application's pointer is cleared
    // because the frame is destroyed with the fixture, after this returns.
    void TearDown() override {
        app->useTestHardware(FALSE);
        for (auto& [id, tmpl] : templates)
            tmpl->CloseAllDocuments(TRUE);
        app->m_pMainWnd = nullptr;
        QFile::remove(Profile::path());
    }
    // Resets the settings document to the technique's defaults, so a test must change those
    // settings after this call, not before it.
    ScanStart::Context context(int technique) {
        settings->GetUTContext()->SetupDefaults(technique);
        ScanStart::Context c;
        c.frame = frame.get();
        c.activeDoc = settings.get();
        c.activeView = settingsView.get();
        c.findTemplate = [this](const QString& path) { return manager->FindTemplateForFile(path); };
        return c;
    }
    // Returns null when no document is open and also when there are several, so a non-null result
    // proves that exactly one is.
    Document* onlyScanDocument() const {
        Document* found = nullptr;
        int count = 0;
        for (const auto& [id, tmpl] : templates) {
            count += tmpl->documents().size();
            if (!tmpl->documents().isEmpty())
                found = tmpl->documents().first();
        }
        return count == 1 ? found : nullptr;
    }
    int scanDocumentCount() const {
        int count = 0;
        for (const auto& [id, tmpl] : templates)
            count += tmpl->documents().size();
        return count;
    }

    ShellTestApp* app = nullptr;
    std::unique_ptr<CCfgMainFrame> frame;
    CDocManagerEx* manager = nullptr; // the application's
    std::map<UINT, DocTemplate*> templates;
    std::unique_ptr<CVAXODoc> settings;
    std::unique_ptr<View> settingsView;
    CCfgPropertySheet* sheet = nullptr;
    TestPage* page = nullptr;
};

// A running scan must be noticed before the settings page is asked to save, hence the zero saves.
TEST_F(ScanStartTest, RefusedWhileAScanRuns) {
    frame->SetScanningFlag(TRUE);
    EXPECT_EQ(ScanStart::Run(context(0)), ScanStart::Refused);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Scan already in progress - please wait until this scan has completed");
    EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(page->saves, 0);
    EXPECT_EQ(scanDocumentCount(), 0);
}

// The first run has a view without a settings sheet and must end before any page is asked, so the
// single save counted comes from the second run. Both end without a message.
TEST_F(ScanStartTest, NothingWithoutASettingsViewOrWhenThePageRefuses) {
    ScanStart::Context c = context(0);
    View plain;
    c.activeView = &plain;
    EXPECT_EQ(ScanStart::Run(c), ScanStart::NotStarted);
    page->accept = FALSE;
    EXPECT_EQ(ScanStart::Run(context(0)), ScanStart::NotStarted);
    EXPECT_EQ(page->saves, 1);
    EXPECT_TRUE(messageBoxCalls().empty());
    EXPECT_EQ(scanDocumentCount(), 0);
    EXPECT_FALSE(frame->GetScanningFlag());
}

TEST_F(ScanStartTest, TheTechniqueChoosesTheTemplateOfAnEmptyUnnamedScan) {
    const struct {
        int technique;
        UINT id;
    } cases[] = {{0, 129}, {2, 134}, {7, 135}, {3, 155}, {13, 155}, {6, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.technique);
        g_seen = Seen{};
        // A started scan leaves the flag set, as checked further down, and the next pass would be
        // refused.
        frame->SetScanningFlag(FALSE);
        ASSERT_EQ(ScanStart::Run(context(c.technique)), ScanStart::Started);
        Document* doc = onlyScanDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetDocTemplate(), templates[c.id]);
        // The document was opened through a temporary file but must not keep its name, or a later
        // save could go to a path that no longer exists.
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        EXPECT_TRUE(doc->GetTitle().startsWith("Scan"));
        auto* scan = dynamic_cast<CVAXODoc*>(doc);
        ASSERT_NE(scan, nullptr);
        EXPECT_EQ(scan->GetUTContext()->GetTechnique(), c.technique);
        EXPECT_TRUE(scan->GetPeaks()->IsEmpty());
        EXPECT_FALSE(scan->GetUTContext()->GetReport()->GetText(UTFn16::kPlaceDate).isEmpty());
        // The view started from the scan start; the file it came through is gone with its folder.
        EXPECT_EQ(g_seen.initialUpdates, 1);
        EXPECT_TRUE(g_seen.startingInUpdate);
        EXPECT_FALSE(ScanStart::IsStarting(doc));
        EXPECT_TRUE(g_seen.openedPath.endsWith(".scn"));
        // Masking with the group and other bits must leave nothing: the temporary folder is open
        // to its owner alone.
        EXPECT_EQ(g_seen.folderPermissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        EXPECT_FALSE(QFileInfo::exists(g_seen.openedPath));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(g_seen.openedPath).absolutePath()));
        EXPECT_TRUE(frame->GetScanningFlag());
        EXPECT_EQ(frame->GetCurrentDoc(), scan);
        // Closed so that the next pass again finds a single document.
        doc->OnCloseDocument();
    }
    EXPECT_TRUE(messageBoxCalls().empty());
}

// The first run has no profile entry, which shows that triggering on position is the default; the
// second stores 0 and expects it to be off.
TEST_F(ScanStartTest, TriggerOnPositionFromTheProfileAndTheAscanInTubeGridMode) {
    ASSERT_EQ(ScanStart::Run(context(0)), ScanStart::Started);
    auto* scan = dynamic_cast<CVAXODoc*>(onlyScanDocument());
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->GetUTContext()->GetScanInfo()->IsTriggeringOnPosition());
    scan->OnCloseDocument();

    Profile::writeInt("Hardware", "TiedToPosn", 0);
    frame->SetScanningFlag(FALSE);
    ScanStart::Context c = context(0);
    c.tubeGrid = TRUE;
    // Set after context(), which would reset it. Tube grid mode must turn it on in the settings as
    // well as in the new scan.
    settings->GetUTContext()->GetSystemInfo()->SetAscanDuringScan(FALSE);
    ASSERT_EQ(ScanStart::Run(c), ScanStart::Started);
    scan = dynamic_cast<CVAXODoc*>(onlyScanDocument());
    ASSERT_NE(scan, nullptr);
    EXPECT_FALSE(scan->GetUTContext()->GetScanInfo()->IsTriggeringOnPosition());
    EXPECT_TRUE(settings->GetUTContext()->GetSystemInfo()->GetAscanDuringScan());
    EXPECT_TRUE(scan->GetUTContext()->GetSystemInfo()->GetAscanDuringScan());
}

// Two failures are tried: no template is found, and the document refuses to open. In the second
// the recorded path shows that the open was reached, and its file must be gone all the same.
TEST_F(ScanStartTest, AFailedStartLeavesNothingOpenAndSaysSo) {
    ScanStart::Context noTemplate = context(0);
    noTemplate.findTemplate = [](const QString&) -> DocTemplate* { return nullptr; };
    EXPECT_EQ(ScanStart::Run(noTemplate), ScanStart::Failed);

    g_seen.failOpen = true;
    EXPECT_EQ(ScanStart::Run(context(0)), ScanStart::Failed);
    EXPECT_FALSE(g_seen.openedPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(g_seen.openedPath));

    EXPECT_EQ(scanDocumentCount(), 0);
    EXPECT_EQ(g_seen.initialUpdates, 0);
    EXPECT_FALSE(frame->GetScanningFlag());
    const auto calls = messageBoxCalls();
    // Other messages may come in between, so the first and the last are compared instead of an
    // exact number.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().text, "Cannot open scanning view");
    EXPECT_EQ(calls.back().text, "Cannot open scanning view");
}

TEST_F(ScanStartTest, TheApplicationsContextAndWhenTheCommandIsEnabled) {
    EXPECT_FALSE(ScanStart::CanStart()); // no active document
    settings->GetUTContext()->SetupDefaults(0);
    // Document, frame and view are put together by hand and the frame is activated, because
    // CanStart takes the active document from the application.
    Document* doc = templates[10128]->CreateNewDocument();
    ASSERT_TRUE(doc->OnNewDocument());
    ChildFrame* child = templates[10128]->CreateNewFrame(doc, nullptr);
    ASSERT_NE(child, nullptr);
    templates[10128]->InitialUpdateFrame(child, doc, TRUE);
    frame->MDIActivate(child);
    ASSERT_EQ(CCfgApp::GetActiveDoc(), doc);
    // A scan needs the instrument.
    EXPECT_FALSE(ScanStart::CanStart());
    app->useTestHardware(TRUE);
    ASSERT_NE(app->GetHw(0), nullptr);
    EXPECT_TRUE(ScanStart::CanStart());
    // Switched on just while the context is built, so the check below shows that the context took
    // the value over at that moment.
    app->SetTubeGrid(TRUE);
    const ScanStart::Context c = ScanStart::ApplicationContext();
    app->SetTubeGrid(FALSE);
    EXPECT_EQ(c.frame, frame.get());
    EXPECT_EQ(c.activeDoc, doc);
    EXPECT_EQ(c.activeView, doc->GetFirstView());
    EXPECT_TRUE(c.tubeGrid);
    const QString path = QDir(qEnvironmentVariable("VAXO_TEST_WORK")).filePath("pe.scn");
    // A file written with technique 3 must lead to template 155, as bit 3 is in its mask.
    writeOwnFile(path, 3);
    EXPECT_EQ(c.findTemplate(path), templates[155]);
    // The instrument and the document are still there, so the flag alone disables the command; the
    // missing main window is then tried in the same way.
    frame->SetScanningFlag(TRUE);
    EXPECT_FALSE(ScanStart::CanStart());
    frame->SetScanningFlag(FALSE);
    app->m_pMainWnd = nullptr;
    EXPECT_FALSE(ScanStart::CanStart());
}

} // namespace
