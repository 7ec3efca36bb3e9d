#pragma once
// CBrowseView: the thumbnail browser (browse template). It asks for a folder, then loads one file of it
// per timer tick: each file opens invisibly through its template, its first view draws the scan into a
// bitmap that becomes the thumbnail, and the document closes again. A double-click opens a scan, a
// right click marks it for batch printing; a log of every file's outcome can be shown.
#include "shell/BrowseRules.h"
#include "shell/CBrowseObj.h"

#include "platform/ScrollView.h"

#include <QFont>
#include <QRecursiveMutex>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CMfcProgressWnd;

// The browser's commands, panes, timer and message.
constexpr UINT ID_VIEW_SMALL_THUMBNAILS = 32852;
constexpr UINT ID_VIEW_MEDIUM_THUMBNAILS = 32853;
constexpr UINT ID_VIEW_LARGE_THUMBNAILS = 32854;
constexpr UINT ID_EDIT_ADD_TO_BATCH_PRINT = 32889;
constexpr UINT ID_VIEW_VIEW_LOG = 33015;
constexpr UINT IDS_PANE_LOADED = 62411;
constexpr UINT IDS_PANE_ERRORS = 62412;
constexpr UINT IDS_PANE_UNSUPPORTED = 62413;
constexpr UINT IDS_NO_FILES_FOUND = 62461;
constexpr UINT IDS_ADD_SELECTED_TO_BATCH = 62464;
constexpr UINT IDS_SELECT_BROWSE_FOLDER = 62493;
constexpr UINT IDS_BROWSE_PROMPT = 62495;
constexpr UINT IDS_PERCENT_COMPLETE = 62515;
constexpr UINT IDS_SEARCHING = 62516;
constexpr UINT_PTR kBrowseTimer = 32848;
constexpr UINT WM_CLOSE_BROWSE = 0x0400 + 53;

class CBrowseView : public CScrollView {
public:
    explicit CBrowseView(QWidget* parent = nullptr);
    ~CBrowseView() override;

    // Opens the log file with the desktop; a test or a non-interactive run installs its own (none: the
    // log is written and not shown).
    using LogOpener = std::function<void(const QString& path)>;
    static void SetLogOpener(LogOpener opener);

    void OnInitialUpdate() override;
    void OnUpdate(View* sender, LPARAM hint, QObject* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;
    void OnTimer(UINT_PTR id) override;

    // Starts loading from folder (what the folder question answers): TRUE when more files follow.
    BOOL StartBrowsing(const QString& folder);
    // One loading step (pattern: the folder on the first call, empty later); TRUE while entries remain.
    BOOL LoadNextFile(const QString& folder = QString());
    void StartLoader();
    void StopLoader();
    BOOL IsLoading() const { return m_bLoading; }

    void SetThumbnailSize(int size);
    int HitTest(QPoint point) const;
    // Toggles the mark of the thumbnail at index.
    void ToggleMark(int index);
    // Moves every marked thumbnail's path, in display order, to the batch-print list and clears the
    // marks; answers how many.
    int AddSelectedToBatchPrint();
    void OnEditAddToBatchPrint();
    void OnFilePrintMultiple();
    void OnViewViewLog();
    // Opens the scan at index through the application.
    void OpenItem(int index);

    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }
    int GetLoaded() const { return m_nLoaded; }
    int GetErrors() const { return m_nErrors; }
    int GetUnsupported() const { return m_nUnsupported; }
    int GetSelected() const { return m_nSelected; }
    int GetFileCount() const { return m_nFileCount; }
    const QString& GetLog() const { return m_strLog; }
    const QString& GetLogFile() const { return m_strLogFile; }
    const std::vector<std::unique_ptr<CBrowseObj>>& GetItems() const { return m_Items; }
    const std::vector<browse::PaletteEntry>& GetPaletteEntries() const { return m_LogPalette; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateStatusCounters(BOOL count, const char* message);
    void AppendLogLine(const QString& fileName, const char* message);
    void MergePalette(const CVunDIB* dib);
    void LoadOne(const QString& name);
    void ShowCounters();
    void CloseProgress();

    std::vector<std::unique_ptr<CBrowseObj>> m_Items;
    UINT_PTR m_nTimer = 0;
    // The folder search: its entries and the next one; none while no search runs.
    QStringList m_Find;
    int m_nFind = -1;
    QString m_strSearch;
    int m_nTextHeight = 30;
    int m_nMargin = 10;
    int m_nCellWidth = 150;
    int m_nCellHeight = 180;
    mutable QRecursiveMutex m_Lock;
    BOOL m_bLoading = FALSE;
    int m_nFileCount = 0;
    std::unique_ptr<QFont> m_pFont;
    std::vector<browse::PaletteEntry> m_LogPalette;
    int m_nLoaded = 0;
    int m_nErrors = 0;
    int m_nUnsupported = 0;
    int m_nSelected = 0;
    std::unique_ptr<CMfcProgressWnd> m_pProgress;
    QString m_strLog;
    QString m_strLogFile;
};
