#include "CVAXOApp.h"

#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CBrowseView.h"
#include "shell/CCfgViewEx.h"
#include "shell/CChartView.h"
#include "shell/CChildFrame.h"
#include "shell/CDocManagerEx.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/ScanStart.h"
#include "shell/ShellFileTypes.h"

#include "linescan/CLineDoc.h"
#include "linescan/CLineView.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "setora/devices/K9ZTComs.h"
#include "setora/dialogs/CDlgMasterMenu.h"

#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

StringTableRegistrar g_strings{
    {IDS_ANOTHER_COPY, "Another copy of the software is already running!\n\nPlease switch to this instance "
                       "or shut it down first"},
    {IDS_NO_MOTOR, "Motor Drive Unit (MDU) not detected !"},
    {IDS_ASSOCIATE_FILES,
     "Do you want to associate all scan & settings files supported by this application with Windows?\n\nThis "
     "will allow you to load a file by double-clicking it in Explorer / File Manager\n\nWARNING: If you "
     "already "
     "have another application associated with the .SCN extension then this will no longer be launched from "
     "Explorer. Therefore, if you are installing this just as a trial/evaluation, it is recommended you "
     "select NO "
     "so as not to effect your existing association."},
    {IDS_DEFAULT_SETUP, "DefaultSetup"}};

const QString kSettings = QStringLiteral("Settings");
// A set-up file of this size or smaller is not reopened at start.
constexpr qint64 kMinLastSetupSize = 64;

// The port-output module's entry points (only Out32 is called).
using Inp32Fn = short (*)(short);
using Out32Fn = void (*)(short, short);
Inp32Fn g_pInp32 = nullptr;
Out32Fn g_pOut32 = nullptr;

} // namespace

CVAXOApp::CVAXOApp() : CProApp(QStringLiteral("Vaxo")) {
    onUpdateCommandUI(ID_FILE_NEW, [this](CmdUI* ui) { ui->Enable(IsOffline() ? FALSE : TRUE); });
    onCommand(ID_SCAN_START, [this] { OnScan(); });
    onUpdateCommandUI(ID_SCAN_START, [this](CmdUI* ui) { OnUpdateScan(ui); });
}

void CVAXOApp::OnScan() {
    ScanStart::Run(ScanStart::ApplicationContext());
}

void CVAXOApp::OnUpdateScan(CmdUI* ui) {
    ui->Enable(ScanStart::CanStart());
}

void CVAXOApp::OnFileNew() {
    CDlgMasterMenu dlg(nullptr);
    const int result = dlg.DoModal();
    if (result == IDOK) {
        SetNewTechnique(UTTechniqueType(dlg.m_nTechnique));
        CCfgApp::OnFileNew();
    } else if (result == CDlgMasterMenu::ID_OPEN || result == CDlgMasterMenu::ID_BROWSE) {
        if (auto* main = dynamic_cast<MainFrame*>(m_pMainWnd))
            QTimer::singleShot(0, main, [main, result] { main->routeCommand(UINT(result)); });
    }
}

CVAXOApp::~CVAXOApp() = default;

CVAXOApp* CVAXOApp::GetVAXOApp() {
    return dynamic_cast<CVAXOApp*>(WinApp::instance());
}

void CVAXOApp::RegisterTemplates() {
    const QString scan = QStringLiteral("\nScan\nVAXO\n\n\nVAXO.Document\nVa-xo Scan File");
    const QString other = QStringLiteral("\nVAXO\nVAXO\n\n\nVAXO.Document\nVa-xo Scan File");
    m_pTofdTemplate = CVAXODocTemplate::create<CTofdDoc, CChildFrame, CTofdView>(
        IDR_TOFD, QStringLiteral("\nScan\nVAXO\nScan Files (*.scn)\n.SCN\nVAXO.Document\nVa-xo Scan File"),
        0x1);
    AddDocTemplate(m_pTofdTemplate);
    m_pLineTemplate = CVAXODocTemplate::create<CLineDoc, CChildFrame, CLineView>(IDR_LINE, scan, 0x4);
    AddDocTemplate(m_pLineTemplate);
    m_pLineRasterTemplate = CVAXODocTemplate::create<CLineDoc, CChildFrame, CLineView>(IDR_LINE, scan, 0x80);
    AddDocTemplate(m_pLineRasterTemplate);
    m_pPulseEchoTemplate =
        CVAXODocTemplate::create<CPulseEchoDoc, CChildFrame, CPulseEchoView>(IDR_PULSE_ECHO, scan, 0x3C28);
    AddDocTemplate(m_pPulseEchoTemplate);
    auto* settings = CVAXODocTemplate::create<CVAXODoc, CCfgFixedChildFrame, CCfgViewEx>(
        IDR_SETTINGS,
        QStringLiteral("\nSetup\nSetup\nSetup Files (*.set)\n.SET\nVaxo.Document\nUT Settings File"), -1);
    AddDocTemplate(settings);
    SetSettingsTemplate(settings);
    m_pBrowseTemplate = CVAXODocTemplate::create<CVAXODoc, CChildFrame, CBrowseView>(IDR_BROWSE, other, -1);
    AddDocTemplate(m_pBrowseTemplate);
    m_pChartTemplate = CVAXODocTemplate::create<CVAXODoc, CChildFrame, CChartView>(IDR_CHART, other, -1);
    AddDocTemplate(m_pChartTemplate);
    m_p3DTemplate = CVAXODocTemplate::create<C3DDoc, CChildFrame, C3DView>(IDR_3D, QString(), -1);
    AddDocTemplate(m_p3DTemplate);
}

void CVAXOApp::ApplyHardwareSwitches(const CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FileDDE:
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        break;
    default:
        return;
    }
    // A settings file keeps the mode as parsed; any other file opens in analysis-only mode unless
    // the command line asks for the hardware.
    if (QFileInfo(info.m_strFileName).suffix().compare(QLatin1String("set"), Qt::CaseInsensitive) == 0)
        return;
    const CommandLine line(arguments());
    m_bOffline = line.hasSwitch(QStringLiteral("/hardware")) || line.hasSwitch(QStringLiteral("/hw")) ? 0 : 1;
}

QString CVAXOApp::StartHardware() {
    int requested = 0;
    if (!LoadHwNet(&requested)) {
        if (!requested)
            return QString();
        return QStringLiteral("The hardware plug-in \"%1\" (\"Hardware\"/\"Hw\") could not be loaded.")
            .arg(GetProfileString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QString()));
    }
    if (GetHwNet()->Init(0))
        return QString();
    QString failure = GetHwNet()->GetInitError();
    if (failure.isEmpty())
        failure = QStringLiteral("No instrument answered.");
    // A network that did not open hands out no hardware object.
    FreeHwNet();
    return failure;
}

BOOL CVAXOApp::InitInstance() {
    UsePrivateINI();

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_bShiftAtStart = IsShiftKeyDown() ? TRUE : FALSE;
    ApplyHardwareSwitches(cmdInfo);
    if (m_bShiftAtStart)
        m_bOffline = 1;

    if (!IsOffline() && !m_InstanceMutex.Create(IDR_MAINFRAME, 500)) {
        messageBox(IDS_ANOTHER_COPY, MB_OK | MB_ICONERROR);
        return FALSE;
    }

    SetDocManager(new CDocManagerEx);
    RegisterTemplates();

    if (!CProApp::InitInstance())
        return FALSE;

    m_bSerialIO = !IsOffline() && IsSerialIO() ? TRUE : FALSE;

    if (!IsOffline()) {
        const QString failure = StartHardware();
        if (!failure.isEmpty() || !GetHwNet()) {
            m_bOffline = 1;
            if (!failure.isEmpty())
                messageBox(failure + QStringLiteral("\n\nThe program runs analysis-only: scans can be opened and "
                                                    "analysed, but not acquired."),
                           MB_OK | MB_ICONEXCLAMATION);
        } else if (CQuibo* hw = GetHw(0)) {
            hw->PowerDown();
            if (hw->HasMotorPositions())
                SetAscanOnIdle(FALSE);
        }
    }
    if (!IsOffline() && !m_bSerialIO) {
        if (!LoadMotor())
            messageBox(IDS_NO_MOTOR, MB_OK | MB_ICONINFORMATION);
        LoadQOLMux(TRUE);
    }

    if (!IsOffline())
        LoadPortOutput();

    LoadStdProfileSettings(16);

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;

    if (!IsOffline() && GetProfileInt(QStringLiteral("K9ZT"), QStringLiteral("Enable"), 0) != 0) {
        auto* link = new K9ZTComs;
        SetK9ZT(link);
        link->Open(); // a link that does not open is not reported
        frame->SetTitle(appName() + QStringLiteral(" - K9ZT"));
        frame->OnUpdateFrameTitle(TRUE);
    }

    m_nMaxView = GetProfileInt(kSettings, QStringLiteral("MaxView"), 1);
    if (auto* manager = CDocManagerEx::GetDocManager())
        manager->LoadFileObjects(TRUE);
    m_ProList.LoadAll(TRUE);
    RegisterFileTypes();

    if (cmdInfo.m_nShellCommand != CCommandLineInfo::FileNew) {
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
    } else {
        ReopenLastSetup();
    }

    if (m_nCmdShow == SW_SHOWMAXIMIZED)
        frame->showMaximized();
    else if (m_nCmdShow != SW_HIDE)
        frame->show();
    return TRUE;
}

void CVAXOApp::LoadPortOutput() {
    void* module = PluginLoader::load(QStringLiteral("inpout32.dll"));
    if (!module)
        return;
    m_hInpOut = module;
    g_pInp32 = reinterpret_cast<Inp32Fn>(PluginLoader::resolve(module, "Inp32"));
    g_pOut32 = reinterpret_cast<Out32Fn>(PluginLoader::resolve(module, "Out32"));
    WritePortOutput(0);
}

void CVAXOApp::RegisterFileTypes() {
    const int setting = GetProfileInt(kSettings, QStringLiteral("RegisterFileTypes"), -1);
    if (setting >= 0)
        return;
    const parsova::ShellRegistry registry;
    const bool yes = messageBox(IDS_ASSOCIATE_FILES, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    shellfiletypes::unregisterTemplates(docTemplates(), registry);
    docManager()->UnregisterShellFileTypes();
    if (yes) {
        shellfiletypes::registerTemplates(docTemplates(), registry);
        docManager()->RegisterShellFileTypes(TRUE);
    }
    WriteProfileInt(kSettings, QStringLiteral("RegisterFileTypes"), yes ? 1 : 0);
}

Document* CVAXOApp::ReopenLastSetup() {
    QString path = m_bShiftAtStart ? QString() : GetProfileString(kSettings, QStringLiteral("LastSetup"));
    if (path.isEmpty())
        return nullptr;
    const bool isDefault = path == loadString(IDS_DEFAULT_SETUP);
    if (isDefault)
        path = CVAXODoc::DefaultSetupPath();
    const QFileInfo file(path);
    if (IsOffline() || !file.isFile() || file.size() <= kMinLastSetupSize)
        return nullptr;
    auto* manager = CDocManagerEx::GetDocManager();
    DocTemplate* tmpl = manager ? manager->FindTemplateForFile(path) : nullptr;
    if (!tmpl)
        return nullptr;
    Document* doc = tmpl->CreateNewDocument();
    if (!doc)
        return nullptr;
    // A document that cannot show its set-up goes at once: it is neither kept nor shown.
    if (!doc->OnOpenDocument(path)) {
        delete doc;
        return nullptr;
    }
    if (isDefault)
        doc->SetTitle(loadString(IDS_DEFAULT_SETUP));
    else
        doc->SetPathName(path, TRUE);
    ChildFrame* frame = tmpl->CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    tmpl->InitialUpdateFrame(frame, doc, TRUE);
    return doc;
}

BOOL CVAXOApp::ProcessShellCommand(CCommandLineInfo& info) {
    return CProApp::ProcessShellCommand(info);
}

BOOL CVAXOApp::SaveAllModified() {
    DocTemplate* settings = GetSettingsTemplate();
    const bool settingsOpen = settings && !settings->documents().isEmpty();
    m_bShutdown = TRUE;
    if (!CProApp::SaveAllModified()) {
        m_bShutdown = FALSE;
        return FALSE;
    }
    if (!settingsOpen)
        Profile::deleteKey(kSettings, QStringLiteral("LastSetup"));
    return TRUE;
}

int CVAXOApp::ExitInstance() {
    WriteProfileInt(kSettings, QStringLiteral("MaxView"), m_nMaxView);
    if (K9ZTComs* link = GetK9ZT()) {
        link->Close();
        delete link;
        SetK9ZT(nullptr);
    }
    if (m_hInpOut) {
        WritePortOutput(0);
        // Modules stay loaded for the life of the process; the program only lets go of it.
        m_hInpOut = nullptr;
        g_pInp32 = nullptr;
        g_pOut32 = nullptr;
    }
    return CProApp::ExitInstance();
}

BOOL CVAXOApp::WritePortOutput(BYTE value) {
    if (!m_hInpOut || !g_pOut32)
        return FALSE;
    const int address = GetProfileInt(QStringLiteral("IO"), QStringLiteral("Address"), 0);
    if (address < 1 || address > 65534)
        return FALSE;
    const int data = (GetProfileInt(QStringLiteral("IO"), QStringLiteral("Xor"), 0) & 0xFFFF) ^ value;
    g_pOut32(static_cast<short>(address), static_cast<short>(data));
    return TRUE;
}

int CVAXOApp::IsSerialIO() const {
    return GetProfileInt(QStringLiteral("IO"), QStringLiteral("Serial"), 0);
}

int CVAXOApp::GetSystemSerial() const {
    return GetProfileInt(QStringLiteral("Hardware"), QStringLiteral("SystemSerial"), 0);
}

void CVAXOApp::ApplyPrintOptions(DWORD* flags) const {
    if (!flags)
        return;
    if (m_dwPrintOptions == 0)
        *flags = (*flags & ~DWORD(0x04)) | 0x09;
    else
        *flags = (*flags & ~DWORD(0x7F)) | (m_dwPrintOptions & 0x3F);
}

View* CVAXOApp::CreateChartView() {
    if (!m_pChartTemplate)
        return nullptr;
    auto* doc = new CVAXODoc;
    if (!doc->OnNewDocument()) {
        delete doc;
        return nullptr;
    }
    doc->SetModified(FALSE, FALSE);
    m_pChartTemplate->AddDocument(doc);
    ChildFrame* frame = m_pChartTemplate->CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    m_pChartTemplate->InitialUpdateFrame(frame, doc, TRUE);
    return frame->GetActiveView();
}

void CVAXOApp::RestartApplication() {
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        return;
    if (auto* frame = dynamic_cast<MainFrame*>(m_pMainWnd))
        frame->DestroyWindow();
}

BOOL CVAXOApp::StopTimerLiveAscan() {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (!frame || frame->GetLiveTimerId() <= 0)
        return FALSE;
    frame->StopLiveAscan();
    return TRUE;
}

void CVAXOApp::RestartLiveAscan() {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->RestartLiveAscan();
}
