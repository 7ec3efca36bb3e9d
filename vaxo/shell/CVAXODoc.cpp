/*
 * Loads, saves and closes scan and settings documents. A load fills a separate context, first from
 * the program's own format and otherwise through a plug-in, and moves it into the document only on
 * success. Peaks and A-scans sit in stores beside the context, while TOFD samples hang on its
 * channels, so emptying or testing the scan data has to cover both places. The plug-in object that
 * read a file is remembered until a successful save, because it decides whether overwriting needs
 * consent. At shutdown SaveModified and OnCloseDocument work as a pair: the first lets an unnamed
 * set-up pass unasked, the second stores it.
 */
#include "shell/CVAXODoc.h"

#include "shell/CCfgEncScanPage.h"
#include "shell/CCfgPeScanPage.h"
#include "shell/CCfgTofdScanPage.h"
#include "shell/CCfgVTScanPage.h"
#include "shell/CDocManagerEx.h"
#include "shell/CustomPageRules.h"
#include "shell/CVAXODocRules.h"
#include "shell/CVAXODocScanFile.h"
#include "shell/CVAXOFileObject.h"

#include "outside/quibo/CQuibo.h"
#include "parsova/CFileObject.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "setora/dialogs/CDlgCfgPageSetup.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <map>

namespace {

// Registered during static initialisation, so the texts exist before any document asks for them.
// ConfirmOverwriteImported replaces the %s with the application name.
StringTableRegistrar g_strings{
    {IDS_DEFAULT_SETUP, "DefaultSetup"},
    {IDS_OVERWRITE_IMPORTED,
     "WARNING! The file about to be over-written has been imported.\n\nIt will be re-saved in %s format "
     "which "
     "means the original\nequipment will no longer be able to load the file.\n\nDo you wish to continue ?"}};

const QString kSettings = QStringLiteral("Settings");
const QString kLastSetup = QStringLiteral("LastSetup");
constexpr int kTofdColours = 128;
constexpr int kTofdPaletteOffset = 116;

// The texts of failed loads that carry a path or a header: one buffer for all documents.
QByteArray& formattedError() {
    // Callers receive a bare pointer into this buffer, so it must outlive the load; the next
    // formatted error replaces the text.
    static QByteArray text;
    return text;
}

const char* formatError(const QByteArray& text) {
    formattedError() = text;
    return formattedError().constData();
}

const char*& lastLoadMessage() {
    static const char* text = nullptr;
    return text;
}

std::map<int, CCfgDoc::CustomPageFactory>& techniquePages() {
    // Built on first use, so a page can be installed from another file's static initialiser
    // whatever the initialisation order.
    static std::map<int, CCfgDoc::CustomPageFactory> pages;
    return pages;
}

CVAXODocHost* host() {
    // Null without an application, and also when the application does not implement the host
    // interface; each caller tests for it.
    return dynamic_cast<CVAXODocHost*>(WinApp::instance());
}

} // namespace

CVAXODoc::CVAXODoc() {
    onCommand(ID_FILE_REPORT_PAGE_SETUP, [this] { OnFilePageSetup(); });
}

void CVAXODoc::OnFilePageSetup() {
    CDlgCfgPageSetup dlg(nullptr, m_pPrintHeader);
    if (dlg.DoModal() == IDOK)
        m_pPrintHeader->SaveINI();
}

CVAXODoc::~CVAXODoc() {
    // Only the base's clean-up is needed here, as the peak and A-scan members are destroyed by
    // their own destructors.
    CCfgDoc::DeleteContents();
}

QString CVAXODoc::GetTechniqueName(int technique) {
    return scandoc::techniqueName(technique);
}

void CVAXODoc::SetTechniquePage(int technique, CustomPageFactory factory) {
    techniquePages()[technique] = factory;
}

CCfgDoc::CustomPageFactory CVAXODoc::GetCustomPage() {
    const int technique = int(m_Context.GetTechnique());
    const auto it = techniquePages().find(technique);
    // An installed factory wins over the built-in choice below, even a null one, which leaves the
    // technique without a page.
    if (it != techniquePages().end())
        return it->second;
    switch (CustomPageRules::pageFor(technique)) {
    case CustomPageRules::TechniquePage::TofdScan:
        return []() -> CCfgPropertyPage* { return new CCfgTofdScanPage; };
    case CustomPageRules::TechniquePage::PeScan:
        return []() -> CCfgPropertyPage* { return new CCfgPeScanPage; };
    case CustomPageRules::TechniquePage::EncScan:
        return []() -> CCfgPropertyPage* { return new CCfgEncScanPage; };
    case CustomPageRules::TechniquePage::VTScan:
        return []() -> CCfgPropertyPage* { return new CCfgVTScanPage; };
    }
    return nullptr;
}

const char* CVAXODoc::GetLastLoadMessage() {
    return lastLoadMessage();
}

void CVAXODoc::SetLastLoadMessage(const char* text) {
    // Keeps the pointer and not a copy, so the text passed in must outlive its use.
    lastLoadMessage() = text;
}

QString CVAXODoc::DefaultSetupPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/Vaxo/") +
           loadString(IDS_DEFAULT_SETUP) + QLatin1String(".set");
}

BOOL CVAXODoc::SaveFile(const QString& path) {
    // Only a whole save counts as saved.
    const BOOL ok = scanfile::save(path, m_Context.SaveToBytes(), m_Peaks, m_Ascans);
    // After a failed save the CRC still describes the settings as they were at the last load, save
    // or creation.
    if (ok)
        m_dwCRC = m_Context.CRC();
    return ok;
}

void CVAXODoc::RoundToHardware(CUTContext& context) {
    // Once, to the instrument in use: the live capabilities when one is connected (they replace the
    // file's), else the ones the file stored. Rounding to the stored ones first would round a value
    // the live list holds to a neighbour the stored list holds.
    if (CQuibo* hw = Hardware0())
        hw->FillCaps(context.GetCaps());
    // Copied so that the limits handed over are not the context's own member while that context is
    // being changed.
    const CUTCaps caps = *context.GetCaps();
    context.RoundToHardwareValue(&caps);
}

const char* CVAXODoc::LoadInto(CUTContext& context, const QString& path, BOOL bScan, BOOL bLoadAscans) {
    // The program's own format is tried first; only when that fails are a missing file, an unknown
    // type and a plug-in file told apart. Settings loads are rounded to the hardware on both
    // routes, while scans keep the values they were recorded with.
    if (context.Load(path)) {
        if (bScan)
            return scanfile::loadBlocks(path, m_Peaks, m_Ascans);
        RoundToHardware(context);
        return nullptr;
    }
    m_pFileObject = nullptr;
    if (!QFileInfo::exists(path))
        return formatError(QFile::encodeName(path) + " does not exist!");
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    CFileObject* object = manager ? manager->FindFileObject(path) : nullptr;
    if (!object) {
        QFile file(path);
        const QByteArray start = file.open(QIODevice::ReadOnly) ? file.read(79) : QByteArray();
        return formatError("Import library(s) do not support the specified file type" +
                           scandoc::unsupportedFileSuffix(start).toUtf8());
    }
    m_pFileObject = object;
    const char* error = nullptr;
    // The program's own reader has already failed on this file, so being recognised as its own
    // type can only mean an error.
    if (dynamic_cast<CVAXOFileObject*>(object)) {
        error = "Error loading scan/settings file";
    } else {
        // The plug-in reads into a copy, so a failed read leaves the document's settings whole.
        context = m_Context;
        const QByteArray name = QFile::encodeName(path);
        // A null store tells the plug-in call what is not wanted: settings only passes two nulls,
        // a scan without A-scans passes just the second.
        error = object->Export(name.constData(), &context, bScan ? &m_Peaks : nullptr,
                               bScan && bLoadAscans ? &m_Ascans : nullptr);
        if (!bScan && !error)
            RoundToHardware(context);
    }
    // The document manager owns the object, so it is emptied and not deleted, after failures too.
    // m_pFileObject goes on pointing at it for the later overwrite check.
    object->DeleteContents();
    return error;
}

const char* CVAXODoc::LoadFile(const QString& path, BOOL bScan, BOOL bLoadAscans) {
    m_pPrintHeader->LoadINI();
    m_Peaks.DeleteContents();
    m_Ascans.DeleteAll();
    CUTContext loaded;
    const char* error = LoadInto(loaded, path, bScan, bLoadAscans);
    if (error) {
        DeleteContents();
    } else {
        m_Context = std::move(loaded);
        UTFn9* tofd = m_Context.GetTofdColourTable();
        // A file that brings its own colours keeps them; the palette offset is set in either case.
        if (tofd->GetNumEntries() == 0)
            m_Context.SetDefaultTofdColours(kTofdColours);
        tofd->SetPaletteOffset(kTofdPaletteOffset);
        if (!bScan) {
            m_Peaks.DeleteContents();
            m_Ascans.DeleteAll();
            // These samples belong to the channels of the context just moved in, so emptying the
            // two stores does not reach them.
            FreeTofdSamples();
        }
    }
    // Success passes null here, which clears the message of an earlier failure.
    SetLastLoadMessage(error);
    m_dwCRC = m_Context.CRC();
    return error;
}

void CVAXODoc::FreeTofdSamples() {
    for (UTFn7& channel : m_Context.Channels()) {
        if (CUTTofd* tofd = channel.GetTofdInfo())
            tofd->FreeSamples();
    }
}

BOOL CVAXODoc::FillReportVelocities() {
    UTFn10* system = m_Context.GetSystemInfo();
    UTFn16* report = m_Context.GetReport();
    // Rounded to whole metres per second: 5920.4 gives "5920 m/s".
    report->SetText(UTFn16::kPlaceCompVel, QString::asprintf("%1.0f m/s", double(system->GetCompVel())));
    report->SetText(UTFn16::kPlaceShearVel, QString::asprintf("%1.0f m/s", double(system->GetShearVel())));
    return TRUE;
}

void CVAXODoc::SetTitle(const QString& title) {
    // SetModified passes the current title back through here, so markedTitle must cope with a
    // title that already carries the mark.
    CCfgDoc::SetTitle(scandoc::markedTitle(title, IsModified() != FALSE));
}

QString CVAXODoc::GetPlainTitle() const {
    return scandoc::unmarkedTitle(GetTitle());
}

void CVAXODoc::SetPathName(const QString& path, BOOL addToRecent) {
    CCfgApp* app = CCfgApp::GetApp();
    // Files opened in report mode stay out of the recent list, whatever the caller asks.
    CCfgDoc::SetPathName(path, app && app->IsReporting() ? FALSE : addToRecent);
}

void CVAXODoc::SetModified(BOOL modified, BOOL refreshTitle) {
    // Any non-zero value counts as TRUE in this comparison. An unchanged state returns early, so
    // the title is not refreshed either.
    if ((modified ? TRUE : FALSE) == m_bModified)
        return;
    SetModifiedFlag(modified);
    if (refreshTitle)
        SetTitle(GetTitle());
}

BOOL CVAXODoc::OnNewDocument() {
    if (!CCfgDoc::OnNewDocument())
        return FALSE;
    m_Context.SetDefaultTofdColours(kTofdColours);
    m_Context.GetTofdColourTable()->SetPaletteOffset(kTofdPaletteOffset);
    m_pPrintHeader->LoadINI();
    // Taken last, so the default colours and palette offset belong to the state the CRC describes.
    m_dwCRC = m_Context.CRC();
    return TRUE;
}

BOOL CVAXODoc::OnOpenDocument(const QString& path) {
    CCfgApp* app = CCfgApp::GetApp();
    const char* error = nullptr;
    // An import of settings reads just the settings, whatever the file's type, and skips the
    // viewer check and the live A-scan handling.
    if (app && app->IsImportingSettings()) {
        error = LoadFile(path, FALSE, TRUE);
    } else {
        const bool settings = CVAXOFileObject::IsSettingsPath(path);
        if (settings && app && app->IsViewer()) {
            messageBox(IDS_NOT_IN_VIEWER, MB_OK);
            return FALSE;
        }
        CVAXODocHost* h = host();
        const BOOL loadAscans = h && h->IsSkippingAscans() ? FALSE : TRUE;
        const BOOL stopped = h ? h->StopTimerLiveAscan() : FALSE;
        error = LoadFile(path, settings ? FALSE : TRUE, loadAscans);
        // Restarted after a failed load as well, and before the error is shown. stopped can be
        // TRUE only when there is a host.
        if (stopped)
            h->RestartLiveAscan();
    }
    if (!error) {
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    if (app && app->IsReporting())
        app->SetExitCode(kExitCodeLoadFailed);
    else
        messageBox(QString::fromUtf8(error), MB_OK);
    return FALSE;
}

void CVAXODoc::OnCloseDocument() {
    CVAXODocHost* h = host();
    CCfgApp* app = CCfgApp::GetApp();
    // The separate template test keeps a document without one from matching when the settings
    // template is null too.
    if (h && h->IsShuttingDown() && m_Context.IsDefined() && app && GetDocTemplate() &&
        GetDocTemplate() == app->GetSettingsTemplate()) {
        if (!GetPathName().isEmpty()) {
            // A named document whose path is not a settings file leaves the recorded set-up as it
            // was.
            if (CVAXOFileObject::IsSettingsPath(GetPathName()))
                Profile::writeString(kSettings, kLastSetup, GetPathName());
        } else {
            SetModified(FALSE, FALSE);
            const QString path = DefaultSetupPath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (SaveFile(path))
                Profile::writeString(kSettings, kLastSetup, path);
            else
                messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // Comes last because the recording above still needs the document's path, template and
    // settings.
    CCfgDoc::OnCloseDocument();
}

BOOL CVAXODoc::OnSaveDocument(const QString& path) {
    // TRUE here means refused. The file object is dropped only after the save succeeds, so a
    // failed attempt leaves the next one still subject to the question.
    if (ConfirmOverwriteImported(path, TRUE))
        return FALSE;
    if (!CCfgDoc::OnSaveDocument(path))
        return FALSE;
    m_pFileObject = nullptr;
    return TRUE;
}

BOOL CVAXODoc::SaveModified() {
    CVAXODocHost* h = host();
    // An unnamed set-up is kept as the default set-up at the end; an unnamed scan would be lost.
    if (h && h->IsShuttingDown() && GetPathName().isEmpty() && !HoldsScanData())
        return TRUE;
    return CCfgDoc::SaveModified();
}

BOOL CVAXODoc::HoldsScanData() const {
    if (!m_Peaks.IsEmpty() || !m_Ascans.IsEmpty())
        return TRUE;
    for (int i = 0; i < m_Context.GetNumChannels(); ++i) {
        // Channels are looked up by ID, so the index is translated first.
        const UTFn7* channel = m_Context.GetChannel(m_Context.GetChannelID(i));
        const CUTTofd* tofd = channel ? channel->GetTofdInfo() : nullptr;
        if (tofd && tofd->m_pData && tofd->m_NumAscans > 0)
            return TRUE;
    }
    return FALSE;
}

void CVAXODoc::DeleteContents() {
    m_Peaks.DeleteContents();
    m_Ascans.DeleteAll();
    CCfgDoc::DeleteContents();
}

void CVAXODoc::UpdateTofdInfo() {
    const float thickness = m_Context.GetGeometry()->GetThickness();
    for (UTFn7& channel : m_Context.Channels()) {
        CUTTofd* tofd = channel.GetTofdInfo();
        if (!tofd)
            continue;
        tofd->m_Thickness = thickness;
        tofd->m_DigFreq = channel.GetDigFreq();
        tofd->m_Velocity = channel.GetVelocity();
        // The offset's sign only tells the side: -25 gives a separation of 50. Doubling assumes
        // both probes sit equally far from the centre.
        tofd->m_ProbeSeparation = std::fabs(2.0f * channel.GetTxProbeInfo()->GetOffsetX());
        // Without this gate the record keeps its previous first sample time.
        if (const CUTGate* gate = channel.GetGate(1))
            tofd->m_FirstSampleTime = gate->GetGateStart();
    }
}

BOOL CVAXODoc::ConfirmOverwriteImported(const QString& path, BOOL ask) {
    if (!m_pFileObject || !QFileInfo::exists(path) || !m_pFileObject->GetSaveString().isEmpty())
        return FALSE;
    const bool same = samePath(path, GetPathName());
    // With ask FALSE the answer is simply whether path is the document's own file. With ask TRUE
    // another existing file passes without a question, and only the document's own file leads to
    // the message, where Cancel gives TRUE.
    if (!ask || !same)
        return same ? TRUE : FALSE;
    WinApp* app = WinApp::instance();
    QString text = loadString(IDS_OVERWRITE_IMPORTED);
    text.replace(QLatin1String("%s"), app ? app->appName() : QString());
    return messageBox(text, MB_OKCANCEL) == IDOK ? FALSE : TRUE;
}
