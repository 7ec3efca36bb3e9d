/*
 * Cuts a scan into numbered files, one per timer tick. OnOK stores the choices and starts the
 * timer; timerEvent calls SplitScan and sets the timer again while parts remain. SplitScan saves
 * the whole document under the part's name, loads that file into a temporary document, replaces
 * its samples and scan range with the slice, and saves it again. The open scan's samples are only
 * read, and its modified flag is put back after the saves.
 */
#include "CDlgTofdSplit.h"

#include "CTofdDoc.h"
#include "CTofdView.h"
#include "TofdJoinRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT IDS_SPLIT_ERROR = 62490;
constexpr UINT IDS_SPLIT_DONE = 62491;
constexpr UINT IDS_SPLIT_FOLDER = 62492;

const StringTableRegistrar g_splitStrings{
    {62490, "Error splitting scan"},
    {62491, "Scan successfully split into %d parts"},
    {62492, "Select folder where sequence of split scans will be saved"},
    {ID_ANALYSIS_SPLIT_SCAN, "Cut the scan into a numbered series of scan files\nSplit Scan"},
};

} // namespace

CDlgTofdSplit::CDlgTofdSplit(CTofdView* view) : CCfgDialog(IDD, view), m_pView(view) {
    setWindowTitle(QStringLiteral("Split Scan"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pSegments = Cfg::makeControl<QRadioButton>(QStringLiteral("&Segments"), this, IDC_SEGMENTS);
    m_pDistance = Cfg::makeControl<QRadioButton>(QStringLiteral("&Distance"), this, IDC_DISTANCE);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pSegments, 0);
    group->addButton(m_pDistance, 1);
    m_pNumber = Cfg::makeControl<CEditFloat>(this, IDC_NUMBER);
    m_pSize = Cfg::makeControl<CEditFloat>(this, IDC_SIZE);
    grid->addWidget(m_pSegments, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Number"), this), 0, 1);
    grid->addWidget(Cfg::editWithSpin(this, m_pNumber, IDC_NUMBER_SPIN), 0, 2);
    grid->addWidget(m_pDistance, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Size"), this), 1, 1);
    grid->addWidget(Cfg::editWithSpin(this, m_pSize, IDC_SIZE_SPIN), 1, 2);
    grid->addWidget(Cfg::makeControl<QLabel>(QStringLiteral("mm"), this, IDC_UNITS), 1, 3);
    layout->addLayout(grid);
    auto* box = new QGroupBox(QStringLiteral("Save Path ( [n] appended to output scans )"), this);
    auto* row = new QHBoxLayout(box);
    m_pPath = Cfg::makeControl<QLineEdit>(box, IDC_PATH);
    auto* browse = Cfg::makeControl<QPushButton>(QStringLiteral("&Browse..."), box, IDC_BROWSE);
    browse->setAutoDefault(false);
    row->addWidget(m_pPath, 1);
    row->addWidget(browse);
    layout->addWidget(box);
    Cfg::addOkCancel(this, layout, [this] { OnOK(); }, [this] { done(2); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Typing in an edit chooses its mode.
    connect(m_pNumber, &QLineEdit::textEdited, this, [this] { m_pSegments->setChecked(true); });
    // QLineEdit sends textEdited for typing but not for setText, so filling a field from code does
    // not switch the mode.
    connect(m_pSize, &QLineEdit::textEdited, this, [this] { m_pDistance->setChecked(true); });
}

// Stops a pending tick and gives the document the modified flag it had when the dialog opened.
CDlgTofdSplit::~CDlgTofdSplit() {
    m_Timers.killAll();
    if (CTofdDoc* doc = m_pView ? m_pView->GetDocument() : nullptr)
        doc->SetModified(m_bWasModified, FALSE);
}

BOOL CDlgTofdSplit::OnInitDialog() {
    const BOOL result = CCfgDialog::OnInitDialog();
    CTofdDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    m_bWasModified = doc ? doc->IsModified() : FALSE;
    // A path that is already set is kept; otherwise the scan's own folder is proposed, provided
    // the scan has been saved to a file.
    if (m_strPath.isEmpty() && doc && !doc->GetPathName().isEmpty())
        m_strPath = QFileInfo(doc->GetPathName()).absolutePath();
    m_pNumber->Init(2.0f, 25.0f, 1.0f, 0.0f);
    m_pSize->Init(1.0f, 10000.0f, 1.0f, 25.0f);
    m_pNumber->Set(m_fNumber);
    m_pSize->Set(m_fSize);
    (m_nMode == 0 ? m_pSegments : m_pDistance)->setChecked(true);
    m_pPath->setText(QDir::toNativeSeparators(m_strPath));
    m_pNumber->setFocus();
    return result;
}

void CDlgTofdSplit::OnBrowse() {
    QString folder = QDir::fromNativeSeparators(m_pPath->text().trimmed());
    if (chooseFolder(loadString(IDS_SPLIT_FOLDER), folder))
        m_pPath->setText(QDir::toNativeSeparators(folder));
}

// Does not close the dialog: it resets the counters and leaves the work to the timer. Only the
// field of the chosen mode has to be valid, and only its member is updated.
void CDlgTofdSplit::OnOK() {
    m_nMode = m_pDistance->isChecked() ? 1 : 0;
    float value = 0.0f;
    if (!(m_nMode == 0 ? m_pNumber : m_pSize)->Get(&value, 1))
        return;
    (m_nMode == 0 ? m_fNumber : m_fSize) = value;
    m_strPath = QDir::fromNativeSeparators(m_pPath->text().trimmed());
    m_nSegments = 0;
    m_nNextStart = 0;
    m_Timers.setTimer(kTimer, kTimerMs);
}

void CDlgTofdSplit::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    if (!m_Timers.identify(e, &id)) {
        CCfgDialog::timerEvent(e);
        return;
    }
    // Stopped before the work, since a message box in SplitScan handles events and a running timer
    // could start a second split inside the first.
    m_Timers.killTimer(id);
    // FALSE stands for the last part written as well as for an error, so both close the dialog
    // with the same result.
    if (SplitScan())
        m_Timers.setTimer(kTimer, kTimerMs);
    else
        done(2);
}

// Counts k from 0 but numbers files from 1: "weld.v1.dat" with k = 0 gives "weld.v1[1].dat".
// completeBaseName cuts at the last dot, so earlier dots in the name survive.
QString CDlgTofdSplit::SegmentPath(int k) const {
    const QString docPath = m_pView && m_pView->GetDocument() ? m_pView->GetDocument()->GetPathName() : QString();
    const QFileInfo doc(docPath);
    // An empty save path is the scan's own folder.
    const QString folder = m_strPath.isEmpty() ? doc.absolutePath() : QDir(m_strPath).absolutePath();
    const QString ext = doc.suffix().isEmpty() ? QString() : QStringLiteral(".") + doc.suffix();
    return QDir(folder).filePath(QStringLiteral("%1[%2]%3").arg(doc.completeBaseName()).arg(k + 1).arg(ext));
}

// Writes one part and returns TRUE while A-scans remain. m_nSegments and m_nNextStart carry the
// position from one call to the next.
BOOL CDlgTofdSplit::SplitScan() {
    CTofdDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    CUTTofd* record = m_pView ? m_pView->GetTofdRecord() : nullptr;
    if (!doc || !record || !record->m_pData || record->m_NumAscans <= 0)
        return FALSE;
    const int N = record->m_NumAscans;
    const QString file = SegmentPath(m_nSegments);
    m_pPath->setText(QDir::toNativeSeparators(file));

    const BOOL wasModified = doc->IsModified();
    CVAXODoc part;
    // Saving and reloading the whole document gives the part its other settings as well as the
    // samples. A null result from LoadFile counts as success.
    const bool written = doc->SaveFile(file) && part.LoadFile(file, TRUE, TRUE) == nullptr;
    doc->SetModified(wasModified, FALSE);
    UTFn7* channel = written ? part.GetUTContext()->GetChannel(m_pView->GetChannel()) : nullptr;
    CUTTofd* t = channel ? channel->GetTofdInfo() : nullptr;
    UTFn11* scan = part.GetUTContext()->GetScanInfo();
    CUTScanAxis* axis = scan ? scan->GetAxis(scan->GetFastAxisNumber()) : nullptr;
    // One test covers a failed save, a failed load and a missing channel, because each of them
    // leaves t null.
    if (!t) {
        messageBox(IDS_SPLIT_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A part covers the A-scans from start up to but not including end, and the next one begins at
    // that end, so parts neither overlap nor leave gaps.
    const int start = m_nSegments == 0 ? 0 : m_nNextStart;
    const int end = tofdjoin::SegmentEnd(m_nMode == 1, m_nSegments, int(m_fNumber), N, start, record->m_ScanStep,
                                         record->m_ScanStart, m_fSize);
    m_nNextStart = end;
    const int count = end - start;
    const int M = record->m_NumSamples;
    // Allocated with malloc because the part's record takes the buffer over and its old one is
    // released with free. An empty range leaves data null and ends in the error message.
    auto* data = count > 0 ? static_cast<int8_t*>(std::malloc(size_t(count) * size_t(M))) : nullptr;
    if (!data) {
        messageBox(IDS_SPLIT_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A-scans lie one after another with M samples each: start 500 with M 1000 begins at byte
    // 500000. The cast keeps that product from overflowing an int.
    std::memcpy(data, record->m_pData + int64_t(start) * M, size_t(count) * size_t(M));
    std::free(t->m_pData);
    t->m_pData = data;
    t->m_NumSamples = M;
    // The position of the part's first A-scan: step 0.5, scan start 10 and start 200 give 110.
    const float segStart = record->m_ScanStep * float(start) + record->m_ScanStart;
    if (axis) {
        axis->SetStart(segStart);
        axis->SetNumBins(count);
        // The segment ends where its last A-scan ends, not where the whole scan did.
        axis->SetEnd(segStart + axis->GetStepSize() * float(count));
        // Read back from the axis so that the record and the axis of the part hold the same
        // values.
        t->m_ScanStart = axis->GetStart();
        t->m_ScanEnd = axis->GetEnd();
        t->m_ScanStep = axis->GetStepSize();
    } else {
        t->m_ScanStart = segStart;
        t->m_ScanEnd = segStart + record->m_ScanStep * float(count);
    }
    t->m_NumAscans = count;
    // Overwrites the full copy saved above under the same name with the cut part.
    if (!part.SaveFile(file)) {
        messageBox(IDS_SPLIT_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Counted after the save succeeded; the new value also picks the next file's number.
    ++m_nSegments;
    if (end < N)
        return TRUE;
    messageBox(QString::asprintf(qPrintable(loadString(IDS_SPLIT_DONE)), m_nSegments), MB_OK | MB_ICONINFORMATION);
    return FALSE;
}
