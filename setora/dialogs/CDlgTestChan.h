#pragma once
// CDlgTestChan: the channel test, opened modally by the channel page for its current channel. It lists
// live the gate peaks the hardware reports for that channel (time of flight, range, depth, amplitude and
// the reflector's co-ordinates) and keeps the live A-scan bar running. While it is open the context
// acquires free-running on that channel: no triggering on position, a zero-length fast axis and the PRF
// shared by the channels; closing restores those settings, whichever way the dialog closes.
#include "setora/framework/CCfgDialog.h"

#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"

class CEditDiscrim;
class CQuibo;
class CUTContext;
class QCheckBox;
class QLabel;
class QPushButton;
class SpinButton;
class gxListCtrl;

class CDlgTestChan : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 11554,
        IDC_LIST = 11557,
        IDC_PAUSE = 11560,
        IDC_CURSORS = 11561,
        IDC_DISCRIM = 12127,
        IDC_DISCRIM_SPIN = 12128,
        IDC_DISCRIM_LABEL = 12129,
        IDC_DIFF = 12178,
    };
    // The list's refresh: the first tick, the period, and the first tick after Start.
    static constexpr UINT kFirstTickMs = 1;
    static constexpr UINT kTickMs = 200;
    static constexpr UINT kRestartMs = 100;
    // Records asked of the hardware per tick.
    static constexpr int kBlockRecords = 100000;

    // (context, channel number, whether the discriminator may be edited, parent)
    CDlgTestChan(CUTContext* context, int channel, BOOL discriminator, QWidget* parent);
    ~CDlgTestChan() override;

    BOOL OnInitDialog() override;
    // Apply: the discriminator, when editable, into the context and the hardware; the dialog stays.
    void OnOK();
    // Stops the list and the hardware, and restores the context's scan settings; runs once.
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    // Stop / Start.
    void OnPause();
    // Cursors: the live A-scan bar's cursors on or off.
    void OnCursor();
    // Diff: times relative to the first peak from the next tick on.
    void OnDiff();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    static short TestPrf(short prf, int channels, int minPrf);

    gxListCtrl* GetList() const { return m_pList; }
    bool IsTimerRunning() const { return m_nTimer != 0; }

protected:
    void accept() override { OnOK(); }
    void done(int result) override;
    void timerEvent(QTimerEvent* event) override;

private:
    static CQuibo* Hw();
    // Whether the context has the channel under test (nothing is started or listed otherwise).
    bool HasChannel() const;
    void StartHardware();
    // One live A-scan tick of the main window's bar.
    void FireBar();
    void StartTimer(UINT ms);
    void StopTimer();
    // Rows of the list that are fully visible (at least 1).
    int RowsThatFit() const;

    CEditDiscrim* m_pDiscrim = nullptr;
    gxListCtrl* m_pList = nullptr;
    int m_bRelative = 0;
    CUTContext* m_pContext;
    int m_nChannel;
    UINT_PTR m_nTimer = 0;
    BOOL m_bTrigger = FALSE;
    short m_nPrf = 0;
    BOOL m_bDiscriminator;
    float m_fFastStart = 0;
    float m_fFastEnd = 0;

    bool m_bOpen = false;
    bool m_bFastAxis = false;
    TimerTable m_timers{this};
    QCheckBox* m_pRelative = nullptr;
    QPushButton* m_pPause = nullptr;
    QPushButton* m_pApply = nullptr;
    QLabel* m_pDiscrimLabel = nullptr;
    SpinButton* m_pDiscrimSpin = nullptr;
};
