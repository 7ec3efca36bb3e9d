#pragma once
// "Calibrate Probe Delay": the shoe delay of a channel's receiving probe from the range the A-scan
// cursor shows on a reflector and the range the operator knows it to be at.
#include "setora/framework/CCfgDialog.h"

class CEditGateStart;
class CUTContext;
class QLabel;
class SpinButton;

class CDlgProbeDelay : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 12130,
        IDC_CURSOR_RANGE = 12151,
        IDC_CORRECT_RANGE = 12152,
        IDC_CORRECT_SPIN = 11447
    };

    // cursor: the cursor's position in the channel's units.
    CDlgProbeDelay(CUTContext* context, int channel, float cursor, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Reads the correct range and stores the new shoe delay; the dialog stays open when the range
    // is refused.
    void OnOK();

    // The shoe delay (µs) that puts the cursor's position at the correct range on the channel, at
    // least 0.
    static float ShoeDelayFor(CUTContext* context, int channel, float cursor, float correctRange);

    CEditGateStart* GetCorrectEdit() const { return m_editCorrect; }
    QLabel* GetCursorLabel() const { return m_cursorRange; }

protected:
    void accept() override { OnOK(); }

private:
    CEditGateStart* m_editCorrect = nullptr;
    QLabel* m_cursorRange = nullptr;
    SpinButton* m_spin = nullptr;
    CUTContext* m_pContext;
    int m_nChannel;
    float m_fCursor;
};
