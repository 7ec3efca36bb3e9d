/*
 * Turns the tool's search area into a list of groove times and depths and matches it with known
 * distances. FillResults drives the chain: BuildProfile reduces the area to m_profile,
 * CollectGrooves finds m_grooves in it, and these become rows. The list control is the working
 * copy of the table: saving, comparing and editing read its cell texts back through rows(). Code
 * that empties the list must therefore first fetch what it still needs from it.
 */
#include "CDlgGrooveSummary.h"

#include "CDlgGroove.h"
#include "CDlgGrooveEntry.h"
#include "CMyListCtrl.h"
#include "CTofdView.h"
#include "TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"
#include "parsova/CXMLFile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const QStringList kFilters{QStringLiteral("Groove XML Files (*.xml *.XML)"), QStringLiteral("All files (*)")};

// Text without a leading number gives 0 and anything after the number is ignored, so an empty
// distance cell reads as 0.
float number(const QString& text) {
    return float(std::atof(text.trimmed().toUtf8().constData()));
}

} // namespace

CDlgGrooveSummary::CDlgGrooveSummary(CDlgGroove* tool, CTofdView* view)
    : CCfgDialog(IDD, view), m_pTool(tool), m_pView(view) {
    setWindowTitle(QStringLiteral("Groove Summary"));
    auto* layout = new QHBoxLayout(this);
    m_list = Cfg::makeControl<CMyListCtrl>(this, IDC_LIST);
    m_list->setMinimumSize(320, 240);
    layout->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    struct Button {
        const char* text;
        int id;
        void (CDlgGrooveSummary::*handler)();
        const char* help;
    };
    const Button table[] = {
        {"Load Results...", IDC_LOAD_RESULTS, &CDlgGrooveSummary::OnLoadResults, "Load results data"},
        {"Save Results...", IDC_SAVE_RESULTS, &CDlgGrooveSummary::OnSaveResults, "Save results data"},
        {"Load Geom...", IDC_LOAD_GEOM, &CDlgGrooveSummary::OnLoadGeom, "Load geometry table"},
        {"Save Geom...", IDC_SAVE_GEOM, &CDlgGrooveSummary::OnSaveGeom, "Save geometry table"},
        {"Clear Geom", IDC_CLEAR_GEOM, &CDlgGrooveSummary::OnClearGeom, "Clear/erase all entries in the geometry table"},
        {"Compare", IDC_COMPARE, &CDlgGrooveSummary::OnCompare,
         "Compare/correlate the current results with the geometry table"},
        {"Edit...", IDC_EDIT, &CDlgGrooveSummary::EditEntry, "Edit the highlighted table entry"},
        {"Insert...", IDC_INSERT, &CDlgGrooveSummary::OnInsertEntry, "Add a new table entry"},
        {"Delete...", IDC_DELETE, &CDlgGrooveSummary::OnDeleteEntry, "Delete the highlighted table entry"},
    };
    for (const Button& b : table) {
        auto* button = Cfg::makeControl<QPushButton>(QString::fromLatin1(b.text), this, b.id);
        button->setToolTip(QString::fromLatin1(b.help));
        // Otherwise pressing Enter in the dialog could trigger one of these buttons, as push
        // buttons in a QDialog are auto-default.
        button->setAutoDefault(false);
        // The handler pointer is captured by value because the table is gone once the constructor
        // returns, before a click can arrive.
        connect(button, &QPushButton::clicked, this, [this, h = b.handler] { (this->*h)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* close = Cfg::makeControl<QPushButton>(QStringLiteral("Close"), this, 2);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { EditEntry(); });
}

CDlgGrooveSummary::~CDlgGrooveSummary() = default;

BOOL CDlgGrooveSummary::OnInitDialog() {
    const BOOL result = CCfgDialog::OnInitDialog();
    // The columns are added only to a list that has none, so opening the dialog again does not
    // double them.
    if (m_list->GetColumnCount() == 0) {
        m_list->InsertColumn(0, QStringLiteral("Range (µs)"));
        m_list->InsertColumn(1, QStringLiteral("Depth (mm)"));
        m_list->InsertColumn(2, QStringLiteral("Distance (mm)"));
    }
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | gxListCtrl::FullRowSelect);
    autosize();
    FillResults(m_pTool);
    return result;
}

void CDlgGrooveSummary::autosize() {
    m_list->Autosize(1);
}

std::vector<tofdgroove::Row> CDlgGrooveSummary::rows() const {
    std::vector<tofdgroove::Row> out;
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        out.push_back({m_list->GetItemText(r, 0), m_list->GetItemText(r, 1), m_list->GetItemText(r, 2)});
    return out;
}

void CDlgGrooveSummary::setRows(const std::vector<tofdgroove::Row>& rows) {
    m_list->DeleteAllItems();
    for (const tofdgroove::Row& row : rows) {
        const int r = m_list->InsertItem(m_list->GetItemCount(), row.range);
        m_list->SetItemText(r, 1, row.depth);
        m_list->SetItemText(r, 2, row.distance);
    }
    m_list->OnCustomDraw();
}

// Without a record the profile is empty and the result is still TRUE; only a missing tool or view
// counts as failure. m_nProfileStart keeps the top sample of the area, which CollectGrooves passes
// on so that positions can refer to the whole A-scan.
BOOL CDlgGrooveSummary::BuildProfile(CDlgGroove* tool) {
    if (!tool || !m_pView)
        return FALSE;
    const CUTTofd* t = m_pView->GetTofdRecord();
    const WinRect r = tool->m_rectSearch.GetRect();
    m_profile = t ? tofdgroove::buildProfile(t->m_pData, t->m_NumSamples, t->m_NumAscans, r) : std::vector<int8_t>();
    m_nProfileStart = r.top;
    return TRUE;
}

BOOL CDlgGrooveSummary::CollectGrooves(CDlgGroove* tool) {
    if (!BuildProfile(tool))
        return FALSE;
    m_grooves = tofdgroove::collectGrooves(m_profile, m_nProfileStart, tool->m_nMode, tool->m_nLevel);
    return TRUE;
}

// Rows are inserted from index 0 without clearing the list, so rows already there move down below
// the new ones. OnCompare empties the list before it calls this.
BOOL CDlgGrooveSummary::FillResults(CDlgGroove* tool) {
    if (!CollectGrooves(tool))
        return FALSE;
    const CUTTofd* t = m_pView->GetTofdRecord();
    int k = 0;
    for (const tofdgroove::Groove& g : m_grooves) {
        // The position is a sample number: 500 at a DigFreq of 50 with a first sample time of 10
        // gives 500 / 50 + 10 = 20.00. A DigFreq of 0 or less is replaced by 1, which avoids a
        // division by zero.
        const float f = t && t->m_DigFreq > 0.0f ? t->m_DigFreq : 1.0f;
        const float time = float(g.position) / f + (t ? t->m_FirstSampleTime : 0.0f);
        const int row = m_list->InsertItem(k++, QString::asprintf("%1.2f", double(time)));
        // The depth is worked out from the unrounded time, not from the two decimals shown in the
        // first column. The distance cell is left for OnCompare to fill.
        m_list->SetItemText(row, 1, QString::asprintf("%1.1f", double(TofdTimeToDepth(t, time))));
    }
    autosize();
    return TRUE;
}

BOOL CDlgGrooveSummary::SaveTable(const QString& path, BOOL geometry) {
    CXMLFile file;
    tofdgroove::writeTable(file, rows(), geometry != FALSE);
    return file.Save(path.toUtf8().constData());
}

BOOL CDlgGrooveSummary::LoadTable(const QString& path, BOOL geometry) {
    CXMLFile file;
    if (!file.Load(path.toUtf8().constData()))
        return FALSE;
    // The file is read into a local table first, so one that fails to load or parse leaves the
    // list untouched.
    std::vector<tofdgroove::Row> loaded;
    if (!tofdgroove::readTable(file, loaded, geometry != FALSE))
        return FALSE;
    setRows(loaded);
    return TRUE;
}

QString CDlgGrooveSummary::GetDistanceList() const {
    return tofdgroove::distanceList(rows());
}

void CDlgGrooveSummary::ColourRows() {
    const std::vector<tofdgroove::Row> all = rows();
    // rows() keeps the list order, so index r names the same row in the vector and in the control.
    for (int r = 0; r < int(all.size()); ++r)
        m_list->SetItemData(r, tofdgroove::rowColour(all[size_t(r)]));
    m_list->OnCustomDraw();
}

// path is written only when a file was chosen; a cancelled dialog leaves it as it was.
bool CDlgGrooveSummary::askFile(const char* title, bool open, QString& path) const {
    FileDialogCall call;
    call.title = QString::fromLatin1(title);
    call.filters = kFilters;
    call.defaultSuffix = QStringLiteral("xml");
    call.open = open;
    call.mustExist = open;
    call.overwritePrompt = true;
    if (!runFileDialog(call))
        return false;
    path = call.fileName;
    return true;
}

void CDlgGrooveSummary::OnLoadResults() {
    QString path;
    if (!askFile("Load Groove Results Data", true, path))
        return;
    if (!LoadTable(path, FALSE)) {
        messageBox(QStringLiteral("Error loading Groove Results Data"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    autosize();
    ColourRows();
}

void CDlgGrooveSummary::OnSaveResults() {
    QString path;
    if (askFile("Save Groove Results Data", false, path) && !SaveTable(path, FALSE))
        messageBox(QStringLiteral("Error saving Groove Results Data"), MB_OK | MB_ICONEXCLAMATION);
}

void CDlgGrooveSummary::OnLoadGeom() {
    QString path;
    if (!askFile("Load Groove Geometry", true, path))
        return;
    if (!LoadTable(path, TRUE)) {
        messageBox(QStringLiteral("Error loading Groove Geometry"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    autosize();
}

void CDlgGrooveSummary::OnSaveGeom() {
    QString path;
    if (askFile("Save Groove Geometry", false, path) && !SaveTable(path, TRUE))
        messageBox(QStringLiteral("Error saving Groove Geometry"), MB_OK | MB_ICONEXCLAMATION);
}

void CDlgGrooveSummary::OnClearGeom() {
    m_list->DeleteAllItems();
    autosize();
}

void CDlgGrooveSummary::OnCompare() {
    // The distances must be taken before the list is emptied, since they are held only in its
    // cells. If there are none, a geometry file is asked for, and the comparison is dropped when
    // that brings none either.
    QString list = GetDistanceList();
    if (list.isEmpty()) {
        OnLoadGeom();
        list = GetDistanceList();
        if (list.isEmpty())
            return;
    }
    // The measured rows are rebuilt from the tool's search area, so times and depths that came
    // from a loaded file play no part in the match.
    m_list->DeleteAllItems();
    FillResults(m_pTool);
    std::vector<tofdgroove::Row> all = rows();
    tofdgroove::compare(all, list);
    // setRows creates new items, so colours set before this point would be lost with the old ones.
    setRows(all);
    ColourRows();
    autosize();
}

float CDlgGrooveSummary::askDistance(float distance) {
    CDlgGrooveEntry dlg(this);
    dlg.m_fDistance = distance;
    // Cancel needs a negative value because 0 lies within the range of the entry field; the
    // callers test the sign.
    if (dlg.DoModal() != 1)
        return -1.0f;
    return tofdgroove::roundDistance(dlg.m_fDistance);
}

// The new row carries only a distance, with blank time and depth cells. The position depends on
// the rows present now, so a row that is to be replaced has to be deleted beforehand.
int CDlgGrooveSummary::insertDistance(float d) {
    const int at = tofdgroove::insertPosition(rows(), d);
    if (at < 0)
        return -1;
    const int row = m_list->InsertItem(at, QString());
    m_list->SetItemText(row, 1, QString());
    m_list->SetItemText(row, 2, QString::asprintf("%1.1f", double(d)));
    m_list->OnCustomDraw();
    autosize();
    return row;
}

void CDlgGrooveSummary::EditEntry() {
    if (m_list->GetItemCount() == 0)
        return;
    int row = m_list->GetFirstSelectedItem();
    // With nothing selected, the first row is edited.
    if (row < 0)
        row = 0;
    const float d = askDistance(number(m_list->GetItemText(row, 2)));
    if (d < 0.0f)
        return;
    // The old row goes first so that its own distance cannot count as a duplicate: accepting 12.5
    // unchanged would otherwise find 12.5 in the list and insert nothing.
    m_list->DeleteItem(row);
    const int at = insertDistance(d);
    const std::vector<tofdgroove::Row> all = rows();
    int select = at;
    if (select < 0) {
        // The distance is there already: that row is selected.
        for (int r = 0; r < int(all.size()); ++r)
            if (!all[size_t(r)].distance.isEmpty() && number(all[size_t(r)].distance) == d)
                select = r;
    }
    if (select >= 0)
        m_list->SelectItem(select);
}

void CDlgGrooveSummary::OnInsertEntry() {
    // Starting from 0 opens the entry dialog with an empty field.
    const float d = askDistance(0.0f);
    if (d >= 0.0f)
        insertDistance(d);
}

void CDlgGrooveSummary::OnDeleteEntry() {
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0)
        return;
    m_list->DeleteItem(row);
    autosize();
    // The selection stays at the same index, which now holds the following row, or moves to the
    // new last row: deleting index 4 of 5 rows selects index 3.
    if (m_list->GetItemCount() > 0)
        m_list->SelectItem(std::min(row, m_list->GetItemCount() - 1));
}
