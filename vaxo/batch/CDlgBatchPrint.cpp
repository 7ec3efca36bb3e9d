/*
 * Keeps a list of files with page numbers and sends them one after another to the printer or into
 * an RTF report. The object outlives its window: OnInitDialog builds the window from m_List, and
 * OnCancel writes the rows back and lets the window go. During a run the selected row is the
 * position: StartRun selects the first, and each timer tick leads to OnNext, which prints that row
 * and selects the next. Whether a file is printed or exported depends on the application's report
 * name, which OnPrint clears and StartExport sets.
 */
#include "CDlgBatchPrint.h"

#include "batch/BatchReportingGuard.h"
#include "batch/BatchRules.h"
#include "shell/AppCommandRules.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCmdLineApp.h"

#include "outside/docuvo/CPrintHeader.h"
#include "outside/docuvo/CReportHelper.h"
#include "outside/vunlib/CVunResizeDlg.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/View.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// OnInitDialog looks these up by button ID for the tool tips.
const StringTableRegistrar g_strings{
    {CDlgBatchPrint::IDC_ADD, "Add scan files to the list of files to batch print/export"},
    {CDlgBatchPrint::IDC_DELETE, "Remove the selected scan files from list of files to batch print/export"},
    {CDlgBatchPrint::IDC_UP, "Move the selected files up the list of files to batch print/export"},
    {CDlgBatchPrint::IDC_DOWN, "Move the selected files down the list of files to batch print/export"},
    {CDlgBatchPrint::IDC_PAGE,
     "Renumber the page numbers of the selected files starting with the page number from the first file"},
    {CDlgBatchPrint::IDC_PRINT, "Start batch printing the scan files in the list"},
    {CDlgBatchPrint::IDC_WORD, "Export the scan files in the list to a Microsoft Word document"},
};

constexpr int kPageField = 23; // "Page" in the report-field table
// The wait before each file, in milliseconds, lets the window repaint and take input between two
// files.
constexpr int kTickMs = 100;

// The initialiser registers the command before the program's main code runs. The application is
// looked up inside the inner function, when the command is used, because it need not exist yet at
// registration.
const bool g_registered = [] {
    CVAXOApp::SetBatchDialog(ID_FILE_PRINT_MULTIPLE, [] {
        if (CVAXOApp* app = CVAXOApp::GetVAXOApp())
            app->GetBatchPrint().DoModal(app->GetMainWnd());
    });
    return true;
}();

// The window: Enter edits the Page # of the marked row instead of closing, Close stores the list.
class BatchPrintWindow : public CVunResizeDlg {
public:
    BatchPrintWindow(CDlgBatchPrint* owner, QWidget* parent) : CVunResizeDlg(parent), m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            gxListCtrl* list = m_owner->GetListCtrl();
            const int r = list ? list->currentRow() : -1;
            // Without a current row Enter does nothing, but it is still swallowed so that it
            // cannot reach the dialog's default handling.
            if (r >= 0)
                list->EditItem(r);
            return;
        }
        CVunResizeDlg::keyPressEvent(e);
    }
    // Escape and the window's own close button arrive here too, so each way out stores the list.
    void reject() override { m_owner->OnCancel(); }

private:
    CDlgBatchPrint* m_owner;
};

} // namespace

CDlgBatchPrint::CDlgBatchPrint(CCmdLineApp* app) : m_pApp(app) {}

CDlgBatchPrint::~CDlgBatchPrint() {
    // The receiver set in OnInitDialog captures this object and must not outlive it. After
    // OnCancel the window is gone and the receiver already cleared.
    if (m_pWnd)
        CReportHelper::SetStatusReceiver({});
    // A report name left behind would turn later direct prints into exports.
    if (m_pApp)
        m_pApp->SetReportName(QString());
    m_List.Clear();
}

BOOL CDlgBatchPrint::AddReportLine(const QString& path) {
    m_List.AddReportLine(path);
    return TRUE;
}

QPushButton* CDlgBatchPrint::GetButton(UINT id) const {
    if (!m_pWnd)
        return nullptr;
    for (QPushButton* b : m_pWnd->findChildren<QPushButton*>())
        if (Cfg::controlId(b) == int(id))
            return b;
    return nullptr;
}

BOOL CDlgBatchPrint::IsRunning() const {
    // True while a tick is pending. The timer is single-shot, so it is already inactive when a
    // file is being printed.
    return m_pTimer && m_pTimer->isActive() ? TRUE : FALSE;
}

BOOL CDlgBatchPrint::OnInitDialog(QWidget* parent) {
    m_pWnd = std::make_unique<BatchPrintWindow>(this, parent);
    m_pWnd->setWindowTitle(QStringLiteral("Print/Export Multiple Scans"));
    m_pListCtrl = new gxListCtrl(m_pWnd.get());
    m_pListCtrl->setObjectName(QStringLiteral("Text"));
    Cfg::setControlId(m_pListCtrl, int(IDC_LIST));
    m_pListCtrl->SetExtendedStyle(gxListCtrl::FullRowSelect);
    // Several rows can be marked for Delete, Up, Down and Page #; a run needs one row only, so
    // StartRun clears the marks first.
    m_pListCtrl->SetMultipleSelection(TRUE);
    m_pListCtrl->InsertColumn(0, QStringLiteral("Filename"));
    m_pListCtrl->InsertColumn(1, QStringLiteral("Page #"));
    m_pListCtrl->InsertColumn(2, QStringLiteral("Status"));
    m_pListCtrl->SetEditableColumn(1);
    for (const QString& line : m_List.GetLines()) {
        const int r = m_pListCtrl->InsertItem(m_pListCtrl->GetItemCount(), CBatchPrintList::PathOf(line));
        const QString page = CBatchPrintList::PageOf(line);
        // A line without a bar was added by path alone and takes the next free page number. A line
        // with a bar keeps what it has, even an empty page: "a.scn" gets a number, "a.scn|" stays
        // blank.
        m_pListCtrl->SetItemText(r, 1, page.isEmpty() && !line.contains(QLatin1Char('|'))
                                           ? QString::number(m_List.TakeNextPage())
                                           : page);
        m_pListCtrl->SetItemText(r, 2, QString());
    }
    auto* buttons = new QVBoxLayout;
    const struct {
        UINT id;
        const char* text;
        void (CDlgBatchPrint::*handler)();
    } defs[] = {{IDC_ADD, "Add...", &CDlgBatchPrint::OnAdd},
                {IDC_DELETE, "Delete", &CDlgBatchPrint::OnDelete},
                {IDC_UP, "Up", &CDlgBatchPrint::OnMoveUp},
                {IDC_DOWN, "Down", &CDlgBatchPrint::OnMoveDown},
                {IDC_PAGE, "Page #", &CDlgBatchPrint::RenumberPages},
                {IDC_PRINT, "Print", &CDlgBatchPrint::OnPrint},
                {IDC_WORD, "Word", nullptr},
                {IDC_HTML, "HTML", nullptr},
                {IDCANCEL, "Close", &CDlgBatchPrint::OnCancel}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromLatin1(d.text), m_pWnd.get());
        Cfg::setControlId(b, int(d.id));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // OnExportRtf returns a BOOL and does not fit the table's handler type, so Word is
        // connected separately.
        if (d.id == IDC_WORD)
            QObject::connect(b, &QPushButton::clicked, m_pWnd.get(), [this] { OnExportRtf(); });
        else if (d.handler)
            QObject::connect(b, &QPushButton::clicked, m_pWnd.get(), [this, h = d.handler] { (this->*h)(); });
        if (d.id == IDC_HTML)
            b->setEnabled(false);
        if (QString tip = loadString(d.id); !tip.isEmpty())
            b->setToolTip(tip);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(m_pWnd.get());
    layout->addWidget(m_pListCtrl, 1);
    layout->addLayout(buttons);
    m_pWnd->resize(720, 360);
    m_pTimer = new QTimer(m_pWnd.get());
    // Single-shot, because a file may take longer than the interval; OnNext starts the timer again
    // once its file is done.
    m_pTimer->setSingleShot(true);
    QObject::connect(m_pTimer, &QTimer::timeout, m_pWnd.get(), [this] {
        // The next file runs from the event loop, as a posted command would.
        QTimer::singleShot(0, m_pWnd.get(), [this] { OnNext(); });
    });
    // Progress texts of the report library go to the Status of the row being printed.
    CReportHelper::SetStatusReceiver([this](const QString& text, int) { Receive(text); });
    m_pListCtrl->Autosize(1);
    UpdateControls();
    return TRUE;
}

int CDlgBatchPrint::DoModal(QWidget* parent) {
    OnInitDialog(parent);
    // The list still passes through OnInitDialog and OnCancel, so bare paths come out with page
    // numbers even when no window is shown.
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0) {
        fprintf(stderr, "[dialog] %s -> %d\n", qPrintable(m_pWnd->windowTitle()), IDCANCEL);
        fflush(stderr);
        OnCancel();
        return IDCANCEL;
    }
    m_pWnd->exec();
    // Closing through reject has already run OnCancel and emptied m_pWnd; this covers the dialog
    // ending in another way.
    if (m_pWnd)
        OnCancel();
    return IDCANCEL;
}

void CDlgBatchPrint::UpdateControls() {
    const int rows = m_pListCtrl ? m_pListCtrl->GetItemCount() : 0;
    const auto enable = [this](UINT id, bool on) {
        if (QPushButton* b = GetButton(id))
            b->setEnabled(on);
    };
    // Moving takes at least two rows, everything else one.
    enable(IDC_DELETE, rows >= 1);
    enable(IDC_UP, rows >= 2);
    enable(IDC_DOWN, rows >= 2);
    enable(IDC_PAGE, rows >= 1);
    enable(IDC_PRINT, rows >= 1);
    enable(IDC_WORD, rows >= 1);
}

void CDlgBatchPrint::AddFiles(const QStringList& paths) {
    if (!m_pListCtrl)
        return;
    const int at = m_pListCtrl->GetItemCount();
    for (const QString& path : paths)
        m_pListCtrl->InsertItem(at, path);
    // Numbers are handed out after all the insertions, so they rise down the rows as shown. With
    // two rows present and three files added, rows 2, 3 and 4 get the next three page numbers.
    for (int r = at; r < m_pListCtrl->GetItemCount(); ++r) {
        m_pListCtrl->SetItemText(r, 1, QString::number(m_List.TakeNextPage()));
        m_pListCtrl->SetItemText(r, 2, QString());
    }
    m_pListCtrl->Autosize(1);
    UpdateControls();
}

void CDlgBatchPrint::OnAdd() {
    QStringList files;
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!manager || !manager->DoPromptFileNames(files, loadString(62462), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY))
        return;
    AddFiles(files);
}

void CDlgBatchPrint::OnDelete() {
    if (!m_pListCtrl)
        return;
    m_pListCtrl->SetRedraw(FALSE);
    // From the bottom up, since a deletion shifts the rows below it. Going down with rows 1 and 2
    // marked, deleting row 1 would move the second into its place and the loop would step over it.
    for (int r = m_pListCtrl->GetItemCount() - 1; r >= 0; --r)
        if (m_pListCtrl->IsItemSelected(r))
            m_pListCtrl->DeleteItem(r);
    m_pListCtrl->SetRedraw(TRUE);
    UpdateControls();
}

namespace {

// Copies the cells and marks out of the control so that the rules in batch can reorder or renumber
// plain data; showRows puts the result back.
std::vector<batch::PrintRow> rowsOf(const gxListCtrl& list) {
    std::vector<batch::PrintRow> rows;
    for (int r = 0; r < list.GetItemCount(); ++r)
        rows.push_back({{list.GetItemText(r, 0), list.GetItemText(r, 1), list.GetItemText(r, 2)},
                        list.IsItemSelected(r) != FALSE});
    return rows;
}

// Writes into existing rows and neither adds nor removes any, so the number of rows must match the
// list. The marks are cleared first and set again from the data, which keeps them on the moved
// files.
void showRows(gxListCtrl& list, const std::vector<batch::PrintRow>& rows) {
    list.SetRedraw(FALSE);
    list.clearSelection();
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c)
            list.SetItemText(int(r), c, rows[r].cells.value(c));
        if (rows[r].selected)
            list.SetItemSelected(int(r), TRUE);
    }
    list.SetRedraw(TRUE);
}

} // namespace

void CDlgBatchPrint::OnMoveUp() {
    if (!m_pListCtrl)
        return;
    auto rows = rowsOf(*m_pListCtrl);
    // The list is rewritten only when MoveRows reports a change.
    if (batch::MoveRows(rows, -1))
        showRows(*m_pListCtrl, rows);
}

void CDlgBatchPrint::OnMoveDown() {
    if (!m_pListCtrl)
        return;
    auto rows = rowsOf(*m_pListCtrl);
    if (batch::MoveRows(rows, +1))
        showRows(*m_pListCtrl, rows);
}

void CDlgBatchPrint::RenumberPages() {
    if (!m_pListCtrl)
        return;
    auto rows = rowsOf(*m_pListCtrl);
    batch::RenumberPages(rows);
    showRows(*m_pListCtrl, rows);
}

void CDlgBatchPrint::StartRun() {
    if (!m_pListCtrl || m_pListCtrl->GetItemCount() == 0)
        return;
    // OnNext and Receive both take the first selected row as the current one. If the operator had
    // marked rows 2 and 4, the run would have several positions, so the marks give way to row 0
    // alone.
    m_pListCtrl->clearSelection();
    for (int r = 0; r < m_pListCtrl->GetItemCount(); ++r)
        m_pListCtrl->SetItemText(r, 2, QString());
    m_pListCtrl->SelectItem(0);
    m_pTimer->start(kTickMs);
}

void CDlgBatchPrint::OnPrint() {
    // PrintFile exports whenever a report name is set, so printing has to clear the one from an
    // earlier export.
    if (m_pApp)
        m_pApp->SetReportName(QString());
    m_bExporting = FALSE;
    StartRun();
}

BOOL CDlgBatchPrint::OnExportRtf() {
    FileDialogCall call;
    call.title = QStringLiteral("Batch Print to RTF (Word)");
    call.filters = nameFiltersFromPairs(QStringLiteral("Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("rtf");
    // The report library asks whether to append to or overwrite an existing file.
    call.overwritePrompt = false;
    if (!runFileDialog(call))
        return FALSE;
    return StartExport(call.fileName);
}

BOOL CDlgBatchPrint::StartExport(const QString& rtfPath) {
    // The question comes before any state changes; with the answer 2 the report name and
    // m_bExporting stay as they were.
    if (CPrintHeader::PromptAppendOverwrite(rtfPath) == 2)
        return FALSE;
    if (m_pApp) {
        QString name = rtfPath;
        m_pApp->SetReportName(name);
    }
    // Tells OnNext to leave the Status of a successful file to the texts from Receive.
    m_bExporting = TRUE;
    StartRun();
    return TRUE;
}

void CDlgBatchPrint::Receive(const QString& text) {
    if (!m_pListCtrl)
        return;
    // A text that arrives while no row is selected belongs to no file and is dropped.
    const int r = m_pListCtrl->GetFirstSelectedItem();
    if (r < 0)
        return;
    m_pListCtrl->SetItemText(r, 2, text);
    // Painted at once, because the event loop gets no turn while a file is being printed.
    m_pListCtrl->viewport()->repaint();
}

void CDlgBatchPrint::OnNext() {
    // A call already queued when the window closed finds no list and ends here.
    if (!m_pListCtrl)
        return;
    const int r = m_pListCtrl->GetFirstSelectedItem();
    if (r < 0)
        return;
    const BOOL ok = PrintFile(m_pListCtrl->GetItemText(r, 0), m_pListCtrl->GetItemText(r, 1).toInt());
    // A failure is shown in both modes and does not stop the run. "Ok" is written for printing
    // only, so that an export keeps the last text the report library sent.
    if (!ok)
        m_pListCtrl->SetItemText(r, 2, QStringLiteral("ERROR!"));
    else if (!m_bExporting)
        m_pListCtrl->SetItemText(r, 2, QStringLiteral("Ok"));
    m_pListCtrl->SetItemSelected(r, FALSE);
    // After the last row nothing is selected and the timer stays off, which ends the run. With
    // three rows, row 2 gives 3 < 3, so no further tick follows.
    if (r + 1 < m_pListCtrl->GetItemCount()) {
        m_pListCtrl->SelectItem(r + 1);
        m_pTimer->start(kTickMs);
    }
}

BOOL CDlgBatchPrint::PrintFile(const QString& path, int page) {
    BatchReportingGuard reporting;
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    DocTemplate* tmpl = manager ? manager->FindTemplateForFile(path) : nullptr;
    if (!tmpl)
        return FALSE;
    Document* doc = tmpl->OpenDocumentFile(path, TRUE);
    if (!doc)
        return FALSE;
    // A view that does not take the command printed nothing: that is a failure, not "Ok".
    BOOL done = FALSE;
    if (View* view = doc->GetFirstView()) {
        // The page number goes into the open document before the command, so that the printed
        // report shows it; nothing here saves it to the file. A page cell that is no number counts
        // as 0.
        if (auto* cfg = dynamic_cast<CCfgDoc*>(doc))
            cfg->GetUTContext()->GetReport()->SetTextAt(CCfgDoc::m_HdrFields[kPageField].offset,
                                                        QString::number(page));
        const bool exporting = m_pApp && !m_pApp->GetReportName().isEmpty();
        done = view->OnCmdMsg(exporting ? ID_SCAN_TO_WORD : ID_PRINT_DIRECT, CN_COMMAND, nullptr);
    }
    // Reached with or without a view, so each opened document is closed again before the next
    // file.
    doc->OnCloseDocument();
    return done;
}

void CDlgBatchPrint::OnCancel() {
    // A second call finds no window and does nothing, which lets reject and DoModal both end here.
    if (!m_pWnd)
        return;
    QStringList lines;
    for (int r = 0; m_pListCtrl && r < m_pListCtrl->GetItemCount(); ++r)
        lines << m_pListCtrl->GetItemText(r, 0) + QLatin1Char('|') + m_pListCtrl->GetItemText(r, 1);
    // The stored form is path, bar, page, as in "a.scn|3", which OnInitDialog takes apart again.
    // The Status is not kept.
    m_List.SetLines(lines);
    if (m_pApp)
        m_pApp->SetReportName(QString());
    // No further file may start once the list has been stored.
    if (m_pTimer)
        m_pTimer->stop();
    CReportHelper::SetStatusReceiver({});
    // The window goes once its own handlers have returned.
    CVunResizeDlg* wnd = m_pWnd.release();
    m_pListCtrl = nullptr;
    m_pTimer = nullptr;
    // Hiding the window also ends the modal loop in DoModal.
    wnd->hide();
    wnd->deleteLater();
}
