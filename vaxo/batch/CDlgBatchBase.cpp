/*
 * Keeps a list of scan files and works through it one row per timer tick, so the window can handle
 * clicks between files. OnProcess() selects the first row and starts the timer; timerEvent() then
 * either ends the run on an abort request or calls OnNext(), which passes the selected row to
 * ProcessFile(), shows the result and selects the next row. The selection is therefore the run's
 * only position marker. While m_bRunning is set, the commands that change the list do nothing.
 */
#include "CDlgBatchBase.h"

#include "batch/BatchRules.h"
#include "shell/CDocManagerEx.h"

#include "outside/widgora/gxListCtrl.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CfgWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// Most entries are keyed by their button's id; 62462 is the title of the file prompt in OnAdd().
const StringTableRegistrar g_strings{
    {CDlgBatchBase::IDC_ADD, "Add scan file(s) to the list of files for processing"},
    {CDlgBatchBase::IDC_DELETE, "Remove the selected scan file(s) from the list of files to batch process"},
    {CDlgBatchBase::IDC_PROCESS, "Start batch processing the scan files in the list"},
    {CDlgBatchBase::IDC_ADD_ALL, "Add all scan files in a directory to the list of files for processing"},
    {62462, "Add scan files to Batch Print"},
};

} // namespace

CDlgBatchBase::CDlgBatchBase(UINT templateId, QWidget* parent) : CCfgDialog(templateId, parent) {
    m_pList = new gxListCtrl(this);
    m_pList->setObjectName(QStringLiteral("Text"));
    Cfg::setControlId(m_pList, int(IDC_LIST));
    m_pList->SetMultipleSelection(TRUE);
    auto* buttons = new QHBoxLayout;
    const struct {
        UINT id;
        const char* text;
    } defs[] = {{IDC_ADD, "Add..."},        {IDC_ADD_ALL, "Add All..."}, {IDC_DELETE, "Delete"},
                {IDC_PROCESS, "Process"},   {IDC_ABORT, "Abort"},        {IDCANCEL, "Close"}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(QString::fromLatin1(d.text), this);
        Cfg::setControlId(b, int(d.id));
        // Keeps Enter from pressing a button merely because it comes first or has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        // The click handler runs long after this loop, so it captures a copy of the id and not the
        // reference d.
        const UINT id = d.id;
        connect(b, &QPushButton::clicked, this, [this, id] {
            switch (id) {
            case IDC_ADD:
                OnAdd();
                break;
            case IDC_ADD_ALL:
                OnAddAll();
                break;
            case IDC_DELETE:
                OnDelete();
                break;
            case IDC_PROCESS:
                OnProcess();
                break;
            case IDC_ABORT:
                OnAbort();
                break;
            default:
                // Close is the one button left; reject() decides whether it closes the dialog or
                // only asks the run to stop.
                reject();
                break;
            }
        });
    }
    // Starts empty between the list and the buttons; controls added to it later appear there
    // without a change to the outer layout.
    m_pStepLayout = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(m_pStepLayout);
    layout->addLayout(buttons);
    resize(640, 420);
}

CDlgBatchBase::~CDlgBatchBase() {
    if (m_nTimer)
        m_Timers.killTimer(m_nTimer);
}

// Null when the control is not a push button, so callers test the result.
QPushButton* CDlgBatchBase::GetButton(UINT id) const {
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

BOOL CDlgBatchBase::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    m_pList->SetExtendedStyle(gxListCtrl::GridLines | gxListCtrl::FullRowSelect);
    // Columns already present are kept, so a repeated call does not add them twice.
    if (m_pList->GetColumnCount() == 0) {
        m_pList->InsertColumn(0, QStringLiteral("Filename"));
        m_pList->InsertColumn(1, QStringLiteral("Status"));
    }
    m_pList->Autosize(1);
    UpdateControls();
    return TRUE;
}

// The set-up runs before the environment is looked at, so an unattended run goes through it too.
// Such a run then logs the title and answers cancel without waiting for a user.
int CDlgBatchBase::DoModal() {
    OnInitDialog();
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0) {
        fprintf(stderr, "[dialog] %s -> %d\n", qPrintable(windowTitle()), IDCANCEL);
        fflush(stderr);
        return IDCANCEL;
    }
    return exec();
}

// An empty answer means success and shows as "Ok"; other text becomes the row's status. This base
// version does no work, so each row would succeed.
QString CDlgBatchBase::ProcessFile(const QString&, int) {
    return {};
}

void CDlgBatchBase::UpdateControls() {
    const bool rows = m_pList->GetItemCount() > 0;
    const auto enable = [this](UINT id, bool on) {
        if (QPushButton* b = GetButton(id))
            b->setEnabled(on);
    };
    enable(IDC_ADD, !m_bRunning);
    enable(IDC_ADD_ALL, !m_bRunning);
    enable(IDC_DELETE, !m_bRunning && rows);
    enable(IDC_PROCESS, !m_bRunning && rows);
    enable(IDC_ABORT, m_bRunning);
    // Disabling the focused button would leave the keyboard without a target, so the focus moves
    // to the button that is useful in the new state.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isEnabled()) {
        if (QPushButton* b = GetButton(m_bRunning ? IDC_ABORT : IDC_ADD))
            b->setFocus();
    }
}

// Right only while the rows' names and m_strFolder change together, as they do in AddFiles().
QString CDlgBatchBase::GetFullPath(int row) const {
    return m_strFolder + m_pList->GetItemText(row, 0);
}

QString CDlgBatchBase::GetStatus(int row) const {
    return m_pList->GetItemText(row, 1);
}

void CDlgBatchBase::AddFiles(const QStringList& paths) {
    const int at = m_pList->GetItemCount();
    m_pList->SetRedraw(FALSE);
    for (const QString& path : paths) {
        // Read afresh for each path, because the previous round added a row and may have shortened
        // the common folder.
        QStringList names;
        for (int r = 0; r < m_pList->GetItemCount(); ++r)
            names << m_pList->GetItemText(r, 0);
        const QString name = batch::RelativeName(m_strFolder, names, path);
        // A path outside the folder changes m_strFolder and with it the names of the rows already
        // there. Without writing them back, GetFullPath() would build wrong paths for them.
        for (int r = 0; r < names.size(); ++r)
            m_pList->SetItemText(r, 0, names[r]);
        m_pList->InsertItem(at, name);
    }
    m_pList->SetRedraw(TRUE);
    m_pList->Autosize(1);
    UpdateControls();
}

void CDlgBatchBase::OnAdd() {
    if (m_bRunning)
        return;
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    QStringList files;
    if (manager) {
        // A cancelled prompt leaves the list as it was. The plain file dialog below serves when
        // there is no document manager.
        if (!manager->DoPromptFileNames(files, loadString(62462), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY))
            return;
    } else {
        FileDialogCall call;
        call.title = loadString(62462);
        call.open = true;
        call.multiple = true;
        if (!runFileDialog(call))
            return;
        files = call.fileNames;
    }
    AddFiles(files);
}

// Looks at the folder itself, not its subfolders, and takes hidden files and endings such as
// ".SCN" too.
QStringList CDlgBatchBase::ScanFilesOf(const QString& folder) {
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !n.endsWith(QLatin1String(".scn"), Qt::CaseInsensitive); }),
                names.end());
    // Ordering by UTF-8 bytes does not depend on the locale: "B.scn" comes before "a.scn".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QStringList paths;
    for (const QString& n : std::as_const(names))
        paths << QDir::cleanPath(dir.absoluteFilePath(n));
    return paths;
}

void CDlgBatchBase::OnAddAll() {
    if (m_bRunning)
        return;
    QString folder;
    if (!chooseFolder(QStringLiteral("Add all scan files (*.scn) in a folder to the list for processing"), folder))
        return;
    AddFiles(ScanFilesOf(folder));
}

void CDlgBatchBase::OnDelete() {
    if (m_bRunning)
        return;
    m_pList->SetRedraw(FALSE);
    // Goes from the bottom up, because deleting a row shifts those below it and would make an
    // upward count skip rows.
    for (int r = m_pList->GetItemCount() - 1; r >= 0; --r) {
        if (m_pList->IsItemSelected(r))
            m_pList->DeleteItem(r);
    }
    m_pList->SetRedraw(TRUE);
    // An emptied list has no common folder. After a partial delete the folder stays, even if the
    // remaining rows share a deeper one, and their paths still come out right.
    if (m_pList->GetItemCount() == 0)
        m_strFolder.clear();
    m_pList->Autosize(1);
    UpdateControls();
}

// Ends a timer still pending first, so at most one tick is outstanding.
void CDlgBatchBase::StartTimer(UINT ms) {
    if (m_nTimer)
        m_Timers.killTimer(m_nTimer);
    m_nTimer = m_Timers.setTimer(kBatchTimer, ms);
}

void CDlgBatchBase::OnProcess() {
    if (m_bRunning || m_pList->GetItemCount() == 0)
        return;
    m_pList->SetRedraw(FALSE);
    // The selection the user made for editing must go, since from here on it marks the row to
    // process.
    m_pList->clearSelection();
    // Starts at column 1: results of an earlier run are wiped and the file names stay.
    for (int r = 0; r < m_pList->GetItemCount(); ++r)
        for (int c = 1; c < m_pList->GetColumnCount(); ++c)
            m_pList->SetItemText(r, c, QString());
    m_pList->SelectItem(0);
    m_pList->SetRedraw(TRUE);
    m_bAbort = FALSE;
    m_bRunning = TRUE;
    UpdateControls();
    // Returning to the event loop first lets the window show its new state before a file takes up
    // the thread.
    StartTimer(50);
}

// Only raises a flag. The file being processed is finished, and the next tick acts on the request.
void CDlgBatchBase::OnAbort() {
    if (m_bRunning)
        m_bAbort = TRUE;
}

// During a run, closing counts as an abort request and the dialog stays open; it has to be closed
// again once the run has stopped.
void CDlgBatchBase::reject() {
    if (m_bRunning) {
        m_bAbort = TRUE;
        return;
    }
    CCfgDialog::reject();
}

void CDlgBatchBase::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    if (!m_Timers.identify(e, &id)) {
        CCfgDialog::timerEvent(e);
        return;
    }
    if (id != kBatchTimer)
        return;
    // Makes the timer fire once. Left running, it could tick again during a long ProcessFile()
    // that handles events, and start the same row twice.
    m_Timers.killTimer(id);
    m_nTimer = 0;
    if (m_bAbort) {
        m_bRunning = FALSE;
        // OnNext() has already moved the selection on, so "Abort" marks the first row not
        // processed, and the finished rows keep their results. An abort during the last file comes
        // too late, as OnNext() ends the run itself.
        const int r = m_pList->GetFirstSelectedItem();
        if (r >= 0)
            m_pList->SetItemText(r, 1, QStringLiteral("Abort"));
        UpdateControls();
        return;
    }
    OnNext();
}

void CDlgBatchBase::OnNext() {
    const int r = m_pList->GetFirstSelectedItem();
    if (r < 0)
        return;
    const QString error = ProcessFile(GetFullPath(r), r);
    m_pList->SetItemText(r, 1, error.isEmpty() ? QStringLiteral("Ok") : error);
    m_pList->SetItemSelected(r, FALSE);
    if (r >= m_pList->GetItemCount() - 1) {
        m_bRunning = FALSE;
        UpdateControls();
        return;
    }
    m_pList->SelectItem(r + 1);
    m_pList->scrollToItem(m_pList->item(r + 1, 0));
    // The next file waits for a new tick instead of a loop here, which leaves time to repaint and
    // to take a click on Abort.
    StartTimer(100);
}
