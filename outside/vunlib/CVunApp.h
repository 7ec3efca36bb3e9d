#pragma once
// VunLib's application base: the application on its private INI profile, the framework's own
// command-line parse and shell-command processing (open, print, print-to), the main window's show
// command and the command-line record being processed.
#include "platform/CommandLine.h"
#include "platform/WinApp.h"

class CVunApp : public WinApp {
public:
    explicit CVunApp(const QString& appName = QString());
    ~CVunApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Puts the application's profile functions on its private INI file (Profile::path()).
    void UsePrivateINI();
    BOOL IsUsingPrivateINI() const { return m_bPrivateINI; }

    // The full path of a file in the user's state folder of the program ($XDG_STATE_HOME/Vaxo, by
    // default ~/.local/state/Vaxo), which is made when missing.
    static QString GetCommonDataFullPath(const QString& name);

    // The application's profile functions.
    int GetProfileInt(const QString& section, const QString& key, int def) const;
    BOOL WriteProfileInt(const QString& section, const QString& key, int value);
    QString GetProfileString(const QString& section, const QString& key, const QString& def = {}) const;
    BOOL WriteProfileString(const QString& section, const QString& key, const QString& value);

    // The framework's parse of the application's arguments into info.
    void ParseCommandLine(CCommandLineInfo& info);
    // The framework's processing of info's shell command: new, open, print or print-to (the file is
    // opened hidden and ID_FILE_PRINT_DIRECT sent to the main window). FALSE ends start-up: always
    // after printing, and when the open fails or no main window exists after a new document.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // How the main window is to be shown (SW_*).
    int m_nCmdShow = 1; // SW_SHOWNORMAL
    // The command-line record being processed while a shell command runs, else null.
    CCommandLineInfo* m_pCmdInfo = nullptr;

private:
    BOOL m_bPrivateINI = FALSE;
};
