#include "CDlgTestChan.h"

#include "outside/corvat/CUTContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CDlgTestChan::CDlgTestChan(CUTContext* context, int channel, BOOL discriminator, QWidget* parent)
    : CCfgDialog(IDD, parent), m_pContext(context), m_nChannel(channel), m_bDiscriminator(discriminator) {
    auto* layout = new QVBoxLayout(this);
    m_pList = new QTreeWidget(this);
    Cfg::setControlId(m_pList, 11557);
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({QStringLiteral("Chan"), QStringLiteral("Time"), QStringLiteral("Range"),
                              QStringLiteral("Depth"), QStringLiteral("Amp"), QStringLiteral("Co-ords")});
    layout->addWidget(m_pList);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setAutoDefault(false);
    Cfg::setControlId(close, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

CDlgTestChan::~CDlgTestChan() {
    OnDestroy();
}

short CDlgTestChan::TestPrf(short prf, int channels, int minPrf) {
    const int shared = prf / std::max(channels, 1);
    return static_cast<short>(std::max(shared, minPrf));
}

BOOL CDlgTestChan::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    setWindowTitle(QString::asprintf("Channel %d Peaks Test", m_nChannel));
    if (!m_pContext || m_bSwitched)
        return TRUE;
    UTFn11* scan = m_pContext->GetScanInfo();
    m_bTrigger = scan->IsTriggeringOnPosition();
    scan->SetTriggerOnPosition(FALSE);
    if (CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
        m_fFastStart = fast->GetStart();
        m_fFastEnd = fast->GetEnd();
        fast->SetStart(0);
        fast->SetEnd(0);
    }
    m_nPrf = m_pContext->GetSystemPrf();
    const CUTCaps* caps = m_pContext->GetCaps();
    const int minPrf = caps ? caps->GetMinPrfHz() : 20;
    m_pContext->SetSystemPrf(TestPrf(m_nPrf, m_pContext->GetNumChannels(), minPrf));
    m_bSwitched = true;
    return TRUE;
}

void CDlgTestChan::done(int result) {
    OnDestroy();
    CCfgDialog::done(result);
}

void CDlgTestChan::OnDestroy() {
    if (!m_bSwitched || !m_pContext)
        return;
    m_bSwitched = false;
    UTFn11* scan = m_pContext->GetScanInfo();
    scan->SetTriggerOnPosition(m_bTrigger);
    if (CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
        fast->SetStart(m_fFastStart);
        fast->SetEnd(m_fFastEnd);
    }
    m_pContext->SetSystemPrf(m_nPrf);
}
