#pragma once
// CDlgTofd2of4: the TOFD parameter tool (dialog 201). It edits the lateral-wave time, the back-wall
// time, the probe delay and the velocity of the view's record; any two of them give the other two.
// The two Cursor buttons close the dialog so that a time is picked on the B-scan; the view posts the
// tool's command again after the pick and the dialog reopens with the picked time stored.
#include "CToolDialog.h"

#include <cstdint>

class CEditFloat;
class CUTTofd;
class QCheckBox;

class CDlgTofd2of4 : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 201;
    static constexpr int IDC_VELOCITY = 1024;
    static constexpr int IDC_DELAY = 1026;
    static constexpr int IDC_LATERAL = 1027;
    static constexpr int IDC_BACKWALL = 1028;
    static constexpr int IDC_LATERAL_SPIN = 1002;
    static constexpr int IDC_BACKWALL_SPIN = 1003;
    static constexpr int IDC_DELAY_SPIN = 1004;
    static constexpr int IDC_VELOCITY_SPIN = 1005;
    static constexpr int IDC_LATERAL_CURSOR = 1007;
    static constexpr int IDC_BACKWALL_CURSOR = 1009;
    static constexpr int IDC_PARALLEL = 1013;
    static constexpr UINT IDS_PICK_LATERAL = 62465;
    static constexpr UINT IDS_PICK_BACKWALL = 62466;

    // The tool of view, posting command for its next step. Without a view it edits the record given
    // with SetRecord.
    CDlgTofd2of4(CTofdView* view, int command);
    ~CDlgTofd2of4() override;

    // The step: 2 without showing anything in state 2; otherwise the dialog's result: 1 OK, 2 Cancel,
    // 1007 or 1009 for a Cursor button.
    int DoModal() override;
    // With a view and a state other than 0 the tool's command is posted to the view.
    void NextStep() override;
    BOOL OnInitDialog() override;
    void OnOK();
    void OnCancel();
    void OnLateralCursor();
    void OnBackwallCursor();

    // The record's four parameters into the edits and its flag into the Parallel box.
    void LoadFromTofd();
    // The edits, validated in the order lateral, back wall, delay, velocity, into the record with the
    // Parallel flag; FALSE (record unchanged) at the first value refused.
    BOOL SaveToTofd();

    // The solvers on a record: the error's string id, or 0 (see tofdsolve).
    static UINT Solve(CUTTofd& tofd, uint8_t* mask = nullptr);
    static UINT SolveVelocity(CUTTofd& tofd);
    static UINT SolveProbeDelay(CUTTofd& tofd);
    static UINT SolveLateralTime(CUTTofd& tofd);
    static UINT SolveBackwallTime(CUTTofd& tofd);
    // Depth in mm of a sample row of the tool's record; 0 without one.
    float TimeToDepth(int sample) const;

    // The record the tool edits: the view's, else the one set here.
    CUTTofd* GetRecord() const;
    void SetRecord(CUTTofd* tofd) { m_pRecord = tofd; }

    CEditFloat* m_editDelay = nullptr;
    CEditFloat* m_editLateral = nullptr;
    CEditFloat* m_editVelocity = nullptr;
    CEditFloat* m_editBackwall = nullptr;
    BOOL m_bParallel = FALSE;
    int m_nCommand = 0;

protected:
    UINT ToolCommand() const override { return UINT(m_nCommand); }
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    void cursorButton(int id);
    void initEdits();
    // Stores the time picked on the B-scan (state 1007 or 1009), returns to state 0 and shows the
    // record, with the focus on the control used last.
    void prepare();

    QCheckBox* m_pParallel = nullptr;
    CUTTofd* m_pRecord = nullptr;
    bool m_bShown = false;
};
