/*
 * Keeps a pointer confinement rectangle and the widget holding the mouse grab, both shared by the
 * whole process. clipCursor replaces the rectangle, pulls the pointer inside and then asks the X
 * server for four barriers along the edges; setCursorPos clamps its target to the same rectangle.
 * Without XFixes or an X11 display no barrier is created, and clipCursor answers false for a
 * rectangle it still remembers.
 */
#include "platform/CursorClip.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#ifdef VAXO_HAVE_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

#include <array>

namespace cursorclip {
namespace {
QRect g_clip;
// Becomes null by itself when the widget is destroyed, so a later release does not reach a dead
// widget.
QPointer<QWidget> g_capture;

#ifdef VAXO_HAVE_XFIXES
std::array<PointerBarrier, 4> g_barriers{};
bool g_haveBarriers = false;

Display* x11Display() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return nullptr;
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void removeBarriers() {
    Display* dpy = x11Display();
    if (!g_haveBarriers || !dpy)
        return;
    for (PointerBarrier b : g_barriers)
        XFixesDestroyPointerBarrier(dpy, b);
    // Xlib buffers requests; the flush sends them now instead of at some later call.
    XFlush(dpy);
    g_haveBarriers = false;
}

bool addBarriers(const QRect& r) {
    Display* dpy = x11Display();
    int event = 0, error = 0, major = 5, minor = 0;
    // Pointer barriers came with version 5 of the extension. XFixesQueryVersion overwrites major
    // with the server's version, so the check after it must stay last.
    if (!dpy || !XFixesQueryExtension(dpy, &event, &error) || !XFixesQueryVersion(dpy, &major, &minor) ||
        major < 5)
        return false;
    const Window root = DefaultRootWindow(dpy);
    // QRect::right() is left + width - 1, so the far edges come from the size: left 100 and width
    // 50 give 150, not 149.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    g_barriers[0] = XFixesCreatePointerBarrier(dpy, root, l, t, l, b, BarrierNegativeX, 0, nullptr);
    g_barriers[1] = XFixesCreatePointerBarrier(dpy, root, rr, t, rr, b, BarrierPositiveX, 0, nullptr);
    g_barriers[2] = XFixesCreatePointerBarrier(dpy, root, l, t, rr, t, BarrierNegativeY, 0, nullptr);
    g_barriers[3] = XFixesCreatePointerBarrier(dpy, root, l, b, rr, b, BarrierPositiveY, 0, nullptr);
    XFlush(dpy);
    g_haveBarriers = true;
    return true;
}
#else
void removeBarriers() {}
bool addBarriers(const QRect&) {
    return false;
}
#endif

// Clamps to the last pixel inside: with left 100 and width 50, x = 200 becomes 149. Without a
// rectangle the point passes unchanged, which also keeps qBound from getting a minimum above its
// maximum.
QPoint inside(const QPoint& p) {
    if (g_clip.isNull() || g_clip.isEmpty())
        return p;
    return QPoint(qBound(g_clip.left(), p.x(), g_clip.right()), qBound(g_clip.top(), p.y(), g_clip.bottom()));
}
} // namespace

bool clipCursor(const QRect* rect) {
    // Must come first: addBarriers overwrites the four handles, and the old barriers could then no
    // longer be destroyed.
    removeBarriers();
    if (!rect || rect->isEmpty()) {
        g_clip = QRect();
        return true;
    }
    g_clip = *rect;
    const QPoint now = QCursor::pos();
    if (inside(now) != now)
        QCursor::setPos(inside(now));
    return addBarriers(g_clip);
}

QRect getClipCursor() {
    return g_clip;
}

QPoint getCursorPos() {
    return QCursor::pos();
}

bool setCursorPos(const QPoint& pos) {
    const QPoint target = inside(pos);
    QCursor::setPos(target);
    // setPos reports nothing, so the position is read back. It is compared with the clamped
    // target, so a request outside the rectangle can still succeed.
    return QCursor::pos() == target;
}

QWidget* getCapture() {
    return g_capture.data();
}

void setCapture(QWidget* window) {
    // The old holder lets go before the new one grabs. A null window just ends the capture.
    if (g_capture && g_capture != window)
        g_capture->releaseMouse();
    g_capture = window;
    if (window)
        window->grabMouse();
}

void releaseCapture() {
    if (g_capture)
        g_capture->releaseMouse();
    g_capture = nullptr;
}
} // namespace cursorclip
