/*
 * Draws the document's grid of height points as a lit surface or wire frame in an OpenGL child
 * widget. BuildDisplayList turns the points into primitives and CompileList records them as
 * display list 1, at once or, when there is no context yet, when the widget is set up or painted.
 * PaintGL sets light and camera and replays that list, so the camera commands just change a few
 * numbers and ask for a redraw, while switching the flat mode rebuilds the list. The grid size and
 * the wire-frame choice must be set before BuildDisplayList, which reads them as they stand.
 */
#include "C3DView.h"

#include "shell/C3DDoc.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/ScanStart.h"

#include "platform/ColorRef.h"
#include "platform/MessageBox.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <GL/gl.h>
#include <GL/glu.h>

// The OpenGL window inside the view: it hands its set-up, sizing and drawing to the view.
class C3DGLWidget : public QOpenGLWidget {
public:
    // The format has to be set before the widget is first shown, because Qt creates the context
    // then.
    explicit C3DGLWidget(C3DView* view) : QOpenGLWidget(view), m_view(view) {
        setFormat(RequestedFormat());
        // Keys go to the view's window, which routes them as commands.
        setFocusPolicy(Qt::NoFocus);
    }

    // A compatibility context (immediate mode and display lists), double-buffered RGBA with 24 depth bits.
    static QSurfaceFormat RequestedFormat() {
        // OnCreate tries this same format on an offscreen surface, so a change made here is also
        // what decides whether a 3-D window opens.
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setAlphaBufferSize(8);
        format.setDepthBufferSize(24);
        format.setStencilBufferSize(0);
        return format;
    }

protected:
    // Qt makes the widget's context current before each of these three calls, so the view's
    // methods behind them may issue OpenGL calls directly.
    void initializeGL() override { m_view->InitGL(); }
    void resizeGL(int w, int h) override { m_view->ResizeGL(w, h); }
    void paintGL() override { m_view->PaintGL(); }

private:
    // Not owned: the view is this widget's parent and deletes it as a child.
    C3DView* m_view;
};

namespace {

// Sets one material property to a grey given in percent: 15 becomes 0.15 for red, green and blue.
void percentColour(GLenum face, GLenum what, int percent, float alpha) {
    const float p = float(percent) / 100.0f;
    const GLfloat v[4] = {p, p, p, alpha};
    glMaterialfv(face, what, v);
}

void lightColour(GLenum what, int percent) {
    const float p = float(percent) / 100.0f;
    const GLfloat v[4] = {p, p, p, 0.0f};
    glLightfv(GL_LIGHT0, what, v);
}

} // namespace

C3DView::C3DView(QWidget* parent) : CVAXOView(parent), m_nPolygonMode(GL_FILL) {
    // The window draws every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pGL = new C3DGLWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGL);

    onCommand(ID_VIEW_ROTATE_LEFT, [this] { OnViewRotateLeft(); });
    onCommand(ID_VIEW_ROTATE_RIGHT, [this] { OnViewRotateRight(); });
    onCommand(ID_VIEW_TILT_BACKWARD, [this] { OnViewTiltBackward(); });
    onCommand(ID_VIEW_TILT_FORWARD, [this] { OnViewTiltForward(); });
    onCommand(ID_VIEW_ZOOM_IN, [this] { OnViewZoomIn(); });
    onCommand(ID_VIEW_ZOOM_OUT, [this] { OnViewZoomOut(); });
    onCommand(ID_VIEW_PAN_LEFT, [this] { OnViewPanLeft(); });
    onCommand(ID_VIEW_PAN_RIGHT, [this] { OnViewPanRight(); });
    onCommand(ID_VIEW_PAN_UP, [this] { OnViewPanUp(); });
    onCommand(ID_VIEW_PAN_DOWN, [this] { OnViewPanDown(); });
    onCommand(ID_VIEW_FILLED, [this] { OnViewFilled(); });
    // The tick means "not flat": m_bFlat starts as FALSE, so the command starts ticked.
    onUpdateCommandUI(ID_VIEW_FILLED, [this](CmdUI* ui) { ui->SetCheck(m_bFlat ? 0 : 1); });
    onCommand(ID_VIEW_AUTO_SPIN, [this] { OnViewAutoSpin(); });
    onUpdateCommandUI(ID_VIEW_AUTO_SPIN, [this](CmdUI* ui) { ui->SetCheck(m_nSpinTimer != 0 ? 1 : 0); });
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
}

C3DView::~C3DView() {
    // Stopped first, so that no spin step reaches a view that is being taken down.
    StopSpin();
    // The display list goes with the window's context.
    if (m_pGL && m_pGL->context() && m_bListBuilt) {
        // glDeleteLists works on the current context, and outside the widget's own callbacks none
        // may be current, hence the makeCurrent around it.
        m_pGL->makeCurrent();
        glDeleteLists(1, 1);
        m_pGL->doneCurrent();
    }
}

// Runs the OpenGL trial before the caller gets the view; a view that fails it is deleted here, so
// the caller has nothing to release.
View* C3DView::CreateView() {
    auto* view = new C3DView;
    if (view->OnCreate() != 0) {
        delete view;
        return nullptr;
    }
    return view;
}

// A missing application, template or document, or a first view of another class, ends in null, so
// callers have one result to test.
C3DView* C3DView::Open3DWindow() {
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    DocTemplate* tmpl = app ? app->Get3DTemplate() : nullptr;
    Document* doc = tmpl ? tmpl->OpenDocumentFile(QString(), TRUE) : nullptr;
    return doc ? dynamic_cast<C3DView*>(doc->GetFirstView()) : nullptr;
}

int C3DView::OnCreate() {
    // The window's pixel format and context, tried on a surface of the same format before the window
    // is shown: a platform that cannot give one leaves the 3-D window closed.
    const QSurfaceFormat format = C3DGLWidget::RequestedFormat();
    const char* failure = nullptr;
    // Declared before the context, so the context is destroyed first on return. Both serve the
    // trial alone; the widget creates its own context later.
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!surface.isValid()) {
        failure = "SetPixelFormat::Error";
    } else if (!context.create()) {
        failure = "wglCreateContext::Error";
    } else if (!context.makeCurrent(&surface)) {
        failure = "wglMakeCurrent::Error";
    } else {
        // Immediate mode needs a context with the fixed-function pipeline.
        const QSurfaceFormat got = context.format();
        // A platform may create a context other than the one asked for, so the format actually
        // granted is checked: a core profile or OpenGL ES lacks glBegin and display lists.
        if (got.profile() == QSurfaceFormat::CoreProfile || got.renderableType() == QSurfaceFormat::OpenGLES)
            failure = "ChoosePixelFormat::Error";
        context.doneCurrent();
    }
    if (failure) {
        messageBox(QString::fromLatin1(failure), MB_OK);
        return -1;
    }
    return 0;
}

C3DDoc* C3DView::GetDocument3D() const {
    return dynamic_cast<C3DDoc*>(GetDocument());
}

// Must agree with the size given to the document: when it holds fewer points than width x height,
// the display list comes out empty.
void C3DView::SetGridSize(int width, int height) {
    m_nGridWidth = width;
    m_nGridHeight = height;
}

// Also resets the distance: a z extent of 200 puts the surface at -300. A distance of the caller's
// own must therefore be set after this call.
void C3DView::SetExtents(float x, float y, float z) {
    m_fExtentX = x;
    m_fExtentY = y;
    m_fExtentZ = z;
    m_fDistance = -1.5f * z;
}

void C3DView::BuildDisplayList() {
    QMutexLocker lock(&m_Lock);
    if (m_bWireFrame) {
        m_bQuads = false;
        m_nPolygonMode = GL_LINE;
    }
    static const std::vector<C3DPoint> none;
    C3DDoc* doc = GetDocument3D();
    // Without a document the empty grid is used, which yields no primitives, and the compiled list
    // then draws nothing.
    m_Primitives = C3DDisplayList::Build(doc ? doc->GetPoints() : none, m_nGridWidth, m_nGridHeight,
                                         m_bFlat != FALSE, m_bWireFrame != FALSE);
    // Set before the context is tested: with a context CompileList clears it again, without one it
    // stays set and InitGL or PaintGL compiles the list later.
    m_bListDirty = true;
    if (m_pGL->context() && m_pGL->isValid()) {
        m_pGL->makeCurrent();
        CompileList();
        m_pGL->doneCurrent();
    }
}

// Records m_Primitives as list 1, replacing what the list held. The caller must have made the
// context current.
void C3DView::CompileList() {
    // Issued before glNewList, so it takes effect now and is not recorded. It covers a wire frame
    // chosen after InitGL had already enabled colour tracking.
    if (m_bWireFrame)
        glDisable(GL_COLOR_MATERIAL);
    glNewList(1, GL_COMPILE);
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(m_nPolygonMode));
    bool inQuads = false;
    for (const C3DPrimitive& p : m_Primitives) {
        if (p.kind == C3DPrimitive::LineStrip) {
            glBegin(GL_LINE_STRIP);
            glColor3f(1.0f, 1.0f, 1.0f);
            for (const C3DVertex& v : p.vertices)
                glVertex3f(v[0], v[1], v[2]);
            glEnd();
            continue;
        }
        // Consecutive quadrilaterals share one glBegin/glEnd pair. This relies on a list holding
        // either strips or quadrilaterals: a strip after a quadrilateral would call glBegin inside
        // an open glBegin, which OpenGL rejects.
        if (!inQuads) {
            glBegin(GL_QUADS);
            inQuads = true;
        }
        glNormal3f(p.normal[0], p.normal[1], p.normal[2]);
        glColor3f(p.colour[0], p.colour[1], p.colour[2]);
        for (const C3DVertex& v : p.vertices)
            glVertex3f(v[0], v[1], v[2]);
    }
    if (inQuads)
        glEnd();
    glEndList();
    m_bListBuilt = true;
    m_bListDirty = false;
}

void C3DView::InitGL() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    // With lighting on, glColor has no effect by itself; colour tracking feeds it into the ambient
    // and diffuse material, which is how each cell's own colour reaches the lit surface.
    if (!m_bWireFrame)
        glEnable(GL_COLOR_MATERIAL);
    const QColor background = colorRefToQColor(m_crBackground);
    glClearColor(GLclampf(background.redF()), GLclampf(background.greenF()), GLclampf(background.blueF()), 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (m_bListDirty)
        CompileList();
}

void C3DView::ResizeGL(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // AspectRatio answers 0 for a window without width or height; gluPerspective is then left out
    // and the projection stays the identity.
    const double aspect = C3DDisplayList::AspectRatio(w, h);
    if (aspect > 0)
        gluPerspective(m_fFov, aspect, 0.1, 10000.0);
    // Qt gives the size in logical pixels while the viewport needs device pixels: a width of 400
    // at a ratio of 2 makes a viewport 800 wide.
    const qreal ratio = m_pGL->devicePixelRatio();
    glViewport(0, 0, GLsizei(w * ratio), GLsizei(h * ratio));
    glMatrixMode(GL_MODELVIEW);
}

void C3DView::SetUpLighting() {
    // Two-sided lighting also lights the faces turned away from the camera, using the reversed
    // normal, so the surface's underside is shaded when it is tilted into view.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const std::array<float, 4> position =
        C3DDisplayList::LightPosition({m_nLightX, m_nLightY, m_nLightZ}, {m_fExtentX, m_fExtentY, m_fExtentZ});
    glLightfv(GL_LIGHT0, GL_POSITION, position.data());
    lightColour(GL_AMBIENT, m_nLightAmbient);
    lightColour(GL_DIFFUSE, m_nLightDiffuse);
    lightColour(GL_SPECULAR, m_nLightSpecular);
    // While colour tracking is enabled, OpenGL ignores the ambient and diffuse values set here and
    // keeps those that come from glColor.
    percentColour(GL_FRONT_AND_BACK, GL_AMBIENT, m_nMaterialAmbient, 0.0f);
    percentColour(GL_FRONT_AND_BACK, GL_DIFFUSE, m_nMaterialDiffuse, 1.0f);
    percentColour(GL_FRONT_AND_BACK, GL_SPECULAR, m_nMaterialSpecular, 0.0f);
    // Scales the percentage to OpenGL's shininess range of 0 to 128: 50 gives 64, and 100 gives
    // the maximum of 128.
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, m_nMaterialShininess * 128 / 100);
    percentColour(GL_FRONT_AND_BACK, GL_EMISSION, m_nMaterialEmission, 0.0f);
}

void C3DView::PaintGL() {
    // The mutex is recursive and would let the same thread in again, so this flag is what stops a
    // nested paint.
    if (m_bDrawing)
        return;
    QMutexLocker lock(&m_Lock);
    m_bDrawing = TRUE;
    if (m_bListDirty)
        CompileList();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Called while the model-view matrix is the identity, which fixes the light relative to the
    // camera. After the rotations below, the light would turn with the surface.
    SetUpLighting();
    // OpenGL applies the last of these to the points first: they are rotated about y, tilted about
    // x, then moved by pan and distance. Panning therefore follows the screen's axes at any angle.
    glTranslatef(m_fPanX, m_fPanY, m_fDistance);
    glRotatef(m_fTilt, 1.0f, 0.0f, 0.0f);
    glRotatef(m_fRotation, 0.0f, 1.0f, 0.0f);
    if (m_bListBuilt)
        glCallList(1);
    m_bDrawing = FALSE;
}

void C3DView::OnDraw(QPainter* painter) {
    // On screen the OpenGL window draws; a copy or a print gets its last picture.
    if (painter->device() == this)
        return;
    const QImage image = GrabSurface();
    if (!image.isNull())
        painter->drawImage(rect(), image);
}

QImage C3DView::GrabSurface() {
    // The widget becomes valid when its context has been created, so a window that was never shown
    // gives a null image.
    if (!m_pGL->isValid())
        return {};
    // The background is cleared with alpha 0 but the window shows it opaque: so does its picture.
    QImage image = m_pGL->grabFramebuffer();
    // Relabels the pixels without converting them, so the stored colours stay and the alpha byte
    // is ignored. This works between formats of equal depth, hence the test for 32 bits.
    if (image.depth() == 32)
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

void C3DView::Redraw() {
    m_pGL->update();
}

// The step commands call this before they add their step, so a stored angle can pass a full turn
// by one step: 360 becomes 370, and the next step to the right makes it 10 and then 20.
void C3DView::AnglesInRange() {
    m_fTilt = C3DDisplayList::AngleInRange(m_fTilt);
    m_fRotation = C3DDisplayList::AngleInRange(m_fRotation);
}

void C3DView::OnViewRotateLeft() {
    AnglesInRange();
    m_fRotation -= 10;
    Redraw();
}

void C3DView::OnViewRotateRight() {
    StopSpin();
    AnglesInRange();
    m_fRotation += 10;
    Redraw();
}

void C3DView::OnViewTiltBackward() {
    StopSpin();
    AnglesInRange();
    m_fTilt -= 5;
    Redraw();
}

void C3DView::OnViewTiltForward() {
    StopSpin();
    AnglesInRange();
    m_fTilt += 5;
    Redraw();
}

void C3DView::OnViewZoomIn() {
    StopSpin();
    AnglesInRange();
    // The distance is negative in front of the camera, so adding brings the surface nearer: -150
    // becomes -145.
    m_fDistance += 5;
    Redraw();
}

void C3DView::OnViewZoomOut() {
    StopSpin();
    AnglesInRange();
    m_fDistance -= 5;
    Redraw();
}

void C3DView::OnViewPanLeft() {
    StopSpin();
    // One step is a fortieth of the extent, 5 for an extent of 200. While the extent is still 0
    // the command moves nothing.
    m_fPanX -= m_fExtentX / 40;
    Redraw();
}

void C3DView::OnViewPanRight() {
    StopSpin();
    m_fPanX += m_fExtentX / 40;
    Redraw();
}

void C3DView::OnViewPanUp() {
    StopSpin();
    m_fPanY += m_fExtentZ / 40;
    Redraw();
}

void C3DView::OnViewPanDown() {
    StopSpin();
    m_fPanY -= m_fExtentZ / 40;
    Redraw();
}

void C3DView::OnViewFilled() {
    m_bFlat = m_bFlat ? FALSE : TRUE;
    // Flat cells have other vertex heights, so new primitives and a new list are needed; a redraw
    // alone would replay the old shape.
    BuildDisplayList();
    Redraw();
}

void C3DView::OnViewAutoSpin() {
    if (m_nSpinTimer != 0)
        StopSpin();
    else
        StartSpin();
}

// Any running timer is killed first, so a repeated call restarts the 200 ms wait and leaves no
// second timer behind.
void C3DView::StartSpin() {
    if (m_nSpinTimer != 0)
        m_Timers.killTimer(m_nSpinTimer);
    m_nSpinTimer = m_Timers.setTimer(kSpinTimer, 200);
}

void C3DView::StopSpin() {
    if (m_nSpinTimer != 0)
        m_Timers.killTimer(m_nSpinTimer);
    m_nSpinTimer = 0;
}

// Treats the timer as a single shot: it is killed, the surface turns by 2 degrees, and a new 200
// ms wait starts, so slow steps do not pile up. At best that is 10 degrees a second, or 36 seconds
// a turn.
void C3DView::OnTimer(uintptr_t id) {
    if (id != kSpinTimer || m_nSpinTimer == 0)
        return;
    m_Timers.killTimer(m_nSpinTimer);
    AnglesInRange();
    m_fRotation += 2;
    Redraw();
    m_nSpinTimer = m_Timers.setTimer(kSpinTimer, 200);
}

void C3DView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    if (m_pGL->isValid())
        Redraw();
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
}

bool C3DView::event(QEvent* e) {
    if (e->type() == QEvent::Timer) {
        uintptr_t id = 0;
        // TimerTable translates Qt's timer event into the id given to setTimer. Timer events it
        // does not know go on to the base class.
        if (m_Timers.identify(static_cast<QTimerEvent*>(e), &id)) {
            OnTimer(id);
            return true;
        }
    }
    return CVAXOView::event(e);
}
