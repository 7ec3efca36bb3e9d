/*
 * Takes the depth and amplitude colour tables from one source file and puts their colours, values
 * or both into the listed scans. OnProcess reads the controls, loads the source into
 * m_DepthPalette and m_AmpPalette, and only then lets the base class start the run. ProcessFile
 * applies those two tables to one scan at a time and saves it. The four flags exist both as
 * members and as check boxes, and ReadControls and ShowFlags copy them one way or the other.
 */
#include "CDlgBatchPalette.h"

#include "batch/BatchDialogRegistry.h"
#include "batch/BatchReportingGuard.h"
#include "shell/AppCommandRules.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "setora/controls/CfgWindow.h"
#include "setora/pages/CCfgColourPage.h"

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const StringTableRegistrar g_strings{
    {CDlgBatchPalette::IDC_BROWSE, "Click to browse for the filename of scan/palette file that contains "
                                   "colours/values to merge into list of scan(s)"},
    {ID_BATCH_PALETTE, "Modify the colour palette(s) for multiple files\nColour Palette"},
};

const bool g_registered = RegisterBatchDialog<CDlgBatchPalette>(ID_BATCH_PALETTE);

// Applies the source table to a scan's table: both parts replace it, one part merges it.
bool apply(UTFn9& table, const UTFn9& source, BOOL colours, BOOL values) {
    if (colours && values) {
        // The scan's own place in its images stays.
        const int kind = table.GetKind();
        const int offset = table.GetPaletteOffset();
        // The assignment overwrites the kind and the offset too, which is why both were read first
        // and are put back. A scan table with offset 16 still has 16 after taking a source table
        // with offset 0.
        table = source;
        table.SetKind(kind);
        table.SetPaletteOffset(offset);
        return true;
    }
    // A merge can fail; the caller then reports the scan as not compatible and does not save it.
    if (colours)
        return table.MergeColours(source) != FALSE;
    if (values)
        return table.MergeValues(source) != FALSE;
    return true;
}

} // namespace

CDlgBatchPalette::CDlgBatchPalette(QWidget* parent) : CDlgBatchBase(IDD, parent) {
    setWindowTitle(QStringLiteral("Modify Palette"));
    // The two tables need their kinds from the start, since a default table does not say which of
    // the two it is to be.
    m_DepthPalette.SetKind(UTFn9::kDepthKind);
    m_AmpPalette.SetKind(UTFn9::kAmpKind);
    m_pPath = new QLineEdit(this);
    Cfg::setControlId(m_pPath, int(IDC_PATH));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    Cfg::setControlId(browse, int(IDC_BROWSE));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    const auto box = [this](const char* text, UINT id) {
        auto* b = new QCheckBox(QString::fromLatin1(text), this);
        Cfg::setControlId(b, int(id));
        return b;
    };
    m_pDepth = box("Depth", IDC_DEPTH);
    m_pAmplitude = box("Amplitude", IDC_AMPLITUDE);
    m_pColours = box("Colours", IDC_COLOURS);
    m_pValues = box("Values", IDC_VALUES);
    auto* source = new QHBoxLayout;
    source->addWidget(m_pPath, 1);
    source->addWidget(browse);
    auto* flags = new QHBoxLayout;
    for (QCheckBox* b : {m_pDepth, m_pAmplitude, m_pColours, m_pValues})
        flags->addWidget(b);
    StepLayout()->addLayout(source);
    StepLayout()->addLayout(flags);
}

BOOL CDlgBatchPalette::OnInitDialog() {
    CDlgBatchBase::OnInitDialog();
    setWindowTitle(QStringLiteral("Colour Palettes"));
    // Path and ticks come from the members, so a source or parts set through SetSource or SetParts
    // before this point are replaced. Those two write to the controls alone, and OnProcess picks
    // the values up from there.
    m_pPath->setText(m_strPath);
    ShowFlags();
    return TRUE;
}

// Overwrites all four boxes, including Colours and Values. Ticks not yet taken over by
// ReadControls are lost, so ReadControls has to run before anything that ends up here, LoadPalette
// included.
void CDlgBatchPalette::ShowFlags() {
    m_pDepth->setChecked(m_bDepth);
    m_pAmplitude->setChecked(m_bAmplitude);
    m_pColours->setChecked(m_bColours);
    m_pValues->setChecked(m_bValues);
}

void CDlgBatchPalette::ReadControls() {
    m_strPath = m_pPath->text();
    m_bDepth = m_pDepth->isChecked() ? TRUE : FALSE;
    m_bAmplitude = m_pAmplitude->isChecked() ? TRUE : FALSE;
    m_bColours = m_pColours->isChecked() ? TRUE : FALSE;
    m_bValues = m_pValues->isChecked() ? TRUE : FALSE;
}

void CDlgBatchPalette::SetSource(const QString& path) {
    m_pPath->setText(path);
}

void CDlgBatchPalette::SetParts(BOOL colours, BOOL values) {
    m_pColours->setChecked(colours != FALSE);
    m_pValues->setChecked(values != FALSE);
}

void CDlgBatchPalette::OnBrowse() {
    // The source stays fixed during a run.
    if (m_bRunning)
        return;
    FileDialogCall call;
    call.title = QStringLiteral("Load Scan/Palette");
    call.open = true;
    call.filters = nameFiltersFromPairs(
        QStringLiteral("Scan Files (*.scn)|*.SCN|Palette Files (*.pal)|*.PAL|All files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("scn");
    // A cancelled dialog leaves the path as it was.
    if (runFileDialog(call))
        m_pPath->setText(call.fileName);
}

QString CDlgBatchPalette::LoadPalette(const QString& path) {
    // The suffix alone decides how the source is read, in any letter case; everything else is
    // loaded as a document.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("pal")) {
        // Both tables start afresh so that nothing of an earlier source remains. The new table
        // loses its kind, which is set again before the file is read into it.
        m_DepthPalette = UTFn9();
        m_DepthPalette.SetKind(UTFn9::kDepthKind);
        m_AmpPalette = UTFn9();
        m_AmpPalette.SetKind(UTFn9::kAmpKind);
        // The same file is read once for each table, and one success is enough: a file with only a
        // depth palette ticks Depth and clears Amplitude.
        m_bDepth = CCfgColourPage::LoadPalette(path, &m_DepthPalette);
        m_bAmplitude = CCfgColourPage::LoadPalette(path, &m_AmpPalette);
        ShowFlags();
        if (!m_bDepth && !m_bAmplitude)
            return QStringLiteral("Invalid Palette File");
        return {};
    }
    BatchReportingGuard reporting;
    CVAXODoc doc;
    if (const char* error = doc.LoadFile(path, FALSE, FALSE))
        return QString::fromUtf8(error);
    CUTContext* context = doc.GetUTContext();
    // A table without entries counts as missing. Its member keeps the earlier contents, which do
    // no harm because ProcessFile looks at the flag first.
    m_bDepth = context->GetDepthColourTable()->GetNumEntries() > 0 ? TRUE : FALSE;
    m_bAmplitude = context->GetAmpColourTable()->GetNumEntries() > 0 ? TRUE : FALSE;
    // Copied by value, since the document and its tables end with this function.
    if (m_bDepth)
        m_DepthPalette = *context->GetDepthColourTable();
    if (m_bAmplitude)
        m_AmpPalette = *context->GetAmpColourTable();
    ShowFlags();
    return {};
}

void CDlgBatchPalette::OnProcess() {
    // Loading a source now would exchange the tables under the files still to come.
    if (m_bRunning)
        return;
    // Stores the operator's Colours and Values before LoadPalette shows the members again; an
    // unticked Values would otherwise come back ticked.
    ReadControls();
    if (m_strPath.isEmpty()) {
        // With no path given, Process asks for one; if the operator cancels, the path is still
        // empty and nothing starts.
        OnBrowse();
        ReadControls();
        if (m_strPath.isEmpty())
            return;
    }
    const QString error = LoadPalette(m_strPath);
    if (!error.isEmpty()) {
        messageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // What the source holds replaces the operator's own ticks of Depth and Amplitude.
    ReadControls();
    // Reached by a scan or settings file whose two tables are both empty; a palette file without
    // either has already failed in LoadPalette.
    if (!m_bDepth && !m_bAmplitude) {
        messageBox(QStringLiteral("No valid palette"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDlgBatchBase::OnProcess();
}

QString CDlgBatchPalette::ProcessFile(const QString& path, int) {
    BatchReportingGuard reporting;
    CVAXODoc doc;
    if (const char* error = doc.LoadFile(path, TRUE, FALSE))
        return QString::fromUtf8(error);
    // A file a plug-in read would be overwritten in the program's own format.
    if (doc.GetFileObject())
        return QStringLiteral("Not compatible");
    CUTContext* context = doc.GetUTContext();
    // Both tables change in memory only. If the amplitude table fails after the depth table was
    // changed, the return before SaveFile drops both changes and the file stays as it was.
    if (m_bDepth && !apply(*context->GetDepthColourTable(), m_DepthPalette, m_bColours, m_bValues))
        return QStringLiteral("Not compatible");
    if (m_bAmplitude && !apply(*context->GetAmpColourTable(), m_AmpPalette, m_bColours, m_bValues))
        return QStringLiteral("Not compatible");
    if (!doc.SaveFile(path))
        return QStringLiteral("Save Error");
    return {};
}
