#pragma once
// CCfgWeldOverlayPage: the settings page of the weld preparation drawn over the scans: one of 19 weld
// kinds, picked from their pictures, with its offset, plate thickness, heights, centre width and
// bevel angles, and the Parallel and Skip flags, kept in the context's geometry record. The line-scan
// view also builds it without a window, fills it from a geometry record and asks it for the outline.
#include "CCfgWeldRules.h"
#include "CWeldGeom.h"

#include "setora/framework/CCfgPropertyPage.h"

class CWeldDiagram;
class CWeldListbox;
class QCheckBox;
class QLabel;
class QLineEdit;
class UTFn12;

constexpr UINT IDD_WELD_OVERLAY_PAGE = 12133;

class CCfgWeldOverlayPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_KINDS = 12153,
        IDC_DIAGRAM = 12154,
        IDC_OFFSET = 12155,
        IDC_WIDTH = 12156,
        IDC_THICKNESS = 12157,
        IDC_UPPER = 12158,
        IDC_CENTRE = 12159,
        IDC_LOWER = 12160,
        IDC_ANGLE1 = 12161, // to IDC_ANGLE1 + 3
        IDC_UNITS = 12165,
        IDC_OFFSET_CAPTION = 12166,
        IDC_THICKNESS_CAPTION = 12167,
        IDC_UPPER_CAPTION = 12168,
        IDC_CENTRE_CAPTION = 12169,
        IDC_WIDTH_CAPTION = 12170,
        IDC_LOWER_CAPTION = 12171,
        IDC_ANGLE1_CAPTION = 12172, // to IDC_ANGLE1_CAPTION + 3
        IDC_PARALLEL = 12176,
        IDC_SKIP = 12177,
    };

    explicit CCfgWeldOverlayPage(QWidget* parent = nullptr);

    // The picture of kind k is resource GetFirstBitmapID() + k.
    static UINT GetFirstBitmapID() { return 12180; }

    void InitialiseGeoms(int count, CWeldGeom* table);
    void SetGeoms(int count, CWeldGeom* table);
    // Copy between the page and a geometry record; TRUE.
    BOOL LoadFromGeom(const UTFn12* geom);
    BOOL SaveToGeom(UTFn12* geom);
    // The outline of the selected kind in real-world units (see WeldRules::Vertices); applies the
    // kind's rules to the page's dimensions. 0 when there is no weld profile.
    int GetRWUVertices(float* vertices, int size);

    // The list's selection once the page has its window, else the stored kind.
    int GetSelectedGeom() const;
    void SetSelectedGeom(int kind);
    // The table entry of the selected kind, or null when no kind is selected.
    const CWeldGeom* GetSelectedGeomInfo() const;
    void FillInGeomInfo();
    // Enables each dimension's edit and caption exactly when the selected kind uses it.
    void UpdateControls();
    void UpdateWeldDiagram();
    void AddWeldGeomItem(UINT kind);
    static float TanDegrees(float a) { return WeldRules::TanDegrees(a); }

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    void OnOK() override {}

    const WeldRules::Dims& dims() const { return m_dims; }
    WeldRules::Dims& dims() { return m_dims; }
    BOOL GetParallel() const { return m_bParallel; }
    BOOL GetSkip() const { return m_bSkip; }
    CWeldListbox* list() const { return m_pList; }
    CWeldDiagram* diagram() const { return m_pDiagram; }

private:
    void build();
    // Moves the members to the controls (save FALSE) or back; FALSE when a number cannot be read.
    bool UpdateData(bool save);

    CWeldListbox* m_pList = nullptr;
    CWeldDiagram* m_pDiagram = nullptr;
    CVButtWeldGeom m_Geoms[WeldRules::kKinds];
    CWeldGeom* m_pGeoms = nullptr;
    int m_nGeoms = 0;
    WeldRules::Dims m_dims;
    QString m_strUnits;
    BOOL m_bParallel = TRUE;
    BOOL m_bSkip = FALSE;
    int m_nKind = 0;

    QLineEdit* m_edits[WeldRules::kDims + 2] = {}; // the dimensions, then offset and thickness
    QLabel* m_captions[WeldRules::kDims + 2] = {};
    QCheckBox* m_parallel = nullptr;
    QCheckBox* m_skip = nullptr;
    QLabel* m_units = nullptr;
};
