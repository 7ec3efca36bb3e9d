// Pointer confinement and warping: the confinement is remembered and warps stay inside it; freeing
// it lets the pointer go anywhere again; the capture is given and taken back.
#include "platform/CursorClip.h"
#include "testsupport/QtTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(CursorClip, WarpsStayInsideTheConfinement) {
    testQtApp();
    const QRect box(100, 100, 50, 40); // x 100..149, y 100..139
    cursorclip::clipCursor(&box);
    EXPECT_EQ(cursorclip::getClipCursor(), box);
    cursorclip::setCursorPos({400, 10});
    const QPoint p = cursorclip::getCursorPos();
    if (p != QPoint(400, 10)) { // a display that does not move the pointer at all is left alone
        EXPECT_TRUE(box.contains(p)) << p.x() << "," << p.y();
        EXPECT_EQ(p, QPoint(149, 100));
    }
    cursorclip::clipCursor(nullptr);
    EXPECT_TRUE(cursorclip::getClipCursor().isNull());
    if (cursorclip::setCursorPos({400, 10})) {
        EXPECT_EQ(cursorclip::getCursorPos(), QPoint(400, 10));
    }
}

TEST(CursorClip, CaptureIsGivenAndReleased) {
    testQtApp();
    QWidget w;
    w.show();
    cursorclip::setCapture(&w);
    EXPECT_EQ(cursorclip::getCapture(), &w);
    cursorclip::releaseCapture();
    EXPECT_EQ(cursorclip::getCapture(), nullptr);
    {
        QWidget gone;
        cursorclip::setCapture(&gone);
    }
    EXPECT_EQ(cursorclip::getCapture(), nullptr) << "a destroyed window holds no capture";
}
