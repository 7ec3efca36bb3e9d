#include "CVunPlot.h"

#include "CDC.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace {
// floor(a / b) for b > 0.
long long floorDiv(long long a, long long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// ceil(a / b) for b > 0.
long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

// Combining rules of the shrinking renderers, in a form whose row accumulation is a plain element-wise
// operation: largest value, or smallest non-zero value (kept as v - 1 so that 0 becomes the largest).
struct MaxRule {
    static BYTE in(BYTE v) { return v; }
    static BYTE out(BYTE v) { return v; }
    static BYTE combine(BYTE a, BYTE b) { return a > b ? a : b; }
    static constexpr BYTE kEmpty = 0;
};
struct MinNonZeroRule {
    static BYTE in(BYTE v) { return static_cast<BYTE>(v - 1); }
    static BYTE out(BYTE v) { return static_cast<BYTE>(v + 1); }
    static BYTE combine(BYTE a, BYTE b) { return a < b ? a : b; }
    static constexpr BYTE kEmpty = 0xFF;
};

// One axis of a render: the window and visible starts, the scale (bitmap pixels against view cells)
// and whether it stretches (each pixel takes one cell) or shrinks (several cells meet in one pixel).
struct Axis {
    int w0, w1; // window pixels
    int v0, v1; // visible cells
    long long bitmap, view;
    bool stretch;

    // Shrinking: the pixel a cell falls on.
    int pixelOf(int cell) const { return w0 + static_cast<int>(floorDiv((cell - v0) * bitmap, view)); }
    // Stretching: the cell a pixel shows.
    int cellOf(int pixel) const { return v0 + static_cast<int>(floorDiv((pixel - w0) * view, bitmap)); }
    // First cell whose pixel is at or after p (shrinking).
    int firstCellAt(int p) const { return v0 + static_cast<int>(ceilDiv((p - w0) * view, bitmap)); }
    // First pixel whose cell is at or after c (stretching).
    int firstPixelAt(int c) const { return w0 + static_cast<int>(ceilDiv((c - v0) * bitmap, view)); }
};

template <class Rule> void accumulate(BYTE* acc, const BYTE* src, int n) {
    for (int i = 0; i < n; ++i)
        acc[i] = Rule::combine(acc[i], Rule::in(src[i]));
}

template <class Rule> void loadRow(BYTE* acc, const BYTE* src, int n) {
    for (int i = 0; i < n; ++i)
        acc[i] = Rule::in(src[i]);
}

struct RenderJob {
    const BYTE* data;
    int stride;
    BYTE* bits;
    int pitch;
    Axis x, y;
    int px0, px1, py0, py1;
};

// Shrinking across: the cells each pixel of [px0, px1) combines, counted from c0, as `passes` index
// rows: pass k names the run's k-th cell, or its last one when the run is shorter (combining a value
// twice changes nothing), so every pass is one branch-free sweep over the pixels.
struct PixelRuns {
    int passes = 0;
    std::vector<int> index; // passes x pixels

    PixelRuns(const Axis& x, int px0, int px1, int c0, int c1) {
        size_t pixels = static_cast<size_t>(px1 - px0);
        std::vector<int> start(pixels + 1, c1 - c0);
        int p = px0;
        for (int c = c0; c < c1; ++c) {
            int q = x.pixelOf(c);
            while (p <= q && p < px1)
                start[static_cast<size_t>(p++ - px0)] = c - c0;
        }
        for (size_t k = 0; k < pixels; ++k)
            passes = std::max(passes, start[k + 1] - start[k]);
        index.resize(static_cast<size_t>(passes) * pixels);
        for (int pass = 0; pass < passes; ++pass)
            for (size_t k = 0; k < pixels; ++k) {
                int last = std::max(start[k + 1] - 1, start[k]);
                index[static_cast<size_t>(pass) * pixels + k] = std::min(start[k] + pass, last);
            }
    }
};

// Writes one bitmap row from a row of combined values `acc` (covering cells from c0).
template <class Rule>
void emitRow(const RenderJob& j, BYTE* dst, const BYTE* acc, int c0, const std::vector<int>& srcOf,
             const PixelRuns* runs) {
    if (j.x.stretch) {
        for (int p = j.px0; p < j.px1; ++p) {
            int c = srcOf[static_cast<size_t>(p - j.px0)];
            if (c >= 0)
                dst[p] = Rule::out(acc[c - c0]);
        }
        return;
    }
    const size_t pixels = static_cast<size_t>(j.px1 - j.px0);
    BYTE* out = dst + j.px0;
    if (runs->passes == 0) {
        std::memset(out, Rule::out(Rule::kEmpty), pixels);
        return;
    }
    const int* first = runs->index.data();
    for (size_t k = 0; k < pixels; ++k)
        out[k] = acc[first[k]];
    for (int pass = 1; pass < runs->passes; ++pass) {
        const int* idx = first + static_cast<size_t>(pass) * pixels;
        for (size_t k = 0; k < pixels; ++k)
            out[k] = Rule::combine(out[k], acc[idx[k]]);
    }
    for (size_t k = 0; k < pixels; ++k)
        out[k] = Rule::out(out[k]);
}

template <class Rule>
void renderCombining(const RenderJob& j, int c0, int c1, const std::vector<int>& srcOf) {
    int n = c1 - c0;
    if (n <= 0)
        return;
    std::optional<PixelRuns> runs;
    if (!j.x.stretch)
        runs.emplace(j.x, j.px0, j.px1, c0, c1);
    const PixelRuns* runsPtr = runs ? &*runs : nullptr;
    std::vector<BYTE> acc(static_cast<size_t>(n));
    if (j.y.stretch) {
        int lastRow = -1;
        for (int p = j.py0; p < j.py1; ++p) {
            BYTE* dst = j.bits + static_cast<size_t>(p) * static_cast<size_t>(j.pitch);
            int r = j.y.cellOf(p);
            if (r < j.y.v0 || r >= j.y.v1)
                continue;
            if (r != lastRow) {
                loadRow<Rule>(acc.data(),
                              j.data + static_cast<size_t>(r) * static_cast<size_t>(j.stride) + c0, n);
                lastRow = r;
            }
            emitRow<Rule>(j, dst, acc.data(), c0, srcOf, runsPtr);
        }
        return;
    }
    int r0 = std::max(j.y.firstCellAt(j.py0), j.y.v0);
    int r1 = std::min(j.y.firstCellAt(j.py1), j.y.v1);
    int current = -1;
    for (int r = r0; r <= r1; ++r) {
        int p = r < r1 ? j.y.pixelOf(r) : -1;
        if (p != current && current >= 0)
            emitRow<Rule>(j, j.bits + static_cast<size_t>(current) * static_cast<size_t>(j.pitch), acc.data(),
                          c0, srcOf, runsPtr);
        if (r == r1)
            break;
        const BYTE* src = j.data + static_cast<size_t>(r) * static_cast<size_t>(j.stride) + c0;
        if (p != current) {
            loadRow<Rule>(acc.data(), src, n);
            current = p;
        } else {
            accumulate<Rule>(acc.data(), src, n);
        }
    }
}
} // namespace

CVunPlot::CVunPlot() = default;
CVunPlot::~CVunPlot() = default;

BOOL CVunPlot::AddColourTable(int count, const RGBQUAD* colours) {
    BITMAPINFO* info = GetBitmapInfoAddress();
    if (!info)
        return FALSE;
    count = std::clamp(count, 0, 256);
    for (int i = 0; i < count && colours; ++i) {
        info->bmiColors[i] = colours[i];
        info->bmiColors[i].rgbReserved = 0;
    }
    info->bmiHeader.biClrUsed = info->bmiHeader.biClrImportant = static_cast<DWORD>(count);
    return MakePaletteBMI();
}

BOOL CVunPlot::Create(unsigned char* data, int width, int height, CRect* window, VUNSTRETCH stretch,
                      int noClip) {
    m_stretch = stretch;
    m_noClip = noClip;
    m_data = data;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_view = m_visible = CRect(0, 0, m_width, m_height);
    CRect w = window ? *window : CRect();
    m_ox = w.left;
    m_oy = w.top;
    return SetSize(w.Width(), w.Height());
}

BOOL CVunPlot::SetSize(int width, int height) {
    if (height < 0)
        height = -height;
    m_window = CRect(0, 0, width, height);
    m_visible = m_view;
    m_refill = TRUE;
    return Resize(width, height);
}

BOOL CVunPlot::SetPlotAddrSize(unsigned char* data, int width, int height) {
    m_data = data;
    if (width > 0)
        m_width = width;
    if (height > 0)
        m_height = height;
    m_refill = TRUE;
    return TRUE;
}

void CVunPlot::GetOffset(int* x, int* y) const {
    if (x)
        *x = m_ox;
    if (y)
        *y = m_oy;
}

void CVunPlot::Remove(int left, int right, int top, int bottom) {
    if (!m_data)
        return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    if (right <= left || bottom <= top)
        return;
    for (int r = top; r < bottom; ++r)
        std::memset(m_data + static_cast<size_t>(r) * static_cast<size_t>(m_width) + left, 0,
                    static_cast<size_t>(right - left));
}

BOOL CVunPlot::ReverseVert() {
    if (!m_data || m_width <= 0 || m_height <= 0)
        return FALSE;
    size_t row = static_cast<size_t>(m_width);
    std::vector<unsigned char> copy;
    try {
        copy.assign(m_data, m_data + row * static_cast<size_t>(m_height));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    for (int r = 0; r < m_height; ++r)
        std::memcpy(m_data + static_cast<size_t>(r) * row,
                    copy.data() + static_cast<size_t>(m_height - 1 - r) * row, row);
    return TRUE;
}

unsigned char CVunPlot::GetValueAtPoint(const CPoint& cell) const {
    if (!m_data || cell.x < 0 || cell.y < 0 || cell.x >= m_width || cell.y >= m_height)
        return 0;
    return m_data[static_cast<size_t>(cell.y) * static_cast<size_t>(m_width) + static_cast<size_t>(cell.x)];
}

BOOL CVunPlot::SetViewRect(CRect* rect) {
    if (!rect)
        return FALSE;
    if (!m_noClip) {
        rect->left = std::max(rect->left, 0);
        rect->top = std::max(rect->top, 0);
        rect->right = std::min(rect->right, m_width);
        rect->bottom = std::min(rect->bottom, m_height);
    }
    if (*rect == m_view)
        return FALSE;
    m_view = m_visible = *rect;
    m_window = CRect(0, 0, DibWidth(), DibHeight());
    m_refill = TRUE;
    return TRUE;
}

namespace {
int scrollStep(int percent, int size) {
    int step = static_cast<int>(static_cast<long long>(percent) * size / 100);
    if (step == 0)
        step = percent > 0 ? 1 : -1;
    return step;
}
} // namespace

BOOL CVunPlot::ScrollHorz(int percent) {
    CRect v = m_view;
    int step = scrollStep(percent, v.Width());
    v.left += step;
    v.right += step;
    if (!m_noClip) {
        if (v.right > m_width) {
            v.left -= v.right - m_width;
            v.right = m_width;
        }
        if (v.left < 0) {
            v.right -= v.left;
            v.left = 0;
        }
    }
    return CVunPlot::SetViewRect(&v);
}

BOOL CVunPlot::ScrollVert(int percent) {
    CRect v = m_view;
    int step = scrollStep(percent, v.Height());
    v.top += step;
    v.bottom += step;
    if (!m_noClip) {
        if (v.bottom > m_height) {
            v.top -= v.bottom - m_height;
            v.bottom = m_height;
        }
        if (v.top < 0) {
            v.bottom -= v.top;
            v.top = 0;
        }
    }
    return CVunPlot::SetViewRect(&v);
}

BOOL CVunPlot::IsVisible(const CPoint& cell) const {
    return cell.x >= m_visible.left && cell.x < m_visible.right && cell.y >= m_visible.top &&
           cell.y < m_visible.bottom;
}

int CVunPlot::mapScreenX(int sx) const {
    return m_view.left +
           static_cast<int>(static_cast<long long>(sx - m_ox) * m_view.Width() / m_window.Width());
}

int CVunPlot::mapScreenY(int sy) const {
    return m_view.top +
           static_cast<int>(static_cast<long long>(sy - m_oy) * m_view.Height() / m_window.Height());
}

bool CVunPlot::hasScale() const {
    return m_window.Width() > 0 && m_window.Height() > 0 && m_view.Width() > 0 && m_view.Height() > 0;
}

BOOL CVunPlot::ScrnToData(const CPoint* screen, CPoint* cell) const {
    if (!screen || !cell || !hasScale())
        return FALSE;
    cell->x = mapScreenX(screen->x);
    cell->y = mapScreenY(screen->y);
    return IsVisible(*cell);
}

BOOL CVunPlot::ScrnToData(const CRect* screen, CRect* cells) const {
    if (!screen || !cells || !hasScale())
        return FALSE;
    *cells = CRect(mapScreenX(screen->left), mapScreenY(screen->top), mapScreenX(screen->right),
                   mapScreenY(screen->bottom));
    return cells->left >= m_visible.left && cells->right < m_visible.right && cells->top >= m_visible.top &&
           cells->bottom < m_visible.bottom;
}

BOOL CVunPlot::ScrnToData(const CRect* screen, CFloatRect* cells) const {
    if (!screen || !cells || !hasScale())
        return FALSE;
    float kx = static_cast<float>(m_view.Width()) / static_cast<float>(m_window.Width());
    float ky = static_cast<float>(m_view.Height()) / static_cast<float>(m_window.Height());
    cells->left = m_view.left + (screen->left - m_ox) * kx;
    cells->right = m_view.left + (screen->right - m_ox) * kx;
    cells->top = m_view.top + (screen->top - m_oy) * ky;
    cells->bottom = m_view.top + (screen->bottom - m_oy) * ky;
    return cells->left >= m_visible.left && cells->right < m_visible.right && cells->top >= m_visible.top &&
           cells->bottom < m_visible.bottom;
}

BOOL CVunPlot::DibToData(const CPoint* pixel, CPoint* cell) const {
    if (!pixel || !cell)
        return FALSE;
    CPoint screen(pixel->x + m_ox, pixel->y + m_oy);
    return ScrnToData(&screen, cell);
}

void CVunPlot::DataToScrn(const CRect* cells, CRect* screen) const {
    if (!cells || !screen)
        return;
    if (!hasScale()) {
        *screen = CRect(m_ox, m_oy, m_ox, m_oy);
        return;
    }
    long long wb = m_window.Width(), hb = m_window.Height(), wv = m_view.Width(), hv = m_view.Height();
    CRect r((cells->left - m_view.left) * wb / wv + m_ox, (cells->top - m_view.top) * hb / hv + m_oy,
            (cells->right - m_view.left) * wb / wv + m_ox, (cells->bottom - m_view.top) * hb / hv + m_oy);
    // Edge fix-up: the first pixel must show the first cell, and the far edge stays past the last one.
    if (mapScreenX(r.left) < cells->left)
        ++r.left;
    if (mapScreenY(r.top) < cells->top)
        ++r.top;
    if (mapScreenX(r.right) == cells->right - 1)
        ++r.right;
    if (mapScreenY(r.bottom) == cells->bottom - 1)
        ++r.bottom;
    *screen = r;
}

void CVunPlot::DataToScrn(const CPoint* cell, CRect* screen) const {
    if (!cell)
        return;
    CRect cells(cell->x, cell->y, cell->x + 1, cell->y + 1);
    DataToScrn(&cells, screen);
}

void CVunPlot::DataToScrn(const CFloatRect* cells, CRect* screen) const {
    if (!cells || !screen)
        return;
    if (!hasScale()) {
        *screen = CRect(m_ox, m_oy, m_ox, m_oy);
        return;
    }
    float wb = static_cast<float>(m_window.Width());
    float hb = static_cast<float>(m_window.Height());
    if (GetYUp())
        hb = -hb;
    float wv = static_cast<float>(m_view.Width()), hv = static_cast<float>(m_view.Height());
    screen->left = static_cast<int>((cells->left - m_view.left) * wb / wv) + m_ox;
    screen->right = static_cast<int>((cells->right - m_view.left) * wb / wv) + m_ox;
    screen->top = static_cast<int>((cells->top - m_view.top) * hb / hv) + m_oy;
    screen->bottom = static_cast<int>((cells->bottom - m_view.top) * hb / hv) + m_oy;
}

void CVunPlot::DataToDib(const CPoint* cell, CRect* pixels) const {
    if (!pixels)
        return;
    DataToScrn(cell, pixels);
    pixels->left -= m_ox;
    pixels->right -= m_ox;
    pixels->top -= m_oy;
    pixels->bottom -= m_oy;
}

void CVunPlot::Draw(CDC* dc) {
    if (m_refill && m_data)
        FillPlot();
    CVunDIB::Draw(dc, m_ox, m_oy);
}

void CVunPlot::Draw(CDC* dc, int x, int y) {
    SetOffset(x, y);
    Draw(dc);
}

int CVunPlot::chooseRenderer() const {
    return (m_window.Width() >= m_visible.Width() ? 1 : 0) +
           (m_window.Height() >= m_visible.Height() ? 2 : 0);
}

void CVunPlot::runRenderer(int index) {
    switch (index) {
    case 0:
        auto_scale_0();
        break;
    case 1:
        auto_scale_1();
        break;
    case 2:
        auto_scale_2();
        break;
    default:
        auto_scale_3();
        break;
    }
}

namespace {
// With the no-clip flag the view may reach past the data: narrow the window and the visible cells to
// where the data lies. Returns false when no data is in view.
bool narrowToData(CRect& window, CRect& visible, const CRect& view, int bitmapW, int bitmapH, int width,
                  int height) {
    long long wv = view.Width(), hv = view.Height();
    if (wv <= 0 || hv <= 0)
        return false;
    int x0 = static_cast<int>(floorDiv((0LL - view.left) * bitmapW, wv));
    int x1 = static_cast<int>(floorDiv((static_cast<long long>(width) - view.left) * bitmapW, wv));
    int y0 = static_cast<int>(floorDiv((0LL - view.top) * bitmapH, hv));
    int y1 = static_cast<int>(floorDiv((static_cast<long long>(height) - view.top) * bitmapH, hv));
    if (x0 > window.left) {
        window.left = x0;
        visible.left = 0;
    }
    if (y0 > window.top) {
        window.top = y0;
        visible.top = 0;
    }
    if (x1 < window.right) {
        window.right = x1;
        visible.right = width;
    }
    if (y1 < window.bottom) {
        window.bottom = y1;
        visible.bottom = height;
    }
    // A view that only just reaches past the data may not move the window; the cells stay in the data.
    visible.left = std::max(visible.left, 0);
    visible.top = std::max(visible.top, 0);
    visible.right = std::min(visible.right, width);
    visible.bottom = std::min(visible.bottom, height);
    return !visible.IsRectEmpty() && !window.IsRectEmpty();
}
} // namespace

void CVunPlot::FillPlot() {
    CRect savedWindow = m_window, savedVisible = m_visible;
    bool ok = m_data && m_width > 0 && m_height > 0 && GetBitsAddress() && hasScale();
    if (ok && m_noClip) {
        Fill();
        ok = narrowToData(m_window, m_visible, m_view, DibWidth(), DibHeight(), m_width, m_height);
    }
    if (!ok) {
        // Nothing visible: an empty view, an empty window or no data.
        if (GetBitsAddress() && !m_noClip)
            Fill(0);
        m_window = savedWindow;
        m_visible = savedVisible;
        m_refill = FALSE;
        return;
    }
    m_partial = false;
    m_px0 = m_window.left;
    m_px1 = m_window.right;
    m_py0 = m_window.top;
    m_py1 = m_window.bottom;
    runRenderer(chooseRenderer());
    m_window = savedWindow;
    m_visible = savedVisible;
    m_refill = FALSE;
}

void CVunPlot::FillPartialPlot(CRect& cells) {
    cells.left = std::max(cells.left, 0);
    cells.top = std::max(cells.top, 0);
    cells.right = std::min(cells.right, m_visible.right);
    cells.bottom = std::min(cells.bottom, m_visible.bottom);
    if (!m_data || m_width <= 0 || m_height <= 0 || !GetBitsAddress() || !hasScale() || cells.IsRectEmpty())
        return;
    CRect savedWindow = m_window, savedVisible = m_visible;
    if (m_noClip && !narrowToData(m_window, m_visible, m_view, DibWidth(), DibHeight(), m_width, m_height)) {
        m_window = savedWindow;
        m_visible = savedVisible;
        return;
    }
    int index = chooseRenderer();
    Axis x{m_window.left, m_window.right, m_visible.left,  m_visible.right,
           DibWidth(),    m_view.Width(), (index & 1) != 0};
    Axis y{m_window.top, m_window.bottom, m_visible.top,   m_visible.bottom,
           DibHeight(),  m_view.Height(), (index & 2) != 0};
    int c0 = std::max(cells.left, m_visible.left), c1 = std::min(cells.right, m_visible.right);
    int r0 = std::max(cells.top, m_visible.top), r1 = std::min(cells.bottom, m_visible.bottom);
    if (c1 > c0 && r1 > r0) {
        // The pixels that show these cells; a shrunk pixel is rendered whole from every cell it shows.
        m_px0 = x.stretch ? x.firstPixelAt(c0) : x.pixelOf(c0);
        m_px1 = x.stretch ? x.firstPixelAt(c1) : x.pixelOf(c1 - 1) + 1;
        m_py0 = y.stretch ? y.firstPixelAt(r0) : y.pixelOf(r0);
        m_py1 = y.stretch ? y.firstPixelAt(r1) : y.pixelOf(r1 - 1) + 1;
        m_px0 = std::max(m_px0, m_window.left);
        m_py0 = std::max(m_py0, m_window.top);
        m_px1 = std::min(m_px1, m_window.right);
        m_py1 = std::min(m_py1, m_window.bottom);
        if (m_px1 > m_px0 && m_py1 > m_py0) {
            m_partial = true;
            runRenderer(index);
            m_partial = false;
        }
    }
    m_window = savedWindow;
    m_visible = savedVisible;
}

void CVunPlot::auto_scale_0() {
    renderPixels(m_px0, m_px1, m_py0, m_py1);
}
void CVunPlot::auto_scale_1() {
    renderPixels(m_px0, m_px1, m_py0, m_py1);
}
void CVunPlot::auto_scale_2() {
    renderPixels(m_px0, m_px1, m_py0, m_py1);
}
void CVunPlot::auto_scale_3() {
    renderPixels(m_px0, m_px1, m_py0, m_py1);
}

void CVunPlot::renderPixels(int px0, int px1, int py0, int py1) {
    BYTE* bits = GetBitsAddress();
    if (!bits || !m_data || !hasScale())
        return;
    int index = chooseRenderer();
    RenderJob j{m_data,
                m_width,
                bits,
                BytesPerLine(),
                Axis{m_window.left, m_window.right, m_visible.left, m_visible.right, DibWidth(),
                     m_view.Width(), (index & 1) != 0},
                Axis{m_window.top, m_window.bottom, m_visible.top, m_visible.bottom, DibHeight(),
                     m_view.Height(), (index & 2) != 0},
                std::max(px0, 0),
                std::min(px1, DibWidth()),
                std::max(py0, 0),
                std::min(py1, DibHeight())};
    if (j.px1 <= j.px0 || j.py1 <= j.py0)
        return;
    // Every row the renderer enters starts blank over its part of the window.
    for (int p = j.py0; p < j.py1; ++p)
        std::memset(bits + static_cast<size_t>(p) * static_cast<size_t>(j.pitch) + j.px0, 0,
                    static_cast<size_t>(j.px1 - j.px0));

    // The cells that feed this pixel range across.
    std::vector<int> srcOf;
    int c0, c1;
    if (j.x.stretch) {
        srcOf.resize(static_cast<size_t>(j.px1 - j.px0), -1);
        c0 = j.x.v1;
        c1 = j.x.v0;
        for (int p = j.px0; p < j.px1; ++p) {
            int c = j.x.cellOf(p);
            if (c >= j.x.v0 && c < j.x.v1) {
                srcOf[static_cast<size_t>(p - j.px0)] = c;
                c0 = std::min(c0, c);
                c1 = std::max(c1, c + 1);
            }
        }
    } else {
        c0 = std::max(j.x.firstCellAt(j.px0), j.x.v0);
        c1 = std::min(j.x.firstCellAt(j.px1), j.x.v1);
    }
    if (c1 <= c0)
        return;

    if (j.x.stretch && j.y.stretch) {
        // Each pixel takes its cell's value; no combining.
        int lastRow = -1;
        BYTE* lastDst = nullptr;
        for (int p = j.py0; p < j.py1; ++p) {
            int r = j.y.cellOf(p);
            if (r < j.y.v0 || r >= j.y.v1)
                continue;
            BYTE* dst = bits + static_cast<size_t>(p) * static_cast<size_t>(j.pitch);
            if (r == lastRow && lastDst) {
                std::memcpy(dst + j.px0, lastDst + j.px0, static_cast<size_t>(j.px1 - j.px0));
                continue;
            }
            const BYTE* src = m_data + static_cast<size_t>(r) * static_cast<size_t>(m_width);
            for (int q = j.px0; q < j.px1; ++q) {
                int c = srcOf[static_cast<size_t>(q - j.px0)];
                if (c >= 0)
                    dst[q] = src[c];
            }
            lastRow = r;
            lastDst = dst;
        }
        return;
    }
    if (m_stretch == 0 || m_stretch == 2)
        renderCombining<MaxRule>(j, c0, c1, srcOf);
    else if (m_stretch == 1)
        renderCombining<MinNonZeroRule>(j, c0, c1, srcOf);
    // Any other stretch mode leaves shrunk areas blank.
}
