/*
 * Stacks two auto-repeating arrow buttons and turns their clicks into scroll notifications in two
 * hops. A click shifts the position and reports it to the owner; forwardToBuddy then passes the
 * step to the buddy and recentres the position. Until that happens further clicks add up.
 */
#include "SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "CfgWindow.h"

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { click(true); });
    connect(down, &QToolButton::clicked, this, [this] { click(false); });
}

void SpinButton::click(bool up) {
    m_position += up ? -1 : 1;
    if (Cfg::MessageTarget* target = Cfg::parentTarget(this))
        target->OnVScroll(Cfg::SbThumbPosition, m_position, this);
}

bool SpinButton::forwardToBuddy(int position) {
    // A missing buddy and one that is no MessageTarget both give null here, and the position is
    // then left as it was.
    auto* target = dynamic_cast<Cfg::MessageTarget*>(m_buddy);
    if (!target)
        return false;
    int delta = 0;
    UINT code = Cfg::spinScrollCode(position, &delta);
    target->OnVScroll(code, delta, this);
    m_position = 50;
    return true;
}
