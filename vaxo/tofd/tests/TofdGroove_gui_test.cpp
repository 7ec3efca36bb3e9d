// Groove inspection in the main program offscreen: Analysis > Groove... offered only with the groove
// task, and the road from the TOFD parameters through the search area and the settings to the summary
// of the grooves found, saved as a results file and read back.
#include "TofdProgramTest.h"

#include "tofd/CDlgGroove.h"
#include "tofd/CDlgGrooveEntry.h"
#include "tofd/CDlgGrooveSummary.h"
#include "tofd/CDlgTofd2of4.h"
#include "tofd/CMyListCtrl.h"

#include "outside/corvat/CUTTofd.h"
#include "parsova/CXMLFile.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CEditFloat.h"

#include <QLineEdit>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

// 40 A-scans of 100 samples: +60 at row 30 and -60 at row 60 in every A-scan, else 0.
CUTContext grooveScan() {
    CUTContext context = tofdtest::makeContext(40, 100);
    // The record is reached through the context, so what is written here is part of the context
    // returned. Samples of one A-scan lie together: A-scan 2, row 30 is index 2 * 100 + 30 = 230.
    // The two reflections of opposite sign are what later give two summary rows.
    CUTTofd* t = context.GetChannel(context.GetChannelID(0))->GetTofdInfo();
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 100; ++r)
            t->m_pData[c * 100 + r] = int8_t(r == 30 ? 60 : r == 60 ? -60 : 0);
    return context;
}

// Modal dialogs block the call that opens them, so a 10 ms timer answers them from inside their
// event loop. Each entry in steps gets the active modal widget and returns true once it has dealt
// with it. Steps must be queued before the call that opens their dialog.
class TofdGroove : public TofdProgramTest {
protected:
    void SetUp() override {
        TofdProgramTest::SetUp();
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                // The counter measures one unbroken wait, so it restarts whenever no dialog is up.
                ticksUp = 0;
                return;
            }
            // A step that returns false stays at the front and is tried again on the next tick, so
            // a dialog of another type does not use it up.
            if (!steps.empty() && steps.front()(modal)) {
                steps.pop_front();
                ticksUp = 0;
                return;
            }
            // A dialog nobody answers fails the test instead of hanging it.
            if (++ticksUp > 500) {
                // Reached on tick 501, after about 5 seconds. Closing the dialog lets the blocked
                // call return and the test run to its end.
                ADD_FAILURE() << "unanswered " << modal->metaObject()->className();
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->done(2);
                ticksUp = 0;
            }
        });
        driver.start();
    }
    void TearDown() override {
        // Stopped first, so that no tick reaches into the fixture while the base class takes it
        // down.
        driver.stop();
        TofdProgramTest::TearDown();
    }
    void run(UINT id) {
        // A failed ASSERT leaves only this helper, not the test, which is why a caller checks
        // afterwards that its steps were used.
        ASSERT_TRUE(frame->routeCommand(id));
        settle();
    }
    std::deque<std::function<bool(QWidget*)>> steps;
    QTimer driver;
    int ticksUp = 0;
};

TEST_F(TofdGroove, TheCommandIsOfferedOnlyWithTheGrooveTask) {
    openFile(write(grooveScan(), "weld.scn"));
    EXPECT_TRUE(view->m_bGrooveAvailable);
    CmdUI ui(ID_ANALYSIS_GROOVE);
    frame->updateCommandUI(ui);
    EXPECT_TRUE(ui.m_bEnabled);
    // Without the task a scan opened next offers no groove entry.
    app->GetProList().RemoveTask(kTaskGroove);
    Document* doc = app->OpenDocumentFile(write(grooveScan(), "other.scn"));
    ASSERT_NE(doc, nullptr);
    auto* other = dynamic_cast<CTofdView*>(doc->GetFirstView());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->m_bGrooveAvailable);
    CmdUI off(ID_ANALYSIS_GROOVE);
    frame->updateCommandUI(off);
    EXPECT_FALSE(off.m_bEnabled);
    QMenu menu;
    QAction* entry = menu.addAction(QStringLiteral("Groove..."));
    entry->setData(ID_ANALYSIS_GROOVE);
    // The same menu goes to both views: the view without the task hides the entry and the first
    // view shows it again. The first view keeps its entry although the task is gone by now, so
    // availability belongs to the view and not to the moment the menu opens.
    sendMessage(other, WM_INITMENU, reinterpret_cast<WPARAM>(&menu), 0);
    EXPECT_FALSE(entry->isVisible());
    sendMessage(view, WM_INITMENU, reinterpret_cast<WPARAM>(&menu), 0);
    EXPECT_TRUE(entry->isVisible());
}

TEST_F(TofdGroove, FromTheParametersThroughTheAreaToTheSummary) {
    openFile(write(grooveScan(), "weld.scn"));
    const CUTTofd* t = view->GetTofdRecord();
    std::vector<tofdgroove::Row> shown;
    // This name answers the file prompt of OnSaveResults() further down, and the file is read back
    // from it at the end.
    chosen = path("results.xml");
    steps = {
        [](QWidget* w) {
            auto* dlg = qobject_cast<CDlgTofd2of4*>(w);
            if (!dlg)
                return false;
            // Two values: the other two are solved and shown, and the next OK closes.
            dlg->m_editLateral->setText(QStringLiteral("15"));
            dlg->m_editDelay->setText(QStringLiteral("5"));
            dlg->OnOK();
            dlg->OnOK();
            return true;
        },
    };
    run(ID_ANALYSIS_GROOVE);
    ASSERT_TRUE(steps.empty());
    settle();
    ASSERT_NE(dynamic_cast<CDlgGroove*>(view->m_pTool), nullptr);
    EXPECT_EQ(view->m_pTool->m_nState, CDlgGroove::kAreaFirst);
    // Plot item 1040 is present while the area is being picked and must be gone when the tool has
    // finished.
    ASSERT_NE(view->m_Plot.GetItemList().Get(1040), nullptr);
    pickIn(view, 2, 0);
    EXPECT_EQ(view->m_pTool->m_nState, CDlgGroove::kAreaSecond);
    // Queued before the second pick, because that pick brings up the settings and then the
    // summary. The area from A-scan 2, row 0 to A-scan 30, row 90 takes in both reflections.
    steps = {
        [](QWidget* w) {
            auto* dlg = qobject_cast<CDlgGroove*>(w);
            if (!dlg)
                return false;
            dlg->modeBox()->setCurrentIndex(0);
            dlg->m_editThreshold->setText(QStringLiteral("10"));
            dlg->OnOK();
            return true;
        },
        [&](QWidget* w) {
            auto* dlg = qobject_cast<CDlgGrooveSummary*>(w);
            if (!dlg)
                return false;
            // Rows are copied out while the dialog exists; the checks run after it has closed.
            shown = dlg->rows();
            dlg->OnSaveResults();
            dlg->done(2);
            return true;
        },
    };
    pickIn(view, 30, 90);
    ASSERT_TRUE(waitUntil([&] { return steps.empty() && view->m_pTool == nullptr; }));
    ASSERT_EQ(shown.size(), 2u);
    // A row becomes a time by dividing by the digitising frequency and adding the first sample
    // time: at 20 MHz from 0 µs, row 30 would read 1.50.
    EXPECT_EQ(shown[0].range, QString::asprintf("%1.2f", double(30.0f / t->m_DigFreq + t->m_FirstSampleTime)));
    EXPECT_EQ(shown[1].range, QString::asprintf("%1.2f", double(60.0f / t->m_DigFreq + t->m_FirstSampleTime)));
    EXPECT_FALSE(shown[0].depth.isEmpty());
    // The default of 0 differs from the 10 entered, so this passes only if the threshold was
    // stored.
    EXPECT_EQ(Profile::getInt("Groove", "Level", 0), 10);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1040), nullptr);
    CXMLFile saved;
    ASSERT_TRUE(saved.Load(chosen.toUtf8().constData()));
    std::vector<tofdgroove::Row> read;
    ASSERT_TRUE(tofdgroove::readTable(saved, read, false));
    EXPECT_EQ(read, shown);
}

TEST_F(TofdGroove, SummaryEditsInsertsDeletesAndCompares) {
    openFile(write(grooveScan(), "weld.scn"));
    CDlgGroove tool(view);
    // No picking here: the search area is set directly to the whole scan of 40 A-scans by 100
    // samples, so OnInitDialog() finds both grooves.
    tool.m_rectSearch = CFloatRect(0, 0, 40, 100);
    tool.m_nLevel = 10;
    CDlgGrooveSummary dlg(&tool, view);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.rows().size(), 2u);
    auto enter = [this](const QString& value) {
        // The value is captured by copy because the step runs after enter() has returned.
        steps.push_back([value](QWidget* w) {
            auto* entry = qobject_cast<CDlgGrooveEntry*>(w);
            if (!entry)
                return false;
            entry->distanceEdit()->setText(value);
            entry->OnDestroy(1);
            return true;
        });
    };
    dlg.setRows({});
    // 12.35 is kept as 12.3, which makes the third entry a duplicate.
    enter(QStringLiteral("12.35"));
    dlg.OnInsertEntry();
    enter(QStringLiteral("5.0"));
    dlg.OnInsertEntry();
    enter(QStringLiteral("12.3"));
    dlg.OnInsertEntry(); // equal: nothing
    ASSERT_EQ(dlg.rows().size(), 2u);
    // Rows are ordered by number; as text, "12.3" would come before "5.0".
    EXPECT_EQ(dlg.rows()[0].distance, QStringLiteral("5.0"));
    EXPECT_EQ(dlg.rows()[1].distance, QStringLiteral("12.3"));
    // Editing row 0 to a distance another row holds removes it and inserts nothing.
    dlg.list()->SelectItem(0);
    enter(QStringLiteral("12.3"));
    dlg.EditEntry();
    ASSERT_EQ(dlg.rows().size(), 1u);
    EXPECT_EQ(dlg.list()->GetFirstSelectedItem(), 0);
    dlg.list()->SelectItem(0);
    dlg.OnDeleteEntry();
    EXPECT_TRUE(dlg.rows().empty());
    // Compare with the geometry: the measured rows come back with the distances beside them.
    dlg.setRows({{"", "", "1.0"}, {"", "", "500.0"}});
    dlg.OnCompare();
    const auto rows = dlg.rows();
    // Two measured rows plus the unmatched 500.0 make three; 1.0 adds a fourth if it matches
    // nothing either.
    ASSERT_GE(rows.size(), 3u);
    int far = -1;
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[size_t(r)].distance == QStringLiteral("500.0"))
            far = r;
    ASSERT_GE(far, 0);
    EXPECT_TRUE(rows[size_t(far)].depth.isEmpty());
    EXPECT_EQ(dlg.list()->GetItemData(far), tofdgroove::kUnmatchedColour) << "a known groove nothing matched";
    // An answer left over would mean that an expected entry dialog never opened.
    EXPECT_TRUE(steps.empty());
}

} // namespace
