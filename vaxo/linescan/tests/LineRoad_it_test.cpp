// The line-scan roads from what a user has: the demo profile (the pod simulator, the simulated motor),
// a line-scan set-up saved by the program, and the menu commands. A single line runs to its end on
// the motor, is saved, and opens again as the same strip without starting the hardware; a raster
// steps its slow axis between lines, the port output showing 1 during a line and 2 while stepping,
// and saves every line under its slow position.
#include "testsupport/QtTestSupport.h"

#include "linescan/CLineDoc.h"
#include "linescan/CLineView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/motor/SimAxisTable.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/CommandRouting.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/DemoProfile.h"
#include "testsupport/SimokapoProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

QApplication* const app = [] {
    qputenv("VAXO_NONINTERACTIVE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// A line-scan set-up as the program makes it for a new line scan, with the pulse-echo channels'
// gates over the simulator's back wall (25 us) at the demo's rate, gain and filters, and a scan the simulated motor runs quickly: the fast
// axis over 0 ... 30 mm in 1 mm steps on motor axis 0; for a raster, the slow axis over 0 ... 4 mm in
// 2 mm steps on motor axis 1.
void lineSetup(CUTContext& c, bool raster) {
    c.SetupDefaults(UT_LINE_SCAN);
    for (int id = 1; id <= 2; ++id) {
        UTFn7* ch = c.GetChannel(id);
        ch->SetUnits(GATE_US);
        ch->SetDigFreq(100.0f);
        ch->SetGain(20.0f);
        ch->SetLowPass(15.0f); // the demo's filters, which keep the simulated echoes
        ch->SetHighPass(1.0f);
        CUTGate* g = ch->GetGate(1);
        g->SetGateStart(23.0f);
        g->SetGateWidth(4.0f);
        g->SetThreshold(20);
    }
    UTFn15* manip = c.GetManip();
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(DRIVE_MOTOR);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetVelocity(60.0f);
        axis->SetAxisUnits(AXIS_MM);
    }
    UTFn11* scan = c.GetScanInfo();
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetAxisNumber(0);
    fast->SetStart(0.0f);
    fast->SetEnd(30.0f);
    fast->SetStepSize(1.0f);
    CUTScanAxis* slow = scan->GetAxis(scan->GetSlowAxisNumber());
    slow->SetAxisNumber(1);
    slow->SetStart(0.0f);
    slow->SetEnd(4.0f);
    slow->SetStepSize(raster ? 2.0f : 0.0f);
    scan->SetSlowAxisEnable(raster ? TRUE : FALSE);
}

class LineRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.start());
        SimAxisTable::instance().releaseAll();
        for (int axis = 0; axis < SimAxisTable::AxisCount; ++axis)
            SimAxisTable::instance().setPosition(axis, 0);
        QString error;
        const QString profile = writeDemoProfile(dir.filePath(QStringLiteral("demo")), &error);
        ASSERT_FALSE(profile.isEmpty()) << error.toStdString();
        Profile::setPath(profile);
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        // The scanner's port output, as the user configures it.
        Profile::writeInt(QStringLiteral("IO"), QStringLiteral("Address"), 888);
        qputenv("VAXO_PORT_LOG", portLog().toLocal8Bit());
        PluginLoader::addAlias(QStringLiteral("inpout32"), QStringLiteral("inpout32_record"));
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            messages << c.text;
            if (c.text.contains(QStringLiteral("Continue with next scan")))
                return IDYES;
            return messageBoxDefaultAnswer(c.type);
        });
        setFileDialogResponder([this](FileDialogCall& c) {
            saveNames << c.fileName;
            if (saveAs.isEmpty())
                return false;
            c.fileName = saveAs;
            c.filterIndex = 0;
            return true;
        });
    }
    void TearDown() override {
        if (vaxo) {
            setMessageBoxResponder([](const MessageBoxCall& c) {
                return (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : messageBoxDefaultAnswer(c.type);
            });
            vaxo->CloseAllDocuments(TRUE);
            delete vaxo->m_pMainWnd;
            vaxo.reset();
        }
        setFileDialogResponder({});
        setMessageBoxResponder({});
        qunsetenv("VAXO_PORT_LOG");
        Profile::setPath({});
    }
    QString portLog() const { return dir.filePath(QStringLiteral("port.log")); }
    // The values the port took, in order, with repeats of one value kept once.
    QList<int> portValues() const {
        QFile f(portLog());
        QList<int> values;
        if (!f.open(QIODevice::ReadOnly))
            return values;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && (values.isEmpty() || values.last() != parts[1].toInt()))
                values << parts[1].toInt();
        }
        return values;
    }

    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(vaxo->m_pMainWnd); }
    CLineView* activeLineView() const {
        return frame() ? dynamic_cast<CLineView*>(frame()->GetActiveView()) : nullptr;
    }

    // The program started on the demo profile, with the line-scan set-up saved earlier opened.
    void startWithLineSetup(bool raster) {
        const QString setup = dir.filePath(QStringLiteral("line.set"));
        {
            CVAXODoc doc;
            lineSetup(*doc.GetUTContext(), raster);
            ASSERT_TRUE(doc.SaveFile(setup));
        }
        vaxo = std::make_unique<CVAXOApp>();
        ASSERT_TRUE(vaxo->InitInstance());
        ASSERT_FALSE(vaxo->IsOffline()) << messages.join(QStringLiteral(" | ")).toStdString();
        ASSERT_NE(vaxo->GetHw(0), nullptr);
        ASSERT_NE(vaxo->GetMotor(), nullptr);
        ASSERT_NE(vaxo->OpenDocumentFile(setup), nullptr);
        ASSERT_EQ(frame()->GetActiveDocument() ? frame()->GetActiveDocument()->GetPathName() : QString(), setup);
    }

    // Scan > Start from the set-up's window: the line view, once its scan runs, or null.
    CLineView* startScan() {
        frame()->routeCommand(ID_SCAN_START);
        CLineView* view = nullptr;
        const bool started = waitUntil(
            [&] {
                view = activeLineView();
                return view && view->HasScanThread();
            },
            10000);
        return started ? view : nullptr;
    }

    QTemporaryDir dir;
    SimokapoProcess sim;
    QString saveAs;
    QStringList messages;
    QStringList saveNames;
    std::unique_ptr<CVAXOApp> vaxo;
};

// The pixels of a strip rendered at a fixed width, for comparing two views of one scan.
QImage strip(CLineView& view) {
    std::unique_ptr<CVunDIB> bitmap(view.CreateScanBitmap(400));
    if (!bitmap)
        return {};
    QImage image(bitmap->DibWidth(), bitmap->DibPixelHeight(), QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint(bitmap->GetPixelIndex(x, y)));
    return image;
}

int storedPeaks(CLineDoc& doc) {
    int stored = 0;
    for (int r = 0; r < int(doc.GetPeaks()->m_NumRows); ++r)
        if (UTFn3* row = doc.GetPeaks()->Get(r))
            stored += row->GetNumPeaks();
    return stored;
}

} // namespace

TEST_F(LineRoad, ALineOnTheMotorRunsToItsEndIsSavedAndOpensAsTheSameStrip) {
    startWithLineSetup(false);
    CLineView* view = startScan();
    ASSERT_NE(view, nullptr) << "the line did not start; " << messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !view->HasScanThread() && !frame()->GetScanningFlag(); }, 60000))
        << "the line did not end";
    CLineDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(storedPeaks(*doc), 0) << "no peak of the back wall";
    EXPECT_NEAR(double(SimAxisTable::instance().position(0)), 3000.0, 100.0) << "the motor stops at the end";
    const QImage scanned = strip(*view);
    ASSERT_FALSE(scanned.isNull());

    saveAs = dir.filePath(QStringLiteral("line.scn"));
    frame()->routeCommand(ID_FILE_SAVE);
    ASSERT_TRUE(QFile::exists(saveAs)) << messages.join(QStringLiteral(" | ")).toStdString() << "; asked "
                                       << saveNames.join(QStringLiteral(", ")).toStdString() << "; path "
                                       << doc->GetPathName().toStdString() << (activeLineView() == view);
    EXPECT_FALSE(doc->IsModified());
    const int peaks = storedPeaks(*doc);
    frame()->routeCommand(ID_FILE_CLOSE);

    ASSERT_NE(vaxo->OpenDocumentFile(saveAs), nullptr);
    CLineView* reopened = activeLineView();
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, view);
    EXPECT_FALSE(reopened->HasScanThread()) << "an opened file never starts the hardware";
    EXPECT_FALSE(frame()->GetScanningFlag());
    EXPECT_EQ(storedPeaks(*reopened->GetDocument()), peaks);
    EXPECT_EQ(strip(*reopened), scanned) << "the opened strip differs from the scanned one";
}

TEST_F(LineRoad, ARasterStepsItsSlowAxisAndSavesEveryLineUnderItsPosition) {
    startWithLineSetup(true);
    // Every line is saved where the program proposes, in the test's folder; the operator goes on
    // twice and stops after the third line.
    setFileDialogResponder([this](FileDialogCall& c) {
        saveNames << QFileInfo(c.fileName).fileName();
        c.fileName = dir.filePath(QFileInfo(c.fileName).fileName());
        if (!c.fileName.endsWith(QStringLiteral(".scn")))
            c.fileName += QStringLiteral(".scn");
        c.filterIndex = 0;
        return true;
    });
    int goOn = 2;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        messages << c.text;
        if (c.text.contains(QStringLiteral("Continue with next scan")))
            return goOn-- > 0 ? IDYES : IDNO;
        return messageBoxDefaultAnswer(c.type);
    });
    QFile::remove(portLog());
    CLineView* view = startScan();
    ASSERT_NE(view, nullptr) << "the raster did not start; " << messages.join(QStringLiteral(" | ")).toStdString();
    // While a line runs the port shows 1, and every line runs in the first line's view.
    int wrongPort = 0, otherView = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const bool now = view->HasScanThread();
            if (now && !portValues().isEmpty() && portValues().last() != 1)
                ++wrongPort;
            if (activeLineView() != view)
                ++otherView;
            return goOn < 0 && !now;
        },
        90000))
        << messages.join(QStringLiteral(" | ")).toStdString() << "; port "
        << [&] {
               QStringList v;
               for (int p : portValues())
                   v << QString::number(p);
               return v.join(QLatin1Char(' ')).toStdString();
           }()
        << "; saved " << saveNames.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(messages.count(QStringLiteral("Continue with next scan ?")), 3) << "three lines";
    EXPECT_EQ(wrongPort, 0) << "the port output was not 1 during a line";
    EXPECT_EQ(otherView, 0) << "a line started in another view";
    // 1 during each line, 0 at its end, 2 while the slow axis steps.
    const QList<int> expected{1, 0, 2, 0, 1, 0, 2, 0, 1, 0};
    QList<int> seen = portValues();
    while (!seen.isEmpty() && seen.first() == 0)
        seen.removeFirst();
    EXPECT_EQ(seen, expected);
    EXPECT_NEAR(double(SimAxisTable::instance().position(1)), 400.0, 10.0) << "the slow axis stepped twice";
    // Each line saved under its slow position.
    for (const char* name : {"Scan1(0).scn", "Scan1(2).scn", "Scan1(4).scn"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::exists(path)) << name << "; proposed: " << saveNames.join(QStringLiteral(", ")).toStdString();
        CLineDoc line;
        line.m_bAutoDelete = FALSE;
        ASSERT_TRUE(line.OnOpenDocument(path)) << name;
        EXPECT_GT(storedPeaks(line), 0) << name;
    }
}
