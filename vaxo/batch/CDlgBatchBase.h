#pragma once
// CDlgBatchBase: the dialog the four batch operations share. It keeps a list of scan files (shown
// relative to the folder that holds them all), lets the operator add and remove them, and runs
// through the list one file per timer tick, writing each file's outcome into its Status column.
// A run can be aborted between two files; Close while running acts as Abort.
#include "setora/framework/CCfgDialog.h"

#include "platform/TimerTable.h"

#include <QString>

class gxListCtrl;
class QPushButton;
class QVBoxLayout;

class CDlgBatchBase : public CCfgDialog {
public:
    static constexpr UINT IDC_LIST = 1256;
    static constexpr UINT IDC_ADD = 1257;
    static constexpr UINT IDC_DELETE = 1258;
    static constexpr UINT IDC_PROCESS = 1259;
    static constexpr UINT IDC_ABORT = 1260;
    static constexpr UINT IDC_ADD_ALL = 1261;
    static constexpr UINT IDC_NEXT = 1053;
    static constexpr uintptr_t kBatchTimer = 1214;

    CDlgBatchBase(UINT templateId, QWidget* parent);
    ~CDlgBatchBase() override;

    BOOL OnInitDialog() override;
    // Shows the dialog modally; a non-interactive run closes it at once.
    int DoModal();

    // One file of the run: an error text (the file's Status), or empty for "Ok".
    virtual QString ProcessFile(const QString& path, int row);
    // Enables the buttons for the current state.
    virtual void UpdateControls();

    void OnAdd();
    void OnAddAll();
    void OnDelete();
    virtual void OnProcess();
    void OnAbort();
    void OnNext();
    // Close: an abort while running, else the end of the dialog.
    void reject() override;

    // What the operator's Add chooses: several existing files (absolute paths) in the dialog's order.
    void AddFiles(const QStringList& paths);
    // The scan files of a folder (".scn" in any letter case), in name order.
    static QStringList ScanFilesOf(const QString& folder);

    gxListCtrl* GetList() const { return m_pList; }
    const QString& GetFolder() const { return m_strFolder; }
    QString GetFullPath(int row) const;
    QString GetStatus(int row) const;
    BOOL IsRunning() const { return m_bRunning; }
    QPushButton* GetButton(UINT id) const;

protected:
    void timerEvent(QTimerEvent* e) override;
    // The place for a step's own controls, above the buttons.
    QVBoxLayout* StepLayout() const { return m_pStepLayout; }
    void StartTimer(UINT ms);

    gxListCtrl* m_pList = nullptr;
    uintptr_t m_nTimer = 0;
    BOOL m_bRunning = FALSE;
    BOOL m_bAbort = FALSE;
    QString m_strFolder;

private:
    QVBoxLayout* m_pStepLayout = nullptr;
    TimerTable m_Timers{this};
};
