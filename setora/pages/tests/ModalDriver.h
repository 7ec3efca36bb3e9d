#pragma once
// Answers the modal dialogs a page opens, in the order its steps are given; whatever stays up for
// 10 s unanswered is ended and counted, so a dialog that would stay fails the test instead of
// hanging it.
#include "PageHost.h"

#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/dialogs/CDlgPosition.h"

#include <QApplication>
#include <QTimer>

#include <functional>

class ModalDriver {
public:
    // A step answers the dialog it is given and says whether it took it.
    using Step = std::function<bool(QWidget*)>;

    // ignore: a modal window that is no dialog to answer (the sheet itself).
    explicit ModalDriver(std::function<QWidget*()> ignore = {}) : m_ignore(std::move(ignore)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    void stop() { m_timer.stop(); }
    // A step that types text into the position dialog and presses OK.
    Step typePosition(const QString& text) {
        return [this, text](QWidget* w) {
            auto* dlg = qobject_cast<CDlgPosition*>(w);
            if (!dlg)
                return false;
            ++positionDialogs;
            byId<QLineEdit>(dlg, CDlgPosition::IDC_POSITION)->setText(text);
            dlg->OnOK();
            return true;
        };
    }
    // A step that notes the stop dialog and leaves it to end by itself.
    Step watchStop() {
        return [this](QWidget* w) {
            if (!qobject_cast<CDlgMotorStop*>(w))
                return false;
            ++stopDialogs;
            return true;
        };
    }

    QList<Step> steps;
    int abandoned = 0;
    int positionDialogs = 0;
    int stopDialogs = 0;

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (m_ignore && modal == m_ignore()))
            return;
        if (!steps.isEmpty() && steps.first()(modal)) {
            steps.removeFirst();
            return;
        }
        if (++m_ticksUp > 1000) {
            ++abandoned;
            m_ticksUp = 0;
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(IDCANCEL);
        }
    }

    std::function<QWidget*()> m_ignore;
    QTimer m_timer;
    int m_ticksUp = 0;
};
