/*
 * Shows the scans of a folder as a scrolling grid of thumbnails that can be opened or marked for
 * batch printing. StartBrowsing loads the first file directly, then a timer loads one file per
 * tick through LoadNextFile and LoadOne, so the window stays usable meanwhile. LoadOne opens each
 * scan in a hidden document, keeps a scaled bitmap and closes the document again, while the
 * outcome goes to the counters and the log. m_nFind is the place in the file list and is negative
 * when no search runs. m_Lock guards the items and is taken again by nested calls, so it must be
 * recursive.
 */
#include "CBrowseView.h"

#include "batch/BatchReportingGuard.h"
#include "shell/AppCommandRules.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"
#include "shell/CVAXOView.h"

#include "outside/vunlib/CVunApp.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/CMfcProgressWnd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

#include <mutex>

namespace {

const StringTableRegistrar g_strings{
    {IDS_PANE_LOADED, "Loaded: 0000"},
    {IDS_PANE_ERRORS, "Error(s): 0000"},
    {IDS_PANE_UNSUPPORTED, "Un-supported: 0000"},
    {IDS_NO_FILES_FOUND, "No supported/valid files found!"},
    {IDS_ADD_SELECTED_TO_BATCH, "Do you want to add the currently selected scans to the Batch Print file list ?"},
    {IDS_SELECT_BROWSE_FOLDER, "Select folder to browse for scans to display as thumbnails"},
    {IDS_BROWSE_PROMPT,
     "Left double-click to open file, Right click to add/remove to/from Print Multiple (Batch Print) list"},
    {IDS_PERCENT_COMPLETE, "%d%% Complete"},
    {IDS_SEARCHING, "Searching..."},
    {ID_VIEW_SMALL_THUMBNAILS, "Show small thumbnails\nSmall Thumbnails"},
    {ID_VIEW_MEDIUM_THUMBNAILS, "Show medium thumbnails\nMedium Thumbnails"},
    {ID_VIEW_LARGE_THUMBNAILS, "Show large thumbnails\nLarge Thumbnails"},
    {ID_EDIT_ADD_TO_BATCH_PRINT, "Add the marked scans to the Print Multiple list\nAdd to Batch Print"},
    {ID_VIEW_VIEW_LOG, "Show the outcome of every file of the folder\nView Log"},
};

// The leading 0 stands for the message pane, which SetStatusBarText(0, ...) fills with the current
// file's name and later the prompt.
const std::vector<UINT> kBrowseIndicators{0, IDS_PANE_LOADED, IDS_PANE_ERRORS, IDS_PANE_UNSUPPORTED};

std::mutex g_openerMutex;
CBrowseView::LogOpener g_opener;
bool g_openerSet = false;

// Stored thumbnails are this size; drawing stretches them into the cells.
constexpr int kThumbnailSize = 200;

} // namespace

// Replaces the way OnViewViewLog opens the log. An empty opener restores the desktop's default
// viewer; the test reads g_opener because the parameter has been moved from by then.
void CBrowseView::SetLogOpener(LogOpener opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
    g_openerSet = bool(g_opener);
}

CBrowseView::CBrowseView(QWidget* parent) : CScrollView(parent) {
    // The view claims both save commands with empty handlers and keeps them disabled, since a
    // browser has nothing to save.
    onCommand(ID_FILE_SAVE, [] {});
    onUpdateCommandUI(ID_FILE_SAVE, [](CmdUI* ui) { ui->Enable(FALSE); });
    onCommand(ID_FILE_SAVE_AS, [] {});
    onUpdateCommandUI(ID_FILE_SAVE_AS, [](CmdUI* ui) { ui->Enable(FALSE); });
    const struct {
        UINT id;
        int size;
    } sizes[] = {{ID_VIEW_SMALL_THUMBNAILS, 100}, {ID_VIEW_MEDIUM_THUMBNAILS, 150}, {ID_VIEW_LARGE_THUMBNAILS, 200}};
    for (const auto& s : sizes) {
        // Copied so that the handlers capture the number itself: the table and its loop variable
        // are gone once the constructor returns.
        const int size = s.size;
        onCommand(s.id, [this, size] { SetThumbnailSize(size); });
        onUpdateCommandUI(s.id, [this, size](CmdUI* ui) { ui->SetCheck(m_nCellWidth == size ? 1 : 0); });
    }
    onCommand(ID_EDIT_ADD_TO_BATCH_PRINT, [this] { OnEditAddToBatchPrint(); });
    // m_nSelected has to match the number of marked items for this to be right; ToggleMark and
    // AddSelectedToBatchPrint keep it so.
    onUpdateCommandUI(ID_EDIT_ADD_TO_BATCH_PRINT, [this](CmdUI* ui) { ui->Enable(m_nSelected >= 1); });
    onCommand(ID_FILE_PRINT_MULTIPLE, [this] { OnFilePrintMultiple(); });
    onCommand(ID_VIEW_VIEW_LOG, [this] { OnViewViewLog(); });
    onUpdateCommandUI(ID_VIEW_VIEW_LOG, [this](CmdUI* ui) { ui->Enable(!m_strLog.isEmpty()); });
    // The range covers the error pane only as long as its id lies between the other two.
    onUpdateCommandUIRange(IDS_PANE_LOADED, IDS_PANE_UNSUPPORTED, [](CmdUI* ui) { ui->Enable(TRUE); });
    onMessage(WM_CLOSE_BROWSE, [this](WPARAM, LPARAM) -> LRESULT {
        if (ChildFrame* frame = GetParentFrame())
            frame->DestroyWindow();
        return 0;
    });
    setMouseTracking(false);
}

CBrowseView::~CBrowseView() {
    // No further file may be loaded while the view goes away, so the timer stops before the
    // progress window is closed.
    StopLoader();
    CloseProgress();
    // The browser's prompt goes with it.
    if (CMfcStatusBar::GetStatusBar())
        CMfcStatusBar::SetDefaultHelp();
    // The name is set once the log has been viewed; without that there is no file to remove.
    if (!m_strLogFile.isEmpty())
        QFile::remove(m_strLogFile);
}

void CBrowseView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    CMfcStatusBar::StaticSetIndicators(kBrowseIndicators.data(), int(kBrowseIndicators.size()));
    ShowCounters();
    QString folder;
    if (!chooseFolder(loadString(IDS_SELECT_BROWSE_FOLDER), folder)) {
        // Posted rather than done at once, because the frame is still in the middle of setting up
        // this view; it closes when the message is handled.
        postMessage(this, WM_CLOSE_BROWSE);
        return;
    }
    StartBrowsing(folder);
}

// Answers TRUE when files remain after the first one, and then starts the timer for them.
BOOL CBrowseView::StartBrowsing(const QString& folder) {
    if (!LoadNextFile(folder.isEmpty() ? QStringLiteral("/") : folder))
        return FALSE;
    StartLoader();
    // 0 means that no size has been stored yet, and the cells keep the size they have.
    const int size = Profile::getInt("Settings", "BrowseSize", 0);
    if (size != 0)
        SetThumbnailSize(size);
    return TRUE;
}

void CBrowseView::StartLoader() {
    // While this is set, OnUpdate keeps the newest row in view.
    m_bLoading = TRUE;
    setCursor(Qt::WaitCursor);
    if (m_nTimer == 0)
        m_nTimer = SetTimer(kBrowseTimer, 10);
}

// Leaves m_bLoading alone, because OnTimer also stops the timer between two files of the same run.
void CBrowseView::StopLoader() {
    if (m_nTimer != 0)
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CBrowseView::OnTimer(UINT_PTR id) {
    if (id != kBrowseTimer) {
        CScrollView::OnTimer(id);
        return;
    }
    // Stopped before the load and set again after it: the progress window handles messages during
    // a load, and a tick arriving then would start a second load inside the first.
    StopLoader();
    if (LoadNextFile()) {
        m_nTimer = SetTimer(kBrowseTimer, 10);
        return;
    }
    m_bLoading = FALSE;
    unsetCursor();
    update();
    CMfcStatusBar::SetStatusBarText(0, loadString(IDS_BROWSE_PROMPT));
}

// Handles one file per call and answers TRUE while more are left, so a folder with a single file
// loads it and answers FALSE. A folder name is needed only when a new search starts.
BOOL CBrowseView::LoadNextFile(const QString& folder) {
    QMutexLocker lock(&m_Lock);
    if (m_nFind < 0) {
        // A new search: the whole folder is counted first, for the progress window.
        m_strSearch = folder;
        m_Find = browse::ListFolder(folder);
        m_nFileCount = int(m_Find.size());
        // m_nFind is still negative here, so OnDraw shows the message that no files were found.
        if (m_Find.isEmpty())
            return FALSE;
        m_nFind = 0;
        const QString title = QStringLiteral("Browse - %1").arg(folder);
        if (auto* doc = dynamic_cast<CVAXODoc*>(GetDocument())) {
            // The browser's document holds nothing to save.
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
            doc->SetTitle(title);
        } else if (Document* other = GetDocument()) {
            other->SetTitle(title);
        }
        m_strLog = title + QStringLiteral("\n\n");
        m_pProgress = std::make_unique<CMfcProgressWnd>();
        m_pProgress->GoModal(nullptr, 0, m_nFileCount, loadString(IDS_PERCENT_COMPLETE), loadString(IDS_SEARCHING));
    }
    if (m_nFind >= m_Find.size()) {
        m_Find.clear();
        m_nFind = -1;
        CloseProgress();
        return FALSE;
    }
    LoadOne(m_Find[m_nFind++]);
    BOOL more = m_nFind < m_Find.size() ? TRUE : FALSE;
    // Cancelling ends the search after the current file; the thumbnails loaded so far stay.
    if (m_pProgress && m_pProgress->PeekPumpStepCancel())
        more = FALSE;
    if (!more) {
        CloseProgress();
        m_Find.clear();
        m_nFind = -1;
    }
    return more;
}

void CBrowseView::LoadOne(const QString& name) {
    // Avoids a doubled slash: "/" and "a" give "/a", while "/scans" and "a" give "/scans/a".
    const QString path = m_strSearch.endsWith(QLatin1Char('/')) ? m_strSearch + name
                                                                 : m_strSearch + QLatin1Char('/') + name;
    CMfcStatusBar::SetStatusBarText(0, name);
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    // Judged by the extension alone, so foreign files are counted and logged without being opened.
    if (!manager || !manager->IsImportExtension(path)) {
        ++m_nUnsupported;
        ShowCounters();
        m_strLog += browse::LogLine(name, QStringLiteral("Unsupported extension/type"));
        return;
    }
    // Load failures go to the log and the counters, not to message boxes, and never change how the
    // program ends.
    BatchReportingGuard reporting;
    CVAXOApp* vaxo = CVAXOApp::GetVAXOApp();
    // A setting of the whole application, so it is switched back at the end; otherwise scans
    // opened later by the operator would be loaded under it too.
    if (vaxo)
        vaxo->SetSkipAscans(TRUE);
    DocTemplate* tmpl = nullptr;
    CFileObject* object = manager->FindFileObject(path, &tmpl);
    if (object && tmpl) {
        // Cleared first, because the message is kept from load to load and this file would
        // otherwise be given the outcome of the one before.
        CVAXODoc::SetLastLoadMessage(nullptr);
        if (Document* doc = tmpl->OpenDocumentFile(path, FALSE)) {
            auto* view = dynamic_cast<CVAXOView*>(doc->GetFirstView());
            // The bitmap belongs to this method and is freed with the block; what stays is the
            // scaled copy, owned by its CBrowseObj.
            std::unique_ptr<CVunDIB> dib(view ? view->CreateScanBitmap(0) : nullptr);
            if (dib) {
                if (CVunDIB* thumbnail = dib->ScaleDib(kThumbnailSize, kThumbnailSize)) {
                    MergePalette(thumbnail);
                    QMutexLocker lock(&m_Lock);
                    m_Items.push_back(std::make_unique<CBrowseObj>(thumbnail, path));
                }
                // Lays out the grid again for each new thumbnail, so the scroll range grows with
                // the list.
                OnUpdate(nullptr, 0, nullptr);
            }
            doc->OnCloseDocument();
        }
        const char* message = CVAXODoc::GetLastLoadMessage();
        UpdateStatusCounters(TRUE, message);
        AppendLogLine(name, message);
    }
    if (vaxo)
        vaxo->SetSkipAscans(FALSE);
}

// May be called repeatedly: after the first call there is no window left and nothing happens. The
// destructor relies on this.
void CBrowseView::CloseProgress() {
    if (m_pProgress) {
        m_pProgress->Close();
        m_pProgress.reset();
    }
}

// Sorts the load message into one of three outcomes and raises its counter. With count FALSE the
// panes are just written again.
void CBrowseView::UpdateStatusCounters(BOOL count, const char* message) {
    if (count) {
        switch (browse::Classify(message)) {
        case browse::Outcome::Loaded:
            ++m_nLoaded;
            break;
        case browse::Outcome::Unsupported:
            ++m_nUnsupported;
            break;
        case browse::Outcome::Error:
            ++m_nErrors;
            break;
        }
    }
    ShowCounters();
}

void CBrowseView::ShowCounters() {
    CMfcStatusBar::SetStatusBarText(IDS_PANE_UNSUPPORTED, QStringLiteral("Un-supported: %1").arg(m_nUnsupported));
    CMfcStatusBar::SetStatusBarText(IDS_PANE_ERRORS, QStringLiteral("Error(s): %1").arg(m_nErrors));
    CMfcStatusBar::SetStatusBarText(IDS_PANE_LOADED, QStringLiteral("Loaded: %1").arg(m_nLoaded));
}

void CBrowseView::AppendLogLine(const QString& fileName, const char* message) {
    m_strLog += browse::LogLine(QFileInfo(fileName).fileName(), browse::LogStatus(message));
}

void CBrowseView::MergePalette(const CVunDIB* dib) {
    const BITMAPINFO* info = dib ? dib->GetBitmapInfoAddress() : nullptr;
    // Hands on 256 colour entries, so the bitmap must carry a full table of that size. Without a
    // bitmap or header the palette stays as it is.
    if (info)
        browse::MergePalette(m_LogPalette, info->bmiColors, 256);
}

void CBrowseView::OnUpdate(View*, LPARAM, QObject*) {
    QMutexLocker lock(&m_Lock);
    const QRect client = GetClientRect();
    // The number of columns follows from the window's width, so every resize has to come through
    // here to move the rows and the scroll range.
    const int columns = browse::Columns(client.width(), m_nCellWidth);
    const int rows = browse::Rows(int(m_Items.size()), columns);
    SetScrollSizes(QSize(columns * m_nCellWidth, rows * m_nCellHeight));
    if (m_bLoading) {
        const int tall = rows * m_nCellHeight;
        // Scrolls to the end while loading: 4 rows of 220 make 880, and a window 600 high is
        // scrolled to 280. When all rows fit, the position is 0.
        ScrollToPosition(QPoint(0, tall > client.height() ? tall - client.height() : 0));
    }
    update();
}

void CBrowseView::resizeEvent(QResizeEvent* e) {
    CScrollView::resizeEvent(e);
    // A window without width or height has no room for a layout, so the last one is kept until it
    // has a size again.
    if (width() > 0 && height() > 0)
        OnUpdate(nullptr, 0, nullptr);
}

void CBrowseView::SetThumbnailSize(int size) {
    m_nCellWidth = size;
    // The file name's line is added to the height alone, which leaves the picture square.
    m_nCellHeight = size + m_nTextHeight;
    OnUpdate(nullptr, 0, nullptr);
    // Comes after OnUpdate, which sets the new scroll range and, during loading, jumps to the end.
    ScrollToPosition(QPoint(0, 0));
    Profile::writeInt("Settings", "BrowseSize", size);
}

void CBrowseView::OnDraw(QPainter* painter) {
    QMutexLocker lock(&m_Lock);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_pFont) {
        m_pFont = std::make_unique<QFont>(QStringLiteral("Sans Serif"));
        m_pFont->setPointSizeF(8.4);
    }
    painter->setFont(*m_pFont);
    const QPoint scroll = GetScrollPosition();
    const QRect client = GetClientRect();
    const int columns = browse::Columns(client.width(), m_nCellWidth);
    // Whole rows above the window are skipped: scrolled by 500 with cells 220 high, drawing starts
    // at row 2, whose top is 440; with 4 columns that is item 8.
    const int firstRow = m_nCellHeight > 0 ? scroll.y() / m_nCellHeight : 0;
    const int firstTop = firstRow * m_nCellHeight;
    const int side = m_nCellWidth - 2 * m_nMargin;
    for (size_t i = size_t(firstRow) * size_t(columns); i < m_Items.size(); ++i) {
        const int row = int(i) / columns;
        const int column = int(i) % columns;
        const int top = row * m_nCellHeight;
        if (top > firstTop + client.height())
            break;
        const CBrowseObj& item = *m_Items[i];
        // Width and height come out equal, because the cell is higher than wide by just the text
        // line: a 150 cell with a margin of 5 holds a picture of 140 x 140.
        const QRect picture(column * m_nCellWidth + m_nMargin, top + m_nMargin, side,
                            m_nCellHeight - 2 * m_nMargin - m_nTextHeight);
        if (item.m_pDib)
            painter->drawImage(picture, item.m_pDib->Image());
        // QRect's bottom() is the last line inside the rectangle, so the name's band begins one
        // line below it.
        const QRect band(column * m_nCellWidth, picture.bottom() + 1, m_nCellWidth, m_nTextHeight);
        const QString name = QFileInfo(item.m_strPath).fileName();
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(band, Qt::AlignCenter,
                          painter->fontMetrics().elidedText(name, Qt::ElideRight, m_nCellWidth - 4));
        if (item.IsMarked()) {
            // A blue frame from 3 pixels outside the picture's top-left to 4 outside its bottom-right.
            painter->setPen(QPen(QColor(0, 0, 255), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRect(picture.topLeft() - QPoint(3, 3), picture.bottomRight() + QPoint(4, 4)));
        }
    }
    // Shown only when no search is running, so the message does not flash up before the first
    // thumbnail arrives. The rectangle is moved by the scroll offset because the painter works in
    // the coordinates of the whole grid.
    if (m_Items.empty() && m_nFind < 0) {
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(client.translated(scroll), Qt::AlignCenter, loadString(IDS_NO_FILES_FOUND));
    }
    painter->restore();
}

// Needs the same column count and cell size as OnDraw, or clicks would land on another item than
// the one shown. Its result goes unchecked to ToggleMark and OpenItem, which ignore an index
// outside the list.
int CBrowseView::HitTest(QPoint point) const {
    QMutexLocker lock(&m_Lock);
    return browse::HitTest(point, GetScrollPosition().y(), m_nCellWidth, m_nCellHeight,
                           browse::Columns(GetClientRect().width(), m_nCellWidth), int(m_Items.size()));
}

void CBrowseView::ToggleMark(int index) {
    QMutexLocker lock(&m_Lock);
    if (index < 0 || size_t(index) >= m_Items.size())
        return;
    CBrowseObj& item = *m_Items[size_t(index)];
    // Flips the mark's bit and leaves other flags alone; the count then follows the new state, up
    // by one for a mark set and down by one for a mark removed.
    item.m_nFlags ^= CBrowseObj::kMarked;
    m_nSelected += item.IsMarked() ? 1 : -1;
    update();
}

void CBrowseView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        ToggleMark(HitTest(e->position().toPoint()));
        e->accept();
        return;
    }
    CScrollView::mousePressEvent(e);
}

void CBrowseView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        OpenItem(HitTest(e->position().toPoint()));
        e->accept();
        return;
    }
    CScrollView::mouseDoubleClickEvent(e);
}

void CBrowseView::OpenItem(int index) {
    // The path is copied under the lock and the lock released before the document opens, so the
    // lock is not held for a whole load and the item itself is no longer needed.
    QString path;
    {
        QMutexLocker lock(&m_Lock);
        if (index < 0 || size_t(index) >= m_Items.size())
            return;
        path = m_Items[size_t(index)]->m_strPath;
    }
    if (WinApp* app = WinApp::instance())
        app->OpenDocumentFile(path);
}

// Moves the marked scans to the batch list and answers how many there were. The marks are removed
// on the way, so a second call adds nothing twice.
int CBrowseView::AddSelectedToBatchPrint() {
    QMutexLocker lock(&m_Lock);
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    int added = 0;
    for (auto& item : m_Items) {
        if (!item->IsMarked())
            continue;
        item->m_nFlags &= ~CBrowseObj::kMarked;
        if (app)
            app->GetBatchPrint().AddReportLine(item->m_strPath);
        ++added;
    }
    m_nSelected = 0;
    return added;
}

void CBrowseView::OnEditAddToBatchPrint() {
    AddSelectedToBatchPrint();
    update();
}

void CBrowseView::OnFilePrintMultiple() {
    // Answering No keeps the marks and still goes on to Print Multiple. With Yes, the paths are
    // handed over now, before the closing of this document takes the items with it.
    if (m_nSelected > 0 && messageBox(IDS_ADD_SELECTED_TO_BATCH, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        AddSelectedToBatchPrint();
        update();
    }
    // Print Multiple closes every document, this one too: the application runs it once this handler
    // has returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (CVAXOApp* app = CVAXOApp::GetVAXOApp())
                app->OnFilePrintMultiple();
        },
        Qt::QueuedConnection);
}

void CBrowseView::OnViewViewLog() {
    // Kept in a member so that the destructor can delete the file.
    m_strLogFile = CVunApp::GetCommonDataFullPath(QStringLiteral("BrowseLog.txt"));
    // A link in the log's place is replaced, never followed.
    if (QFileInfo(m_strLogFile).isSymLink())
        QFile::remove(m_strLogFile);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier log whole. commit also reports errors from write, which is why that result
    // is not tested.
    QSaveFile file(m_strLogFile);
    if (!file.open(QIODevice::WriteOnly)) {
        messageBox(QStringLiteral("%1\n%2").arg(m_strLogFile, file.errorString()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QString text = m_strLog;
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    file.write(text.toUtf8());
    if (!file.commit()) {
        messageBox(QStringLiteral("%1\n%2").arg(m_strLogFile, file.errorString()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Copied under the mutex and called outside it, so an opener may itself call SetLogOpener
    // without blocking.
    LogOpener opener;
    bool set;
    {
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
        set = g_openerSet;
    }
    if (set) {
        // An opener that was set is used in unattended runs as well; the desktop's viewer is not
        // started there.
        opener(m_strLogFile);
    } else if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") == 0) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_strLogFile));
    }
}

void CBrowseView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    CScrollView::OnActivateView(activate, activateView, deactiveView);
    // The status bar is shared with the other windows, which may have set panes of their own, so
    // the browser's panes and counts are put back whenever this view becomes the active one.
    if (activate && activateView == this) {
        CMfcStatusBar::StaticSetIndicators(kBrowseIndicators.data(), int(kBrowseIndicators.size()));
        ShowCounters();
    }
}
