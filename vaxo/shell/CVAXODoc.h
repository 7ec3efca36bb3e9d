#pragma once
// CVAXODoc: the base scan document of the main program: a settings document with a peak grid, an
// A-scan store and the plug-in file object that read its file. It reads and writes the program's
// own scan file, reads foreign files through their plug-ins, keeps a "*" after its title while
// modified and records the settings set-up when the program ends. It also works as a plain object,
// without template, frame or view.
#include "setora/framework/CCfgDoc.h"

#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn4.h"

class CFileObject;

// Strings of the scan document.
constexpr UINT IDS_DEFAULT_SETUP = 62508;
constexpr UINT IDS_OVERWRITE_IMPORTED = 62527;
// Exit code of a report-mode run whose file did not open.
constexpr int kExitCodeLoadFailed = 100;

// What a scan document asks of the main program's application beyond the configuration base; the
// application implements it. Without one, the flags read FALSE and there is no live A-scan.
class CVAXODocHost {
public:
    virtual ~CVAXODocHost() = default;
    // TRUE while the documents are being closed for the end of the program.
    virtual BOOL IsShuttingDown() const = 0;
    // TRUE while foreign files are to be read without their A-scans.
    virtual BOOL IsSkippingAscans() const = 0;
    // Stops the main frame's live A-scan when it runs on its timer; TRUE when it did.
    virtual BOOL StopTimerLiveAscan() = 0;
    virtual void RestartLiveAscan() = 0;
};

class CVAXODoc : public CCfgDoc {
public:
    CVAXODoc();
    ~CVAXODoc() override;

    UTFn4* GetPeaks() { return &m_Peaks; }
    UTFn1* GetAscans() { return &m_Ascans; }
    // The plug-in object that read the file (owned by the document manager), or null.
    CFileObject* GetFileObject() const { return m_pFileObject; }
    void SetFileObject(CFileObject* object) { m_pFileObject = object; }
    short GetAnalysisChannel() const { return m_nAnalysisChannel; }
    void SetAnalysisChannel(short channel) { m_nAnalysisChannel = channel; }

    // Writes the scan file: the settings part, then the peak block and the A-scan block (each only
    // when not empty), their offsets in slots 30 and 29; all on a file beside path renamed over it
    // last. FALSE leaves the old file whole.
    BOOL SaveFile(const QString& path) override;
    // Reads a file into the document: the program's own file through the data model, else through
    // the plug-in that recognises it. bScan FALSE reads the settings only and empties the scan data;
    // bLoadAscans FALSE leaves a plug-in file's A-scans unread. Null on success, else the error text
    // (valid until the next load). A failed load leaves the context as it was and the scan data empty.
    virtual const char* LoadFile(const QString& path, BOOL bScan, BOOL bLoadAscans);
    // The report's compression and shear velocity texts from the system information ("%1.0f m/s").
    virtual BOOL FillReportVelocities();

    void SetTitle(const QString& title) override;
    QString GetPlainTitle() const override;
    void SetPathName(const QString& path, BOOL addToRecent = TRUE) override;
    // Sets the modified flag when it differs; with refreshTitle the title is set again.
    void SetModified(BOOL modified, BOOL refreshTitle);
    BOOL OnNewDocument() override;
    // Loads the file; a failure is shown, or in report mode sets exit code 100.
    BOOL OnOpenDocument(const QString& path) override;
    // During shutdown, records the settings set-up ("Settings"/"LastSetup"), saving an unnamed one
    // as the default set-up; then closes.
    void OnCloseDocument() override;
    // Refuses to re-save an imported file the operator did not agree to overwrite; a save in the
    // program's own format drops the file object.
    BOOL OnSaveDocument(const QString& path) override;
    // During shutdown a document without a path is not asked about, unless it holds scan data.
    BOOL SaveModified() override;
    // Whether the document holds acquired or loaded data: peaks, A-scans or TOFD samples.
    BOOL HoldsScanData() const;
    // Empties the scan data as well.
    void DeleteContents() override;
    CustomPageFactory GetCustomPage() override;

    // File > Page Setup on this document's print header; OK saves it to the profile.
    void OnFilePageSetup();

    // Copies geometry thickness, digitiser frequency, velocity, probe separation and gate-1 start
    // into every channel's TOFD record.
    void UpdateTofdInfo();
    // TRUE when a save to path must not go ahead: the file was read by a plug-in that cannot write it
    // back, exists and is the document's own file, and (with ask) the operator did not confirm.
    BOOL ConfirmOverwriteImported(const QString& path, BOOL ask);

    static QString GetTechniqueName(int technique);
    // The technique page the settings view adds for a document of that technique.
    static void SetTechniquePage(int technique, CustomPageFactory factory);
    // The last load's error text, or null.
    static const char* GetLastLoadMessage();
    static void SetLastLoadMessage(const char* text);
    // Where the unnamed settings set-up is kept at exit: DefaultSetup.set in the user's data folder.
    static QString DefaultSetupPath();

protected:
    UTFn4 m_Peaks;
    UTFn1 m_Ascans;
    CFileObject* m_pFileObject = nullptr;
    short m_nAnalysisChannel = 0;

private:
    const char* LoadInto(CUTContext& context, const QString& path, BOOL bScan, BOOL bLoadAscans);
    void RoundToHardware(CUTContext& context);
    void FreeTofdSamples();
};
