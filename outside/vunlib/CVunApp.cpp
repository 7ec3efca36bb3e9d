/*
 * Adapts the framework's application class: start-up and exit go straight to WinApp, and settings
 * are read and written through Profile. ParseCommandLine fills a record from the arguments, and
 * ProcessShellCommand then acts on that record, so the parse has to come first. Its result tells
 * the caller whether to go on into the running program.
 */
#include "CVunApp.h"

#include "platform/ChildFrame.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"

#include <QDir>
#include <QWidget>

CVunApp::CVunApp(const QString& appName) : WinApp(appName) {}

CVunApp::~CVunApp() = default;

BOOL CVunApp::InitInstance() {
    return WinApp::InitInstance();
}

int CVunApp::ExitInstance() {
    return WinApp::ExitInstance();
}

void CVunApp::UsePrivateINI() {
    // Sets only what IsUsingPrivateINI reports; the profile functions here call Profile whatever
    // its value.
    m_bPrivateINI = TRUE;
}

int CVunApp::GetProfileInt(const QString& section, const QString& key, int def) const {
    return Profile::getInt(section, key, def);
}

BOOL CVunApp::WriteProfileInt(const QString& section, const QString& key, int value) {
    return Profile::writeInt(section, key, value);
}

QString CVunApp::GetProfileString(const QString& section, const QString& key, const QString& def) const {
    return Profile::getString(section, key, def);
}

BOOL CVunApp::WriteProfileString(const QString& section, const QString& key, const QString& value) {
    return Profile::writeString(section, key, value);
}

void CVunApp::ParseCommandLine(CCommandLineInfo& info) {
    parseShellCommandLine(CommandLine(arguments()), info);
}

BOOL CVunApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // The command goes through normal command routing first, so a handler can take it over;
        // OnFileNew runs only when nothing handled it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr))
            OnFileNew();
        return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) ? TRUE : FALSE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Set before the open, so that code showing a window while the document opens can already
        // read SW_HIDE.
        m_nCmdShow = SW_HIDE;
        if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd) {
            // The record belongs to the caller, so the pointer is held only while the print
            // command is being sent and is then cleared rather than left dangling.
            m_pCmdInfo = &info;
            sendMessage(m_pMainWnd, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
            m_pCmdInfo = nullptr;
        }
        return FALSE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister:
        return FALSE;
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::RestartByRestartManager:
    case CCommandLineInfo::FileNothing:
        break;
    }
    return TRUE;
}

QString CVunApp::GetCommonDataFullPath(const QString& name) {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable and one set to nothing both take the default folder.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = base + QStringLiteral("/Vaxo");
    // mkpath also makes missing parent folders and accepts a folder that already exists.
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}
