#pragma once
// CDlgBatchPrint: the batch print and report dialog (File > Print Multiple). The application holds one
// for its whole life, so its file list ("path|page" lines) survives between openings, and the thumbnail
// browser adds to it while the dialog is closed. A run opens each scan through its template in
// reporting mode, writes its page number into the scan's report record and has the scan's view print
// it (Print) or export its report into one RTF file (Word), one file per timer tick; the export's
// progress texts show in the file's Status cell.
#include "batch/CBatchPrintList.h"

#include "platform/WinTypes.h"

#include <memory>

class CCmdLineApp;
class CVunResizeDlg;
class gxListCtrl;
class QPushButton;
class QTimer;
class QWidget;

class CDlgBatchPrint {
public:
    static constexpr UINT IDD = 1038;
    static constexpr UINT IDC_ADD = 1046;
    static constexpr UINT IDC_DELETE = 1048;
    static constexpr UINT IDC_UP = 1049;
    static constexpr UINT IDC_DOWN = 1050;
    static constexpr UINT IDC_PRINT = 1051;
    static constexpr UINT IDC_PAGE = 1052;
    static constexpr UINT IDC_NEXT = 1053;
    static constexpr UINT IDC_HTML = 1063;
    static constexpr UINT IDC_LIST = 1064;
    static constexpr UINT IDC_WORD = 1070;
    // The scan views' commands: print directly and export the report to Word.
    static constexpr UINT ID_PRINT_DIRECT = 57608;
    static constexpr UINT ID_SCAN_TO_WORD = 32885;

    // app: the application that holds the dialog, or null.
    explicit CDlgBatchPrint(CCmdLineApp* app = nullptr);
    // Empties the application's report name and the stored lines.
    virtual ~CDlgBatchPrint();
    CDlgBatchPrint(const CDlgBatchPrint&) = delete;
    CDlgBatchPrint& operator=(const CDlgBatchPrint&) = delete;

    // Appends path with the running page number to the stored lines; TRUE.
    BOOL AddReportLine(const QString& path);
    CBatchPrintList& GetList() { return m_List; }

    // Opens the window (OnInitDialog) and runs it modally; a non-interactive run closes it at once.
    int DoModal(QWidget* parent = nullptr);
    // Builds the window with a row for every stored line.
    BOOL OnInitDialog(QWidget* parent = nullptr);
    void OnAdd();
    // Adds paths as Add does with what the operator chose.
    void AddFiles(const QStringList& paths);
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void RenumberPages();
    void OnPrint();
    // The RTF file the reports go into, as the Word button asks for it; FALSE when nothing starts.
    BOOL OnExportRtf();
    BOOL StartExport(const QString& rtfPath);
    void OnNext();
    // Close: the rows become the stored lines and the window goes.
    void OnCancel();
    void UpdateControls();

    // Opens one scan and has its view print or export it with page; FALSE when it could not.
    virtual BOOL PrintFile(const QString& path, int page);

    gxListCtrl* GetListCtrl() const { return m_pListCtrl; }
    CVunResizeDlg* GetWindow() const { return m_pWnd.get(); }
    QPushButton* GetButton(UINT id) const;
    BOOL IsRunning() const;

private:
    void StartRun();
    void Receive(const QString& text);

    CCmdLineApp* m_pApp;
    CBatchPrintList m_List;
    std::unique_ptr<CVunResizeDlg> m_pWnd;
    gxListCtrl* m_pListCtrl = nullptr;
    QTimer* m_pTimer = nullptr;
    BOOL m_bExporting = FALSE;
};
