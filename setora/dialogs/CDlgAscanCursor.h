#pragma once
// The modeless "A-scan Cursors" dialog over the live A-scan bar: shows and edits the bar's two
// amplitude and two time-base cursors with the difference of each pair, shows or hides each pair,
// and starts placing a cursor with the mouse. It holds no values of its own: it reads and writes the
// bar's cursor fields, and the bar draws the cursors.
#include "setora/framework/CCfgDialog.h"

class CAscanDlgBar;
class CEditFloat;
class QCheckBox;
class QLabel;
class SpinButton;

class CDlgAscanCursor : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 12070,
        IDC_TIME1 = 11562,
        IDC_TIME2 = 12098,
        IDC_AMP2 = 11573,
        IDC_AMP1 = 12096,
        IDC_AMPLITUDE = 12080,
        IDC_TIMEBASE = 12081,
        IDC_CURSOR_TIME1 = 12082,
        IDC_CURSOR_TIME2 = 12083,
        IDC_CURSOR_AMP1 = 12084,
        IDC_CURSOR_AMP2 = 12085,
        IDC_TIME_DIFF = 11577,
        IDC_AMP_DIFF = 11579,
        IDC_UNITS1 = 12086,
        IDC_UNITS2 = 12087,
        IDC_UNITS_DIFF = 12088,
    };

    // parent: the bar whose cursors the dialog edits. Built without a window until Create.
    explicit CDlgAscanCursor(QWidget* parent = nullptr);
    ~CDlgAscanCursor() override;

    // Makes the dialog's window and shows it modeless over parent; the dialog deletes itself when
    // closed.
    BOOL Create(UINT templateId, QWidget* parent);
    BOOL HasWindow() const { return m_bWindow; }

    // Sets up the edits from the bar (limits, units) and loads the values.
    void Init();
    // Shows the bar's four positions and the differences; FALSE without a bar or a window.
    BOOL Load();
    // Reads and validates the four edits into the bar's positions; FALSE (nothing stored) at the first
    // refused value.
    BOOL Save();
    void CalcDiff();
    void UpdateStates();

    BOOL OnInitDialog() override;
    void OnOK();
    void OnCancel();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;
    void OnApply();
    void OnAmplitude();
    void OnTimebase();
    void OnCursorAmp1();
    void OnCursorAmp2();
    void OnCursorTime1();
    void OnCursorTime2();

    // The parent when it is an A-scan bar.
    CAscanDlgBar* Bar() const;
    QWidget* GetControl(UINT id) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    void buildWindow();
    // Selects cursor index of the bar for the mouse and traps the mouse.
    void SelectForMouse(int index);
    void applyColours();

    CEditFloat* m_editTime1 = nullptr;
    CEditFloat* m_editTime2 = nullptr;
    CEditFloat* m_editAmp2 = nullptr;
    CEditFloat* m_editAmp1 = nullptr;
    int m_bAmplitude = 1;
    int m_bTimebase = 1;
    QCheckBox* m_checkAmplitude = nullptr;
    QCheckBox* m_checkTimebase = nullptr;
    QLabel* m_timeDiff = nullptr;
    QLabel* m_ampDiff = nullptr;
    QLabel* m_units[3] = {};
    BOOL m_bWindow = FALSE;
};
