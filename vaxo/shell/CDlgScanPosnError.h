#pragma once
// The check, before a scan starts on a motorised axis, that the manipulator stands at the start of
// the scan axis; when it does not, the dialog shows the mismatch and lets the operator drive the
// axis to the start, declare the current position to be the start, go on regardless, or cancel.
// DoModal answers IDOK when the scan may start and IDCANCEL when it must not.
#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "platform/WinTypes.h"

#include <QDialog>

class CDlgMotorStop;
class CMotor;
class CQuibo;
class CUTContext;
class CUTScanAxis;
class QLineEdit;
class UTFn6;

class CDlgScanPosnError : public QDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 1039;
    static constexpr int IDC_DRIVE = 1200;
    static constexpr int IDC_RESET = 1201;
    static constexpr int IDC_AXIS = 1202;
    static constexpr int IDC_POSITION = 1203;
    static constexpr int IDC_START = 1204;
    static constexpr int IDC_NOMDU = 1205;
    static constexpr int IDC_IGNORE = 1206;
    static constexpr UINT kTimerMs = 250;
    static constexpr UINT IDS_NO_MDU = 62504;

    // scanAxis: 0 the scan axis, 1 the index axis of the context's scan information.
    CDlgScanPosnError(CUTContext* context, USHORT scanAxis, QWidget* parent = nullptr);
    ~CDlgScanPosnError() override;

    // Looks up the scan axis and its manipulator axis; TRUE when the manipulator axis exists.
    BOOL FindAxis();
    // TRUE when the axis's encoder position lies within half a step of the scan axis's start, and
    // for a scan axis that does not exist or has no manipulator axis (nothing to check).
    BOOL IsAtScanStart();

    // Runs the dialog. Unattended (VAXO_NONINTERACTIVE=1) it is not shown and answers IDCANCEL,
    // saying so on stderr.
    int DoModal();
    BOOL OnInitDialog();
    void OnTimer(UINT_PTR id);
    void OnDrive();
    void OnReset();
    void OnIgnore();
    void OnNoMdu();
    void OnDestroy();
    void done(int result) override;
    void reject() override;

    UTFn6* GetMotorAxis() const { return m_pMotorAxis; }
    // The motor-stop dialog while Drive waits for the axis, else null.
    CDlgMotorStop* GetMotorStop() const { return m_pMotorStop; }
    QLineEdit* edit(int id) const;

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    static CQuibo* hardware();
    // The manipulator axis's encoder counts; FALSE without a hardware object or when the read fails.
    BOOL readEncoder(LONG* counts) const;
    // The current position in the axis's units; 0.0 when the encoder cannot be read.
    float currentPosition() const;
    // "No Motor Drive detected!" is due: no motor object for a motorised axis.
    bool motorMissing() const;

    CUTContext* m_pContext;
    USHORT m_nScanAxis;
    CUTScanAxis* m_pScanAxis = nullptr;
    int m_nAxisNumber = 0;
    UTFn6* m_pMotorAxis = nullptr;
    CMotor* m_pMotor = nullptr;
    CDlgMotorStop* m_pMotorStop = nullptr;
    QString m_strAxis;
    QString m_strStart;
    UINT_PTR m_nTimer = 0;
    bool m_initialised = false;
    TimerTable m_timers;
    QLineEdit* m_editAxis = nullptr;
    QLineEdit* m_editPosition = nullptr;
    QLineEdit* m_editStart = nullptr;
};
