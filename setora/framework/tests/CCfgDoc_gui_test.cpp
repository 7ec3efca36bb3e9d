// The settings document: new, open, save, the changed test and its save question, the hardware's
// capabilities, the header-field table, printing and the clipboard.
#include "setora/framework/CCfgDoc.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/MessageBox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

// A hardware object whose capabilities differ from the defaults and which counts configurations.
class CapsQuibo : public StubQuibo {
public:
    int configured = 0;
    BOOL FillCaps(CUTCaps* caps) override {
        // Seven is chosen to differ from the default, so finding it in a document shows that the
        // value came from the hardware.
        caps->Record().NumEncoders = 7;
        return TRUE;
    }
    BOOL Configure(CUTContext*) override {
        ++configured;
        return TRUE;
    }
};

// The services and the message box responder are static and shared by all documents. They are
// reset on both sides of a test because tests install lambdas that capture their own local
// objects.
class SettingsDocument : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs against a missing folder.
        ASSERT_TRUE(dir.isValid());
        clearMessageBoxCalls();
        CCfgDoc::SetServices({});
    }
    void TearDown() override {
        setMessageBoxResponder({});
        CCfgDoc::SetServices({});
    }
    // Answers every box with answer and counts the boxes.
    void answerWith(int answer) {
        setMessageBoxResponder([answer](const MessageBoxCall&) { return answer; });
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A saved settings file of a technique.
    QString savedFile(const char* name, int technique) {
        // Writes the defaults of the technique from a separate context, so no document is
        // involved. A second call with the same name replaces the file.
        CUTContext c;
        c.SetupDefaults(technique);
        EXPECT_TRUE(c.Save(path(name)));
        return path(name);
    }
    // A plain document (no template) holding the file.
    static CCfgDoc* opened(const QString& file) {
        auto* doc = new CCfgDoc;
        // Callers put the document into a unique_ptr, so it must not also delete itself when
        // closed.
        doc->m_bAutoDelete = FALSE;
        EXPECT_TRUE(doc->OnOpenDocument(file));
        // Opening is called directly here, so the path is set by hand; the save question and later
        // saves depend on it.
        doc->SetPathName(file, FALSE);
        return doc;
    }

    QTemporaryDir dir;
};

TEST_F(SettingsDocument, NewDocumentTakesTheTechniqueAndAsksToBeSaved) {
    CCfgDoc::Services s;
    s.newTechnique = [] { return 11; };
    CCfgDoc::SetServices(s);
    CCfgDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(int(doc.GetUTContext()->GetTechnique()), 11);
    // The remembered CRC already matches the new content, so the document counts as changed
    // through its modified flag and not through a difference in content.
    EXPECT_EQ(doc.GetCRC(), doc.GetUTContext()->CRC());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.IsChanged());
    answerWith(IDNO);
    // TRUE means closing may go on, not that anything was saved: answering No gives TRUE as well.
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].type, UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST_F(SettingsDocument, ChangeAndUndoLeaveTheDocumentUnchanged) {
    std::unique_ptr<CCfgDoc> doc(opened(savedFile("a.set", 0)));
    EXPECT_FALSE(doc->IsChanged());
    UTFn7* ch = doc->GetUTContext()->GetChannel(doc->GetUTContext()->GetChannelID(0));
    ASSERT_NE(ch, nullptr);
    // The original value is kept and set again later. Subtracting 6 from the raised gain could
    // leave a rounding difference and with it a different CRC.
    const float gain = ch->GetGain();
    ch->SetGain(gain + 6.0f);
    EXPECT_TRUE(doc->IsChanged());
    ch->SetGain(gain);
    EXPECT_FALSE(doc->IsChanged());
    // Cancel would make SaveModified return FALSE if a question appeared, so TRUE together with an
    // empty log shows that none was asked.
    answerWith(IDCANCEL);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(messageBoxCalls().empty());
    // The modified flag alone counts as a change.
    doc->SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc->IsChanged());
}

TEST_F(SettingsDocument, SaveQuestionAnswers) {
    struct Case {
        const char* name;
        int answer;
        bool folderMissing;
        BOOL result;
        bool written;
    } cases[] = {
        {"cancel keeps it open", IDCANCEL, false, FALSE, false},
        {"no closes without saving", IDNO, false, TRUE, false},
        {"yes saves this document", IDYES, false, TRUE, true},
        {"yes with a failing save keeps it open", IDYES, true, FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = savedFile("q.set", 0);
        std::unique_ptr<CCfgDoc> doc(opened(file));
        if (c.folderMissing)
            doc->SetPathName(path("missing/q.set"), FALSE);
        UTFn7* ch = doc->GetUTContext()->GetChannel(doc->GetUTContext()->GetChannelID(0));
        ch->SetGain(ch->GetGain() + 1.0f);
        // Taken before the question, so the file on disk can be compared with exactly the edited
        // content.
        const DWORD changedCrc = doc->GetUTContext()->CRC();
        answerWith(c.answer);
        clearMessageBoxCalls();
        EXPECT_EQ(doc->SaveModified(), c.result);
        // A failing save says so after the question.
        ASSERT_EQ(messageBoxCalls().size(), c.folderMissing ? 2u : 1u);
        EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Do you wish to save the changes to q.set?"));
        if (c.folderMissing) {
            EXPECT_TRUE(messageBoxCalls()[1].text.startsWith(QStringLiteral("Unable to save the file.")));
        }
        CUTContext onDisk;
        // Reads the original file again in every case. Only a successful Yes gives it the changed
        // CRC; the failed save must leave it as it was.
        ASSERT_TRUE(onDisk.Load(file));
        EXPECT_EQ(onDisk.CRC() == changedCrc, c.written);
        // After No the document may close but still counts as changed; only a real save resets
        // that state.
        EXPECT_EQ(doc->IsChanged() == FALSE, c.written);
    }
}

TEST_F(SettingsDocument, YesOnAnUnnamedDocumentWithoutAnOperatorKeepsItOpen) {
    CCfgDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnNewDocument());
    answerWith(IDYES);
    // No file dialog can be answered here, so nothing is saved.
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_TRUE(doc.IsChanged());
}

TEST_F(SettingsDocument, OpenTakesTheHardwareCapabilitiesWithoutCountingAChange) {
    // Declared before the document, so it is destroyed after it. The service lambda refers to this
    // object and must not be called once the test has ended.
    CapsQuibo hw;
    CCfgDoc::Services s;
    s.hardware = [&hw] { return static_cast<CQuibo*>(&hw); };
    s.hasHwNet = [] { return true; };
    CCfgDoc::SetServices(s);
    std::unique_ptr<CCfgDoc> doc(opened(savedFile("h.set", 0)));
    EXPECT_EQ(doc->GetUTCaps()->GetNumEncoders(), 7);
    // Taking over the hardware's capabilities must not look like an edit, or opening any file with
    // hardware present would lead to a save question.
    EXPECT_FALSE(doc->IsChanged());
    EXPECT_TRUE(doc->ConfigureHw());
    // A count of exactly 1 also shows that opening the file did not configure the hardware by
    // itself.
    EXPECT_EQ(hw.configured, 1);
}

TEST_F(SettingsDocument, FailedLoadsAnswerTheirText) {
    CCfgDoc doc;
    // LoadFile answers with an error text, and with null on success, so a non-null result means
    // failure.
    EXPECT_STREQ(doc.LoadFile(path("none.set")), "Error loading setup file");
    QFile f(path("junk.set"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content breaks off after its first words, so loading has to cope with a file that ends
    // too early.
    f.write("Va-xo but nothing after it");
    f.close();
    EXPECT_FALSE(doc.OnOpenDocument(path("junk.set")));
    // Opening reports failure only through its result; showing a message is left to the caller.
    EXPECT_TRUE(messageBoxCalls().empty());
    EXPECT_FALSE(doc.ConfigureHw()); // no hardware
}

TEST_F(SettingsDocument, SaveRemembersTheCrcAndClearsTheFlag) {
    CCfgDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Moves the content away from the defaults, so the reloaded CRC cannot match just because both
    // documents hold defaults.
    doc.GetUTContext()->SetSystemPrf(500);
    ASSERT_TRUE(doc.OnSaveDocument(path("s.set")));
    EXPECT_FALSE(doc.IsChanged());
    CCfgDoc again;
    ASSERT_EQ(again.LoadFile(path("s.set")), nullptr);
    // The CRC survives the trip through the file, so a saved and reopened document starts out
    // unchanged.
    EXPECT_EQ(again.GetCRC(), doc.GetCRC());
    EXPECT_FALSE(doc.SaveFile(path("missing/s.set")));
    // Emptying the document also resets the remembered CRC to 0.
    again.DeleteContents();
    EXPECT_EQ(again.GetCRC(), 0u);
}

TEST_F(SettingsDocument, HeaderFieldTable) {
    ASSERT_EQ(CCfgDoc::HdrFieldCount(), 32);
    // The entry after the 32 counted ones has a null name and ends the table, so a new field has
    // to go in before it and the counts here must follow.
    EXPECT_EQ(CCfgDoc::m_HdrFields[32].name, nullptr);
    int offered = 0;
    int standoff = -1, scanner = -1;
    for (int i = 0; i < CCfgDoc::HdrFieldCount(); ++i) {
        const PrintHeaderField& f = CCfgDoc::m_HdrFields[i];
        offered += CCfgDoc::IsOfferedHdrField(i) ? 1 : 0;
        // Wrapped in QByteArray to compare the characters; comparing the plain pointers would test
        // addresses.
        if (QByteArray(f.name) == "Standoff")
            standoff = f.offset;
        if (QByteArray(f.name) == "Scanner")
            scanner = f.offset;
    }
    // "< Blank >", "Filename" and "Pathname" are not offered.
    EXPECT_EQ(offered, 29);
    // Two names share offset 92, so an offset alone does not identify a field.
    EXPECT_EQ(standoff, 92);
    EXPECT_EQ(scanner, 92);
    EXPECT_FALSE(CCfgDoc::IsOfferedHdrField(0));
    CCfgDoc doc;
    // Compares addresses: the header refers to the static table itself and not to a copy.
    EXPECT_EQ(doc.GetPrintHeader()->GetFields(), CCfgDoc::m_HdrFields);
}

TEST_F(SettingsDocument, PrintsIntoAPdfPageAndNotAtHeightOne) {
    CCfgDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The painter and then the writer are destroyed on return, so the PDF is complete before its
    // size is read. PrintReport gives 0 when the page was printed.
    const auto printed = [&](const QString& file, const CCfgDocPrint::PageRect& page) {
        QPdfWriter pdf(file);
        pdf.setResolution(1200);
        QPainter p(&pdf);
        return doc.PrintReport(p, page);
    };
    // An A4 page, y upwards, in the writer's units.
    EXPECT_EQ(printed(path("page.pdf"), {0, 14000, 9900, 0}), 0);
    // A page one unit high has no room for text and gives 1 instead of 0.
    EXPECT_EQ(printed(path("blank.pdf"), {0, 1, 1, 0}), 1);
    // Even a blank PDF has some size, so the printed one must be larger by a clear margin to show
    // that text was drawn.
    EXPECT_GT(QFileInfo(path("page.pdf")).size(), QFileInfo(path("blank.pdf")).size() + 1000);
}

TEST_F(SettingsDocument, ClipboardHoldsTheListingWithCrLf) {
    CCfgDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.CopySettingsToClipboard(nullptr));
    QString listing;
    doc.GetUTContext()->Print(listing);
    // Reads the raw bytes from the clipboard, since the line ends are what is being checked.
    const QByteArray got = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
    EXPECT_FALSE(got.isEmpty());
    EXPECT_EQ(got.count('\n'), listing.count(QLatin1Char('\n')));
    // Equal counts mean that each line feed has its carriage return; with the check before it, no
    // line was added or lost.
    EXPECT_EQ(got.count("\r\n"), got.count('\n'));
}

} // namespace
