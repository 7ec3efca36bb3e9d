#pragma once
// The application base: start-up (InitInstance), the event loop with idle processing (OnIdle), shutdown
// (ExitInstance), the main window, the command line, and the document templates through the document
// manager. The program constructs its QApplication first and then the one WinApp object; winMain runs
// InitInstance and the loop. WinApp does not own the QApplication.
#include "platform/CommandRouting.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class Document;
class DocManager;
class DocTemplate;
class IdleDriver;

class WinApp : public CmdTarget {
public:
    explicit WinApp(const QString& appName = QString());
    ~WinApp() override;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    // The one application object, or null before it is constructed and after it is destroyed.
    static WinApp* instance();

    // Start-up; FALSE ends the program without running the loop.
    virtual BOOL InitInstance();
    // Shutdown; answers the exit code (by default the code the loop ended with).
    virtual int ExitInstance();
    // Idle processing: called with 0, 1, 2... each time the event queue runs empty, until it answers
    // FALSE; a new event (other than painting) starts the count again. The base updates the main
    // window's command states at count 0 and answers TRUE only for count 0.
    virtual BOOL OnIdle(LONG count);
    // Runs the event loop until the main window is gone or quit is asked; answers ExitInstance().
    virtual int Run();
    // InitInstance, then Run; when InitInstance fails, destroys the main window and answers ExitInstance().
    int winMain();
    // Ends the event loop with exitCode.
    void PostQuitMessage(int exitCode);

    // Idle time while a modal dialog runs its own loop: the main frame's OnEnterIdle is called.
    virtual void OnModalIdle(QWidget* modalWindow);

    QWidget* GetMainWnd() const { return m_pMainWnd; }
    QWidget* m_pMainWnd = nullptr;
    const QString& appName() const { return m_strAppName; }
    void setAppName(const QString& name) { m_strAppName = name; }

    // Arguments after the program's name, and the same joined into one command-line text (an
    // argument holding a space is quoted).
    QStringList arguments() const;
    QString commandLine() const;
    // Replaces the arguments (tests; re-parsing).
    void setArguments(const QStringList& args);

    // Documents. The manager is created on first use; assigning another one (SetDocManager) deletes
    // the previous one with its templates.
    DocManager* docManager();
    void SetDocManager(DocManager* manager);
    void AddDocTemplate(DocTemplate* tmpl);
    const std::vector<DocTemplate*>& docTemplates();
    virtual Document* OpenDocumentFile(const QString& path);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnAppExit();
    // Asks every modified document; FALSE when the operator cancels.
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // The recent-file list, newest first, kept in the profile ("Recent File List"/"File1" ...):
    // loaded with up to maxRecentFiles entries, written whenever a file is added once it was loaded.
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    virtual void AddToRecentFileList(const QString& path);
    const QStringList& recentFiles() const { return m_recentFiles; }

    // The number of idle calls made since the program started (for diagnostics and tests).
    quint64 idleCalls() const;

private:
    QString m_strAppName;
    QStringList m_args;
    DocManager* m_pDocManager = nullptr;
    std::unique_ptr<IdleDriver> m_idle;
    void saveRecentFileList() const;
    QStringList m_recentFiles;
    UINT m_maxRecentFiles = 4;
    bool m_recentLoaded = false;
    int m_loopExitCode = 0;
};
