// The batch run dialog with its Min/Max/Avg step over scans made by the test: the list's names, one
// file per tick with each file's outcome in its Status, Abort and Close during a run, and the copy of
// the results as tab-separated text.
#include "batch/CDlgBatchMinMax.h"

#include "shell/tests/OfflineAppTest.h"

#include "outside/widgora/gxListCtrl.h"
#include "shell/CVAXODoc.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

UTFn2 reading(float x, float y, float depth) {
    UTFn2 p{};
    p.m_ChannelID = 1;
    p.m_Flags = PEAK_HIT;
    p.m_PlateX = x;
    p.m_PlateY = y;
    p.m_Depth = depth;
    return p;
}

class CDlgBatchMinMaxTest : public OfflineAppTest {
protected:
    // A pulse-echo scan of 4 x 2 cells with the depths given (0 = no reading), its X step step.
    QString scan(const char* name, std::initializer_list<float> depths, float step = 1.0f) {
        const QString file = path(name);
        CVAXODoc doc;
        doc.GetUTContext()->SetupDefaults(UT_PULSE_ECHO);
        UTFn4* grid = doc.GetPeaks();
        grid->m_XStart = 0;
        grid->m_XEnd = 4;
        grid->m_XStep = 1;
        grid->m_YStart = 0;
        grid->m_YEnd = 2;
        grid->m_YStep = 1;
        int i = 0;
        for (float d : depths) {
            grid->Add(reading(float(i % 4) + 0.5f, float(i / 4), d));
            ++i;
        }
        grid->m_XStep = step;
        EXPECT_TRUE(doc.SaveFile(file));
        return file;
    }
    void run(CDlgBatchMinMax& dlg) {
        dlg.OnProcess();
        EXPECT_TRUE(dlg.IsRunning());
        EXPECT_TRUE(waitUntil([&] { return !dlg.IsRunning(); }, 10000));
    }
};

TEST_F(CDlgBatchMinMaxTest, EachFilesOutcomeGoesToItsRowAndTheRunGoesOnAfterAFailure) {
    const QString good = scan("good.scn", {2, 4, 6, 8, 1, 0, 3, 0});
    const QString zeros = scan("zeros.scn", {0, 0, 0, 0});
    const QString stepless = scan("stepless.scn", {5, 5}, 0.0f);
    const QString missing = path("missing.scn");
    app->SetExitCode(7);
    CDlgBatchMinMax dlg;
    dlg.OnInitDialog();
    for (const QString& file : {good, zeros, missing, stepless})
        dlg.AddFiles({file});
    ASSERT_EQ(dlg.GetList()->GetItemCount(), 4);
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), QStringLiteral("good.scn"));
    run(dlg);
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 2), QStringLiteral("1.0"));
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 3), QStringLiteral("8.0"));
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 4), QStringLiteral("4.0"));
    EXPECT_EQ(dlg.GetStatus(1), QStringLiteral("No PE"));
    EXPECT_FALSE(dlg.GetStatus(2).isEmpty());
    EXPECT_NE(dlg.GetStatus(2), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetStatus(3), QStringLiteral("No PE"));
    EXPECT_EQ(app->GetExitCode(), 7);
    EXPECT_FALSE(app->IsReporting());
    EXPECT_TRUE(dlg.GetButton(CDlgBatchBase::IDC_PROCESS)->isEnabled());

    dlg.OnCopy();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Filename\tStatus\tMin\tMax\tAvg\r\ngood.scn\tOk\t1.0\t8.0\t4.0\r\n")))
        << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\n")));
}

TEST_F(CDlgBatchMinMaxTest, AbortBeforeTheFirstTickOrDuringARunMarksTheNextRow) {
    const QString a = scan("a.scn", {1, 2});
    const QString b = scan("b.scn", {3, 4});
    const QString c = scan("c.scn", {5, 6});
    CDlgBatchMinMax dlg;
    dlg.OnInitDialog();
    // The files of one Add go in at the list's end before it, so they stand in reverse order.
    dlg.AddFiles({c, b, a});
    EXPECT_EQ(dlg.GetFullPath(0), a);
    EXPECT_EQ(dlg.GetFullPath(2), c);
    dlg.OnProcess();
    dlg.OnAbort();
    ASSERT_TRUE(waitUntil([&] { return !dlg.IsRunning(); }));
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Abort"));
    EXPECT_TRUE(dlg.GetStatus(1).isEmpty());

    int closed = 0;
    QObject::connect(&dlg, &QDialog::finished, [&closed](int) { ++closed; });
    dlg.OnProcess();
    ASSERT_TRUE(waitUntil([&] { return !dlg.GetStatus(0).isEmpty(); }));
    // Close while running acts as Abort and the dialog stays open.
    dlg.reject();
    ASSERT_TRUE(waitUntil([&] { return !dlg.IsRunning(); }));
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetStatus(1), QStringLiteral("Abort"));
    EXPECT_TRUE(dlg.GetStatus(2).isEmpty());
    EXPECT_EQ(closed, 0);
    dlg.reject();
    EXPECT_EQ(closed, 1);
}

TEST_F(CDlgBatchMinMaxTest, DeletingEveryRowLetsTheNextFileSetTheFolderAfresh) {
    const QString a = scan("a.scn", {1});
    QDir().mkpath(path("sub"));
    const QString b = scan("sub/b.scn", {1});
    CDlgBatchMinMax dlg;
    dlg.OnInitDialog();
    dlg.AddFiles({b});
    EXPECT_EQ(dlg.GetFolder(), path("sub") + QLatin1Char('/'));
    dlg.AddFiles({a});
    EXPECT_EQ(dlg.GetFolder(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), QStringLiteral("sub/b.scn"));
    EXPECT_EQ(dlg.GetFullPath(1), a);
    for (int r = 0; r < 2; ++r)
        dlg.GetList()->SetItemSelected(r, TRUE);
    dlg.OnDelete();
    EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
    EXPECT_TRUE(dlg.GetFolder().isEmpty());
    EXPECT_FALSE(dlg.GetButton(CDlgBatchBase::IDC_PROCESS)->isEnabled());
    dlg.AddFiles({b});
    EXPECT_EQ(dlg.GetFolder(), path("sub") + QLatin1Char('/'));
    // Add All takes the folder's scans in name order, ".scn" in any letter case.
    QFile(path("sub/C.SCN")).open(QIODevice::WriteOnly);
    QFile(path("sub/notes.txt")).open(QIODevice::WriteOnly);
    EXPECT_EQ(CDlgBatchBase::ScanFilesOf(path("sub")), (QStringList{path("sub/C.SCN"), path("sub/b.scn")}));
}

} // namespace
