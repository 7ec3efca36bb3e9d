// Saving a TOFD scan from its view: the capture link's automatic save (scan, CSV, "Completed" to a
// real UDP peer on loop-back) and its failure, Save of a new and of an opened scan, Save As with the
// proposed name, and the partial save of an area.
#include "TofdScanFixture.h"
#include "testsupport/PrivateProfileTest.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CChildFrame.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXODocTemplate.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "setora/devices/K9ZTComs.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The application the saves run in: the configuration base with the program's document manager.
class SaveTestApp : public CCfgApp {
public:
    SaveTestApp() : CCfgApp(QStringLiteral("Vaxo")) {
        SetDocManager(new CDocManagerEx);
        tofd = CVAXODocTemplate::create<CTofdDoc, CChildFrame, CTofdView>(
            129, QStringLiteral("\nScan\nVAXO\nScan Files (*.scn)\n.SCN\nVAXO.Document\nVa-xo Scan File"), 0x1);
        AddDocTemplate(tofd);
    }
    // The program's TOFD template, which a test's scan joins to be saved as the program saves it.
    DocTemplate* tofd = nullptr;
};

SaveTestApp& testApp() {
    static int argc = 1;
    static char arg0[] = "vaxo_tofd_save_test";
    static char* argv[] = {arg0, nullptr};
    static QApplication* qapp = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    static SaveTestApp* app = new SaveTestApp;
    (void)qapp;
    return *app;
}

SaveTestApp& g_app = testApp();

// A free UDP port on loop-back.
quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

class TofdSaveTest : public PrivateProfileTest {
protected:
    void SetUp() override {
        PrivateProfileTest::SetUp();
        if (HasFatalFailure())
            return;
        setFileDialogResponder([this](FileDialogCall& call) {
            dialogs.push_back(call);
            if (answer.isEmpty())
                return false;
            call.fileName = answer;
            call.filterIndex = 0;
            return true;
        });
    }
    void TearDown() override {
        view.reset();
        doc.reset();
        g_app.SetK9ZT(nullptr);
        link.reset();
        setFileDialogResponder({});
        PrivateProfileTest::TearDown();
    }

    // A scan of M x N pattern samples, opened from a file (fromFile) or as an unsaved new scan.
    void show(int M, int N, bool fromFile) {
        const CUTContext context = tofdtest::makeContext(M, N);
        doc = std::make_unique<CTofdDoc>();
        doc->m_bAutoDelete = FALSE;
        if (fromFile) {
            ASSERT_TRUE(tofdtest::writeScanFile(context, path("weld.scn")));
            ASSERT_TRUE(doc->OnOpenDocument(path("weld.scn")));
            doc->SetPathName(path("weld.scn"), FALSE);
        } else {
            *doc->GetUTContext() = context;
        }
        view = std::make_unique<CTofdView>();
        view->resize(400, 300);
        view->setDocument(doc.get());
        view->OnInitialUpdate();
        // An acquired scan counts as changed until it is saved.
        if (!fromFile)
            doc->SetModified(TRUE, FALSE);
        ASSERT_NE(view->GetTofdRecord(), nullptr);
        ASSERT_NE(view->GetTofdRecord()->m_pData, nullptr);
    }

    // A capture link on a free port whose peer (the test's socket) has asked for a capture.
    void capture(const QString& scanFile) {
        const quint16 port = freeUdpPort();
        Profile::writeInt(QStringLiteral("K9ZT"), QStringLiteral("Port"), port);
        Profile::writeString(QStringLiteral("K9ZT"), QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
        Profile::writeString(QStringLiteral("K9ZT"), QStringLiteral("ScanFile"), scanFile);
        link = std::make_unique<K9ZTComs>();
        ASSERT_TRUE(link->Open());
        g_app.SetK9ZT(link.get());
        ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
        askCapture(port);
    }
    void askCapture(quint16 port) {
        for (int i = 0; i < 200 && !link->IsCapturing(); ++i) {
            peer.writeDatagram("CAPTURE", QHostAddress::LocalHost, port);
            peer.waitForReadyRead(50);
        }
        ASSERT_TRUE(link->IsCapturing());
    }
    // The next datagram the peer receives within ms, or an empty text.
    QByteArray reply(int ms) {
        if (!peer.hasPendingDatagrams() && !peer.waitForReadyRead(ms))
            return {};
        QByteArray data(int(peer.pendingDatagramSize()), '\0');
        peer.readDatagram(data.data(), data.size());
        return data;
    }

    static CUTContext load(const QString& file) {
        CUTContext context;
        EXPECT_TRUE(context.Load(file)) << file.toStdString();
        return context;
    }
    static const CUTTofd* recordOf(const CUTContext& context) {
        const UTFn7* channel = context.GetChannel(context.GetChannelID(0));
        return channel ? channel->GetTofdInfo() : nullptr;
    }

    std::unique_ptr<CTofdDoc> doc;
    std::unique_ptr<CTofdView> view;
    std::unique_ptr<K9ZTComs> link;
    QUdpSocket peer;
    std::vector<FileDialogCall> dialogs;
    QString answer;
};

TEST_F(TofdSaveTest, ACaptureSavesTheScanAndItsCsvThenAnswersCompleted) {
    const int M = 6, N = 5;
    show(M, N, false);
    const QString scanFile = path("out/K9ZT/auto.scn"); // its folder does not exist yet
    capture(scanFile);

    view->OnFileSave();
    EXPECT_EQ(reply(10000), QByteArray("Completed"));
    EXPECT_FALSE(link->IsCapturing());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(dialogs.empty()) << "a capture asks for no file";

    const CUTContext saved = load(scanFile);
    const CUTTofd* record = recordOf(saved);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_NumAscans, M);
    ASSERT_EQ(record->m_NumSamples, N);
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            ASSERT_EQ(record->m_pData[c * N + r], tofdtest::patternSample(c, r));

    // The CSV beside it: a row per sample, the A-scans across.
    QFile csv(path("out/K9ZT/auto.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = csv.readAll().split('\n');
    ASSERT_EQ(rows.size(), N + 1);
    EXPECT_TRUE(rows.back().isEmpty());
    const QList<QByteArray> first = rows[0].trimmed().split(',');
    ASSERT_EQ(first.size(), M);
    EXPECT_EQ(first[3].toInt(), tofdtest::patternSample(3, 0));
}

TEST_F(TofdSaveTest, AFailedCaptureSaveKeepsTheScanAndSendsNothing) {
    show(4, 4, false);
    // The scan file's folder would have to be where a file is.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    capture(path("blocker/auto.scn"));

    view->OnFileSave();
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, loadString(IDS_UNABLE_TO_SAVE));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(reply(300).isEmpty()) << "no completion for a scan that was not saved";
    // The request is over, and the next one is honoured.
    EXPECT_FALSE(link->IsCapturing());
    askCapture(quint16(link->GetPort()));

    // With CSV off and a writable file the same link completes.
    Profile::writeString(QStringLiteral("K9ZT"), QStringLiteral("ScanFile"), path("auto.scn"));
    Profile::writeInt(QStringLiteral("K9ZT"), QStringLiteral("CSV"), 0);
    view->OnFileSave();
    EXPECT_EQ(reply(10000), QByteArray("Completed"));
    EXPECT_TRUE(QFile::exists(path("auto.scn")));
    EXPECT_FALSE(QFile::exists(path("auto.csv")));
}

TEST_F(TofdSaveTest, SaveOfANewScanAsksForAFileAndAnOpenedOneWritesItsOwn) {
    show(3, 4, false);
    // Cancelled: nothing is written and the scan stays changed.
    view->OnFileSave();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Save As"));
    EXPECT_TRUE(doc->IsModified());

    answer = path("new.scn");
    view->OnFileSave();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_EQ(doc->GetPathName(), answer);
    EXPECT_FALSE(doc->IsModified());

    // Now it has a path: Save writes there without asking; a connected link that is not capturing
    // does not get in the way.
    capture(path("unused.scn"));
    link->Capture(0);
    QFile::remove(answer);
    doc->SetModified(TRUE, FALSE);
    view->OnFileSave();
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(QFile::exists(answer));
    EXPECT_FALSE(QFile::exists(path("unused.scn")));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(reply(200).isEmpty());
}

TEST_F(TofdSaveTest, TheSaveQuestionSavesThroughTheViewsSaveAs) {
    show(3, 4, false);
    setMessageBoxResponder([](const MessageBoxCall& c) {
        return (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : messageBoxDefaultAnswer(c.type);
    });
    // Yes, then the Save As is cancelled: the scan stays open and changed.
    EXPECT_FALSE(doc->SaveModified());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Save As"));
    EXPECT_TRUE(doc->IsModified());
    // Yes and a file: the scan is written in the program's own format with its samples.
    answer = path("kept.scn");
    EXPECT_TRUE(doc->SaveModified());
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].fileName, dialogs[0].fileName) << "the proposed name both times";
    EXPECT_FALSE(doc->IsModified());
    CUTContext saved;
    ASSERT_TRUE(saved.Load(answer));
    EXPECT_TRUE(tofdtest::holdsPattern(saved, 3, 4));
}

TEST_F(TofdSaveTest, SaveAsProposesTheFirstFreeNumberedNameAndReportsAFailedWrite) {
    show(3, 4, true);
    view->OnFileSaveAs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].fileName, path("weld1.scn"));
    QFile(path("weld1.scn")).open(QIODevice::WriteOnly);
    view->OnFileSaveAs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].fileName, path("weld2.scn"));

    // A file that cannot be written: the message, and the document keeps its name and its change.
    doc->SetModified(TRUE, FALSE);
    answer = path("weld1.scn/inside.scn");
    view->OnFileSaveAs();
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, loadString(IDS_UNABLE_TO_SAVE));
    EXPECT_EQ(doc->GetPathName(), path("weld.scn"));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TofdSaveTest, SaveAsOfAPlainNameWritesAScanFileAndAsksBeforeReplacingOne) {
    show(3, 4, false);
    g_app.tofd->AddDocument(doc.get());
    // A name typed without an extension is saved as a scan file, so the Open dialog's scan filter shows it.
    answer = path("Scan1");
    EXPECT_TRUE(view->OnFileSaveAs());
    EXPECT_TRUE(QFile::exists(path("Scan1.scn")));
    EXPECT_FALSE(QFile::exists(path("Scan1")));
    EXPECT_EQ(doc->GetPathName(), path("Scan1.scn"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(messageBoxCalls().empty());

    // Saving over it again asks first; the default answer (No) leaves the file as it was.
    QFile::resize(path("Scan1.scn"), 10);
    doc->SetModified(TRUE, FALSE);
    EXPECT_FALSE(view->OnFileSaveAs());
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Scan1.scn already exists.\nDo you want to replace it?"));
    EXPECT_EQ(QFileInfo(path("Scan1.scn")).size(), 10);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TofdSaveTest, PartialSaveKeepsTheAreaAndSavesItAsTheChosenFile) {
    const int M = 8, N = 12;
    show(M, N, true);
    const CRect area(2, 3, 5, 10); // A-scans 2..4, samples 3..9

    // Cancelled: the scan is untouched.
    EXPECT_FALSE(view->PartialSave(area));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Partial Save As"));
    EXPECT_EQ(dialogs[0].fileName, path("weld(Partial).scn"));
    EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("scn"));
    EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, M);

    answer = path("part.scn");
    ASSERT_TRUE(view->PartialSave(area));
    const CUTTofd* shown = view->GetTofdRecord();
    EXPECT_EQ(shown->m_NumAscans, 3);
    EXPECT_EQ(shown->m_NumSamples, 7);
    EXPECT_EQ(doc->GetPathName(), answer);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->m_Plot.PlotWidth(), 3);

    const CUTContext saved = load(answer);
    const CUTTofd* record = recordOf(saved);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_NumAscans, 3);
    ASSERT_EQ(record->m_NumSamples, 7);
    EXPECT_TRUE(record->m_ProcessFlags & kPartialSaveFlag);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 7; ++r)
            ASSERT_EQ(record->m_pData[c * 7 + r], tofdtest::patternSample(c + 2, r + 3)) << c << "," << r;
    EXPECT_EQ(saved.GetReport()->GetText(UTFn16::kPlaceProcessing), record->MakeProcessString());
    EXPECT_TRUE(QFile::exists(path("weld.scn"))) << "the whole scan's file stays";
}

TEST_F(TofdSaveTest, TheScanCsvOfAnAreaOrOfTheVisibleData) {
    const int M = 4, N = 3;
    show(M, N, true);
    const CRect area(1, 1, 3, 2);
    ASSERT_TRUE(view->WriteCsv(path("area.csv"), &area));
    QFile f(path("area.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::number(tofdtest::patternSample(1, 1)) + ',' +
                               QByteArray::number(tofdtest::patternSample(2, 1)) + "\r\n");
    ASSERT_TRUE(view->WriteCsv(path("all.csv")));
    QFile all(path("all.csv"));
    ASSERT_TRUE(all.open(QIODevice::ReadOnly));
    EXPECT_EQ(all.readAll().count('\n'), N);
    EXPECT_FALSE(view->WriteCsv(path("missing/dir/x.csv")));
}

} // namespace
