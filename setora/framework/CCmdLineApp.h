#pragma once
// The lowest application class of the suite: the command-line switches as flags for the rest of
// the program, the command-line report mode (open a file, let the main window write its report,
// end) and the process exit code. Switches are whole arguments; "/hardware" and "/hw" are read by
// the main program's start-up, not here.
#include "outside/vunlib/CVunApp.h"

#include <functional>

// Report commands sent to the main window in report mode.
constexpr UINT ID_REPORT_EXPORT = 40017;
constexpr UINT ID_REPORT_VARIABLES = 40026;

// What CCmdLineApp::ParseCommandLine makes of an argument list, without an application.
struct CmdLineSwitches {
    BOOL bSplit = FALSE;
    BOOL bComments = FALSE;
    BOOL bVariables = FALSE;
    BOOL bOffline = FALSE;
    BOOL bPrinting = FALSE;
    BOOL bReporting = FALSE;
    int nPage = 0;
    int nContrast = -999;
    QString strReportName;

    // Fills info through the framework's parse, then the switches; clears info's splash flag when it
    // opens or prints a file.
    static CmdLineSwitches parse(const QStringList& arguments, CCommandLineInfo& info);
};

class CCmdLineApp : public CVunApp {
public:
    explicit CCmdLineApp(const QString& appName = QString());
    ~CCmdLineApp() override;

    // Switches to the private profile and runs the base; the Shift key held now sets the offline flag.
    BOOL InitInstance() override;
    // The base's exit handling, then the exit code.
    int ExitInstance() override;

    // Runs info's shell command; in report mode opens the file hidden, sends the report command
    // (ID_REPORT_VARIABLES with "/v", else ID_REPORT_EXPORT) to the main window and answers FALSE.
    virtual BOOL ProcessShellCommand(CCommandLineInfo& info);
    // Fills info and the flags from the application's arguments.
    virtual void ParseCommandLine(CCommandLineInfo& info);

    BOOL IsViewer() const { return m_bViewer; }
    BOOL IsOffline() const { return m_bOffline; }
    BOOL IsVariables() const { return m_bVariables; }
    BOOL IsReporting() const { return m_bReporting; }
    BOOL IsPrinting() const { return m_bPrinting; }
    BOOL IsComments() const { return m_bComments; }
    BOOL IsSplit() const { return m_bSplit; }
    int GetPage() const { return m_nPage; }
    int GetContrast() const { return m_nContrast; }
    BOOL IsContrastSet() const { return m_nContrast > -999 ? TRUE : FALSE; }
    QString& GetReportName() { return m_strReportName; }
    void Report(BOOL on) { m_bReporting = on; }
    void SetReportName(const QString& name) { m_strReportName = name; }
    // The exit code of a command-line report that failed (100 says the scan file did not open).
    static constexpr int kExitReportFailed = 1;
    void SetExitCode(int code) { m_nExitCode = code; }
    int GetExitCode() const { return m_nExitCode; }

    // Replaces how the Shift key is read at start (tests); an empty function restores the keyboard.
    static void SetShiftKeyQuery(std::function<bool()> query);
    static bool IsShiftKeyDown();

protected:
    int m_bViewer = 0;
    int m_bSplit = 0;
    int m_nPage = 0;
    int m_bVariables = 0;
    int m_bReporting = 0;
    int m_bComments = 0;
    int m_bPrinting = 0;
    int m_bOffline = 0;
    int m_nContrast = -999;
    QString m_strReportName;
    int m_nExitCode = 0;
};
