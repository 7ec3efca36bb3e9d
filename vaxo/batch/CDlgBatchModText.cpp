/*
 * Writes one text into one chosen report field of the listed scans and saves each changed scan
 * over itself. The choice lives in the combo box and in m_strText, which OnProcess fills before
 * the base class starts the run. ProcessFile then loads, compares, changes and saves a single
 * file, and its returns before the save leave the file on disk as it was.
 */
#include "CDlgBatchModText.h"

#include "batch/BatchDialogRegistry.h"
#include "batch/BatchReportingGuard.h"
#include "shell/AppCommandRules.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgDoc.h"

#include "platform/StringTable.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const StringTableRegistrar g_strings{
    {ID_BATCH_REPORT_TEXT, "Modify report text fields for multiple files\nReport Text"},
};

const bool g_registered = RegisterBatchDialog<CDlgBatchModText>(ID_BATCH_REPORT_TEXT);

} // namespace

CDlgBatchModText::CDlgBatchModText(QWidget* parent) : CDlgBatchBase(IDD, parent) {
    setWindowTitle(QStringLiteral("Modify Report Text"));
    m_pField = new QComboBox(this);
    Cfg::setControlId(m_pField, int(IDC_FIELD));
    m_pTextEdit = new QLineEdit(this);
    Cfg::setControlId(m_pTextEdit, int(IDC_TEXT));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Field"), m_pField);
    form->addRow(QStringLiteral("Text"), m_pTextEdit);
    StepLayout()->addLayout(form);
}

BOOL CDlgBatchModText::OnInitDialog() {
    CDlgBatchBase::OnInitDialog();
    setWindowTitle(QStringLiteral("Report Text"));
    m_pField->clear();
    std::vector<int> offered;
    for (int i = 0; i < CCfgDoc::HdrFieldCount(); ++i)
        if (CCfgDoc::IsOfferedHdrField(i))
            offered.push_back(i);
    std::sort(offered.begin(), offered.end(), [](int a, int b) {
        return QString::fromLatin1(CCfgDoc::m_HdrFields[a].name) < QString::fromLatin1(CCfgDoc::m_HdrFields[b].name);
    });
    // Each item carries its index in m_HdrFields as data, because sorting separates the row from
    // the index. If index 2 were "Thickness" and index 5 "Operator", the first row would hold 5
    // and the second 2, so a row number must not serve as a field index.
    for (int i : offered)
        m_pField->addItem(QString::fromLatin1(CCfgDoc::m_HdrFields[i].name), i);
    m_pField->setCurrentIndex(m_pField->count() > 0 ? 0 : -1);
    // The last processed text comes back here and replaces anything SetText put in earlier, so
    // SetText belongs after initialisation, as does SelectField, which needs the filled list.
    m_pTextEdit->setText(m_strText);
    return TRUE;
}

BOOL CDlgBatchModText::SelectField(const QString& name) {
    const int index = m_pField->findText(name);
    if (index < 0)
        return FALSE;
    m_pField->setCurrentIndex(index);
    return TRUE;
}

void CDlgBatchModText::SetText(const QString& text) {
    m_pTextEdit->setText(text);
}

void CDlgBatchModText::OnProcess() {
    // ProcessFile reads this copy and not the edit box, so typing during a run does not change
    // what later files receive.
    m_strText = m_pTextEdit->text();
    CDlgBatchBase::OnProcess();
}

float CDlgBatchModText::LeadingNumber(const QString& text) {
    // The number must start the text, blanks aside, and ends at the first character that does not
    // fit: "12,5 mm" gives 12, "3e" gives 3 and "approx 5" gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    bool ok = false;
    const double value = m.hasMatch() ? QLocale::c().toDouble(m.captured(1), &ok) : 0.0;
    return ok ? float(value) : 0.0f;
}

QString CDlgBatchModText::ProcessFile(const QString& path, int) {
    // -1 stands for no choice; the check comes before the index is used on m_HdrFields.
    const int field = m_pField->currentIndex() >= 0 ? m_pField->currentData().toInt() : -1;
    if (!CCfgDoc::IsOfferedHdrField(field))
        return QStringLiteral("Invalid field selection");
    BatchReportingGuard reporting;
    CVAXODoc doc;
    if (const char* error = doc.LoadFile(path, TRUE, FALSE))
        return QString::fromUtf8(error);
    // A file a plug-in read would be overwritten in the program's own format.
    if (doc.GetFileObject())
        return QStringLiteral("Not compatible");
    UTFn16* report = doc.GetUTContext()->GetReport();
    if (!report)
        return QStringLiteral("Invalid report field");
    const int offset = CCfgDoc::m_HdrFields[field].offset;
    // An equal text ends here, so the file is not rewritten.
    if (report->GetTextAt(offset) == m_strText)
        return QStringLiteral("Ignored (no changes)");
    report->SetTextAt(offset, m_strText);
    // The geometry holds the thickness as a number of its own, which has to follow the text before
    // the save. A text without a leading number sets it to 0.
    if (QString::fromLatin1(CCfgDoc::m_HdrFields[field].name) == QLatin1String("Thickness")) {
        doc.GetUTContext()->GetGeometry()->SetThickness(LeadingNumber(m_strText));
        doc.UpdateTofdInfo();
    }
    if (!doc.SaveFile(path))
        return QStringLiteral("Save Error");
    return {};
}
