#pragma once
// The application base of the suite: owns the objects that stand for outside equipment (the
// hardware network and the motor from their plug-ins, the two multiplexer boards, the
// inclinometer, the orientation sensor and the capture link), opens the serial devices named in
// the profile at start-up, drives the live A-scan from idle time when the profile asks for it,
// handles File > New and File > Import Setup of settings documents, and deletes what it owns in a
// fixed order at the end.
#include "CCmdLineApp.h"

#include "outside/corvat/UTTypes.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CMotor.h"

class BNO055;
class CQOLMux;
class Document;
class DocTemplate;
class K9ZTComs;
class LDInc;
class View;

// Command of File > Import Setup.
constexpr UINT ID_FILE_IMPORT_SETUP = 40016;

// What the application asks of its main frame about the live A-scan; the configuration library's
// main frame implements it.
class CCfgLiveAscanFrame {
public:
    virtual ~CCfgLiveAscanFrame() = default;
    // 0 without a live A-scan, -1 while it is driven from idle time, else its timer's identifier.
    virtual int GetLiveTimerId() const = 0;
};

class CCfgApp : public CCmdLineApp {
public:
    explicit CCfgApp(const QString& appName = QString());
    // Deletes, in this order: the hardware network, the inclinometer, the orientation sensor (after
    // switching its pump off), the first and the second multiplexer board, the capture link when
    // still held, and the motor.
    ~CCfgApp() override;

    // The application object, when it is a CCfgApp.
    static CCfgApp* GetApp();

    BOOL InitInstance() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;

    // Hardware object i of the network, or null without one.
    CQuibo* GetHw(int i) const;
    CHwNet* GetHwNet() const { return m_pHwNet; }
    // Releases the hardware network and its hardware objects.
    void FreeHwNet();
    CMotor* GetMotor() const { return m_pMotor; }
    LDInc* GetLDInc() const { return m_pLDInc; }
    BNO055* GetBNO055() const { return m_pBNO055; }
    K9ZTComs* GetK9ZT() const { return m_pK9ZT; }
    // Hands the capture link to the application (it deletes one still held at the end).
    void SetK9ZT(K9ZTComs* link) { m_pK9ZT = link; }
    CQOLMux* GetQOLMux() const { return m_pQOLMux; }
    // The second board, serving probe elements 24 to 47.
    CQOLMux* GetQOLMux2() const { return m_pQOLMux2; }
    BOOL IsImportingSettings() const { return m_bImporting; }
    void SetImportingSettings(BOOL on) { m_bImporting = on; }
    BOOL IsTubeGrid() const { return m_bTubeGrid; }
    void SetTubeGrid(BOOL on) { m_bTubeGrid = on; }
    BOOL IsAscanOnIdle() const { return m_bAscanOnIdle; }
    void SetAscanOnIdle(BOOL on) { m_bAscanOnIdle = on; }
    UTTechniqueType GetNewTechnique() const { return m_nNewTechnique; }
    void SetNewTechnique(UTTechniqueType technique) { m_nNewTechnique = technique; }
    DocTemplate* GetSettingsTemplate() const { return m_pSettingsTemplate; }
    void SetSettingsTemplate(DocTemplate* tmpl) { m_pSettingsTemplate = tmpl; }
    DocTemplate* GetProbeTemplate() const { return m_pProbeTemplate; }
    void SetProbeTemplate(DocTemplate* tmpl) { m_pProbeTemplate = tmpl; }

    // Loads the hardware plug-in named by "Hardware"/"Hw" ("*" for none); *requested (may be null)
    // tells whether one was named. TRUE when a network came back.
    BOOL LoadHwNet(int* requested);
    // Loads the motor plug-in named by "Hardware"/"Motor" (empty for none: TRUE); answers the
    // motor's Init, keeping the motor even when that fails.
    BOOL LoadMotor();
    // Creates the multiplexer boards: one simulated board, both real boards, or none (FALSE, with
    // "Error connecting to Mux board" unless quiet).
    BOOL LoadQOLMux(BOOL quiet);
    void FreeMotor();

    void OnFileNew() override;
    void OnImportSettings();
    void OnNewProbePan();

    // The active view or document of the main window's active frame; null without a main window.
    static View* GetActiveView();
    static Document* GetActiveDoc();
    // Whether a screen saver runs; FALSE where no screen-saver service answers.
    static BOOL IsScreenSaverRunning();

    // The configuration library's language: the low 16 bits of "Settings"/"Language" of the user's
    // own profile (not the private one), 0 for the automatic choice. Installs the library's
    // translation for it (falling back to the automatic choice) and answers the language loaded,
    // or -1 when no translation was found.
    static int LoadLanguageResources();
    static int LanguageSetting();
    // The user's own profile: $XDG_CONFIG_HOME/Vaxo/win.ini.
    static QString UserProfilePath();

protected:
    UTTechniqueType m_nNewTechnique = UTTechniqueType(0);
    BOOL m_bAscanOnIdle = FALSE;
    BOOL m_bImporting = FALSE;
    DocTemplate* m_pSettingsTemplate = nullptr;
    DocTemplate* m_pProbeTemplate = nullptr;
    CHwNet* m_pHwNet = nullptr;
    CMotor* m_pMotor = nullptr;
    BOOL m_bTubeGrid = FALSE;
    LDInc* m_pLDInc = nullptr;
    BNO055* m_pBNO055 = nullptr;
    CQOLMux* m_pQOLMux = nullptr;
    CQOLMux* m_pQOLMux2 = nullptr;
    K9ZTComs* m_pK9ZT = nullptr;

private:
    void OpenSerialDevices();
};
