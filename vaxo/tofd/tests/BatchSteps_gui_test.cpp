// The Report Text and Scan to Bitmap batch steps over scans made by the test, in the real application:
// a report field changed and saved (the thickness also in the geometry), an unchanged text left
// unwritten, bitmaps of TOFD scans read back by an independent reader, and an invalid output folder
// refused before the run.
#include "TofdScanFixture.h"

#include "batch/CDlgBatchModText.h"
#include "batch/CDlgBatchPalette.h"
#include "batch/CDlgBatchScan2Bmp.h"
#include "shell/AppCommandRules.h"
#include "shell/tests/OfflineAppTest.h"
#include "tofd/CTofdView.h"

#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "setora/framework/CCfgDoc.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXODoc.h"
#include "shell/CVAXODocTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Drives the batch dialogs inside the offline application and reads their results back from the
// files they leave on disk.
class BatchStepsTest : public OfflineAppTest {
protected:
    // Waits up to 20 seconds for the batch to finish. A timeout ends only this helper, so the
    // calling test still goes on to its own checks.
    void run(CDlgBatchBase& dlg) {
        dlg.OnProcess();
        ASSERT_TRUE(waitUntil([&] { return !dlg.IsRunning(); }, 20000));
    }
    // Loads the file into a fresh document, so the text comes from disk and not from the dialog.
    // The field's offset is looked up by name in the header table; an unknown name gives "?",
    // which differs from the texts expected here.
    static QString fieldText(const QString& file, const char* field) {
        CVAXODoc doc;
        EXPECT_EQ(doc.LoadFile(file, TRUE, FALSE), nullptr);
        for (int i = 0; i < CCfgDoc::HdrFieldCount(); ++i)
            if (QString::fromLatin1(CCfgDoc::m_HdrFields[i].name) == QLatin1String(field))
                return doc.GetUTContext()->GetReport()->GetTextAt(CCfgDoc::m_HdrFields[i].offset);
        return QStringLiteral("?");
    }
};

// Runs one dialog three times over the same files: with a new text, with the same text again and
// with another text. Only the first and third runs may write.
TEST_F(BatchStepsTest, ReportTextChangesTheFieldAndLeavesAnUnchangedFileUnwritten) {
    const QString a = path("a.scn");
    const QString b = path("b.scn");
    ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(20, 10), a));
    ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(20, 10), b));
    CDlgBatchModText dlg;
    dlg.OnInitDialog();
    // The offered fields: those with a place in the report record, sorted by name.
    QStringList names;
    auto* combo = dlg.findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // The exact count guards the filter on the field table; offering one more or one fewer report
    // field means changing it here.
    EXPECT_EQ(names.size(), 29);
    EXPECT_FALSE(names.contains(QStringLiteral("Filename")));
    EXPECT_FALSE(names.contains(QStringLiteral("< Blank >")));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);

    ASSERT_TRUE(dlg.SelectField(QStringLiteral("Thickness")));
    dlg.SetText(QStringLiteral("12.5 mm"));
    // The status rows follow the order in which the files are added: row 0 is a and row 1 is b.
    dlg.AddFiles({a});
    dlg.AddFiles({b});
    run(dlg);
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetStatus(1), QStringLiteral("Ok"));
    EXPECT_EQ(fieldText(a, "Thickness"), QStringLiteral("12.5 mm"));
    {
        CVAXODoc doc;
        ASSERT_EQ(doc.LoadFile(b, TRUE, FALSE), nullptr);
        // The report text "12.5 mm" must also reach the geometry as the number 12.5; this is
        // checked on the second file, so both files are known to have been changed.
        EXPECT_FLOAT_EQ(doc.GetUTContext()->GetGeometry()->GetThickness(), 12.5f);
    }
    // The same text again: nothing is written (a save would put a new file in the old one's place).
    const auto inode = [](const QString& file) {
        // Gives 0 when the file cannot be read, hence the check of the first value below: two
        // failed calls would otherwise compare as equal.
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode(a);
    ASSERT_NE(before, ino_t(0));
    run(dlg);
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ignored (no changes)"));
    EXPECT_EQ(inode(a), before);
    // A change does write it.
    dlg.SetText(QStringLiteral("13 mm"));
    run(dlg);
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_NE(inode(a), before);
    // A text without a number gives 0. Leading blanks are skipped and reading stops at the first
    // character that cannot belong to the number, so -3.25e1 followed by x is -32.5.
    EXPECT_EQ(CDlgBatchModText::LeadingNumber(QStringLiteral("abc")), 0.0f);
    EXPECT_FLOAT_EQ(CDlgBatchModText::LeadingNumber(QStringLiteral(" -3.25e1x")), -32.5f);
}

// Checks the folder refusal, the status of each file and the written pixels, which must match the
// picture the view itself makes of the same scan.
TEST_F(BatchStepsTest, ScanToBitmapWritesEachScansPictureAsAnEightBitTopDownBitmap) {
    const QString a = path("weld_a.scn");
    ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(40, 30), a));
    // This scan is never created, so its row must end as an error without spoiling the row of the
    // good one.
    const QString missing = path("gone.scn");
    CDlgBatchScan2Bmp dlg;
    dlg.OnInitDialog();
    dlg.AddFiles({a});
    dlg.AddFiles({missing});
    // A folder text of two characters is refused before the run.
    clearMessageBoxCalls();
    dlg.SetOutputFolder(TRUE, QStringLiteral("ab"));
    // Called directly, not through run, because the batch must not start: the message box has to
    // appear and the dialog has to be idle straight away.
    dlg.OnProcess();
    EXPECT_FALSE(dlg.IsRunning());
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Invalid folder - please correct and retry"));
    // Without a chosen folder the bitmap is expected beside its scan.
    dlg.SetOutputFolder(FALSE, QString());
    run(dlg);
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetStatus(1), QStringLiteral("Error"));
    const QString bmp = path("weld_a.bmp");
    ASSERT_TRUE(QFileInfo::exists(bmp));

    // The view's own picture, to compare with.
    Document* doc = app->GetTofdTemplate()->OpenDocumentFile(a, FALSE);
    ASSERT_NE(doc, nullptr);
    // The bitmap belongs to the test and does not depend on the document, which is closed before
    // the pixels are compared.
    std::unique_ptr<CVunDIB> own(dynamic_cast<CTofdView*>(doc->GetFirstView())->CreateScanBitmap(0));
    doc->OnCloseDocument();
    ASSERT_NE(own, nullptr);
    // An independent reader: header fields, the colour table and every pixel as the file holds them.
    const char* script = R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:2] == b'BM'
size, _, offset = struct.unpack('<IIi', d[2:14])
hsize, w, h, planes, bits = struct.unpack('<IiiHH', d[14:30])
assert size == len(d) and hsize == 40 and planes == 1 and bits == 8
stride = (w + 3) & ~3
table = d[54:54 + 1024]
rows = []
for y in range(-h):
    row = d[offset + y * stride: offset + y * stride + w]
    rows.append(' '.join('%02x%02x%02x' % (table[4*p+2], table[4*p+1], table[4*p]) for p in row))
print(w, h)
print('\n'.join(rows))
)";
    // The script reads the header height as negative, which marks a top-down bitmap; a positive
    // height would yield no rows and fail the line count below. Rows are padded to four bytes, so
    // a width of 41 takes 44. Colour table entries are stored blue first and are printed red
    // first.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), bmp});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("%1 %2").arg(own->DibWidth()).arg(-own->DibPixelHeight()));
    // One line for the size and one for each row; this has to hold before lines[y + 1] is used.
    ASSERT_EQ(lines.size(), own->DibPixelHeight() + 1);
    int differing = 0;
    for (int y = 0; y < own->DibPixelHeight(); ++y) {
        const QStringList pixels = lines[y + 1].split(QLatin1Char(' '));
        for (int x = 0; x < own->DibWidth(); ++x) {
            const COLORREF c = own->GetColour(x, y);
            // A COLORREF keeps red in its lowest byte, so this order matches the script's output.
            const QString want = QString::asprintf("%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            // value(x) gives an empty string past the end of a short row, which counts as a
            // difference instead of reading out of range. The differences are summed so that a
            // wrong picture gives one failure and not thousands.
            differing += pixels.value(x) != want;
        }
    }
    EXPECT_EQ(differing, 0);

    // Into a chosen folder.
    QDir().mkpath(path("bitmaps"));
    // The file list is still in the dialog, so the second run needs only the new folder.
    dlg.SetOutputFolder(TRUE, path("bitmaps"));
    run(dlg);
    EXPECT_TRUE(QFileInfo::exists(path("bitmaps/weld_a.bmp")));
}

// A file that only an import plugin can read must be refused by both steps and keep its exact
// bytes, since saving it would replace the foreign format.
TEST_F(BatchStepsTest, ReportTextAndPaletteSkipAFileAPluginReadInsteadOfOverwritingIt) {
    // The setting is written before the file objects are dropped and loaded again, so that it is
    // in place for the load.
    Profile::writeString("Settings", "Import", "PARSOVATEST");
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    ASSERT_NE(manager, nullptr);
    manager->DeleteFileObjects();
    ASSERT_TRUE(manager->LoadFileObjects(FALSE));
    const QString foreign = path("pe.tst");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("TESTFMT 3");
    }
    CUTContext setup;
    setup.SetupDefaults(UT_PULSE_ECHO);
    // The palette source is a valid setup, so that the refusal below concerns the foreign file and
    // not the source.
    ASSERT_TRUE(setup.Save(path("source.set")));

    CDlgBatchModText text;
    text.OnInitDialog();
    ASSERT_TRUE(text.SelectField(QStringLiteral("Client")));
    text.SetText(QStringLiteral("Someone else"));
    text.AddFiles({foreign});
    run(text);
    EXPECT_EQ(text.GetStatus(0), QStringLiteral("Not compatible"));

    CDlgBatchPalette palette;
    palette.OnInitDialog();
    palette.SetSource(path("source.set"));
    palette.AddFiles({foreign});
    run(palette);
    EXPECT_EQ(palette.GetStatus(0), QStringLiteral("Not compatible"));

    QFile f(foreign);
    // The status alone would not show a file that was overwritten and then reported, so the
    // content is compared too.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("TESTFMT 3"));
    // Leaves no file objects of this test behind for the tests that follow.
    manager->DeleteFileObjects();
}

} // namespace

namespace {

// Searches depth first and returns the first entry carrying the id, or null. An action that opens
// a submenu is only descended into; its own id is not compared.
QAction* menuEntry(QMenu* menu, UINT id) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = menuEntry(a->menu(), id))
                return found;
        } else if (a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// Triggers the real menu entries and recognises each dialog by the title it reports, so a wrong id
// or a missing handler shows up for that entry.
TEST_F(BatchStepsTest, TheFileMenusBatchEntriesOpenTheirDialogs) {
    auto* main = qobject_cast<QMainWindow*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    const struct {
        UINT id;
        const char* title;
    } cases[] = {{ID_BATCH_MINMAX, "Min/Max/Avg"},
                 {ID_BATCH_PALETTE, "Colour Palettes"},
                 {ID_BATCH_REPORT_TEXT, "Report Text"},
                 {ID_BATCH_SCAN_TO_BITMAP, "Scan to Bitmap"},
                 {ID_FILE_PRINT_MULTIPLE, "Print/Export Multiple Scans"}};
    for (const auto& c : cases) {
        QAction* entry = nullptr;
        // The assignment inside the condition leaves entry null after a menu without the id, so
        // the search goes on to the next one.
        for (QAction* top : main->menuBar()->actions())
            if (top->menu() && (entry = menuEntry(top->menu(), c.id)))
                break;
        ASSERT_NE(entry, nullptr) << c.id;
        // A non-interactive run closes the dialog at once and names it on stderr.
        QTemporaryFile capture;
        ASSERT_TRUE(capture.open());
        fflush(stderr);
        // The redirection works on descriptor 2 itself, so it catches output whichever way it is
        // written. The flush before it keeps older text out of the capture, and the flush after
        // the trigger gets the new text in before the saved descriptor is put back.
        const int saved = dup(2);
        dup2(capture.handle(), 2);
        entry->trigger();
        fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
        // The duplicated descriptor shares its file position with capture, which therefore stands
        // at the end of the text and has to be rewound.
        capture.seek(0);
        const QString said = QString::fromUtf8(capture.readAll());
        EXPECT_TRUE(said.contains(QStringLiteral("[dialog] %1 -> 2").arg(QLatin1String(c.title))))
            << said.toStdString();
    }
}

} // namespace
