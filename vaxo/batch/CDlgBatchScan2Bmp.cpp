/*
 * Adds one row of controls to the batch dialog and turns each scan into a bitmap file. OnProcess
 * copies the controls into m_bUseFolder, m_strFolder and m_bCrop before the base class takes over,
 * and ProcessFile and BitmapPath read those copies, so edits to the controls during a run do not
 * reach it. ProcessFile opens the document, gets the picture from its first view, saves it and
 * closes the document again, returning the text for that file's outcome.
 */
#include "CDlgBatchScan2Bmp.h"

#include "batch/BatchDialogRegistry.h"
#include "batch/BatchReportingGuard.h"
#include "shell/AppCommandRules.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXOView.h"

#include "setora/controls/CfgWindow.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr UINT IDS_INVALID_FOLDER = 62529;

const StringTableRegistrar g_strings{
    {CDlgBatchScan2Bmp::IDC_USE_FOLDER,
     "Check to specify a folder for the bitmap files otherwise output to same folder as scan files"},
    {CDlgBatchScan2Bmp::IDC_BROWSE, "Click to specify a folder where to output the bitmap files"},
    {IDS_INVALID_FOLDER, "Invalid folder - please correct and retry"},
    {ID_BATCH_SCAN_TO_BITMAP, "Convert scan to Bitmap for multiple files\nScan to Bitmap"},
};

// The constant exists for its initialiser, which registers the dialog for the command during
// static initialisation.
const bool g_registered = RegisterBatchDialog<CDlgBatchScan2Bmp>(ID_BATCH_SCAN_TO_BITMAP);

} // namespace

CDlgBatchScan2Bmp::CDlgBatchScan2Bmp(QWidget* parent) : CDlgBatchBase(IDD, parent) {
    setWindowTitle(QStringLiteral("Scan to Bitmap"));
    m_pUseFolder = new QCheckBox(QStringLiteral("Output Folder"), this);
    Cfg::setControlId(m_pUseFolder, int(IDC_USE_FOLDER));
    m_pFolder = new QLineEdit(this);
    Cfg::setControlId(m_pFolder, int(IDC_FOLDER));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    Cfg::setControlId(browse, int(IDC_BROWSE));
    // Buttons in a dialog are auto-default in Qt, so Enter in the folder field could otherwise
    // press Browse.
    browse->setAutoDefault(false);
    m_pCrop = new QCheckBox(QStringLiteral("Crop"), this);
    Cfg::setControlId(m_pCrop, int(IDC_CROP));
    auto* row = new QHBoxLayout;
    row->addWidget(m_pUseFolder);
    row->addWidget(m_pFolder, 1);
    row->addWidget(browse);
    row->addWidget(m_pCrop);
    StepLayout()->addLayout(row);
    connect(m_pUseFolder, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        QString folder = m_pFolder->text();
        if (chooseFolder(QStringLiteral("Output Folder for Bitmaps"), folder))
            m_pFolder->setText(folder);
    });
}

void CDlgBatchScan2Bmp::UpdateControls() {
    CDlgBatchBase::UpdateControls();
    // The member pointers start null, so each is tested in case the controls do not exist yet.
    const bool folder = m_pUseFolder && m_pUseFolder->isChecked();
    if (m_pFolder)
        m_pFolder->setEnabled(folder);
    if (QPushButton* b = GetButton(IDC_BROWSE))
        b->setEnabled(folder);
}

void CDlgBatchScan2Bmp::SetOutputFolder(BOOL use, const QString& folder) {
    m_pUseFolder->setChecked(use != FALSE);
    m_pFolder->setText(folder);
}

void CDlgBatchScan2Bmp::SetCrop(BOOL crop) {
    m_pCrop->setChecked(crop != FALSE);
}

void CDlgBatchScan2Bmp::OnProcess() {
    m_bUseFolder = m_pUseFolder->isChecked() ? TRUE : FALSE;
    m_strFolder = m_pFolder->text();
    m_bCrop = m_pCrop->isChecked() ? TRUE : FALSE;
    // With the box ticked, a text under three characters is refused: "C:" stops here, "C:\"
    // passes. Returning before the base call keeps the run from starting.
    if (m_bUseFolder && m_strFolder.size() < 3) {
        messageBox(IDS_INVALID_FOLDER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDlgBatchBase::OnProcess();
}

QString CDlgBatchScan2Bmp::BitmapPath(const QString& scanPath) const {
    const QFileInfo scan(scanPath);
    // Just the last suffix is replaced: "plate.01.scn" gives "plate.01.bmp".
    const QString name = scan.completeBaseName() + QStringLiteral(".bmp");
    return QDir(m_bUseFolder ? m_strFolder : scan.absolutePath()).filePath(name);
}

QString CDlgBatchScan2Bmp::ProcessFile(const QString& path, int) {
    // Held until return, so opening, drawing and closing all happen while it lives.
    BatchReportingGuard reporting;
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    DocTemplate* tmpl = manager ? manager->FindTemplateForFile(path) : nullptr;
    Document* doc = tmpl ? tmpl->OpenDocumentFile(path, TRUE) : nullptr;
    if (!doc)
        return QStringLiteral("Error");
    bool written = false;
    // A first view of another class gives null, which leaves written false but still reaches the
    // close below.
    if (auto* view = dynamic_cast<CVAXOView*>(doc->GetFirstView())) {
        // The bitmap returned is owned here and freed at the end of this block; a null one counts
        // as a failure.
        std::unique_ptr<CVunDIB> dib(view->CreateScanBitmap(m_bCrop ? 1 : 0));
        written = dib && dib->Save(BitmapPath(path));
    }
    doc->OnCloseDocument();
    return written ? QStringLiteral("Ok") : QStringLiteral("Error");
}
