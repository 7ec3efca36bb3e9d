#pragma once
// CDlgGrooveSummary: the grooves found in the search area (dialog 262 "Groove Summary"): their times
// and depths beside a table of known distances, which the operator edits, loads and saves as small XML
// files and compares with the measured depths.
#include "TofdGrooveRules.h"

#include "setora/framework/CCfgDialog.h"

#include <cstdint>
#include <vector>

class CDlgGroove;
class CMyListCtrl;
class CTofdView;

class CDlgGrooveSummary : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 262;
    static constexpr int IDC_LIST = 33058;
    static constexpr int IDC_LOAD_RESULTS = 33045;
    static constexpr int IDC_SAVE_RESULTS = 33046;
    static constexpr int IDC_LOAD_GEOM = 33047;
    static constexpr int IDC_SAVE_GEOM = 33048;
    static constexpr int IDC_CLEAR_GEOM = 33049;
    static constexpr int IDC_EDIT = 33052;
    static constexpr int IDC_COMPARE = 33053;
    static constexpr int IDC_DELETE = 33055;
    static constexpr int IDC_INSERT = 33057;

    CDlgGrooveSummary(CDlgGroove* tool, CTofdView* view);
    ~CDlgGrooveSummary() override;

    BOOL OnInitDialog() override;
    // The mean A-scan of the tool's search area; FALSE without a view.
    BOOL BuildProfile(CDlgGroove* tool);
    BOOL CollectGrooves(CDlgGroove* tool);
    // One row per groove found: its time and depth.
    BOOL FillResults(CDlgGroove* tool);
    BOOL SaveTable(const QString& path, BOOL geometry);
    BOOL LoadTable(const QString& path, BOOL geometry);
    QString GetDistanceList() const;
    void ColourRows();

    void OnLoadResults();
    void OnSaveResults();
    void OnLoadGeom();
    void OnSaveGeom();
    void OnClearGeom();
    void OnCompare();
    void EditEntry();
    void OnInsertEntry();
    void OnDeleteEntry();

    // The list's rows as shown, and the list filled from rows.
    std::vector<tofdgroove::Row> rows() const;
    void setRows(const std::vector<tofdgroove::Row>& rows);
    CMyListCtrl* list() const { return m_list; }

    CMyListCtrl* m_list = nullptr;
    std::vector<int8_t> m_profile;
    int m_nProfileStart = 0;
    std::vector<tofdgroove::Groove> m_grooves;
    CDlgGroove* m_pTool = nullptr;

private:
    // A file name from the file dialog (open or save); false when cancelled.
    bool askFile(const char* title, bool open, QString& path) const;
    // The entry dialog on distance; the rounded distance entered, or a negative value when cancelled.
    float askDistance(float distance);
    // Inserts distance d where it belongs; the row, or -1 when one holds it already.
    int insertDistance(float d);
    void autosize();

    CTofdView* m_pView;
};
