#pragma once
// A pair of arrow buttons beside a buddy edit. A click moves the position from its rest at 50 (up: 49,
// down: 51) and the owner page or dialog turns that into a scroll notification for the buddy, then puts
// the spin back at 50.
#include <QWidget>

class QToolButton;

class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);
    void setBuddy(QWidget* buddy) { m_buddy = buddy; }
    QWidget* buddy() const { return m_buddy; }
    // The buddy handles the number itself (the up-down "set buddy integer" style): no notification.
    void setBuddyInt(bool on) { m_buddyInt = on; }
    bool buddyInt() const { return m_buddyInt; }
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }
    // Moves the position as a click would and tells the owner (SB_THUMBPOSITION).
    void click(bool up);
    // The owner's step: sends the buddy the scroll notification for position (see Cfg::spinScrollCode)
    // and puts the spin back at 50. FALSE when there is no buddy to tell.
    bool forwardToBuddy(int position);

private:
    QWidget* m_buddy = nullptr;
    bool m_buddyInt = false;
    int m_position = 50;
};
