/*
 * Runs the live read-outs and the ending shared by the calibration dialogs: timer events are
 * matched to an id, the derived class does the tick, and its three texts are then shown.
 */
#include "shell/CDlgCalibrateBase.h"

#include "pulseecho/CKivMapScan.h"

#include "platform/MessageBox.h"

#include <QLineEdit>
#include <QTimerEvent>

// m_timers is built on m_timerTable, so the table must stay declared before it.
CDlgCalibrateBase::CDlgCalibrateBase(UINT templateId, CKivMapScan* map, QWidget* parent)
    : CCfgDialog(templateId, parent), m_pMapScan(map), m_timerTable(this), m_timers(m_timerTable) {}

void CDlgCalibrateBase::refuse() {
    messageBox(IDS_NO_POLAR_AXES, MB_OK | MB_ICONEXCLAMATION);
    // Queued, so done runs from the event loop after the caller has returned.
    QMetaObject::invokeMethod(
        this, [this] { done(IDCANCEL); }, Qt::QueuedConnection);
}

void CDlgCalibrateBase::OnAccept() {
    if (m_pMapScan)
        m_pMapScan->StoreGeometry();
    done(IDOK);
}

void CDlgCalibrateBase::OnTimer(UINT_PTR id) {
    if (!tick(UINT(id)))
        return;
    m_linear->setText(linearText());
    m_angle->setText(angleText());
    m_position->setText(positionText());
}

void CDlgCalibrateBase::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    if (m_timerTable.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgDialog::timerEvent(e);
}

void CDlgCalibrateBase::OnDestroy() {
    stopTimer();
}

void CDlgCalibrateBase::done(int result) {
    // Accept, refuse and reject all end in done, so the timer is stopped on each path.
    OnDestroy();
    CCfgDialog::done(result);
}

void CDlgCalibrateBase::reject() {
    done(IDCANCEL);
}
