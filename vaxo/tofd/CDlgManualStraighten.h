#pragma once
// CDlgManualStraighten: Analysis > Straighten (Manual) (32821). The user picks an A-scan on the B-scan
// and shifts it by whole samples in dialog 139; every shift is taken from the undo copy made when the
// tool started, so shifts are absolute. The pick and the dialog alternate until Esc or a right click.
#include "CStraightRemovalHelper.h"
#include "CToolDialog.h"

class CEditShort;
class QLineEdit;

class CDlgManualStraighten : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 139;
    static constexpr int kPick = 32796;
    static constexpr int kPicked = 32797;
    static constexpr int IDC_SHIFT = 1031;
    static constexpr int IDC_SHIFT_SPIN = 1029;
    static constexpr int IDC_POSITION = 1032;
    static constexpr int IDC_UNDO = 1086;
    static constexpr int IDC_APPLY = 1239;
    static constexpr int IDC_ASCAN = 1240;

    explicit CDlgManualStraighten(CTofdView* view);

    // 2 stays 2; 32796 becomes 32797; at 32797 the picked A-scan's dialog runs and its result (32796)
    // is the state; anything else becomes 32796.
    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnApply();
    void OnUndo();
    void OnOK();
    void OnCancel();
    void OnVScroll(UINT code, int position, QWidget* control) override;
    // Shifts the current A-scan so that out[j] = copy[j + shift]; a shift of 0 restores the copy.
    void ShiftAscan(int shift);

    CEditShort* m_editShift = nullptr;
    int m_nShift = 0;
    int m_nAscan = 0;
    CStraightRemovalHelper m_processor;

protected:
    UINT ToolCommand() const override { return 32821; }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    // Shift range, shift 0 and the A-scan's texts for the dialog's opening.
    void prepare();

    QLineEdit* m_pAscan = nullptr;
    QLineEdit* m_pPosition = nullptr;
    bool m_bShown = false;
};
