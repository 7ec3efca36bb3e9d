#pragma once
// CDlgTofdSplit: Split Scan (dialog 145). Cuts the view's scan into a numbered series of scan files
// beside the chosen folder ("weld.scn" gives "weld[1].scn", "weld[2].scn", ...), either into a number
// of segments or into pieces of a scan length; one segment is written per tick of timer 145.
#include "setora/framework/CCfgDialog.h"

#include "platform/TimerTable.h"

class CEditFloat;
class CTofdView;
class QLineEdit;
class QRadioButton;

class CDlgTofdSplit : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 145;
    static constexpr int IDC_NUMBER = 1087;
    static constexpr int IDC_DISTANCE = 1089;
    static constexpr int IDC_SEGMENTS = 1090;
    static constexpr int IDC_SIZE = 1091;
    static constexpr int IDC_UNITS = 1092;
    static constexpr int IDC_PATH = 1093;
    static constexpr int IDC_BROWSE = 1094;
    static constexpr int IDC_NUMBER_SPIN = 1095;
    static constexpr int IDC_SIZE_SPIN = 1096;
    static constexpr uintptr_t kTimer = 145;
    static constexpr UINT kTimerMs = 10;

    explicit CDlgTofdSplit(CTofdView* view);
    // Puts the document's modified flag back to its value at opening.
    ~CDlgTofdSplit() override;

    BOOL OnInitDialog() override;
    // Validates the chosen mode's edit (out of range: its message, the dialog stays) and starts the
    // segments.
    void OnOK();
    void OnBrowse();
    // Writes one segment; TRUE while more remain. FALSE after the last (with the success message) or
    // on an error (with its message).
    BOOL SplitScan();

    // The file of segment k (0-based).
    QString SegmentPath(int k) const;

    QRadioButton* segmentsButton() const { return m_pSegments; }
    QRadioButton* distanceButton() const { return m_pDistance; }
    CEditFloat* numberEdit() const { return m_pNumber; }
    CEditFloat* sizeEdit() const { return m_pSize; }
    QLineEdit* pathEdit() const { return m_pPath; }

    int m_nMode = 0; // 0 Segments, 1 Distance
    QString m_strPath;
    float m_fNumber = 2.0f;
    float m_fSize = 100.0f;
    int m_nSegments = 0;
    int m_nNextStart = 0;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    CTofdView* m_pView;
    BOOL m_bWasModified = FALSE;
    TimerTable m_Timers{this};
    QRadioButton* m_pSegments = nullptr;
    QRadioButton* m_pDistance = nullptr;
    CEditFloat* m_pNumber = nullptr;
    CEditFloat* m_pSize = nullptr;
    QLineEdit* m_pPath = nullptr;
};
