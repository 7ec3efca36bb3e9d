// The video-tracking scan page on a real scan document, in the settings view's modeless sheet or in
// a modal one.
#include "shell/CCfgVTScanPage.h"
#include "shell/CVAXODoc.h"
#include "shell/tests/ShellTestApp.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgPropertySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Page = CCfgVTScanPage;

// Each test sets the video-tracking values in doc's context, opens the page on them, works its
// controls and compares what SaveContext wrote back. The page reaches its document, context and
// hardware through static hooks, which SetUp points at this fixture.
class VTScanPage : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp::get();
        // Answers every message box with OK, so none blocks the run, and keeps the text for the
        // test to compare.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        CCfgPropertyPage::hooks().document = [this](const CCfgPropertyPage&) { return &doc; };
        CCfgPropertyPage::hooks().context = [](CCfgDoc* d) { return d->GetUTContext(); };
        CCfgPropertyPage::hooks().caps = [](CCfgDoc* d) { return d->GetUTCaps(); };
        // Only counts the request and reports success; the count shows when the page applies its
        // settings.
        CCfgPropertyPage::hooks().configureHw = [this](CCfgDoc*) {
            ++configures;
            return TRUE;
        };
        ctx()->SetupDefaults(UT_CORR_VT);
        // Set after the defaults, so that snapping starts from a known block size.
        vt()->SetBlockSize(16);
    }
    // The hooks are static and capture this fixture or a test's locals, so they must be cleared
    // before those go. The sheet is destroyed first, while its page can still use them.
    void TearDown() override {
        sheet.reset();
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
        CCfgVTScanPage::dialogHook() = nullptr;
    }
    CUTContext* ctx() { return doc.GetUTContext(); }
    UTFn17* vt() { return ctx()->GetVidTrk(); }
    // Can be called again within a test: the new sheet and page replace the earlier ones and load
    // the current context.
    void open() {
        sheet = std::make_unique<CCfgPropertySheet>();
        page = new Page;
        sheet->AddPage(page);
        sheet->Create(&host);
    }
    template <class T = QWidget> T* byId(int id) {
        for (T* w : page->findChildren<T*>()) {
            if (Cfg::controlId(w) == id)
                return w;
        }
        return nullptr;
    }
    CEditVTPixel* edit(int id) { return byId<CEditVTPixel>(id); }
    struct Window {
        int sx, wx, sy, wy;
        bool operator==(const Window&) const = default;
    };
    Window stored() { return {vt()->GetStartX(), vt()->GetWidthX(), vt()->GetStartY(), vt()->GetWidthY()}; }

    // Declared first because members are built in order, before SetUp runs: the QApplication must
    // exist before the QWidget below is constructed.
    struct App {
        App() { ShellTestApp::get(); }
    } app;
    QWidget host;
    CVAXODoc doc;
    std::unique_ptr<CCfgPropertySheet> sheet;
    Page* page = nullptr;
    QStringList messages;
    int configures = 0;
};

TEST_F(VTScanPage, FullScreenStoresTheWholeImage) {
    struct Case {
        BOOL square;
        Window window;
    };
    // The image is 768 by 576. A square window takes the full height and is centred: (768 - 576) /
    // 2 = 96.
    for (const Case& c : {Case{TRUE, {96, 576, 0, 576}}, Case{FALSE, {0, 768, 0, 576}}}) {
        vt()->SetSquare(c.square);
        vt()->SetFullScrn(TRUE);
        // Values that differ from both expected windows, so the test passes only if saving
        // overwrites them.
        vt()->SetStartX(32);
        vt()->SetWidthX(64);
        open();
        for (int id : {Page::IDC_START_X, Page::IDC_WIDTH_X, Page::IDC_START_Y, Page::IDC_WIDTH_Y,
                       Page::IDC_LABEL_START, Page::IDC_LABEL_X})
            EXPECT_FALSE(byId(id)->isEnabled()) << id;
        EXPECT_EQ(byId<QCheckBox>(Page::IDC_SQUARE)->isChecked(), c.square != FALSE);
        EXPECT_FALSE(byId(Page::IDC_SQUARE)->isEnabled());
        ASSERT_TRUE(page->SaveContext());
        EXPECT_EQ(stored(), c.window) << c.square;
        EXPECT_TRUE(vt()->GetFullScrn());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(VTScanPage, ACroppedWindowIsCheckedSnappedAndSquare) {
    vt()->SetSquare(TRUE);
    vt()->SetFullScrn(FALSE);
    vt()->SetStartX(0);
    vt()->SetWidthX(320);
    vt()->SetWidthY(100);
    open();
    EXPECT_TRUE(edit(Page::IDC_START_X)->isEnabled());
    EXPECT_EQ(edit(Page::IDC_WIDTH_Y)->GetShort(), 320) << "square: the vertical width follows";
    // A horizontal start of 700 is shown clamped to 576 on a square scan.
    edit(Page::IDC_START_X)->setText(QStringLiteral("700"));
    page->UpdateControls(FALSE, TRUE);
    EXPECT_EQ(edit(Page::IDC_START_X)->GetShort(), 576);
    // ... and then refused as a window.
    messages.clear();
    const Window before = stored();
    // The clamped start of 576 plus the width of 320 is 896, too much for 768. The check comes
    // before any value is stored.
    EXPECT_FALSE(page->SaveContext());
    EXPECT_EQ(messages, QStringList{"The sum of the horizontal start and width must be less than 768"});
    EXPECT_EQ(stored(), before) << "nothing written";

    // Both starts go to the nearest multiple of 32: 40 down to 32 and 20 up to 32. With the former
    // block size of 16, 20 would have become 16, so this also shows that the newly chosen size is
    // used.
    edit(Page::IDC_START_X)->setText(QStringLiteral("40"));
    edit(Page::IDC_START_Y)->setText(QStringLiteral("20"));
    auto* block = byId<QComboBox>(Page::IDC_BLOCK_SIZE);
    block->setCurrentIndex(block->findText(QStringLiteral("32")));
    messages.clear();
    ASSERT_TRUE(page->SaveContext());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(vt()->GetBlockSize(), 32);
    EXPECT_EQ(stored(), (Window{32, 320, 32, 320})) << "snapped to the block size, square";
}

TEST_F(VTScanPage, FullScreenChangesNothingUntilTheNextSave) {
    vt()->SetSquare(FALSE);
    vt()->SetFullScrn(FALSE);
    vt()->SetStartX(64);
    vt()->SetWidthX(320);
    open();
    // The click changes only the check box. SaveContext then stores the whole image and disables
    // the window fields.
    byId<QCheckBox>(Page::IDC_FULL_SCREEN)->click();
    EXPECT_TRUE(edit(Page::IDC_START_X)->isEnabled());
    EXPECT_EQ(configures, 0) << "no apply";
    ASSERT_TRUE(page->SaveContext());
    EXPECT_FALSE(edit(Page::IDC_START_X)->isEnabled());
    EXPECT_EQ(stored(), (Window{0, 768, 0, 576}));
}

TEST_F(VTScanPage, TestVideoRunsTheDialogOnlyInTheSettingsView) {
    int runs = 0;
    // Takes the place of the dialog and changes the context behind the page's back; the start
    // field can be disabled afterwards only if the page loads the context again.
    CCfgVTScanPage::dialogHook() = [&](CUTContext* c) {
        ++runs;
        EXPECT_EQ(c, ctx());
        c->GetVidTrk()->SetFullScrn(TRUE); // as Reset in the dialog would
    };
    vt()->SetFullScrn(FALSE);
    open();
    byId<QPushButton>(Page::IDC_TEST_VIDEO)->click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(edit(Page::IDC_START_X)->isEnabled()) << "loaded again after the dialog";
    EXPECT_EQ(configures, 2) << "applied before and after";

    // On a scan view's modal sheet the button is disabled and does nothing.
    sheet = std::make_unique<CCfgPropertySheet>();
    page = new Page;
    sheet->AddPage(page);
    bool disabled = false;
    // Queued beforehand because DoModal blocks; it runs once the modal loop is going, and
    // EndDialog lets DoModal return.
    QTimer::singleShot(0, sheet.get(), [&] {
        disabled = !byId(Page::IDC_TEST_VIDEO)->isEnabled();
        // Called directly, since clicking a disabled button would not reach the handler; the
        // handler itself must refuse on a modal sheet.
        page->OnButtonLiveVideo();
        sheet->EndDialog(int(Cfg::IdCancel));
    });
    sheet->DoModal();
    EXPECT_TRUE(disabled);
    EXPECT_EQ(runs, 1);
}

} // namespace
