#pragma once
// CVAXOApp: the application object of the main program. Start-up prepares the profile, the
// hardware and the auxiliary devices, registers the eight document templates, creates the main
// window, loads the file-format plug-ins, handles the shell command and reopens the last set-up;
// shutdown records the open set-up, resets the port output and releases what start-up loaded. It
// also restarts the program, makes chart views and writes the output port for the rest of the
// program.
#include "shell/CInstanceMutex.h"
#include "shell/CVAXODoc.h"
#include "shell/VaxoMenus.h"

#include "batch/CDlgBatchPrint.h"

#include "outside/flowen/CProApp.h"
#include "outside/flowen/CProList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CVAXODocTemplate;
class QPrinter;
class QUrl;
class View;

// Strings of the start-up.
constexpr UINT IDS_ANOTHER_COPY = 62512;
constexpr UINT IDS_NO_MOTOR = 62451;
constexpr UINT IDS_ASSOCIATE_FILES = 62485;

// Process tasks of the program: the TOFD frequency spectrum and the groove inspection.
constexpr int kTaskSpectrum = 100;
constexpr int kTaskGroove = 101;

class CVAXOApp : public CProApp, public CVAXODocHost {
public:
    CVAXOApp();
    ~CVAXOApp() override;

    // The application object, when it is the main program's.
    static CVAXOApp* GetVAXOApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    // The framework's save-all with the shutdown flag set; a cancel clears it. Without a settings
    // document open, "Settings"/"LastSetup" is deleted.
    BOOL SaveAllModified() override;
    BOOL ProcessShellCommand(CCommandLineInfo& info) override;
    // File > New Setup: the start-up menu; a technique opens a new settings document for it, Open and
    // Browse are posted to the main window as commands. Enabled in hardware mode only.
    void OnFileNew() override;
    // Help > About.
    void OnAppAbout();
    // The help page of the context of data (for the help-context command), else the default page,
    // through the help opener; 62503 when neither opens.
    virtual void WinHelp(uintptr_t data, UINT command);
    // Edit > Preferences > Maximize Scan Windows.
    void OnToggleMaxView();
    // File > Browse: a new thumbnail browser replaces the old one.
    void OnFileBrowse();
    // File > Print Multiple and the four batch entries: refused while a scan runs; with documents
    // open, asks, lets every modified document be saved and closes them all (a Cancel ends the
    // command with nothing closed); then runs the command's dialog.
    void OnFilePrintMultiple();
    void OnBatchMinMax();
    void OnBatchPalette();
    void OnBatchReportText();
    void OnBatchScanToBitmap();
    // Edit > Configure File Format Libraries: searches the plug-in folder again and lists what loaded.
    void OnFileFormatLibs();
    // File > Print Setup: the print dialog on the kept printer, which every later print job takes.
    void OnFilePrintSetup();
    // Edit > Detect Hardware > Detect Card / Detect Pod.
    void OnDetectCard();
    void OnDetectPod();
    // Edit > Power Save: toggles "Settings"/"PowerSave".
    void OnPowerSave();
    void OnUpdatePowerSave(CmdUI* ui);
    // The power-save option with an acquisition device present. The system's screen-saver set-up has
    // no counterpart here, so it changes nothing on the system.
    void ApplyPowerSave();
    // Acquisition devices of the program present (the card module is loaded first).
    static int CountAcquisitionDevices();

    // The dialog a batch command (or Print Multiple) runs; the batch dialogs install theirs.
    using BatchDialog = std::function<void()>;
    static void SetBatchDialog(UINT command, BatchDialog dialog);
    // Opens a help page (file URL); true when it opened. None installed: a page that exists counts as
    // opened and is named on stderr.
    using HelpOpener = std::function<bool(const QUrl&)>;
    static void SetHelpOpener(HelpOpener opener);
    // The help-file path: <install>/share/vaxo/help/vaxo.hlp beside the program's bin/.
    const QString& GetHelpFilePath() const { return m_strHelpFilePath; }
    void SetHelpFilePath(const QString& path) { m_strHelpFilePath = path; }
    // The printer Print Setup chose, or null before the first Print Setup.
    QPrinter* GetSetupPrinter() const { return m_pPrinter.get(); }
    DWORD GetPrintOptions() const { return m_dwPrintOptions; }

    // Scan > Start: a new scan document from the active settings view (ScanStart); its update
    // enables it while no scan runs and a document is active.
    void OnScan();
    void OnUpdateScan(CmdUI* ui);

    // A new chart document in the chart template with its frame; answers the frame's view, or null.
    virtual View* CreateChartView();
    // Starts a new instance of the program without arguments and closes this one's main window.
    void RestartApplication();
    // "IO"/"Serial": no motor drive and no multiplexer boards are loaded.
    int IsSerialIO() const;
    // "Hardware"/"SystemSerial".
    int GetSystemSerial() const;
    // Writes value, exclusive-or "IO"/"Xor", to the port at "IO"/"Address" (1 to 65534) through the
    // port-output module; FALSE when the module is not loaded or the address is out of range.
    BOOL WritePortOutput(BYTE value);
    BOOL IsPortOutputLoaded() const { return m_hInpOut ? TRUE : FALSE; }
    // The print dialog's flags: a first print selects "selection, no page numbers"; later prints
    // take the remembered options.
    void ApplyPrintOptions(DWORD* flags) const;
    void SetPrintOptions(DWORD flags) { m_dwPrintOptions = flags; }

    // The maximise-views flag ("Settings"/"MaxView").
    int GetMaxView() const { return m_nMaxView; }
    void SetMaxView(int on) { m_nMaxView = on; }
    BOOL IsSerialMode() const { return m_bSerialIO; }
    BOOL IsShutdown() const { return m_bShutdown; }
    void SetSkipAscans(BOOL on) { m_bSkipAscans = on; }
    CProList& GetProList() { return m_ProList; }
    // The batch-print dialog, kept for the application's life with its file list.
    CDlgBatchPrint& GetBatchPrint() { return m_BatchPrint; }
    CVAXODocTemplate* GetTofdTemplate() const { return m_pTofdTemplate; }
    CVAXODocTemplate* GetLineTemplate() const { return m_pLineTemplate; }
    CVAXODocTemplate* GetLineRasterTemplate() const { return m_pLineRasterTemplate; }
    CVAXODocTemplate* GetPulseEchoTemplate() const { return m_pPulseEchoTemplate; }
    CVAXODocTemplate* GetBrowseTemplate() const { return m_pBrowseTemplate; }
    CVAXODocTemplate* GetChartTemplate() const { return m_pChartTemplate; }
    CVAXODocTemplate* Get3DTemplate() const { return m_p3DTemplate; }

    // CVAXODocHost
    BOOL IsShuttingDown() const override { return m_bShutdown; }
    BOOL IsSkippingAscans() const override { return m_bSkipAscans; }
    BOOL StopTimerLiveAscan() override;
    void RestartLiveAscan() override;

    // The eight templates in registration order (the document manager takes them).
    void RegisterTemplates();
    // Reopens the set-up named by "Settings"/"LastSetup" when it exists, is larger than 64 bytes and
    // the program is in hardware mode; answers the document opened, or null.
    Document* ReopenLastSetup();
    // The desktop's associations of the program's files, per "Settings"/"RegisterFileTypes".
    void RegisterFileTypes();

protected:
    // Whether the command line selects analysis-only mode for the file it opens or prints.
    void ApplyHardwareSwitches(const CCommandLineInfo& info);
    void LoadPortOutput();
    // Loads and opens the hardware network; answers what failed, for the user (empty when it opened or
    // when no hardware is named). A network that does not open is released.
    QString StartHardware();
    // What Print Multiple and the batch entries share.
    void RunBatchCommand(UINT command);
    // The main window's scanning flag.
    BOOL IsScanning() const;

    CVAXODocTemplate* m_pLineRasterTemplate = nullptr;
    CVAXODocTemplate* m_pTofdTemplate = nullptr;
    CVAXODocTemplate* m_pLineTemplate = nullptr;
    CVAXODocTemplate* m_pPulseEchoTemplate = nullptr;
    CVAXODocTemplate* m_pBrowseTemplate = nullptr;
    CVAXODocTemplate* m_pChartTemplate = nullptr;
    CVAXODocTemplate* m_p3DTemplate = nullptr;
    CProList m_ProList;
    BOOL m_bShutdown = FALSE;
    DWORD m_dwPrintOptions = 0;
    CInstanceMutex m_InstanceMutex;
    BOOL m_bSkipAscans = FALSE;
    void* m_hInpOut = nullptr;
    int m_nMaxView = 1;
    BOOL m_bSerialIO = FALSE;
    BOOL m_bShiftAtStart = FALSE;
    QString m_strHelpFilePath;
    std::unique_ptr<QPrinter> m_pPrinter;
    CDlgBatchPrint m_BatchPrint{this};
};
