#pragma once
// C3DView: the 3-D surface view (3-D template). It draws its document's point grid as a lit OpenGL
// surface or a white wire frame that the operator tilts, rotates, zooms, pans and lets spin. A scan
// view creates the window (Open3DWindow), fills the document's grid, sets the grid size, extents and
// distance here and builds the display list.
#include "shell/C3DDisplayList.h"
#include "shell/CVAXOView.h"
#include "shell/ViewCommandIds.h"

#include "platform/TimerTable.h"

#include <QRecursiveMutex>

#include <memory>

class C3DDoc;
class C3DGLWidget;

// The view's commands.
constexpr UINT ID_VIEW_TILT_FORWARD = 32994;
constexpr UINT ID_VIEW_TILT_BACKWARD = 32995;
constexpr UINT ID_VIEW_FILLED = 32996;
constexpr UINT ID_VIEW_ROTATE_LEFT = 33004;
constexpr UINT ID_VIEW_ROTATE_RIGHT = 33005;
constexpr UINT ID_VIEW_PAN_LEFT = 33006;
constexpr UINT ID_VIEW_PAN_RIGHT = 33007;
constexpr UINT ID_VIEW_PAN_UP = 33008;
constexpr UINT ID_VIEW_PAN_DOWN = 33009;
constexpr UINT ID_VIEW_AUTO_SPIN = 33014;
// The auto-spin timer.
constexpr uintptr_t kSpinTimer = 111;

class C3DView : public CVAXOView {
public:
    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    // The template's view factory: a view whose OpenGL set-up works, else null after the failure's
    // message ("ChoosePixelFormat::Error", "SetPixelFormat::Error", "wglCreateContext::Error" or
    // "wglMakeCurrent::Error").
    static View* CreateView();
    // A new 3-D window from the application's 3-D template; its view, or null when none opened.
    static C3DView* Open3DWindow();
    // The OpenGL set-up of the window: 0, or -1 after one of the failure messages.
    int OnCreate();

    C3DDoc* GetDocument3D() const;

    // The creator's settings: points per row and rows, the surface's size along x, y, z (the distance
    // becomes -1.5 x the z extent), the wire frame instead of a lit surface.
    void SetGridSize(int width, int height);
    void SetExtents(float x, float y, float z);
    void SetDistance(float distance) { m_fDistance = distance; }
    void SetWireFrame(BOOL on) { m_bWireFrame = on; }
    // Compiles display list 1 from the document's grid (at once when the window's context exists, else
    // when it is first drawn).
    void BuildDisplayList();
    // What display list 1 holds.
    const std::vector<C3DPrimitive>& GetPrimitives() const { return m_Primitives; }

    void OnViewRotateLeft();
    void OnViewRotateRight();
    void OnViewTiltBackward();
    void OnViewTiltForward();
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewPanLeft();
    void OnViewPanRight();
    void OnViewPanUp();
    void OnViewPanDown();
    void OnViewFilled();
    void OnViewAutoSpin();
    // One step of the spin timer (other timers are ignored).
    void OnTimer(uintptr_t id);
    void StartSpin();
    void StopSpin();
    BOOL IsSpinning() const { return m_nSpinTimer != 0 ? TRUE : FALSE; }

    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;
    void OnDraw(QPainter* painter) override;
    // The picture of the window as drawn last (opaque), or a null image when it has no context.
    QImage GrabSurface();

    float GetTilt() const { return m_fTilt; }
    float GetRotation() const { return m_fRotation; }
    void SetAngles(float tilt, float rotation) {
        m_fTilt = tilt;
        m_fRotation = rotation;
    }
    float GetDistance() const { return m_fDistance; }
    float GetPanX() const { return m_fPanX; }
    float GetPanY() const { return m_fPanY; }
    BOOL IsFlat() const { return m_bFlat; }
    int GetGridWidth() const { return m_nGridWidth; }
    int GetGridHeight() const { return m_nGridHeight; }

protected:
    bool event(QEvent* e) override;

private:
    friend class C3DGLWidget;
    // The GL widget's calls, with its context current.
    void InitGL();
    void ResizeGL(int w, int h);
    void PaintGL();
    void CompileList();
    void SetUpLighting();
    void AnglesInRange();
    void Redraw();

    uintptr_t m_nSpinTimer = 0;
    BOOL m_bDrawing = FALSE;
    BOOL m_bFlat = FALSE;
    COLORREF m_crBackground = 0xFFFFFF;
    float m_fTilt = 35;
    float m_fRotation = 20;
    float m_fFov = 45;
    float m_fExtentX = 0;
    float m_fExtentY = 0;
    float m_fExtentZ = 0;
    float m_fPanX = 0;
    float m_fPanY = 0;
    float m_fDistance = 0;
    unsigned m_nPolygonMode;
    bool m_bQuads = true;
    int m_nGridWidth = 0;
    int m_nGridHeight = 0;
    int m_nLightX = 50;
    int m_nLightY = 80;
    int m_nLightZ = 100;
    int m_nLightAmbient = 15;
    int m_nLightDiffuse = 70;
    int m_nLightSpecular = 0;
    int m_nMaterialAmbient = 0;
    int m_nMaterialDiffuse = 0;
    int m_nMaterialSpecular = 0;
    int m_nMaterialShininess = 0;
    int m_nMaterialEmission = 0;
    BOOL m_bWireFrame = FALSE;
    QRecursiveMutex m_Lock;
    std::vector<C3DPrimitive> m_Primitives;
    bool m_bListBuilt = false;
    bool m_bListDirty = false;
    C3DGLWidget* m_pGL = nullptr;
    TimerTable m_Timers{this};
};
