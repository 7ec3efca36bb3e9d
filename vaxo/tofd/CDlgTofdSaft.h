#pragma once
// CDlgTofdSaft: the SAFT tool (dialog 141, command 32899). It first runs the TOFD parameter tool it
// embeds, then asks for the aperture (displacement), the output factor, the cut-off sample and an
// optional DC subtraction, some of them picked on the B-scan, and focuses the scan. The record's
// samples change only when a whole run succeeded.
#include "CDlgTofd2of4.h"
#include "CToolDialog.h"
#include "TofdSaftRules.h"

#include "outside/vunlib/VunGeometry.h"

class CEditFloat;
class CUTTofd;
class QComboBox;

class CDlgTofdSaft : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 141;
    static constexpr UINT ID_SAFT = 32899;
    static constexpr int IDC_DISPLACEMENT = 1071;
    static constexpr int IDC_DISPLACEMENT_SPIN = 1072;
    static constexpr int IDC_NORMALISE = 1073;
    static constexpr int IDC_NORMALISE_SPIN = 1075;
    static constexpr int IDC_CUTOFF = 1074;
    static constexpr int IDC_SUBTRACT = 1076;
    static constexpr int IDC_DISPLACEMENT_CURSOR = 1077;
    static constexpr int IDC_CUTOFF_SPIN = 1078;
    static constexpr int IDC_CUTOFF_CURSOR = 1079;
    // Steps: the parameters accepted, the two displacement picks, the subtraction area's corners.
    static constexpr int kParametersDone = 1080;
    static constexpr int kDisplacementEnd = 1081;
    static constexpr int kDisplacementDone = 1082;
    static constexpr int kSubtractFirst = 1083;
    static constexpr int kSubtractSecond = 1084;
    static constexpr int kSubtractDone = 1085;

    explicit CDlgTofdSaft(CTofdView* view);
    ~CDlgTofdSaft() override;

    int DoModal() override;
    void NextStep() override;
    BOOL OnInitDialog() override;
    void OnOK();
    void OnCancel();
    void OnDisplacementCursor();
    void OnCutoffCursor();
    void UpdateFields();
    BOOL ReadFields();
    // The whole run with progress and Cancel; TRUE when the record holds the focused scan. A failure
    // has shown its message (none for a too small subtraction area or Cancel).
    BOOL Process();
    // The focusing geometry of a record, with the A-scan spacing of its scan step.
    static tofdsaft::Geometry GeometryOf(const CUTTofd& t);

    CEditFloat* m_editNormalise = nullptr;
    CEditFloat* m_editDisplacement = nullptr;
    CEditFloat* m_editCutoff = nullptr;
    int m_nSubtractMode = 0;
    CDlgTofd2of4 m_dlg2of4;
    int m_nCutoff = 0;
    int m_nDisplacement = 10;
    float m_fNormalise = 1.0f;
    CRect m_rectSubtract{0, 0, 0, 0};
    // Worker threads of a run (0: one per core); the tests set it.
    int m_nThreads = 0;

    QComboBox* subtractBox() const { return m_pSubtract; }

protected:
    UINT ToolCommand() const override { return ID_SAFT; }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    CUTTofd* record() const;
    int ascans() const;
    int samples() const;
    void initEdits();
    // The picked cut-off (state 1079) into the member, state 0, fields shown.
    void prepare();
    void cursorButton(int id);

    QComboBox* m_pSubtract = nullptr;
    bool m_bShown = false;
};
