/*
 * Runs the program from start-up to exit code and keeps idle work, documents and recent files
 * around one WinApp. winMain calls InitInstance, then Run; during the loop IdleDriver filters the
 * application's events and calls back into OnIdle or OnModalIdle. Document commands are passed to
 * a DocManager that is created when first needed. The recent list lives in m_recentFiles and is
 * written to the profile only after LoadStdProfileSettings has run.
 */
#include "platform/WinApp.h"

#include "platform/DocManager.h"
#include "platform/MainFrame.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

#include <atomic>

namespace {
std::atomic<WinApp*> g_app{nullptr};
} // namespace

// Drives WinApp::OnIdle from the event loop: a zero timer calls OnIdle with a rising count while it
// answers TRUE; then it rests until an event other than painting or a timer tick arrives.
class IdleDriver : public QObject {
public:
    explicit IdleDriver(WinApp* app) : m_app(app) {
        // A filter on the application object also sees events sent to other objects, so input to
        // any window can wake the idle timer.
        QCoreApplication::instance()->installEventFilter(this);
        schedule();
    }
    ~IdleDriver() override {
        // The Qt application may already be gone when the driver is destroyed.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

    quint64 calls() const { return m_calls; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The driver's own ticks and events raised inside an idle call must not reset the count,
        // or idling might never come to rest.
        if (watched == this || m_inIdle)
            return false;
        switch (e->type()) {
        // Idle work can itself cause repaints and deferred deletes, and timers tick without input;
        // waking on these could keep the zero timer running.
        case QEvent::Timer:
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::DeferredDelete:
            return false;
        default:
            break;
        }
        m_count = 0;
        schedule();
        return false;
    }

    void timerEvent(QTimerEvent* e) override {
        if (e->timerId() != m_timerId)
            return;
        step();
    }

private:
    void schedule() {
        if (m_timerId == 0)
            m_timerId = startTimer(0);
    }
    void rest() {
        if (m_timerId != 0)
            killTimer(m_timerId);
        m_timerId = 0;
    }
    // One tick makes one call. With the base OnIdle, count 0 answers TRUE, the next tick passes 1,
    // gets FALSE and stops the timer. Under a modal dialog more stays FALSE, so OnModalIdle runs
    // once per wake-up and m_count does not move.
    void step() {
        QWidget* modal = nullptr;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            modal = QApplication::activeModalWidget();
        m_inIdle = true;
        BOOL more = FALSE;
        if (modal) {
            m_app->OnModalIdle(modal);
        } else {
            more = m_app->OnIdle(m_count++);
            ++m_calls;
        }
        m_inIdle = false;
        if (!more)
            rest();
    }

    WinApp* m_app;
    int m_timerId = 0;
    LONG m_count = 0;
    bool m_inIdle = false;
    quint64 m_calls = 0;
};

WinApp::WinApp(const QString& appName) : m_strAppName(appName) {
    g_app.store(this);
    if (QCoreApplication::instance()) {
        const QStringList all = QCoreApplication::arguments();
        m_args = all.mid(1);
        if (m_strAppName.isEmpty())
            m_strAppName = QCoreApplication::applicationName();
        // Without a Qt application there is nothing to filter yet; Run creates the driver later.
        m_idle = std::make_unique<IdleDriver>(this);
    }
    onCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    onCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    onCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    onCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](UINT id) {
        // The id's distance from the first one is the list position: ID_FILE_MRU_FILE1 + 2 opens
        // entry 2, the third file. An id beyond the list is ignored.
        const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
        if (index < m_recentFiles.size())
            OpenDocumentFile(m_recentFiles.at(index));
    });
}

WinApp::~WinApp() {
    // The driver goes first because it holds a pointer to this object and calls into it.
    m_idle.reset();
    delete m_pDocManager;
    m_pDocManager = nullptr;
    WinApp* self = this;
    // Clears the global only if it still points here, so a WinApp constructed later stays
    // registered.
    g_app.compare_exchange_strong(self, nullptr);
}

WinApp* WinApp::instance() {
    return g_app.load();
}

BOOL WinApp::InitInstance() {
    return TRUE;
}

int WinApp::ExitInstance() {
    return m_loopExitCode;
}

BOOL WinApp::OnIdle(LONG count) {
    if (count <= 0) {
        if (auto* frame = dynamic_cast<MainFrame*>(m_pMainWnd))
            frame->OnIdleUpdateCmdUI();
        return TRUE;
    }
    return FALSE;
}

int WinApp::Run() {
    if (!QCoreApplication::instance())
        return ExitInstance();
    if (!m_idle)
        m_idle = std::make_unique<IdleDriver>(this);
    // With this off, closing the last window does not end the loop by itself; a call such as
    // PostQuitMessage does.
    if (auto* gui = qobject_cast<QApplication*>(QCoreApplication::instance()))
        gui->setQuitOnLastWindowClosed(false);
    m_loopExitCode = m_pMainWnd ? QCoreApplication::exec() : 0;
    return ExitInstance();
}

int WinApp::winMain() {
    if (!InitInstance()) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        return ExitInstance();
    }
    return Run();
}

void WinApp::PostQuitMessage(int exitCode) {
    QCoreApplication::exit(exitCode);
}

void WinApp::OnModalIdle(QWidget* modalWindow) {
    if (auto* frame = dynamic_cast<MainFrame*>(m_pMainWnd))
        frame->OnEnterIdle(MSGF_DIALOGBOX, modalWindow);
}

QStringList WinApp::arguments() const {
    return m_args;
}

QString WinApp::commandLine() const {
    QStringList parts;
    for (const QString& a : m_args)
        parts << ((a.contains(QLatin1Char(' ')) || a.isEmpty()) ? QLatin1Char('"') + a + QLatin1Char('"')
                                                                : a);
    return parts.join(QLatin1Char(' '));
}

void WinApp::setArguments(const QStringList& args) {
    m_args = args;
}

DocManager* WinApp::docManager() {
    if (!m_pDocManager)
        m_pDocManager = new DocManager;
    return m_pDocManager;
}

void WinApp::SetDocManager(DocManager* manager) {
    // Without this check the manager passed in would be deleted and then kept.
    if (manager == m_pDocManager)
        return;
    delete m_pDocManager;
    m_pDocManager = manager;
}

void WinApp::AddDocTemplate(DocTemplate* tmpl) {
    docManager()->AddDocTemplate(tmpl);
}

const std::vector<DocTemplate*>& WinApp::docTemplates() {
    return docManager()->templates();
}

Document* WinApp::OpenDocumentFile(const QString& path) {
    return docManager()->OpenDocumentFile(path);
}

void WinApp::OnFileNew() {
    docManager()->OnFileNew();
}

void WinApp::OnFileOpen() {
    docManager()->OnFileOpen();
}

void WinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->close();
    else
        PostQuitMessage(0);
}

BOOL WinApp::SaveAllModified() {
    // Tests the pointer instead of calling docManager(), so no manager is created just to find
    // nothing to save.
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void WinApp::CloseAllDocuments(BOOL endSession) {
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}

namespace {
const QString kRecentSection = QStringLiteral("Recent File List");
QString recentKey(int i) {
    return QStringLiteral("File%1").arg(i + 1);
}
} // namespace

void WinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    m_maxRecentFiles = qMin<UINT>(maxRecentFiles, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1);
    m_recentLoaded = true;
    QStringList stored;
    for (int i = 0; i < static_cast<int>(m_maxRecentFiles); ++i) {
        const QString path = Profile::getString(kRecentSection, recentKey(i));
        if (!path.isEmpty() && !stored.contains(path))
            stored.append(path);
    }
    // Files added before the list was loaded come first.
    for (const QString& path : std::as_const(stored))
        if (!m_recentFiles.contains(path))
            m_recentFiles.append(path);
    while (m_recentFiles.size() > static_cast<int>(m_maxRecentFiles))
        m_recentFiles.removeLast();
}

void WinApp::AddToRecentFileList(const QString& path) {
    if (path.isEmpty() || m_maxRecentFiles == 0)
        return;
    // Removing before prepending moves a known file to the front: a, b, c with c added becomes c,
    // a, b.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > static_cast<int>(m_maxRecentFiles))
        m_recentFiles.removeLast();
    saveRecentFileList();
}

void WinApp::saveRecentFileList() const {
    // A program that never loaded the list does not overwrite the stored one.
    if (!m_recentLoaded)
        return;
    // Goes over every slot, not just m_maxRecentFiles, so entries left from a longer list are
    // deleted: with two files, File1 and File2 are written and File3 onwards cleared.
    const int last = static_cast<int>(ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1);
    for (int i = 0; i <= last; ++i) {
        if (i < m_recentFiles.size())
            Profile::writeString(kRecentSection, recentKey(i), m_recentFiles.at(i));
        else if (Profile::getString(kRecentSection, recentKey(i)).size() > 0)
            Profile::deleteKey(kRecentSection, recentKey(i));
    }
}

quint64 WinApp::idleCalls() const {
    return m_idle ? m_idle->calls() : 0;
}
