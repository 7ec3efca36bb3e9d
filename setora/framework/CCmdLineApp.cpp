/*
 * Turns the argument list into flags and runs the report mode. CmdLineSwitches::parse reads the
 * switches without touching an application, and ParseCommandLine copies the result into the
 * members that ProcessShellCommand and the getters use. ParseCommandLine therefore has to run
 * before ProcessShellCommand, or a report request is handled as an ordinary open. It also assigns
 * the offline flag outright, so a call after InitInstance would drop what the Shift key had set.
 */
#include "CCmdLineApp.h"

#include "platform/RegisteredMessage.h"

#include <QGuiApplication>
#include <QWidget>

#include <mutex>

namespace {

std::mutex g_shiftMutex;
std::function<bool()> g_shiftQuery;

bool opensOrPrints(CCommandLineInfo::ShellCommand c) {
    return c == CCommandLineInfo::FileOpen || c == CCommandLineInfo::FilePrint ||
           c == CCommandLineInfo::FilePrintTo;
}

} // namespace

CmdLineSwitches CmdLineSwitches::parse(const QStringList& arguments, CCommandLineInfo& info) {
    const CommandLine line(arguments);
    parseShellCommandLine(line, info);

    CmdLineSwitches s;
    s.bOffline = line.hasSwitch(QStringLiteral("/offline"));
    s.bSplit = line.hasSwitch(QStringLiteral("/s"));
    s.bComments = line.hasSwitch(QStringLiteral("/c"));
    s.bVariables = line.hasSwitch(QStringLiteral("/v"));
    s.bPrinting = info.m_nShellCommand == CCommandLineInfo::FilePrint ||
                  info.m_nShellCommand == CCommandLineInfo::FilePrintTo;

    // Report mode needs a file to open. With "/r" at place 1, the first argument that is no switch
    // has to be at 2, and the report name may follow at 3; another switch in between leaves report
    // mode off.
    if (opensOrPrints(info.m_nShellCommand) && !info.m_strFileName.isEmpty()) {
        info.m_bShowSplash = FALSE;
        // Report mode: "/r" is the argument right before the file's.
        int file = -1;
        for (int i = 0; i < arguments.size() && file < 0; ++i)
            if (!CommandLine::isSwitch(arguments[i]))
                file = i;
        const int r = line.indexOf(QStringLiteral("/r"));
        if (r >= 0 && file == r + 1) {
            s.bReporting = TRUE;
            if (file + 1 < arguments.size() && !CommandLine::isSwitch(arguments[file + 1])) {
                QString name = arguments[file + 1];
                name.remove(QLatin1Char('"'));
                s.strReportName = name.trimmed();
            }
        }
    }

    if (const auto page = line.valueOf(QStringLiteral("/n=")))
        s.nPage = CommandLine::leadingInt(*page);
    // Without "/a=" the contrast stays at -999, which IsContrastSet reads as not set.
    if (const auto contrast = line.valueOf(QStringLiteral("/a=")))
        s.nContrast = CommandLine::leadingInt(*contrast);
    return s;
}

CCmdLineApp::CCmdLineApp(const QString& appName) : CVunApp(appName) {
    onUpdateCommandUI(ID_FILE_NEW, [this](CmdUI* ui) { ui->Enable(m_bViewer ? FALSE : TRUE); });
}

CCmdLineApp::~CCmdLineApp() = default;

void CCmdLineApp::ParseCommandLine(CCommandLineInfo& info) {
    const CmdLineSwitches s = CmdLineSwitches::parse(arguments(), info);
    m_bOffline = s.bOffline;
    m_bSplit = s.bSplit;
    m_bComments = s.bComments;
    m_bVariables = s.bVariables;
    m_bPrinting = s.bPrinting;
    m_nPage = s.nPage;
    m_nContrast = s.nContrast;
    // Report mode is only ever switched on here, so an earlier Report(TRUE) outlasts a command
    // line without "/r".
    if (s.bReporting) {
        m_bReporting = TRUE;
        m_strReportName = s.strReportName;
    }
}

BOOL CCmdLineApp::ProcessShellCommand(CCommandLineInfo& info) {
    if (!m_bReporting)
        return CVunApp::ProcessShellCommand(info);
    m_nCmdShow = 0; // SW_HIDE: the main window is never shown
    OpenDocumentFile(info.m_strFileName);
    // info belongs to the caller, so the pointer is lent for the send alone and cleared before
    // returning.
    m_pCmdInfo = &info;
    if (m_pMainWnd)
        sendMessage(m_pMainWnd, WM_COMMAND, m_bVariables ? ID_REPORT_VARIABLES : ID_REPORT_EXPORT, 0);
    m_pCmdInfo = nullptr;
    return FALSE;
}

BOOL CCmdLineApp::InitInstance() {
    UsePrivateINI();
    if (!CVunApp::InitInstance())
        return FALSE;
    if (IsShiftKeyDown())
        m_bOffline = TRUE;
    return TRUE;
}

int CCmdLineApp::ExitInstance() {
    CVunApp::ExitInstance();
    return m_nExitCode;
}

void CCmdLineApp::SetShiftKeyQuery(std::function<bool()> query) {
    std::lock_guard lock(g_shiftMutex);
    g_shiftQuery = std::move(query);
}

bool CCmdLineApp::IsShiftKeyDown() {
    std::function<bool()> query;
    {
        std::lock_guard lock(g_shiftMutex);
        // The query is copied under the lock and called after it is released; a query that called
        // SetShiftKeyQuery would otherwise block on the mutex.
        query = g_shiftQuery;
    }
    if (query)
        return query();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
