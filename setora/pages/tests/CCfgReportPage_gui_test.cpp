// The report page in the settings view's sheet and in a modal one: each text in its place of the
// report record, the date read back whatever form it was stored in, and the edit-labels mode on a
// print header.
#include "PageHost.h"

#include "setora/pages/CCfgReportPage.h"

#include "outside/docuvo/CPrintHeader.h"
#include "platform/Profile.h"
#include "setora/controls/CfgHelpText.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

using ReportRules::fields;
using ReportRules::kFieldCount;

// Opens the report page in the host's modeless sheet and reaches the report record that the page
// reads and writes. Tests that need a modal sheet build their own.
class ReportPage : public PageHost {
public:
    CCfgReportPage* page = nullptr;
    // A null header gives the normal mode, in which fields go to the report record. With a header
    // the page edits that header's captions instead. The record or header must be filled before
    // this call, because the page shows what it finds on opening.
    void openPage(CPrintHeader* header = nullptr) {
        page = new CCfgReportPage(header);
        open({page});
    }
    UTFn16* report() { return ctx()->GetReport(); }
};

// Runs a modal sheet holding page; inside runs once it is up and must end it.
int runModal(CCfgPropertySheet& sheet, const std::function<void()>& inside) {
    // DoModal blocks, so inside has to be queued beforehand; a zero timer fires as soon as the
    // modal loop handles events.
    QTimer::singleShot(0, &sheet, inside);
    // Ends the sheet after ten seconds if inside did not, so a failure cannot hang the test run.
    // The sheet is the timer's context object, so the call is dropped if the sheet is destroyed
    // earlier.
    QTimer::singleShot(10000, &sheet, [&] { sheet.done(-1); });
    return sheet.DoModal();
}

} // namespace

TEST_F(ReportPage, EachFieldGoesToItsPlaceAndTheVersionShowsOnlyInAModalSheet) {
    // The version and place 16 are filled beforehand to show that applying the page leaves both as
    // they were.
    report()->SetText(UTFn16::kPlaceVersion, QStringLiteral("Vaxo 0.1"));
    report()->SetText(16, QStringLiteral("page place"));
    openPage();
    EXPECT_TRUE(page->field(0)->isEnabled());
    // isVisibleTo asks whether the control itself is hidden within the page, whether or not the
    // window is on the screen.
    EXPECT_FALSE(byId<QWidget>(page, CCfgReportPage::IDC_VERSION)->isVisibleTo(page)) << "modeless";
    EXPECT_FALSE(byId<QWidget>(page, CCfgReportPage::IDC_CAPS)->isVisibleTo(page));
    EXPECT_FALSE(byId<QWidget>(page, CCfgReportPage::IDC_RESET)->isVisibleTo(page));
    // Each field gets a text with its own index, so two fields that swapped places in the record
    // would be noticed.
    for (int i = 0; i < kFieldCount; ++i)
        page->field(i)->setText(QStringLiteral("text %1").arg(i));
    page->dateEdit()->setDate(QDate(2023, 11, 2));
    apply();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(configures, 1);
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_EQ(report()->GetText(fields()[i].place), QStringLiteral("text %1").arg(i))
            << fields()[i].caption;
    // The stored text depends on the locale, so it is compared as a date after parsing.
    EXPECT_EQ(ReportRules::ParseDate(report()->GetText(UTFn16::kPlaceDate)).date(), QDate(2023, 11, 2));
    EXPECT_EQ(report()->GetText(16), QStringLiteral("page place")) << "a place the page does not use";
    EXPECT_EQ(report()->GetText(UTFn16::kPlaceVersion), QStringLiteral("Vaxo 0.1"));

    // In a modal sheet the version shows, read-only.
    sheet.reset();
    CCfgPropertySheet modal(QStringLiteral("Report"), nullptr);
    auto* inModal = new CCfgReportPage;
    modal.AddPage(inModal);
    // Both results are copied out while the sheet is up, because isVisible is false once the
    // window has closed. If the lambda does not run, shown stays false and the test fails.
    QString version;
    bool shown = false;
    runModal(modal, [&] {
        auto* v = byId<QLineEdit>(inModal, CCfgReportPage::IDC_VERSION);
        shown = v->isVisible();
        version = v->text();
        modal.EndDialog(Cfg::IdCancel);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(version, QStringLiteral("Vaxo 0.1"));
}

TEST_F(ReportPage, StoredDatesAreShownAndAnUnreadableOneIsKeptUnlessTheOperatorSetsADate) {
    const QDate march5(2024, 3, 5);
    // The readable texts all mean 5 March 2024, so one expected date serves them. The last entry
    // stands for text that no parser form accepts.
    const struct {
        const char* what;
        QString stored;
        bool readable;
    } cases[] = {
        {"locale text", ReportRules::FormatDate(march5), true},
        {"ISO", QStringLiteral("2024-03-05T08:00:00"), true},
        {"run-time text", QStringLiteral("Tue Mar  5 08:00:00 2024"), true},
        {"ISO date", QStringLiteral("2024-03-05"), true},
        {"garbage", QStringLiteral("garbage"), false},
    };
    // Each round stores a text, opens a page on it, applies it untouched, then sets a date and
    // applies again. The sheet is dropped at the end of the round so that the next page reads the
    // record afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report()->SetText(UTFn16::kPlaceDate, c.stored);
        openPage();
        if (c.readable) {
            EXPECT_EQ(page->dateEdit()->date(), march5);
        }
        // Applied untouched: a readable date is written in the locale's form, garbage as it was.
        apply();
        const QString written = report()->GetText(UTFn16::kPlaceDate);
        if (c.readable)
            EXPECT_EQ(written, ReportRules::FormatDate(march5));
        else
            EXPECT_EQ(written, c.stored);
        // A date the operator sets is written whatever was stored.
        page->dateEdit()->setDate(QDate(2025, 1, 31));
        // This second apply uses the same open page. Even after garbage was kept by the first one,
        // a date set by hand must now replace it.
        apply();
        EXPECT_EQ(report()->GetText(UTFn16::kPlaceDate), ReportRules::FormatDate(QDate(2025, 1, 31)));
        sheet.reset();
    }
    // An empty date takes the date shown.
    report()->SetText(UTFn16::kPlaceDate, QString());
    // Empty text is treated differently from garbage: garbage survives an untouched apply, while
    // an empty place is filled with today's date, which the page shows for it.
    openPage();
    apply();
    EXPECT_EQ(report()->GetText(UTFn16::kPlaceDate), ReportRules::FormatDate(QDate::currentDate()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportPage, LabelsFollowTheDocumentsPrintHeader) {
    // Changes one caption before the page opens, so the labels are proved to come from this
    // document's header and not from the defaults.
    doc.GetPrintHeader()->SetCaption(2, 3, QStringLiteral("Part No."));
    openPage();
    for (int i = 0; i < kFieldCount; ++i) {
        // Row 0 marks a field without a header cell; such a field is labelled with its own caption
        // from the table.
        const ReportRules::Field& f = fields()[i];
        const QString expected =
            f.row ? doc.GetPrintHeader()->GetCaption(f.row, f.column) : QString(f.caption);
        EXPECT_EQ(page->label(i)->text(), expected) << f.caption;
    }
    // Field 8 sits at header row 2, column 3. The literal text pins that link independently of the
    // table used in the loop.
    EXPECT_EQ(page->label(8)->text(), QStringLiteral("Part No."));
}

TEST_F(ReportPage, EditLabelsEditsTheHeadersCaptionsWhichSurviveTheProfileAndReset) {
    // This header is separate from the document's own. The page is given its address, so applying
    // and resetting change this object directly.
    CPrintHeader header(CCfgDoc::m_HdrFields);
    header.SetCaption(4, 1, QStringLiteral("Wall"));
    // Place 4 belongs to a field that cannot be edited in this mode; its text is checked after the
    // apply to show that label editing does not write to the record.
    report()->SetText(4, QStringLiteral("calibration text"));
    openPage(&header);
    EXPECT_TRUE(page->IsEditLabels());
    // The four fields without a header caption cannot be edited; Reset shows.
    int disabled = 0;
    // Compares each field with its header cell and counts the disabled ones. The date has its own
    // control outside the field table, so the count is 3 and the date is checked separately.
    for (int i = 0; i < kFieldCount; ++i) {
        const ReportRules::Field& f = fields()[i];
        EXPECT_EQ(page->field(i)->isEnabled(), f.row > 0) << f.caption;
        disabled += page->field(i)->isEnabled() ? 0 : 1;
        if (f.row) {
            EXPECT_EQ(page->field(i)->text(), header.GetCaption(f.row, f.column)) << f.caption;
        }
    }
    EXPECT_EQ(disabled, 3) << "calibration, processing and remarks; the date is the fourth";
    EXPECT_FALSE(page->dateEdit()->isEnabled());
    EXPECT_TRUE(byId<QWidget>(page, CCfgReportPage::IDC_RESET)->isVisibleTo(page));
    EXPECT_FALSE(byId<QWidget>(page, CCfgReportPage::IDC_VERSION)->isVisibleTo(page));
    EXPECT_EQ(page->field(19)->text(), QStringLiteral("Wall"));

    // Fields without a header cell are skipped here, as they have no caption to receive the text.
    for (int i = 0; i < kFieldCount; ++i) {
        if (fields()[i].row)
            page->field(i)->setText(QStringLiteral("Label %1").arg(i));
    }
    apply();
    EXPECT_EQ(report()->GetText(4), QStringLiteral("calibration text")) << "the report record is left alone";
    ASSERT_TRUE(header.SaveINI(QStringLiteral("Labels")));
    // A second header reads the captions back from the profile section, so the texts compared
    // below must have passed through saving and loading, not through the first object's memory.
    CPrintHeader loaded(CCfgDoc::m_HdrFields);
    loaded.LoadINI(QStringLiteral("Labels"));
    for (int i = 0; i < kFieldCount; ++i) {
        const ReportRules::Field& f = fields()[i];
        if (f.row) {
            EXPECT_EQ(loaded.GetCaption(f.row, f.column), QStringLiteral("Label %1").arg(i)) << f.caption;
        }
    }

    // Reset needs no apply: the header already holds the default caption when the click returns,
    // and the field shows it too. A default-constructed header supplies the expected text.
    click(CCfgReportPage::IDC_RESET);
    EXPECT_EQ(header.GetCaption(4, 1), CPrintHeader().GetCaption(4, 1));
    EXPECT_EQ(page->field(19)->text(), QStringLiteral("Nom. Thick."));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ReportPage, EveryFieldAndTheDateAskForReportText) {
    QStringList shown;
    // The sink holds a reference to the local list, so it must be removed before the test returns.
    Cfg::setStatusSink([&](const QString& text) { shown << text; });
    openPage();
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_TRUE(page->SetHelpText(UINT(fields()[i].textId))) << fields()[i].caption;
    EXPECT_TRUE(page->SetHelpText(ReportRules::kDateId));
    // A control without help text returns false and sends nothing to the sink. The counts below
    // confirm this: one text for each field, one for the date and none for these two ids.
    EXPECT_FALSE(page->SetHelpText(CCfgReportPage::IDC_VERSION));
    EXPECT_FALSE(page->SetHelpText(Cfg::IdApplyNow));
    Cfg::setStatusSink(nullptr);
    EXPECT_EQ(shown.size(), kFieldCount + 1);
    EXPECT_EQ(shown.count(QStringLiteral("Enter text for the report")), kFieldCount + 1);
}
