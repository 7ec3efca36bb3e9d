/*
 * Loads the listed scans in turn, works out the smallest, largest and mean of their peaks and
 * shows these in three columns added to the shared list. The base class drives the run and calls
 * ProcessFile for one row at a time. The text it returns becomes that row's Status, while the
 * figures go straight into the cells. OnCopy hands the list over as text.
 */
#include "CDlgBatchMinMax.h"

#include "batch/BatchDialogRegistry.h"
#include "batch/BatchReportingGuard.h"
#include "batch/BatchRules.h"
#include "shell/AppCommandRules.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "outside/widgora/gxListCtrl.h"
#include "platform/StringTable.h"
#include "setora/controls/CfgWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const StringTableRegistrar g_strings{
    {CDlgBatchMinMax::IDC_COPY, "Copy the results onto the clipboard (for pasting into Word/Excel etc)"},
    {ID_BATCH_MINMAX, "Display min/max/avg depth readings for multiple files\nMin/Max/Avg"},
};

const bool g_registered = RegisterBatchDialog<CDlgBatchMinMax>(ID_BATCH_MINMAX);

} // namespace

CDlgBatchMinMax::CDlgBatchMinMax(QWidget* parent) : CDlgBatchBase(IDD, parent) {
    setWindowTitle(QStringLiteral("Min/Max/Avg"));
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    Cfg::setControlId(copy, int(IDC_COPY));
    // Keeps Enter in the dialog from pressing Copy.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this] { OnCopy(); });
    StepLayout()->addWidget(copy, 0, Qt::AlignRight);
}

BOOL CDlgBatchMinMax::OnInitDialog() {
    CDlgBatchBase::OnInitDialog();
    // The columns go in only while the list has just its first two, so a second initialisation
    // does not add them again.
    if (m_pList->GetColumnCount() == 2) {
        m_pList->InsertColumn(2, QStringLiteral("Min"));
        m_pList->InsertColumn(3, QStringLiteral("Max"));
        m_pList->InsertColumn(4, QStringLiteral("Avg"));
    }
    setWindowTitle(QStringLiteral("Min/Max/Avg"));
    m_pList->Autosize(1);
    UpdateControls();
    return TRUE;
}

void CDlgBatchMinMax::UpdateControls() {
    CDlgBatchBase::UpdateControls();
    if (QPushButton* copy = GetButton(IDC_COPY))
        copy->setEnabled(!m_bRunning && m_pList->GetItemCount() > 0);
}

QString CDlgBatchMinMax::ProcessFile(const QString& path, int row) {
    // Declared before the document, the guard is destroyed after it and so also covers the closing
    // of the file.
    BatchReportingGuard reporting;
    CVAXODoc doc;
    if (const char* error = doc.LoadFile(path, TRUE, FALSE))
        return QString::fromUtf8(error);
    batch::MinMaxAvg result;
    if (!batch::ComputeMinMaxAvg(*doc.GetPeaks(), result))
        return QStringLiteral("No PE");
    // Redraw is held back so that the three figures appear together. Each has one decimal: 12.34
    // shows as 12.3.
    m_pList->SetRedraw(FALSE);
    m_pList->SetItemText(row, 2, QString::asprintf("%1.1f", double(result.min)));
    m_pList->SetItemText(row, 3, QString::asprintf("%1.1f", double(result.max)));
    m_pList->SetItemText(row, 4, QString::asprintf("%1.1f", double(result.avg)));
    m_pList->SetRedraw(TRUE);
    return {};
}

void CDlgBatchMinMax::OnCopy() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_pList->ExportTSV(1) + QStringLiteral("\r\n"));
}
