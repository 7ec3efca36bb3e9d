/*
 * Runs the program from start to exit: it picks analysis-only or hardware mode, opens the
 * instrument, motor and port output, registers the document templates and handles the
 * application-wide commands. InitInstance fixes the mode before anything touches hardware, and a
 * failed hardware start turns it to analysis-only for every later step. Profile values carry
 * choices between runs, among them the last set-up, the view mode and the file association answer.
 * Batch dialogs and the help opener are plugged in through setters, and ExitInstance lets go of
 * the capture link and port output that start-up acquired.
 */
#include "CVAXOApp.h"

#include "shell/AppCommandRules.h"
#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CAboutDlg.h"
#include "shell/CBrowseView.h"
#include "shell/CCfgViewEx.h"
#include "shell/CChartView.h"
#include "shell/CChildFrame.h"
#include "shell/CDocManagerEx.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/CVAXOView.h"
#include "shell/HardwareDetection.h"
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

#include "outside/quibo/CHwNet.h"

#include "platform/ChildFrame.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/PrintDialog.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// The DefaultSetup text is also data: ReopenLastSetup compares the stored LastSetup value with it,
// so a changed wording would no longer match profiles already written.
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
    {IDS_DEFAULT_SETUP, "DefaultSetup"},
    {IDS_BROWSE_ERROR, "Error creating Browse View"},
    {IDS_BATCH_CLOSES_FILES,
     "Batch Printing/Processing must close all open scan files\n\nDo you wish to continue ?"},
    {IDS_NO_HELP, "Online Help is not installed with this version of the software\n\nThe full version comes "
                  "complete with comprehensive online help"}};

const QString kSettings = QStringLiteral("Settings");
// A set-up file of this size or smaller is not reopened at start.
constexpr qint64 kMinLastSetupSize = 64;

// The port-output module's entry points (only Out32 is called).
using Inp32Fn = short (*)(short);
using Out32Fn = void (*)(short, short);
// Both stay null until LoadPortOutput resolves them, and WritePortOutput tests the output pointer
// before calling it.
Inp32Fn g_pInp32 = nullptr;
Out32Fn g_pOut32 = nullptr;

const QString kPowerSave = QStringLiteral("PowerSave");

// Built on first use, so a dialog can be registered during static initialisation whatever order
// the source files are initialised in.
std::map<UINT, CVAXOApp::BatchDialog>& batchDialogs() {
    static std::map<UINT, CVAXOApp::BatchDialog> dialogs;
    return dialogs;
}

// Holds the replaceable function that shows a help page. The default one hands the page to the
// desktop. With no graphical application, or with VAXO_NONINTERACTIVE set to a non-zero number, it
// prints the path to stderr and reports success, so no window appears.
CVAXOApp::HelpOpener& helpOpener() {
    static CVAXOApp::HelpOpener opener = [](const QUrl& url) {
        if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0 ||
            !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            fprintf(stderr, "[help] %s\n", qPrintable(url.toLocalFile()));
            fflush(stderr);
            return true;
        }
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

// The printer settings a job takes from the printer Print Setup chose.
void copyPrinter(const QPrinter& from, QPrinter& to) {
    // The format goes first because it decides whether a printer name applies: only native output
    // has a device to name.
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
}

} // namespace

// Binds the application-wide commands to their handlers and sets the help path relative to the
// executable, so that a program in /opt/v/bin looks in /opt/v/share/vaxo/help. Nothing checks here
// that the help exists; WinHelp does that for each page.
CVAXOApp::CVAXOApp() : CProApp(QStringLiteral("Vaxo")) {
    onUpdateCommandUI(ID_FILE_NEW, [this](CmdUI* ui) { ui->Enable(IsOffline() ? FALSE : TRUE); });
    onCommand(ID_SCAN_START, [this] { OnScan(); });
    onUpdateCommandUI(ID_SCAN_START, [this](CmdUI* ui) { OnUpdateScan(ui); });
    onCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    onCommand(ID_TOGGLE_MAXVIEW, [this] { OnToggleMaxView(); });
    onUpdateCommandUI(ID_TOGGLE_MAXVIEW, [this](CmdUI* ui) { ui->SetCheck(m_nMaxView ? 1 : 0); });
    onCommand(ID_FILE_BROWSE, [this] { OnFileBrowse(); });
    onCommand(ID_FILE_PRINT_MULTIPLE, [this] { OnFilePrintMultiple(); });
    // The command is accepted but does nothing, and its menu item stays disabled and unchecked.
    onCommand(ID_OFFICE_XP_MENU, [] {});
    onUpdateCommandUI(ID_OFFICE_XP_MENU, [](CmdUI* ui) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
    });
    onCommand(ID_FILE_FORMAT_LIBS, [this] { OnFileFormatLibs(); });
    onCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    onCommand(ID_DETECT_CARD, [this] { OnDetectCard(); });
    onCommand(ID_POWER_SAVE, [this] { OnPowerSave(); });
    onUpdateCommandUI(ID_POWER_SAVE, [this](CmdUI* ui) { OnUpdatePowerSave(ui); });
    onCommand(ID_BATCH_MINMAX, [this] { OnBatchMinMax(); });
    onCommand(ID_BATCH_PALETTE, [this] { OnBatchPalette(); });
    onCommand(ID_BATCH_REPORT_TEXT, [this] { OnBatchReportText(); });
    onCommand(ID_BATCH_SCAN_TO_BITMAP, [this] { OnBatchScanToBitmap(); });
    onCommand(ID_DETECT_POD, [this] { OnDetectPod(); });
    m_strHelpFilePath = QDir(QCoreApplication::applicationDirPath())
                            .absoluteFilePath(QStringLiteral("../share/vaxo/help/vaxo.hlp"));
}

void CVAXOApp::OnAppAbout() {
    // Each save of the cursor state is paired with a restore. Any early return added between the
    // two must restore it as well.
    SaveRestoreCursorState(TRUE);
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
    SaveRestoreCursorState(FALSE);
}

void CVAXOApp::SetHelpOpener(HelpOpener opener) {
    helpOpener() = std::move(opener);
}

// Tries the page for the requested context first, then the default page, and shows the no-help
// message only when neither opens. A context of 0 goes straight to the default page.
void CVAXOApp::WinHelp(uintptr_t data, UINT command) {
    SaveRestoreCursorState(TRUE);
    auto open = [](const QString& page) {
        // Requiring an existing file lets a missing context page fall through to the default one.
        // The opener is tested too, because SetHelpOpener accepts an empty function.
        return QFileInfo(page).isFile() && helpOpener() && helpOpener()(QUrl::fromLocalFile(page));
    };
    const DWORD context = appcommands::helpContext(data, command);
    const bool opened = (context != 0 && open(appcommands::helpContextPage(m_strHelpFilePath, context))) ||
                        open(appcommands::helpDefaultPage(m_strHelpFilePath));
    if (!opened)
        messageBox(IDS_NO_HELP, MB_OK | MB_ICONEXCLAMATION);
    SaveRestoreCursorState(FALSE);
}

void CVAXOApp::OnToggleMaxView() {
    // Changes the value in memory only; ExitInstance writes it to the profile.
    m_nMaxView = m_nMaxView ? 0 : 1;
}

// Keeps to one browse document at a time by closing those already open before it makes a new one.
// Without a browse template the command does nothing.
void CVAXOApp::OnFileBrowse() {
    SaveRestoreCursorState(TRUE);
    if (m_pBrowseTemplate) {
        // This is a copy of the list, so documents leaving the template as they close do not
        // disturb the loop.
        const auto open = m_pBrowseTemplate->documents();
        for (Document* doc : open)
            doc->OnCloseDocument();
        auto* doc = new CVAXODoc;
        m_pBrowseTemplate->AddDocument(doc);
        ChildFrame* frame = m_pBrowseTemplate->CreateNewFrame(doc, nullptr);
        if (!frame) {
            // The template must forget the document before it is deleted, or it would keep a
            // dangling pointer.
            m_pBrowseTemplate->RemoveDocument(doc);
            delete doc;
            messageBox(IDS_BROWSE_ERROR, MB_OK | MB_ICONEXCLAMATION);
        } else {
            m_pBrowseTemplate->InitialUpdateFrame(frame, doc, TRUE);
        }
    }
    SaveRestoreCursorState(FALSE);
}

BOOL CVAXOApp::IsScanning() const {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    // With no main frame there is no scan to report, so the answer is FALSE.
    return frame && frame->GetScanningFlag() ? TRUE : FALSE;
}

void CVAXOApp::SetBatchDialog(UINT command, BatchDialog dialog) {
    // A later registration for the same command replaces the earlier one.
    batchDialogs()[command] = std::move(dialog);
}

// Common path of the batch commands. It refuses during a scan, gets consent to close the open
// documents, closes them and then runs the dialog registered for the command. With nothing open it
// asks nothing, and a command without a dialog ends quietly.
void CVAXOApp::RunBatchCommand(UINT command) {
    if (IsScanning()) {
        messageBox(QStringLiteral("Scan already in progress - please wait until this scan has completed"),
                   MB_ICONEXCLAMATION);
        return;
    }
    SaveRestoreCursorState(TRUE);
    if (docManager()->GetOpenDocumentCount() > 0) {
        // Every modified document is offered for saving before anything closes.
        if (messageBox(IDS_BATCH_CLOSES_FILES, MB_OKCANCEL | MB_ICONQUESTION) != IDOK ||
            !docManager()->SaveAllModified()) {
            SaveRestoreCursorState(FALSE);
            return;
        }
        CloseAllDocuments(FALSE);
    }
    const auto found = batchDialogs().find(command);
    if (found != batchDialogs().end() && found->second)
        found->second();
    SaveRestoreCursorState(FALSE);
}

void CVAXOApp::OnFilePrintMultiple() {
    RunBatchCommand(ID_FILE_PRINT_MULTIPLE);
}
void CVAXOApp::OnBatchMinMax() {
    RunBatchCommand(ID_BATCH_MINMAX);
}
void CVAXOApp::OnBatchPalette() {
    RunBatchCommand(ID_BATCH_PALETTE);
}
void CVAXOApp::OnBatchReportText() {
    RunBatchCommand(ID_BATCH_REPORT_TEXT);
}
void CVAXOApp::OnBatchScanToBitmap() {
    RunBatchCommand(ID_BATCH_SCAN_TO_BITMAP);
}

void CVAXOApp::OnFileFormatLibs() {
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    // A missing manager, a failed scan and a list that yields no text all end as an empty string,
    // so one message serves the three cases.
    const QString text = manager && manager->ScanFileFormatLibraries(FALSE)
                             ? appcommands::fileFormatLibraryText(manager->GetFileObjects())
                             : QString();
    if (text.isEmpty())
        messageBox(QStringLiteral("No File Format libraries found !"), MB_OK | MB_ICONEXCLAMATION);
    else
        messageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CVAXOApp::OnFilePrintSetup() {
    // The printer is made once and kept, so the dialog reopens with the previous choice. A new one
    // first takes any printer setup already in force.
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        applyPrinterSetup(*m_pPrinter);
    }
    PrintDialogCall call;
    call.title = QStringLiteral("Print Setup");
    call.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    ApplyPrintOptions(&call.Flags);
    call.printer = m_pPrinter.get();
    if (runPrintDialog(call)) {
        // Every later job starts from the chosen printer.
        QPrinter* chosen = m_pPrinter.get();
        // The function keeps a plain pointer to the application's printer, which is why the
        // destructor removes it. The address test stops the chosen printer from being copied onto
        // itself.
        setPrinterSetup([chosen](QPrinter& printer) {
            if (&printer != chosen)
                copyPrinter(*chosen, printer);
        });
    }
    // Kept for ApplyPrintOptions, which merges the low bits into the flags of the next dialog.
    m_dwPrintOptions = call.Flags;
}

void CVAXOApp::OnDetectCard() {
    DetectionSeams seams = hwdetect::systemSeams();
    // The detection code gets its restart action from here, so it can ask for a restart without
    // knowing the application class.
    seams.restart = [this] { RestartApplication(); };
    hwdetect::DetectCard(seams);
}

void CVAXOApp::OnDetectPod() {
    DetectionSeams seams = hwdetect::systemSeams();
    seams.restart = [this] { RestartApplication(); };
    // The probes take up to about two seconds: the pointer says so while they run.
    seams.ping = [ping = seams.ping](const QString& host, int count, QString* error) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const int replies = ping(host, count, error);
        QGuiApplication::restoreOverrideCursor();
        return replies;
    };
    hwdetect::DetectPod(seams);
}

int CVAXOApp::CountAcquisitionDevices() {
    // The module is loaded before the count is taken, and the menu update reaches this too,
    // through OnUpdatePowerSave.
    hwdetect::loadCardModule();
    return CHwNet::VaxoCountPresent();
}

void CVAXOApp::OnPowerSave() {
    const int on = GetProfileInt(kSettings, kPowerSave, 0);
    // Zero or a negative value turns to 1 and any positive value to 0. The new value is written
    // first because ApplyPowerSave reads it back from the profile.
    WriteProfileInt(kSettings, kPowerSave, on <= 0 ? 1 : 0);
    ApplyPowerSave();
}

void CVAXOApp::OnUpdatePowerSave(CmdUI* ui) {
    const bool present = CountAcquisitionDevices() > 0;
    ui->Enable(present ? TRUE : FALSE);
    // The tick needs a device as well as the setting, so a stored 1 shows unticked on a computer
    // without one.
    ui->SetCheck(present && GetProfileInt(kSettings, kPowerSave, 0) != 0 ? 1 : 0);
}

void CVAXOApp::ApplyPowerSave() {
    if (CountAcquisitionDevices() <= 0 || GetProfileInt(kSettings, kPowerSave, 0) == 0)
        return;
    // The screen saver's activation, time-out and program are the desktop's own settings here, which
    // no portable interface sets: the option is kept, the system is left as it is.
}

void CVAXOApp::OnScan() {
    ScanStart::Run(ScanStart::ApplicationContext());
}

void CVAXOApp::OnUpdateScan(CmdUI* ui) {
    ui->Enable(ScanStart::CanStart());
}

// Shows the master menu and acts on its answer: OK stores the chosen technique before the base's
// new-file command runs, Open and Browse are passed on as commands, and any other result does
// nothing.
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

CVAXOApp::~CVAXOApp() {
    // Jobs no longer take the printer that goes with this object.
    if (m_pPrinter)
        setPrinterSetup({});
}

CVAXOApp* CVAXOApp::GetVAXOApp() {
    // Null when there is no application object or it is of another class.
    return dynamic_cast<CVAXOApp*>(WinApp::instance());
}

// Registers the window kinds and keeps pointers to those that other methods open directly. The
// newline-separated strings follow the document template order, in which the fourth and fifth
// fields are the file filter and extension. They are filled for the TOFD and settings templates
// and empty for the other scan templates.
void CVAXOApp::RegisterTemplates() {
    const QString scan = QStringLiteral("\nScan\nVAXO\n\n\nVAXO.Document\nVa-xo Scan File");
    const QString other = QStringLiteral("\nVAXO\nVAXO\n\n\nVAXO.Document\nVa-xo Scan File");
    // The last argument is a bit mask. The scan templates use 0x1, 0x4, 0x80 and 0x3C28, which
    // share no bit, while -1 has every bit set.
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
    // The 3-D view refuses to be made where its OpenGL set-up fails, and the window does not open.
    m_p3DTemplate = new CVAXODocTemplate(
        IDR_3D, QString(), [] { return new C3DDoc; }, [] { return new CChildFrame; }, &C3DView::CreateView, -1);
    AddDocTemplate(m_p3DTemplate);
}

// Settles the mode for starts that name a file. Opening weld.scn gives analysis-only, the same
// with /hw gives hardware mode, and WELD.SET keeps the parsed mode because the extension is
// compared without regard to case. Other kinds of start are left alone.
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

// Opens the hardware network and returns the text to show on failure. An empty result has two
// meanings, a network that opened or no plug-in requested, so the caller also has to test
// GetHwNet.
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
    // The error text is fetched before FreeHwNet, since the network object that supplies it is
    // released there.
    QString failure = GetHwNet()->GetInitError();
    if (failure.isEmpty())
        failure = QStringLiteral("No instrument answered.");
    // A network that did not open hands out no hardware object.
    FreeHwNet();
    return failure;
}

// Brings the program up in a fixed order: profile, mode, single-instance check, templates,
// hardware, main window, then the first document. FALSE ends the start.
BOOL CVAXOApp::InitInstance() {
    // Comes before the profile reads below, so that they all use the same store.
    UsePrivateINI();

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_bShiftAtStart = IsShiftKeyDown() ? TRUE : FALSE;
    ApplyHardwareSwitches(cmdInfo);
    // Applied after the switches, so holding Shift gives analysis-only mode even with /hardware on
    // the command line.
    if (m_bShiftAtStart)
        m_bOffline = 1;

    // Only a copy that may drive the hardware claims the mutex, so analysis-only copies can run
    // side by side.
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
        // Three outcomes: a failure text leads to analysis-only with a message, no requested
        // plug-in leads there silently, and an open network goes on to prepare its first hardware
        // object.
        if (!failure.isEmpty() || !GetHwNet()) {
            m_bOffline = 1;
            if (!failure.isEmpty())
                messageBox(failure +
                               QStringLiteral("\n\nThe program runs analysis-only: scans can be opened and "
                                              "analysed, but not acquired."),
                           MB_OK | MB_ICONEXCLAMATION);
        } else if (CQuibo* hw = GetHw(0)) {
            ApplyPowerSave();
            hw->PowerDown();
            if (hw->HasMotorPositions())
                SetAscanOnIdle(FALSE);
        }
    }
    // The mode is asked again because the block above may have changed it. With serial I/O
    // configured, neither the motor nor the multiplexer is loaded.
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
        // Deleted before m_pMainWnd is set, so the application never points at a frame that failed
        // to load.
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;

    // The capture link is opt-in: a missing Enable entry reads as 0. It is handed over through
    // SetK9ZT, and ExitInstance closes and deletes it.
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
    // The program's own task: the groove inspection of TOFD scans.
    m_ProList.AddTask({kTaskGroove, QStringLiteral("Groove"), {}});
    m_ProList.AddTask({kTaskSpectrum, QStringLiteral("Spectrum"), [](QWidget* view) {
                           // The cast makes the task do nothing when it is run on a view that is
                           // not a TOFD view.
                           if (auto* tofd = dynamic_cast<CTofdView*>(view))
                               tofd->ShowSpectrum();
                       }});
    RegisterFileTypes();

    // A start that names nothing to open arrives as FileNew and gets the last set-up back instead
    // of an empty document.
    if (cmdInfo.m_nShellCommand != CCommandLineInfo::FileNew) {
        if (!ProcessShellCommand(cmdInfo))
            return FALSE;
    } else {
        ReopenLastSetup();
    }

    // The window is shown last, with its first document already in place, and SW_HIDE leaves it
    // hidden.
    if (m_nCmdShow == SW_SHOWMAXIMIZED)
        frame->showMaximized();
    else if (m_nCmdShow != SW_HIDE)
        frame->show();
    return TRUE;
}

// The module is optional. Without it the handle stays null and each WritePortOutput call returns
// FALSE.
void CVAXOApp::LoadPortOutput() {
    void* module = PluginLoader::load(QStringLiteral("inpout32.dll"));
    if (!module)
        return;
    m_hInpOut = module;
    g_pInp32 = reinterpret_cast<Inp32Fn>(PluginLoader::resolve(module, "Inp32"));
    g_pOut32 = reinterpret_cast<Out32Fn>(PluginLoader::resolve(module, "Out32"));
    // Puts the port in its zero state at once. The handle and pointers have to be set by now,
    // because WritePortOutput checks them.
    WritePortOutput(0);
}

// Asks about file associations once: a missing entry reads as -1 and brings up the question, and
// the stored 0 or 1 suppresses it from then on.
void CVAXOApp::RegisterFileTypes() {
    const int setting = GetProfileInt(kSettings, QStringLiteral("RegisterFileTypes"), -1);
    if (setting >= 0)
        return;
    const parsova::ShellRegistry registry;
    // The second button is the default, so simply pressing Enter means No.
    const bool yes = messageBox(IDS_ASSOCIATE_FILES, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    // Old registrations are removed for either answer, so Yes starts from a clean slate and No
    // leaves none behind.
    shellfiletypes::unregisterTemplates(docTemplates(), registry);
    docManager()->UnregisterShellFileTypes();
    if (yes) {
        shellfiletypes::registerTemplates(docTemplates(), registry);
        docManager()->RegisterShellFileTypes(TRUE);
    }
    WriteProfileInt(kSettings, QStringLiteral("RegisterFileTypes"), yes ? 1 : 0);
}

// Opens the set-up named in the profile and returns its document. It returns null when Shift was
// held, the program is analysis-only, no template takes the file, or a step fails, and start-up
// carries on without one.
Document* CVAXOApp::ReopenLastSetup() {
    QString path = m_bShiftAtStart ? QString() : GetProfileString(kSettings, QStringLiteral("LastSetup"));
    if (path.isEmpty())
        return nullptr;
    const bool isDefault = path == loadString(IDS_DEFAULT_SETUP);
    if (isDefault)
        path = CVAXODoc::DefaultSetupPath();
    const QFileInfo file(path);
    // The size limit is exclusive: a 64-byte file is skipped and a 65-byte one is opened.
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
    // The default set-up is shown under its fixed name and not given its file's path; any other
    // file gives the document its path.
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

// Guards closing the program. The shutdown flag is up while the base asks about unsaved work,
// comes down again if the operator refuses, and stays up once closing is agreed.
BOOL CVAXOApp::SaveAllModified() {
    DocTemplate* settings = GetSettingsTemplate();
    // Sampled before the base call, so the answer reflects the windows open when closing began.
    const bool settingsOpen = settings && !settings->documents().isEmpty();
    m_bShutdown = TRUE;
    if (!CProApp::SaveAllModified()) {
        m_bShutdown = FALSE;
        return FALSE;
    }
    // With no settings document open there is nothing to bring back, so the next start finds no
    // LastSetup.
    if (!settingsOpen)
        Profile::deleteKey(kSettings, QStringLiteral("LastSetup"));
    return TRUE;
}

// Undoes start-up: stores the view mode, closes the capture link before deleting it, and returns
// the port to its zero state before the base finishes.
int CVAXOApp::ExitInstance() {
    WriteProfileInt(kSettings, QStringLiteral("MaxView"), m_nMaxView);
    if (K9ZTComs* link = GetK9ZT()) {
        link->Close();
        delete link;
        SetK9ZT(nullptr);
    }
    if (m_hInpOut) {
        // Must come before the handle and pointers are cleared, or the write would be refused.
        WritePortOutput(0);
        // Modules stay loaded for the life of the process; the program only lets go of it.
        m_hInpOut = nullptr;
        g_pInp32 = nullptr;
        g_pOut32 = nullptr;
    }
    return CProApp::ExitInstance();
}

// Sends one byte to the configured port. FALSE means that the module is absent or the address lies
// outside 1 to 65534; the default address of 0 therefore switches output off.
BOOL CVAXOApp::WritePortOutput(BYTE value) {
    if (!m_hInpOut || !g_pOut32)
        return FALSE;
    const int address = GetProfileInt(QStringLiteral("IO"), QStringLiteral("Address"), 0);
    if (address < 1 || address > 65534)
        return FALSE;
    // The Xor setting inverts chosen lines: with 0xFF, a value of 0x01 goes out as 0xFE and a
    // value of 0 as 0xFF.
    const int data = (GetProfileInt(QStringLiteral("IO"), QStringLiteral("Xor"), 0) & 0xFFFF) ^ value;
    // Addresses above 32767 turn negative as a short but keep the same 16 bits.
    g_pOut32(static_cast<short>(address), static_cast<short>(data));
    return TRUE;
}

int CVAXOApp::IsSerialIO() const {
    return GetProfileInt(QStringLiteral("IO"), QStringLiteral("Serial"), 0);
}

int CVAXOApp::GetSystemSerial() const {
    return GetProfileInt(QStringLiteral("Hardware"), QStringLiteral("SystemSerial"), 0);
}

// Merges the remembered print options into a dialog's flags; a null pointer is ignored.
void CVAXOApp::ApplyPrintOptions(DWORD* flags) const {
    if (!flags)
        return;
    // With nothing remembered, 0x0C becomes 0x09. Otherwise the low seven bits are replaced by the
    // remembered low six: 0x10004C with 0x31 remembered gives 0x100031, so bit 0x40 always ends up
    // clear.
    if (m_dwPrintOptions == 0)
        *flags = (*flags & ~DWORD(0x04)) | 0x09;
    else
        *flags = (*flags & ~DWORD(0x7F)) | (m_dwPrintOptions & 0x3F);
}

// Opens a chart window on a new document and returns its active view, or null when the template,
// the document or the frame is not available.
View* CVAXOApp::CreateChartView() {
    if (!m_pChartTemplate)
        return nullptr;
    auto* doc = new CVAXODoc;
    if (!doc->OnNewDocument()) {
        delete doc;
        return nullptr;
    }
    // Marks the fresh document unmodified, so closing an untouched chart does not count as losing
    // changes.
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
    // The new process is started first, so if that fails the running program stays open. It gets
    // no arguments, so switches from the present command line are not passed on.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        return;
    if (auto* frame = dynamic_cast<MainFrame*>(m_pMainWnd))
        frame->DestroyWindow();
}

// TRUE only when a live timer was running and has been stopped, which tells the caller whether
// there is anything to resume with RestartLiveAscan.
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
