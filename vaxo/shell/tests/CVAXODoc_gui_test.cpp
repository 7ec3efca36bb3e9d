// The scan document: the scan file through the document, refused files with their texts and
// nothing half-loaded, report mode's exit code, titles, the overwrite check and the set-up recorded
// at the end of the program.
#include "ShellTestApp.h"

#include "shell/CDocManagerEx.h"

#include "parsova/CFileObject.h"
#include "platform/CommandLine.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// gtest finds this overload by argument-dependent lookup. QString lives in the global namespace,
// so the function has to stay outside the unnamed namespace below, or failures would not print
// through it.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// A plug-in object that cannot write its format back.
class ReadOnlyFormat : public CFileObject {
public:
    // The overrides do no more than make the class concrete. Each returns null without touching
    // its arguments, and the overwrite test needs only an attached object that is not a
    // CVAXOFileObject.
    const char* Export(const char*, CUTContext*, UTFn4*, UTFn1*) override { return nullptr; }
    const char* FFFn3(QFile&) override { return nullptr; }
    const char* FFFn3(const char*) override { return nullptr; }
    const char* FFFn5(QFile&) override { return nullptr; }
    const char* FFFn5(const char*) override { return nullptr; }
};

// The application object is shared by the tests in this program, so whatever one test changes on
// it is seen by the next. SetUp puts back report mode, exit code and the two flags. Viewer mode
// and the document templates are not reset there, so tests that touch them have to deal with that
// themselves.
class ScanDocument : public ::testing::Test {
protected:
    void SetUp() override {
        app = &ShellTestApp::get();
        ASSERT_TRUE(dir.isValid());
        app->Report(FALSE);
        app->SetExitCode(0);
        app->shuttingDown = FALSE;
        app->skippingAscans = FALSE;
        clearMessageBoxCalls();
        // Until a test installs its own responder, each box is answered with the default that goes
        // with its type, so no test waits for an operator.
        setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
    }
    // Some tests install a lambda that captures their locals by reference. It has to be gone
    // before a later test can raise a message box.
    void TearDown() override { setMessageBoxResponder({}); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A document of a technique holding peaks, A-scans and TOFD samples.
    static void fill(CVAXODoc& doc, int technique) {
        // The ASSERT macros below return from the enclosing function, so fill has to be void. A
        // failed one leaves fill only, and the calling test carries on.
        doc.GetUTContext()->SetupDefaults(technique);
        doc.GetUTContext()->SetDefaultTofdColours(128);
        // An offset chosen here so that the round trip can tell a colour table read from the file
        // from one that was merely set up; it is compared with 116 after loading.
        doc.GetUTContext()->GetTofdColourTable()->SetPaletteOffset(116);
        UTFn4* peaks = doc.GetPeaks();
        // The extent fits the 40 peaks added below, which lie on a grid of 10 by 4. Peak 23, for
        // example, gets amplitude 23 at x = 3 and y = 2.
        peaks->m_XEnd = 10.0f;
        peaks->m_YEnd = 4.0f;
        for (int i = 0; i < 40; ++i) {
            UTFn2 p{};
            p.m_ChannelID = 1;
            p.m_Amplitude = uint8_t(i);
            p.m_PlateX = float(i % 10);
            p.m_PlateY = float(i / 10);
            ASSERT_NE(peaks->Add(p), nullptr);
        }
        // Three records that differ in sample 5, which holds 1, 2 and 3. The round trip expects a
        // count of exactly three.
        for (int i = 0; i < 3; ++i) {
            AscanRecord* r = doc.GetAscans()->Add(64);
            ASSERT_NE(r, nullptr);
            r->Samples()[5] = int8_t(i + 1);
        }
        UTFn7* ch = doc.GetUTContext()->GetChannel(doc.GetUTContext()->GetChannelID(0));
        ASSERT_NE(ch, nullptr);
        CUTTofd* tofd = ch->CreateTofdInfo();
        // Any earlier sample buffer is released first, because the pointer is overwritten below
        // and the old block would otherwise be lost.
        tofd->FreeSamples();
        tofd->m_NumAscans = 2;
        tofd->m_NumSamples = 8;
        // The size must agree with the two counts above: 2 A-scans of 8 one-byte samples are 16
        // bytes. The block comes from calloc and is left to the TOFD record.
        tofd->m_pData = static_cast<int8_t*>(calloc(16, 1));
        tofd->m_pData[3] = 9;
    }

    ShellTestApp* app = nullptr;
    QTemporaryDir dir;
};

TEST_F(ScanDocument, ScanFileRoundTripThroughTheDocument) {
    CVAXODoc saved;
    fill(saved, 0);
    ASSERT_TRUE(saved.SaveFile(path("r.scn")));
    // After a save the document may count as changed only if its modified flag is set; a
    // difference in the settings alone must not remain.
    EXPECT_FALSE(saved.IsChanged() && !saved.IsModified());
    // Saving stores the CRC of the settings in the document. That stored value is the baseline
    // against which later changes show up.
    EXPECT_EQ(saved.GetCRC(), saved.GetUTContext()->CRC());

    CVAXODoc doc;
    // LoadFile returns null on success and the error text otherwise. The second argument selects
    // the scan data; the settings-only load further down passes FALSE for it.
    ASSERT_EQ(doc.LoadFile(path("r.scn"), TRUE, TRUE), nullptr);
    EXPECT_EQ(doc.GetUTContext()->CRC(), saved.GetUTContext()->CRC());
    EXPECT_EQ(doc.GetAscans()->GetCount(), 3);
    EXPECT_FALSE(doc.GetPeaks()->IsEmpty());
    EXPECT_EQ(doc.GetPeaks()->m_NumRows, saved.GetPeaks()->m_NumRows);
    EXPECT_EQ(CVAXODoc::GetLastLoadMessage(), nullptr);
    EXPECT_FALSE(doc.IsChanged());
    // The TOFD table is there with its palette offset.
    EXPECT_EQ(doc.GetUTContext()->GetTofdColourTable()->GetPaletteOffset(), 116);

    // Settings only: no scan data and no TOFD samples.
    CVAXODoc settings;
    ASSERT_EQ(settings.LoadFile(path("r.scn"), FALSE, TRUE), nullptr);
    EXPECT_TRUE(settings.GetPeaks()->IsEmpty());
    EXPECT_TRUE(settings.GetAscans()->IsEmpty());
    const UTFn7* ch = settings.GetUTContext()->GetChannel(settings.GetUTContext()->GetChannelID(0));
    ASSERT_NE(ch->GetTofdInfo(), nullptr);
    // The TOFD record itself survives a settings-only load, but its sample pointer and A-scan
    // count are both cleared, so no count is left that promises samples which are not there.
    EXPECT_EQ(ch->GetTofdInfo()->m_pData, nullptr);
    EXPECT_EQ(ch->GetTofdInfo()->m_NumAscans, 0);
}

TEST_F(ScanDocument, AFailedSaveKeepsTheOldFileAndCountsAsUnsaved) {
    CVAXODoc doc;
    fill(doc, 0);
    ASSERT_TRUE(doc.SaveFile(path("k.scn")));
    QFile f(path("k.scn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // This makes the settings differ from those stored by the first save, so the document has
    // something unsaved when the next save fails.
    doc.GetUTContext()->SetSystemPrf(321);
    // The folder "missing" was never created, so the file cannot be opened for writing. The failed
    // attempt must not take over the new CRC, otherwise IsChanged would report the edit as saved.
    EXPECT_FALSE(doc.SaveFile(path("missing/k.scn")));
    EXPECT_TRUE(doc.IsChanged());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(ScanDocument, RefusedFilesGiveTheirTextAndLoadNothing) {
    app->addTemplates();
    // An own scan file whose peak block is cut short.
    CVAXODoc whole;
    fill(whole, 0);
    ASSERT_TRUE(whole.SaveFile(path("cut.scn")));
    QFile cut(path("cut.scn"));
    // The offset is read from the intact file, and the cut then falls 10 bytes into the block. The
    // settings can still be read, which is why the expected text is the peak error and not the
    // settings error.
    const qint64 peakAt = CUTContext::GetFileOffset(path("cut.scn"), 30);
    ASSERT_GT(peakAt, 0);
    ASSERT_TRUE(cut.resize(peakAt + 10));
    // An own file whose settings part is damaged.
    writeOwnFile(path("bad.scn"), 0);
    QFile bad(path("bad.scn"));
    // Only the header and 20 more bytes stay, so the file is still recognised as an own one but
    // its settings cannot be loaded.
    ASSERT_TRUE(bad.resize(CUTContext::kHeaderSize + 20));
    // The carriage return comes back as a space in the message, "ABCD more", so the quoted header
    // stays on one line. The empty file below has no header to quote and gets the text without
    // that part.
    writeBytes(path("abcd.dat"), "ABCD\rmore");
    writeBytes(path("empty.dat"), "");

    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"none.scn", path("none.scn") + " does not exist!"},
        {"abcd.dat", "Import library(s) do not support the specified file type\n\n[Header: ABCD more]"},
        {"empty.dat", "Import library(s) do not support the specified file type"},
        {"bad.scn", "Error loading scan/settings file"},
        {"cut.scn", "Peak data error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVAXODoc doc;
        // The document is filled before each load, so the checks can tell what a refused file
        // leaves alone from what it clears.
        fill(doc, 11);
        const DWORD crc = doc.GetUTContext()->CRC();
        const char* error = doc.LoadFile(path(c.name), TRUE, TRUE);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(QString::fromUtf8(error), c.text);
        // Both sides are char pointers, so this compares addresses: the message kept for later is
        // the very one returned, not a copy.
        EXPECT_EQ(CVAXODoc::GetLastLoadMessage(), error);
        // The old settings survive a refused file: the CRC is the same and the technique is still
        // the 11 from fill. The old peaks and A-scans do not; they are gone afterwards.
        EXPECT_EQ(doc.GetUTContext()->CRC(), crc);
        EXPECT_EQ(int(doc.GetUTContext()->GetTechnique()), 11);
        EXPECT_TRUE(doc.GetPeaks()->IsEmpty());
        EXPECT_TRUE(doc.GetAscans()->IsEmpty());
        // This holds if the file object is null or a CVAXOFileObject, since the cast then gives
        // back the same pointer. A plug-in's object left behind by the failed load would make the
        // cast null and fail the check.
        EXPECT_EQ(doc.GetFileObject(), dynamic_cast<CVAXOFileObject*>(doc.GetFileObject()));
    }
}

TEST_F(ScanDocument, AFileThatDoesNotOpenIsShownOrSetsExitCode100InReportMode) {
    const QString missing = path("gone.scn");
    {
        // Outside report mode the operator gets one message box and the exit code stays 0.
        CVAXODoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(missing));
        ASSERT_EQ(messageBoxCalls().size(), 1u);
        EXPECT_EQ(messageBoxCalls()[0].text, missing + " does not exist!");
        EXPECT_EQ(app->GetExitCode(), 0);
    }
    clearMessageBoxCalls();
    // In report mode nobody is there to answer a box, so the failure goes into the exit code and
    // no box may appear.
    app->Report(TRUE);
    {
        CVAXODoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(missing));
        EXPECT_EQ(app->GetExitCode(), kExitCodeLoadFailed);
        EXPECT_TRUE(messageBoxCalls().empty());
    }
    // The report command line's shell command ends start-up with that code.
    app->SetExitCode(0);
    // Templates stay in the shared application from one test to the next, so they are added only
    // if no earlier test has done so.
    if (app->docTemplates().empty())
        app->addTemplates();
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = missing;
    EXPECT_FALSE(app->ProcessShellCommand(info));
    EXPECT_EQ(app->GetExitCode(), kExitCodeLoadFailed);
    EXPECT_TRUE(messageBoxCalls().empty());
    app->Report(FALSE);
}

TEST_F(ScanDocument, OpeningStopsATimerLiveAscanAndReadsSettingsFilesWithoutScanData) {
    writeOwnFile(path("o.set"), 3);
    // The counter belongs to the shared application and may already be above zero, so the test
    // compares with its value before opening.
    const int stops = app->liveStops;
    CVAXODoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path("o.set")));
    EXPECT_EQ(app->liveStops, stops + 1);
    // Opening has to restart what it stopped. Equal totals mean that no stop was left without its
    // restart.
    EXPECT_EQ(app->liveRestarts, app->liveStops);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.IsChanged());
    EXPECT_EQ(int(doc.GetUTContext()->GetTechnique()), 3);
}

TEST_F(ScanDocument, ViewerRefusesSettingsFilesAndReportModeKeepsNoRecentFiles) {
    writeOwnFile(path("v.set"), 0);
    app->setViewer(TRUE);
    {
        CVAXODoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path("v.set")));
    }
    // SetUp does not reset viewer mode, so it is switched off here at once, before any check that
    // could end the test.
    app->setViewer(FALSE);
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, "Operation not supported by Viewer!");

    CVAXODoc doc;
    app->Report(TRUE);
    // TRUE asks for the path to be added to the recent files. Report mode overrides that request,
    // and the same call works again once the mode is off.
    doc.SetPathName(path("report.scn"), TRUE);
    EXPECT_FALSE(app->recentFiles().contains(path("report.scn")));
    app->Report(FALSE);
    doc.SetPathName(path("shown.scn"), TRUE);
    EXPECT_TRUE(app->recentFiles().contains(path("shown.scn")));
}

TEST_F(ScanDocument, TitleCarriesOneStarWhileModified) {
    CVAXODoc doc;
    doc.SetTitle("Scan.scn");
    EXPECT_EQ(doc.GetTitle(), "Scan.scn");
    doc.SetModified(TRUE, TRUE);
    EXPECT_EQ(doc.GetTitle(), "Scan.scn*");
    // The title already ends in a star while the document is modified, and a second one must not
    // be added.
    doc.SetTitle("Scan.scn*");
    EXPECT_EQ(doc.GetTitle(), "Scan.scn*");
    doc.SetModified(FALSE, TRUE);
    // On an unmodified document a star in the given title is taken as it stands. Setting the
    // modified flag afterwards still leaves just the one.
    doc.SetTitle("Other*");
    EXPECT_EQ(doc.GetTitle(), "Other*");
    doc.SetModified(TRUE, FALSE);
    EXPECT_EQ(doc.GetTitle(), "Other*");
}

TEST_F(ScanDocument, OverwritingAnImportedFileAsksFirst) {
    // Declared before the document so that it is destroyed after it, because the document is
    // handed its address.
    ReadOnlyFormat readOnly;
    writeBytes(path("imp.dat"), "x");
    CVAXODoc doc;
    // The check compares against the document's own path, so this must be set to the imported file
    // first. Without a file object the answer is still FALSE.
    doc.SetPathName(path("imp.dat"), FALSE);
    EXPECT_FALSE(doc.ConfirmOverwriteImported(path("imp.dat"), TRUE)); // no file object
    doc.SetFileObject(&readOnly);
    // TRUE means that the path is the imported file and must not simply be overwritten. With FALSE
    // as second argument the match alone decides; with TRUE the operator's answer does.
    EXPECT_TRUE(doc.ConfirmOverwriteImported(path("imp.dat"), FALSE));
    EXPECT_FALSE(doc.ConfirmOverwriteImported(path("IMP.dat"), FALSE)); // case counts
    EXPECT_FALSE(doc.ConfirmOverwriteImported(path("new.dat"), TRUE));  // no such file
    // Cancel leaves the result TRUE, so the caller has to stop. OK turns it into FALSE and the
    // save may go on.
    setMessageBoxResponder([](const MessageBoxCall&) { return IDCANCEL; });
    EXPECT_TRUE(doc.ConfirmOverwriteImported(path("imp.dat"), TRUE));
    setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
    EXPECT_FALSE(doc.ConfirmOverwriteImported(path("imp.dat"), TRUE));
    ASSERT_FALSE(messageBoxCalls().empty());
    EXPECT_TRUE(messageBoxCalls().back().text.contains("re-saved in Vaxo format"));

    // Saving through the save question asks the same before the file is overwritten.
    doc.GetUTContext()->SetupDefaults(0);
    clearMessageBoxCalls();
    // Two different boxes appear in turn, told apart by their buttons: Yes to the question whether
    // to save, then Cancel to the overwrite warning. SaveModified must fail and the single byte
    // "x" must still be in the file.
    setMessageBoxResponder(
        [](const MessageBoxCall& c) { return (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDCANCEL; });
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(messageBoxCalls().size(), 2u);
    QFile kept(path("imp.dat"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "x");
    kept.close();
    setMessageBoxResponder(
        [](const MessageBoxCall& c) { return (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK; });
    EXPECT_TRUE(doc.SaveModified());
    // Once saved in the program's own format the file is no longer an imported one, so the
    // document drops the plug-in's object and later saves need no warning.
    EXPECT_EQ(doc.GetFileObject(), nullptr);
    CUTContext written;
    EXPECT_TRUE(written.Load(path("imp.dat")));
}

TEST_F(ScanDocument, ReportVelocitiesAndTofdRecords) {
    CVAXODoc doc;
    doc.GetUTContext()->SetupDefaults(0);
    // Velocities are rounded to whole metres per second, not cut off: 5920.4 gives 5920, and
    // 3239.6 gives 3240.
    doc.GetUTContext()->GetSystemInfo()->SetCompVel(5920.4f);
    doc.GetUTContext()->GetSystemInfo()->SetShearVel(3239.6f);
    EXPECT_TRUE(doc.FillReportVelocities());
    EXPECT_EQ(doc.GetUTContext()->GetReport()->GetTextAt(112), "5920 m/s");
    EXPECT_EQ(doc.GetUTContext()->GetReport()->GetTextAt(116), "3240 m/s");

    CUTContext* c = doc.GetUTContext();
    c->GetGeometry()->SetThickness(31.5f);
    UTFn7* ch = c->GetChannel(c->GetChannelID(0));
    ch->CreateTofdInfo();
    ch->SetVelocity(6100.0f);
    // The probe separation is twice the distance of the transmitter from the centre, without its
    // sign: an offset of -22.5 gives 45.
    ch->GetTxProbeInfo()->SetOffsetX(-22.5f);
    doc.UpdateTofdInfo();
    const CUTTofd* tofd = ch->GetTofdInfo();
    EXPECT_FLOAT_EQ(tofd->m_Thickness, 31.5f);
    EXPECT_FLOAT_EQ(tofd->m_Velocity, 6100.0f);
    EXPECT_FLOAT_EQ(tofd->m_ProbeSeparation, 45.0f);
    EXPECT_FLOAT_EQ(tofd->m_DigFreq, ch->GetDigFreq());
    const CUTGate* g = ch->GetGate(1);
    ASSERT_NE(g, nullptr);
    // The time of the first sample is the start of gate 1, so that gate must exist before the
    // record can be checked.
    EXPECT_FLOAT_EQ(tofd->m_FirstSampleTime, g->GetGateStart());
}

TEST_F(ScanDocument, TheEndOfTheProgramRecordsTheSetup) {
    if (app->docTemplates().empty())
        app->addTemplates();
    DocTemplate* settings = app->GetSettingsTemplate();
    ASSERT_NE(settings, nullptr);
    app->shuttingDown = TRUE;
    const QString defaultSetup = CVAXODoc::DefaultSetupPath();
    // An earlier run may have left either a folder or a file at this path. The first call clears a
    // folder, the second a file.
    QDir(defaultSetup).removeRecursively();
    QFile::remove(defaultSetup);
    // A marker value: finding it unchanged shows that closing a document did not record anything.
    Profile::writeString("Settings", "LastSetup", "before");

    // Creates a document through the settings template, brings it into the named or the unnamed
    // state, and closes it the way the program does at its end: SaveModified first, then
    // OnCloseDocument.
    const auto closeSettings = [&](const QString& pathName) {
        auto* doc = static_cast<CVAXODoc*>(settings->CreateNewDocument());
        doc->GetUTContext()->SetupDefaults(1);
        if (!pathName.isEmpty())
            doc->SetPathName(pathName, FALSE);
        else
            doc->SetModifiedFlag(TRUE);
        // A named set-up gets its present CRC as the stored one and so counts as unchanged. The
        // unnamed one gets 0 besides its modified flag.
        doc->SetCRC(pathName.isEmpty() ? 0 : doc->GetUTContext()->CRC());
        // Unnamed set-ups are not asked about now, whether changed or not.
        EXPECT_TRUE(doc->SaveModified());
        doc->OnCloseDocument();
    };
    // A named set-up of another kind is not recorded; a settings file is.
    closeSettings(path("scan.scn"));
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), "before");
    closeSettings(path("mine.set"));
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), path("mine.set"));
    // An unnamed one becomes the default set-up in the user's data folder.
    closeSettings(QString());
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), defaultSetup);
    EXPECT_TRUE(defaultSetup.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    CUTContext back;
    EXPECT_TRUE(back.Load(defaultSetup));
    EXPECT_EQ(int(back.GetTechnique()), 1);
    // No box may have appeared up to here. The check for exactly one box below relies on this, as
    // the list is not cleared in between.
    for (const MessageBoxCall& c : messageBoxCalls())
        ADD_FAILURE() << c.text.toStdString();
    // When it cannot be written, the operator is told and the last set-up stays.
    QFile::remove(defaultSetup);
    // A folder in place of the file makes writing the default set-up fail.
    ASSERT_TRUE(QDir().mkpath(defaultSetup));
    Profile::writeString("Settings", "LastSetup", "before");
    closeSettings(QString());
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), "before");
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_TRUE(messageBoxCalls()[0].text.startsWith("Unable to save the file."));
    // The folder must go again, or it would block the default set-up for whatever runs next.
    QDir().rmdir(defaultSetup);
    app->shuttingDown = FALSE;
}

TEST_F(ScanDocument, AtTheEndAnUnnamedScanHoldingDataIsAskedAbout) {
    app->shuttingDown = TRUE;
    int questions = 0;
    QString question;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        // Only boxes with Yes, No and Cancel count as save questions; the comparison adds 1 or 0.
        questions += (c.type & MB_TYPEMASK) == MB_YESNOCANCEL;
        question = c.text;
        return IDCANCEL;
    });
    CVAXODoc setup;
    setup.GetUTContext()->SetupDefaults(0);
    // Modified but without scan data: at the end of the program this is not worth a question.
    setup.SetModifiedFlag(TRUE);
    EXPECT_FALSE(setup.HoldsScanData());
    EXPECT_TRUE(setup.SaveModified()) << "an unnamed set-up becomes the default set-up instead";
    EXPECT_EQ(questions, 0);

    CVAXODoc scan;
    // Peaks and A-scans make the difference here. The document is just as unnamed, but its data
    // would be lost, so the operator is asked.
    fill(scan, 0);
    scan.SetTitle("Scan1");
    scan.SetModified(TRUE, TRUE);
    ASSERT_EQ(scan.GetTitle(), "Scan1*");
    EXPECT_TRUE(scan.HoldsScanData());
    EXPECT_FALSE(scan.SaveModified()) << "Cancel keeps the program open";
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(question, "Do you wish to save the changes to Scan1?") << "the title's mark is no part of the name";
    app->shuttingDown = FALSE;
}

} // namespace
