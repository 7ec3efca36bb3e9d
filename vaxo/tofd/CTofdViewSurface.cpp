// The TOFD view's 3-D surface: the visible B-scan as a grid of sample heights in a 3-D window.
#include "CTofdView.h"

#include "CTofdDoc.h"

#include "shell/C3DDoc.h"
#include "shell/C3DView.h"

#include "platform/MessageBox.h"

#include <algorithm>

constexpr UINT ID_TOFD_3D_SURFACE = 32990;

void CTofdView::registerSurfaceCommands() {
    onCommand(ID_TOFD_3D_SURFACE, [this] {
        if (!HasScanThread())
            On3DSurfacePlot();
    });
}

void CTofdView::On3DSurfacePlot() {
    CTofdDoc* doc = GetDocument();
    if (!doc || !hasScan())
        return;
    // No window could be made (no 3-D template or no OpenGL): nothing more to do.
    C3DView* view = C3DView::Open3DWindow();
    C3DDoc* surface = view ? view->GetDocument3D() : nullptr;
    if (!surface)
        return;
    surface->SetModified(FALSE, FALSE);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const CRect v = visibleDataRect();
    const int w = std::max(v.Width(), 0), h = std::max(v.Height(), 0);
    view->SetGridSize(w, h);
    view->SetWireFrame(TRUE);
    if (!surface->SetGridSize(w, h) || surface->GetPoints().size() < size_t(w) * size_t(h) || w == 0 || h == 0) {
        messageBox(QStringLiteral("Can not allocate the data"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const float hx = float(w - 1) / 2.0f, hy = float(h - 1) / 2.0f, z = (hx + hy) / 2.0f;
    view->SetExtents(float(w), z, float(h));
    view->SetDistance(-1.5f * float(h));
    const int n = m_pTofd->m_NumSamples;
    size_t k = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            C3DPoint& p = surface->GetPoints()[k++];
            const int sample = m_pTofd->m_pData[int64_t(v.left + col) * n + (v.top + row)];
            p.x = float(col) - hx;
            // Samples -128 ... 127 stand from -z/2 to about +z/2.
            p.y = float(sample + 128) * z / 255.0f - z / 2.0f;
            p.z = float(row) - hy;
            p.colour = 0;
        }
    QString title = doc->GetTitle();
    surface->SetTitle(QStringLiteral("%1 - 3-D").arg(title.remove(QLatin1Char('*'))));
    view->BuildDisplayList();
}
