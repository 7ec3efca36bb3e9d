/*
 * Holds the outside equipment as owned raw pointers and runs the application around them. The
 * constructor wires the import command and loads the translation. InitInstance then reads the
 * profile and, unless offline, opens the serial devices, while the hardware network, motor and
 * multiplexer boards wait for their own Load calls. A device that is not configured or fails to
 * open is left as a null pointer, so callers of the getters must test for null. Idle processing
 * posts live A-scan ticks to the main frame, and the document commands work through templates
 * handed in by setters.
 */
#include "CCfgApp.h"

#include "setora/devices/BNO055.h"
#include "setora/devices/CQOLMux.h"
#include "setora/devices/K9ZTComs.h"
#include "setora/devices/LDInc.h"

#include "platform/ChildFrame.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

#if __has_include("setora/framework/CCfgDoc.h")
#include "setora/framework/CCfgDoc.h"
// Defined only when the document class's header can be found; OnNewProbePan then checks the
// document's type as well.
#define VAXO_HAVE_CFGDOC 1
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace {

constexpr UINT IDS_PROBE_LAYOUT_ERROR = 65105;
constexpr UINT IDS_IMPORT_SETUP_TITLE = 65122;

StringTableRegistrar g_strings{{IDS_PROBE_LAYOUT_ERROR, "Error creating Probe layout"},
                               {IDS_IMPORT_SETUP_TITLE, "Import Setup From"}};

const QString kHardware = QStringLiteral("Hardware");

// Calls a plug-in's factory; an exception thrown inside the plug-in counts as no object.
template <class T, class Fn> T* createFromPlugin(Fn create) {
    try {
        return create();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// The translation is loaded here, before InitInstance switches to the private profile;
// LanguageSetting opens the user's own profile by path, so it does not depend on that switch.
CCfgApp::CCfgApp(const QString& appName) : CCmdLineApp(appName) {
    onCommand(ID_FILE_IMPORT_SETUP, [this] { OnImportSettings(); });
    onUpdateCommandUI(ID_FILE_IMPORT_SETUP, [this](CmdUI* ui) { ui->Enable(IsViewer() ? FALSE : TRUE); });
    LoadLanguageResources();
}

CCfgApp::~CCfgApp() {
    FreeHwNet();
    delete m_pLDInc;
    m_pLDInc = nullptr;
    if (m_pBNO055) {
        m_pBNO055->Pump(0);
        delete m_pBNO055;
        m_pBNO055 = nullptr;
    }
    delete m_pQOLMux;
    m_pQOLMux = nullptr;
    delete m_pQOLMux2;
    m_pQOLMux2 = nullptr;
    // SetK9ZT only stores the pointer, so whoever deletes the link elsewhere must first hand over
    // null, or it would be deleted twice.
    delete m_pK9ZT;
    m_pK9ZT = nullptr;
    FreeMotor();
}

CCfgApp* CCfgApp::GetApp() {
    return dynamic_cast<CCfgApp*>(WinApp::instance());
}

// The private profile is selected first, ahead of the base class's start-up and the reads below. A
// serial device that fails to open only shows a message; start-up still succeeds.
BOOL CCfgApp::InitInstance() {
    UsePrivateINI();
    if (!CCmdLineApp::InitInstance())
        return FALSE;
    m_bAscanOnIdle = GetProfileInt(kHardware, QStringLiteral("AscanOnIdle"), 0) ? TRUE : FALSE;
    if (!IsOffline())
        OpenSerialDevices();
    return TRUE;
}

void CCfgApp::OpenSerialDevices() {
    // A port of 0, the default, means the device is not fitted and nothing is opened. The two
    // devices are independent: a failure of the first does not keep the second from being tried.
    const int incPort = GetProfileInt(kHardware, QStringLiteral("LDInc"), 0);
    if (incPort > 0) {
        m_pLDInc = new LDInc;
        QString error;
        if (m_pLDInc->Open(incPort) != 0)
            error = QStringLiteral("LDInc not found (COM%1)").arg(incPort);
        else if (m_pLDInc->Init() != 0)
            error = QStringLiteral("LDInc initialisation error");
        if (!error.isEmpty()) {
            messageBox(error, MB_OK);
            delete m_pLDInc;
            m_pLDInc = nullptr;
        }
    }
    const int bnoPort = GetProfileInt(kHardware, QStringLiteral("BNO055"), 0);
    if (bnoPort > 0) {
        m_pBNO055 = new BNO055;
        QString error;
        if (m_pBNO055->Open(bnoPort) != 0) {
            error = QStringLiteral("USB I2C/SPI not found (COM%1)").arg(bnoPort);
        } else {
            const int result = m_pBNO055->Init();
            // Init has three outcomes: -1 drops the object with an error, another non-zero value
            // keeps it because the I2C/SPI adapter itself answered, and 0 is full success.
            if (result == -1) {
                error = QStringLiteral("BNO055 error (COM%1)").arg(bnoPort);
            } else if (result != 0) {
                messageBox(QStringLiteral("BNO055 not found but I2C/SPI detected so continuing"), MB_OK);
                return;
            }
        }
        if (!error.isEmpty()) {
            messageBox(error, MB_OK);
            delete m_pBNO055;
            m_pBNO055 = nullptr;
        }
    }
}

BOOL CCfgApp::OnIdle(LONG count) {
    if (!m_bAscanOnIdle)
        return CCmdLineApp::OnIdle(count);
    // The first idle call of a round does the base class's work and returns TRUE to ask for
    // another call. Only the later call, with count 1 or more, may post a tick.
    if (count == 0) {
        CCmdLineApp::OnIdle(0);
        return TRUE;
    }
    // No tick is posted while hardware object 0 is busy. Without a network GetHw returns null and
    // the test is passed over.
    if (CQuibo* hw = GetHw(0); hw && hw->IsBusy())
        return FALSE;
    if (auto* frame = dynamic_cast<CCfgLiveAscanFrame*>(m_pMainWnd)) {
        const int id = frame->GetLiveTimerId();
        // Only a negative identifier means idle-driven; 0 is no live A-scan, and a positive one
        // belongs to a real timer that sends its own ticks.
        if (id < 0)
            postMessage(m_pMainWnd, WM_TIMER, static_cast<WPARAM>(static_cast<intptr_t>(id)), 0);
    }
    return FALSE;
}

int CCfgApp::ExitInstance() {
    return CCmdLineApp::ExitInstance();
}

CQuibo* CCfgApp::GetHw(int i) const {
    return m_pHwNet ? m_pHwNet->GetHw(i) : nullptr;
}

BOOL CCfgApp::LoadHwNet(int* requested) {
    const QString name = GetProfileString(kHardware, QStringLiteral("Hw"), QStringLiteral("*"));
    if (name == QLatin1String("*")) {
        if (requested)
            *requested = 0;
        return FALSE;
    }
    if (requested)
        *requested = 1;
    auto create = PluginLoader::loadFunction<CreateHwNetFn>(name, "CreateHwNet");
    if (!create)
        return FALSE;
    CHwNet* net = createFromPlugin<CHwNet>(create);
    if (!net)
        return FALSE;
    // The old network goes only once the new one exists, so a failed load leaves it in use.
    // Pointers obtained earlier from GetHw must be fetched again after a successful load.
    delete m_pHwNet; // a second load replaces the first network
    m_pHwNet = net;
    return TRUE;
}

void CCfgApp::FreeHwNet() {
    delete m_pHwNet;
    m_pHwNet = nullptr;
}

BOOL CCfgApp::LoadMotor() {
    // Unlike LoadHwNet, this releases the old motor first, so an empty name or a failed load
    // leaves no motor at all.
    FreeMotor();
    const QString name = GetProfileString(kHardware, QStringLiteral("Motor"), QString());
    if (name.isEmpty())
        return TRUE;
    auto create = PluginLoader::loadFunction<CreateMtrObjFn>(name, "CreateMtrObj");
    if (!create)
        return FALSE;
    m_pMotor = createFromPlugin<CMotor>(create);
    if (!m_pMotor)
        return FALSE;
    return m_pMotor->Init();
}

void CCfgApp::FreeMotor() {
    delete m_pMotor;
    m_pMotor = nullptr;
}

BOOL CCfgApp::LoadQOLMux(BOOL quiet) {
    delete m_pQOLMux;
    delete m_pQOLMux2;
    m_pQOLMux2 = nullptr;
    m_pQOLMux = new CQOLMux('8');
    // A simulated first board is enough by itself; GetQOLMux2 then stays null although the load
    // succeeded.
    if (m_pQOLMux->IsSimulate())
        return TRUE;
    QString version;
    if (m_pQOLMux->Connect() && m_pQOLMux->GetVersion(version)) {
        // The second board is looked for at the address one above the first. Both must connect and
        // report a version before the 48 elements are split into 0 to 23 and 24 to 47.
        m_pQOLMux2 = new CQOLMux(static_cast<char>(m_pQOLMux->GetAddr() + 1));
        if (m_pQOLMux2->Connect() && m_pQOLMux2->GetVersion(version)) {
            m_pQOLMux->SetElementWindow(0, 23, 0);
            m_pQOLMux2->SetElementWindow(24, 47, 1);
            return TRUE;
        }
    }
    if (!quiet)
        messageBox(QStringLiteral("Error connecting to Mux board"), MB_OK);
    // One real board alone is not kept: if either fails, both are deleted.
    delete m_pQOLMux;
    m_pQOLMux = nullptr;
    delete m_pQOLMux2;
    m_pQOLMux2 = nullptr;
    return FALSE;
}

void CCfgApp::OnFileNew() {
    if (m_pSettingsTemplate)
        m_pSettingsTemplate->OpenDocumentFile(QString(), TRUE);
}

void CCfgApp::OnImportSettings() {
    QString file;
    if (!docManager()->DoPromptFileName(file, loadString(IDS_IMPORT_SETUP_TITLE),
                                        OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, TRUE, nullptr))
        return;
    // The flag tells the opening document to take the settings only; it ends with this import, also
    // when the file is refused, so the next scan opened loads its data.
    m_bImporting = TRUE;
    if (m_pSettingsTemplate)
        m_pSettingsTemplate->OpenDocumentFile(file, TRUE);
    m_bImporting = FALSE;
}

void CCfgApp::OnNewProbePan() {
    Document* doc = GetActiveDoc();
#ifdef VAXO_HAVE_CFGDOC
    // A document of another type is treated like no document, so it ends in the same error message
    // as a missing template or a frame that could not be created.
    if (!dynamic_cast<CCfgDoc*>(doc))
        doc = nullptr;
#endif
    ChildFrame* frame = nullptr;
    if (doc && m_pProbeTemplate) {
        frame = m_pProbeTemplate->CreateNewFrame(doc, nullptr);
        if (frame)
            m_pProbeTemplate->InitialUpdateFrame(frame, doc, TRUE);
    }
    if (!frame)
        messageBox(IDS_PROBE_LAYOUT_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

View* CCfgApp::GetActiveView() {
    WinApp* app = WinApp::instance();
    // The cast also accepts a null main window and yields null, so this can be called before the
    // window exists.
    auto* frame = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
    return frame ? frame->GetActiveView() : nullptr;
}

Document* CCfgApp::GetActiveDoc() {
    WinApp* app = WinApp::instance();
    auto* frame = app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
    return frame ? frame->GetActiveDocument() : nullptr;
}

BOOL CCfgApp::IsScreenSaverRunning() {
    return FALSE; // no screen-saver service is asked here
}

QString CCfgApp::UserProfilePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty variable counts as unset, which gives .config/Vaxo/win.ini under the home
    // directory.
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/Vaxo/win.ini");
}

int CCfgApp::LanguageSetting() {
    // The mask drops higher bits: a stored 0x10407 gives 0x0407.
    return Profile(UserProfilePath()).intValue(QStringLiteral("Settings"), QStringLiteral("Language"), 0) &
           0xFFFF;
}

int CCfgApp::LoadLanguageResources() {
    static QTranslator* installed = nullptr;
    // Once a translation is installed, further calls change nothing and return -1; after a failed
    // attempt a later call tries again.
    if (installed || !QCoreApplication::instance())
        return -1;
    const QString dir = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                        QLatin1String("/../share/vaxo/translations"));
    auto tryLoad = [&](int language) -> bool {
        auto* t = new QTranslator(QCoreApplication::instance());
        // The identifier becomes four lower-case hexadecimal digits, so 1031 looks for
        // setora_0407. Language 0 lets Qt choose by the default locale.
        const bool ok = language != 0
                            ? t->load(QStringLiteral("setora_%1").arg(language, 4, 16, QLatin1Char('0')), dir)
                            : t->load(QLocale(), QStringLiteral("setora"), QStringLiteral("_"), dir);
        if (!ok || !QCoreApplication::installTranslator(t)) {
            delete t;
            return false;
        }
        installed = t;
        return true;
    };
    const int language = LanguageSetting();
    if (language != 0 && tryLoad(language))
        return language;
    return tryLoad(0) ? 0 : -1;
}
