/*
 * Shows and saves either the texts of the context's report record or, when built on a print
 * header, that header's captions. IsEditLabels picks the path in loading, saving and activation.
 * Both paths go through m_texts, which UpdateData copies to and from the controls, so a load fills
 * the members first and a save calls UpdateData(true) before reading them. The date has its own
 * state, so that a stored text the page cannot read survives a save until the operator picks a
 * date.
 */
#include "CCfgReportPage.h"

#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/dialogs/CDlgCapabilities.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CPrintHeader.h"
#include "platform/StringTable.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

const StringTableRegistrar g_strings{
    {CCfgReportPage::IDS_REPORT_HELP, "Enter text for the report"},
    {CCfgReportPage::IDC_RESET, "Reset the report fields to their defaults"},
};

using ReportRules::Field;

// The fields that stay on the page in edit-labels mode only as texts: they have no header caption.
bool hasCaption(const Field& f) {
    // Rows and columns count from 1, so row 0 marks a field with no place in the header grid.
    return f.row > 0;
}

} // namespace

// m_dateValid is computed from m_date, so m_date must stay declared before it in the class. The
// header is kept as a bare pointer that the page does not delete, and it has to outlive the page.
CCfgReportPage::CCfgReportPage(CPrintHeader* header, QWidget* parent)
    : CCfgPropertyPage(IDD_REPORT_PAGE, parent), m_date(QDateTime::currentDateTime()),
      m_dateValid(m_date.isValid()), m_pHeader(header) {
    setWindowTitle(QStringLiteral("Report"));
    build();
}

void CCfgReportPage::build() {
    using Cfg::makeControl;
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount; ++i) {
        m_labels[i] = makeControl<QLabel>(QString::fromLatin1(fs[i].caption), this, fs[i].labelId);
        m_edits[i] = makeControl<QLineEdit>(this, fs[i].textId);
        m_labels[i]->setBuddy(m_edits[i]);
    }
    m_dateLabel = makeControl<QLabel>(QStringLiteral("Date"), this, int(ReportRules::kDateLabelId));
    m_dateEdit = makeControl<QDateEdit>(this, int(ReportRules::kDateId));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(ReportRules::DateFormat());
    m_dateLabel->setBuddy(m_dateEdit);
    // setDate emits dateChanged for changes made by the program as well. Without the m_loading
    // test, loading a record would look like a choice by the operator, and a save would then
    // overwrite an unreadable stored date.
    connect(m_dateEdit, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            m_dateTouched = true;
    });
    m_versionLabel = makeControl<QLabel>(QStringLiteral("Version"), this, int(IDC_VERSION_LABEL));
    m_version = makeControl<QLineEdit>(this, int(IDC_VERSION));
    m_version->setReadOnly(true);

    auto* grid = new QGridLayout(this);
    // The header's six rows of three columns, as the print header places them.
    for (int i = 0; i < ReportRules::kFieldCount; ++i) {
        if (!hasCaption(fs[i]))
            continue;
        // Each header column takes two grid columns, label then edit: header row 2, column 3 lands
        // in grid row 1, columns 4 and 5.
        grid->addWidget(m_labels[i], fs[i].row - 1, (fs[i].column - 1) * 2);
        grid->addWidget(m_edits[i], fs[i].row - 1, (fs[i].column - 1) * 2 + 1);
    }
    // The header fields fill grid rows 0 to 5, so this is the first free row.
    int row = 6;
    // Finds a field's index by its label id. An id that is not in the table gives 0, the first
    // field, so the three ids used below must match the table in ReportRules.
    const auto fieldOf = [fs](int labelId) {
        for (int i = 0; i < ReportRules::kFieldCount; ++i) {
            if (fs[i].labelId == labelId)
                return i;
        }
        return 0;
    };
    const int calibration = fieldOf(12217), processing = fieldOf(12224), remarks = fieldOf(12226);
    grid->addWidget(m_labels[calibration], row, 0);
    grid->addWidget(m_edits[calibration], row, 1);
    grid->addWidget(m_labels[processing], row, 2);
    grid->addWidget(m_edits[processing], row, 3);
    grid->addWidget(m_dateLabel, row, 4);
    grid->addWidget(m_dateEdit, row, 5);
    ++row;
    grid->addWidget(m_labels[remarks], row, 0);
    grid->addWidget(m_edits[remarks], row, 1, 1, 5);
    ++row;
    grid->addWidget(m_versionLabel, row, 0);
    grid->addWidget(m_version, row, 1, 1, 5);
    ++row;

    auto* buttons = new QHBoxLayout;
    m_reset = makeControl<QPushButton>(QStringLiteral("Reset"), this, int(IDC_RESET));
    m_caps = makeControl<QPushButton>(QStringLiteral("Caps"), this, int(IDC_CAPS));
    buttons->addWidget(m_reset);
    buttons->addWidget(m_caps);
    Cfg::addApplyClose(this, buttons);
    // In a dialog Qt lets Enter press an auto-default button; with this off, Enter in a text field
    // does not set off Reset or Caps.
    for (QPushButton* b : {m_reset, m_caps})
        b->setAutoDefault(false);
    grid->addLayout(buttons, row, 0, 1, 6);
    grid->setRowStretch(row + 1, 1);
    // Columns 1, 3 and 5 hold the edits and share the spare width, while the labels keep their
    // natural size.
    for (int c = 1; c < 6; c += 2)
        grid->setColumnStretch(c, 1);
}

BOOL CCfgReportPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    m_caps->hide();
    const Field* fs = ReportRules::fields();
    // Fields without a caption have nothing to edit in this mode, so they and the date are greyed
    // but keep their places in the layout.
    if (IsEditLabels()) {
        for (int i = 0; i < ReportRules::kFieldCount; ++i) {
            if (!hasCaption(fs[i])) {
                m_labels[i]->setEnabled(false);
                m_edits[i]->setEnabled(false);
            }
        }
        m_dateLabel->setEnabled(false);
        m_dateEdit->setEnabled(false);
        m_versionLabel->hide();
        m_version->hide();
        m_reset->show();
        m_reset->setEnabled(true);
    } else {
        m_reset->hide();
        // The labels name the fields as the printed header does.
        CCfgDoc* doc = GetDocPtr();
        // Without a document or a print header, the captions given in build() stay.
        if (CPrintHeader* header = doc ? doc->GetPrintHeader() : nullptr) {
            for (int i = 0; i < ReportRules::kFieldCount; ++i) {
                if (hasCaption(fs[i]))
                    m_labels[i]->setText(header->GetCaption(fs[i].row, fs[i].column));
            }
        }
    }
    return TRUE;
}

// In edit-labels mode the captions are read from the header again at each activation, which
// replaces any typed text that was not saved.
BOOL CCfgReportPage::OnSetActive() {
    if (!IsEditLabels())
        return CCfgPropertyPage::OnSetActive();
    if (!initialised())
        OnInitDialog();
    return LoadContext();
}

void CCfgReportPage::UpdateData(bool save) {
    if (save) {
        for (int i = 0; i < ReportRules::kFieldCount; ++i)
            m_texts[i] = m_edits[i]->text();
        // The control edits the date alone, so the time of day is carried over from m_date. An
        // untouched control leaves m_date as it was.
        if (m_dateTouched)
            m_date = QDateTime(m_dateEdit->date(), m_date.time());
        return;
    }
    m_loading = true;
    for (int i = 0; i < ReportRules::kFieldCount; ++i)
        m_edits[i]->setText(m_texts[i]);
    m_dateEdit->setDate(m_date.date());
    m_loading = false;
}

BOOL CCfgReportPage::LoadContext() {
    if (IsEditLabels())
        return LoadCtxEditLabels();
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const UTFn16* report = ctx->GetReport();
    m_storedDate = report->GetText(UTFn16::kPlaceDate);
    const QDateTime parsed = ReportRules::ParseDate(m_storedDate);
    // An unreadable date keeps whatever the page held; only its stored text is written back.
    m_dateValid = parsed.isValid();
    // The current date steps in only when neither the record nor the page has a valid one.
    if (m_dateValid)
        m_date = parsed;
    else if (!m_date.isValid())
        m_date = QDateTime::currentDateTime();
    m_dateTouched = false;
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount; ++i)
        m_texts[i] = report->GetText(fs[i].place);
    CCfgPropertySheet* sheet = GetSheet();
    // Without a sheet, modal is false and the version line stays hidden.
    const bool modal = sheet && !sheet->GetModeless();
    m_versionLabel->setVisible(modal);
    m_version->setVisible(modal);
    if (modal)
        m_version->setText(report->GetText(UTFn16::kPlaceVersion));
    UpdateData(false);
    return TRUE;
}

BOOL CCfgReportPage::SaveContext() {
    if (IsEditLabels())
        return SaveCtxEditLabels();
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    // Has to come first: it brings the texts and any newly picked date into the members written
    // below.
    UpdateData(true);
    UTFn16* report = ctx->GetReport();
    // A stored date the page could not read stays as it was unless the operator set a date; an
    // empty one takes the date shown.
    const bool keep = !m_dateTouched && !m_storedDate.trimmed().isEmpty() && !m_dateValid;
    // Suppose ParseDate rejected the stored text. If the operator leaves the date alone, keep is
    // true and the same text goes back; once a date is picked, keep is false and that date is
    // written in the standard form. A readable date is always written in that form.
    report->SetText(UTFn16::kPlaceDate, keep ? m_storedDate : ReportRules::FormatDate(m_date.date()));
    m_storedDate = report->GetText(UTFn16::kPlaceDate);
    // Once a formatted date is written, the stored text counts as readable. After a kept text the
    // flag stays false, so the next save keeps it again.
    m_dateValid = m_dateValid || !keep;
    m_dateTouched = false;
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount; ++i)
        report->SetText(fs[i].place, m_texts[i]);
    return CCfgPropertyPage::SaveContext();
}

BOOL CCfgReportPage::LoadCtxEditLabels() {
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount; ++i) {
        // Only fields with a place in the header are filled; LoadContext calls this only when
        // m_pHeader is set.
        if (hasCaption(fs[i]))
            m_texts[i] = m_pHeader->GetCaption(fs[i].row, fs[i].column);
    }
    UpdateData(false);
    return TRUE;
}

// Takes over all the edits but writes back just those with a header position, so the greyed fields
// never reach the header.
BOOL CCfgReportPage::SaveCtxEditLabels() {
    UpdateData(true);
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount; ++i) {
        if (hasCaption(fs[i]))
            m_pHeader->SetCaption(fs[i].row, fs[i].column, m_texts[i]);
    }
    return CCfgPropertyPage::SaveContext();
}

// Does nothing in report mode, where there is no header to reset. LoadContext then shows the
// header's captions as Reset left them.
void CCfgReportPage::OnReset() {
    if (!IsEditLabels())
        return;
    m_pHeader->Reset();
    LoadContext();
}

void CCfgReportPage::OnCaps() {
    CDlgCapabilities dlg(GetUTCaps(), this);
    dlg.DoModal();
}

BOOL CCfgReportPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked && id == IDC_RESET) {
        OnReset();
        return TRUE;
    }
    if (code == Cfg::BnClicked && id == IDC_CAPS) {
        OnCaps();
        return TRUE;
    }
    return CCfgPropertyPage::OnCommand(id, code, control);
}

BOOL CCfgReportPage::SetHelpText(UINT id) {
    // The date control is not in the field table, so its id is tested separately, and the loop is
    // skipped when it matches. For other ids the loop stops at the first hit; FALSE tells the
    // caller that no help was shown.
    bool isField = id == ReportRules::kDateId;
    const Field* fs = ReportRules::fields();
    for (int i = 0; i < ReportRules::kFieldCount && !isField; ++i)
        isField = UINT(fs[i].textId) == id;
    if (!isField)
        return FALSE;
    Cfg::showStatus(loadString(IDS_REPORT_HELP));
    return TRUE;
}
