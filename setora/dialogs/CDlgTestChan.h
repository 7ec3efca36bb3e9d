#pragma once
// CDlgTestChan: the channel test, opened modally by the channel page for its current channel. While it
// is open the context acquires free-running on that channel: no triggering on position, a zero-length
// fast axis and the PRF shared by the channels; closing restores those settings. This is the dialog's
// frame and its context switch; the live peak list is filled by the hardware read-out.
#include "setora/framework/CCfgDialog.h"

class CUTContext;
class QTreeWidget;

class CDlgTestChan : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 11554;

    // (context, channel number, whether the discriminator may be edited, parent)
    CDlgTestChan(CUTContext* context, int channel, BOOL discriminator, QWidget* parent);
    ~CDlgTestChan() override;

    BOOL OnInitDialog() override;
    // Restores the context's scan settings; runs once, when the dialog closes.
    void OnDestroy();

    // The PRF while testing: prf / channels (at least 1 channel), not below the minimum PRF.
    static short TestPrf(short prf, int channels, int minPrf);

protected:
    void done(int result) override;

private:
    CUTContext* m_pContext;
    int m_nChannel;
    BOOL m_bDiscriminator;
    QTreeWidget* m_pList = nullptr;
    bool m_bSwitched = false;
    BOOL m_bTrigger = FALSE;
    short m_nPrf = 0;
    float m_fFastStart = 0;
    float m_fFastEnd = 0;
};
