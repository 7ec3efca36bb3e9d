// The marker dialog: what it shows of a marker, what OK stores, and Delete.
#include "setora/dialogs/CDlgCfgMarker.h"

#include "outside/corvat/CUTMarker.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The first call builds the application and later calls return the same one, since a process can
// hold only one. The statics keep argc and argv alive for as long as it refers to them.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "marker_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Gives each test a marker with known positions and gathers the text of message boxes, so that a
// test can tell a silent OK from a refused one.
class MarkerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        marker.SetPixX(140.5f);
        marker.SetPixY(22.0f);
        marker.SetUnitX(12.7f);
        marker.SetUnitY(-3.4f);
    }
    // The responder holds a pointer to this fixture, so it has to be taken out before the fixture
    // is destroyed.
    void TearDown() override { setMessageBoxResponder({}); }

    // Runs the dialog, doing act once it is up; a guard ends a dialog that stays up.
    int run(CDlgCfgMarker& dlg, const std::function<void()>& act) {
        // DoModal blocks in its own event loop, so the action is queued first and runs inside that
        // loop. With dlg as the context, a timer still pending is dropped when the dialog is
        // destroyed.
        QTimer::singleShot(0, &dlg, act);
        // No test expects -1, so a dialog that gets stuck fails its result check.
        QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
        return dlg.DoModal();
    }

    CUTMarker marker;
    QStringList messages;
};

TEST_F(MarkerDialog, OkStoresOnlyThePositionsTheOperatorChanged) {
    // The fields show whole numbers, so 12.7 reads as 12. OK without a change must not cut the
    // marker to 12, and typing the same 12 again counts as no change.
    const struct {
        const char* what;
        const char* x;
        const char* y;
        float storedX, storedY;
    } cases[] = {
        {"untouched", nullptr, nullptr, 12.7f, -3.4f},
        {"x changed", "15", nullptr, 15.0f, -3.4f},
        {"both changed", "-2", "8", -2.0f, 8.0f},
        {"typed as shown", "12", nullptr, 12.7f, -3.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each row, so that what one row stores does not reach the next.
        CUTMarker m = marker;
        CDlgCfgMarker dlg(&m);
        QString shown[4];
        const int result = run(dlg, [&] {
            // The loop and the index rely on the four ids being consecutive: pixel x, pixel y,
            // unit x, unit y.
            for (UINT id = CDlgCfgMarker::IDC_PIX_X; id <= CDlgCfgMarker::IDC_UNIT_Y; ++id)
                shown[id - CDlgCfgMarker::IDC_PIX_X] = dlg.edit(id)->text();
            if (c.x)
                dlg.edit(CDlgCfgMarker::IDC_UNIT_X)->setText(QString::fromLatin1(c.x));
            if (c.y)
                dlg.edit(CDlgCfgMarker::IDC_UNIT_Y)->setText(QString::fromLatin1(c.y));
            dlg.OnOK();
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown[0], QStringLiteral("140.5"));
        EXPECT_EQ(shown[1], QStringLiteral("22"));
        // Cut toward zero: rounding would show 13 here, and rounding down would show -4 for the
        // -3.4 below.
        EXPECT_EQ(shown[2], QStringLiteral("12")) << "truncated";
        EXPECT_EQ(shown[3], QStringLiteral("-3"));
        EXPECT_FLOAT_EQ(m.GetUnitX(), c.storedX);
        EXPECT_FLOAT_EQ(m.GetUnitY(), c.storedY);
        EXPECT_FLOAT_EQ(m.GetPixX(), 140.5f) << "the pixel position is not written back";
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MarkerDialog, ANonNumberKeepsTheDialogAndDeleteAndCancelEndIt) {
    CUTMarker m = marker;
    CDlgCfgMarker dlg(&m);
    bool open = false;
    const int result = run(dlg, [&] {
        // 4.5 is a number but not an integer, so OK refuses it with a message and stores nothing.
        dlg.edit(CDlgCfgMarker::IDC_UNIT_Y)->setText(QStringLiteral("4.5"));
        dlg.OnOK();
        // Noted inside the modal loop, because once DoModal has returned the dialog is down
        // whatever OK did.
        open = dlg.isVisible();
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (Cfg::controlId(b) == int(CDlgCfgMarker::IDC_DELETE))
                b->click();
        }
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter an integer.")});
    // Delete ends the dialog with its own id, which is how the caller learns of it; the marker's
    // position is unchanged.
    EXPECT_EQ(result, int(CDlgCfgMarker::IDC_DELETE));
    EXPECT_FLOAT_EQ(m.GetUnitY(), -3.4f);

    CDlgCfgMarker cancelled(&m);
    EXPECT_EQ(run(cancelled,
                  [&] {
                      cancelled.edit(CDlgCfgMarker::IDC_UNIT_X)->setText(QStringLiteral("99"));
                      cancelled.reject();
                  }),
              IDCANCEL);
    EXPECT_FLOAT_EQ(m.GetUnitX(), 12.7f);

    // Without a marker there is nothing to show or store.
    CDlgCfgMarker empty(nullptr);
    EXPECT_EQ(run(empty, [&] { empty.OnOK(); }), IDOK);
}

} // namespace
