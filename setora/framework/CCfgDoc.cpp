/*
 * Keeps one settings context in step with its file, the hardware and the user's wish to save. Two
 * marks decide whether the document is changed, the modified flag and the remembered CRC, so the
 * load, save and new paths each have to leave both right. Hardware and application are reached
 * through replaceable service functions first and through CCfgApp when a function is empty.
 * Printing and copying both start from the context's text listing and leave the layout to
 * CCfgDocPrint.
 */
#include "CCfgDoc.h"

#include "outside/quibo/CQuibo.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/View.h"

#include "setora/framework/CCfgApp.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace {

StringTableRegistrar g_strings{
    {IDS_SAVE_CHANGES, "Do you wish to save the changes to %1?"},
    {IDS_NOT_IN_VIEWER, "Operation not supported by Viewer!"},
    {IDS_UNABLE_TO_SAVE,
     "Unable to save the file. Check that the file or folder is not write-protected and that the disk is not "
     "full."}};

// Built on first use, so it is ready even if SetServices is called during static initialisation.
CCfgDoc::Services& services() {
    static CCfgDoc::Services s;
    return s;
}

} // namespace

const PrintHeaderField CCfgDoc::m_HdrFields[] = {
    {"< Blank >", 0, 0},      {"Report No.", 80, 30},  {"Contract No.", 28, 30}, {"Client", 20, 30},
    {"Location", 52, 30},     {"Drawing No.", 40, 30}, {"Item", 48, 30},         {"Weld No.", 100, 30},
    {"Material", 56, 30},     {"Dimensions", 36, 30},  {"Thickness", 96, 30},    {"Datum", 32, 30},
    {"Operator", 60, 30},     {"Procedure", 72, 30},   {"Equipment", 44, 30},    {"Probes", 68, 30},
    {"Scanner", 92, 30},      {"Scan Info", 88, 30},   {"Scan Area", 84, 30},    {"Test Date", 12, 30},
    {"Calib. Ref.", 16, 30},  {"Processing", 76, 30},  {"Remarks", 24, 1000},    {"Page", 64, 30},
    {"Filename", -1, -1},     {"Pathname", -1, -1},    {"P.C.S.", 104, 30},      {"Angle", 108, 30},
    {"Sensitivity", 120, 30}, {"Standoff", 92, 30},    {"Comp Vel", 112, 30},    {"Shear Vel", 116, 30},
    {nullptr, 0, 0}};

static_assert(sizeof(CCfgDoc::m_HdrFields) / sizeof(PrintHeaderField) == 33, "32 fields and the end record");

// The size can be taken only in this source file, after the definition, because the header
// declares the array without a bound. The end record is subtracted: 33 - 1 = 32.
int CCfgDoc::HdrFieldCount() {
    return int(sizeof(m_HdrFields) / sizeof(PrintHeaderField)) - 1;
}

// Row 0 (offset 0) and rows 24 and 25 (offset -1) are refused, as are a negative index and row 32,
// the end record.
bool CCfgDoc::IsOfferedHdrField(int i) {
    return i >= 0 && i < HdrFieldCount() && m_HdrFields[i].offset > 0;
}

// The whole set is replaced, so a function left empty in s drops the one installed before.
void CCfgDoc::SetServices(const Services& s) {
    services() = s;
}

CQuibo* CCfgDoc::Hardware0() {
    if (services().hardware)
        return services().hardware();
    if (CCfgApp* app = CCfgApp::GetApp())
        return app->GetHw(0);
    return nullptr;
}

bool CCfgDoc::HasHwNet() {
    if (services().hasHwNet)
        return services().hasHwNet();
    if (CCfgApp* app = CCfgApp::GetApp())
        return app->GetHwNet() != nullptr;
    return false;
}

int CCfgDoc::NewTechnique() {
    if (services().newTechnique)
        return services().newTechnique();
    if (CCfgApp* app = CCfgApp::GetApp())
        return int(app->GetNewTechnique());
    return 0;
}

CCfgDoc::CCfgDoc() : m_pPrintHeader(new CPrintHeader(m_HdrFields)) {}

CCfgDoc::~CCfgDoc() {
    delete m_pPrintHeader;
    m_pPrintHeader = nullptr;
    CCfgDoc::DeleteContents();
}

// The CRC comparison catches edits made straight in the context by code that never sets the
// modified flag.
BOOL CCfgDoc::IsChanged() {
    return (IsModified() || m_Context.CRC() != m_dwCRC) ? TRUE : FALSE;
}

const char* CCfgDoc::LoadFile(const QString& path) {
    if (!m_Context.Load(path))
        return "Error loading setup file";
    m_dwCRC = m_Context.CRC();
    return nullptr;
}

BOOL CCfgDoc::SaveFile(const QString& path) {
    if (!m_Context.Save(path))
        return FALSE;
    m_dwCRC = m_Context.CRC();
    return TRUE;
}

// An installed configure function takes over completely; the direct route below it runs just when
// there is none.
BOOL CCfgDoc::ConfigureHw() {
    if (services().configure)
        return services().configure(this);
    CQuibo* hw = Hardware0();
    return hw ? hw->Configure(&m_Context) : FALSE;
}

// Each call builds and paginates the whole listing again, so a caller can learn the page count
// from any call: pages is filled in even when the page number is out of range and 1 is returned.
int CCfgDoc::PrintReport(QPainter& painter, const CCfgDocPrint::PageRect& page, int pageNumber, int* pages) {
    QString listing;
    m_Context.Print(listing);
    const QString text = CCfgDocPrint::BuildText(GetPathName(), listing);
    CPrintHeader header(m_HdrFields);
    header.LoadINI();
    const CCfgDocPrint::PageRect target = CCfgDocPrint::TargetRect(page, header);
    // Margins wider than the page leave no room (the rectangle turned inside out).
    const auto sameWay = [](int a0, int a1, int b0, int b1) {
        // Both spans must run in the same direction. A page from 0 to 2000 with a target from 1100
        // to 900 gives 2000 against -200 and is refused; Paginate takes absolute widths and would
        // see 200 usable units.
        return (a1 - a0 > 0) == (b1 - b0 > 0) && a1 != a0;
    };
    const bool room = sameWay(page.left, page.right, target.left, target.right) &&
                      sameWay(page.bottom, page.top, target.bottom, target.top);
    const QList<QStringList> cut = room ? CCfgDocPrint::Paginate(target, text) : QList<QStringList>();
    if (pages)
        *pages = int(cut.size());
    if (pageNumber < 1 || pageNumber > cut.size())
        return 1;
    CCfgDocPrint::DrawPage(painter, target, cut[pageNumber - 1], pageNumber, int(cut.size()));
    return 0;
}

BOOL CCfgDoc::CopySettingsToClipboard(QWidget*) {
    // QGuiApplication::clipboard needs a GUI application object, so a console program gets FALSE
    // instead.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return FALSE;
    QString listing;
    m_Context.Print(listing);
    const QByteArray bytes = CCfgDocPrint::ClipboardText(listing);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data);
    return TRUE;
}

void CCfgDoc::ClearPathName() {
    m_strPathName.clear();
}

void CCfgDoc::DeleteContents() {
    Document::DeleteContents();
    // m_Context itself is not touched here.
    m_dwCRC = 0;
}

BOOL CCfgDoc::OnNewDocument() {
    if (!Document::OnNewDocument())
        return FALSE;
    // The capabilities are filled in before SetupDefaults, so the defaults are set up with the
    // hardware's capabilities already in the context.
    if (CQuibo* hw = Hardware0())
        hw->FillCaps(m_Context.GetCaps());
    m_Context.SetupDefaults(NewTechnique());
    SetModifiedFlag(TRUE);
    // The CRC matches from here on, so it is the modified flag alone that makes a new document ask
    // to be saved.
    m_dwCRC = m_Context.CRC();
    return TRUE;
}

BOOL CCfgDoc::OnOpenDocument(const QString& path) {
    const bool loaded = LoadFile(path) == nullptr;
    // The capabilities are refreshed even after a failed load, before the failure is returned.
    if (HasHwNet()) {
        if (CQuibo* hw = Hardware0())
            hw->FillCaps(m_Context.GetCaps());
    }
    if (!loaded)
        return FALSE;
    // LoadFile took its CRC before FillCaps ran; taking it again keeps a change made by the
    // hardware from counting as the user's edit.
    m_dwCRC = m_Context.CRC();
    return TRUE;
}

BOOL CCfgDoc::OnSaveDocument(const QString& path) {
    if (!SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // SaveFile has already renewed the CRC; with the flag cleared as well, IsChanged answers
    // FALSE.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CCfgDoc::SaveModified() {
    if (!IsChanged())
        return TRUE;
    const QString text = loadString(IDS_SAVE_CHANGES).replace(QLatin1String("%1"), GetPlainTitle());
    switch (messageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // Saved through this document's own view, not whichever is active, so the file goes where
        // and in the format its File > Save would write it, and a failure is reported as there. A
        // failed, refused or cancelled save keeps the document open.
        for (View* view : views()) {
            // The first view that returns a value decides; a view that returns none is passed
            // over.
            if (const std::optional<BOOL> saved = view->SaveDocumentFile())
                return *saved ? TRUE : FALSE;
        }
        DoFileSave();
        // The outcome is read from the change marks rather than from DoFileSave, so a save that
        // was cancelled still counts as changed and answers FALSE.
        return IsChanged() ? FALSE : TRUE;
    default:
        return TRUE;
    }
}
