#include "CVunPlot.h"

#include "CDC.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace {
// floor(a / b) for b > 0.
long long floorDiv(long long a, long long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// ceil(a / b) for b > 0.
long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

// Combining rules of the shrinking renderers, in a form whose accumulation is a plain element-wise
// operation: largest value, or smallest non-zero value (kept as v - 1 so that 0 becomes the largest).
// Both are idempotent: combining a value twice changes nothing, so runs may overlap.
struct MaxRule {
    static BYTE in(BYTE v) { return v; }
    static BYTE out(BYTE v) { return v; }
    static BYTE combine(BYTE a, BYTE b) { return a > b ? a : b; }
    static constexpr BYTE kEmpty = 0;
#if defined(__SSE2__)
    static __m128i in(__m128i v) {
        return v;
    }
    static __m128i out(__m128i v) {
        return v;
    }
    static __m128i combine(__m128i a, __m128i b) {
        return _mm_max_epu8(a, b);
    }
#endif
};
struct MinNonZeroRule {
    static BYTE in(BYTE v) { return static_cast<BYTE>(v - 1); }
    static BYTE out(BYTE v) { return static_cast<BYTE>(v + 1); }
    static BYTE combine(BYTE a, BYTE b) { return a < b ? a : b; }
    static constexpr BYTE kEmpty = 0xFF;
#if defined(__SSE2__)
    static __m128i in(__m128i v) {
        return _mm_add_epi8(v, _mm_set1_epi8(-1));
    }
    static __m128i out(__m128i v) {
        return _mm_sub_epi8(v, _mm_set1_epi8(-1));
    }
    static __m128i combine(__m128i a, __m128i b) {
        return _mm_min_epu8(a, b);
    }
#endif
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

#if defined(__SSE2__)
__m128i load16(const BYTE* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store16(BYTE* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
#endif

// acc[i] = in(row 0) combined with in(row 1) ... in(row K - 1) at i, rows `stride` apart from src; with
// Fresh false the old acc[i] is combined in as well. Several rows per sweep keep the data streams
// going while acc stays in the cache.
template <class Rule, int K, bool Fresh> void combineRows(BYTE* acc, const BYTE* src, size_t stride, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i v = Rule::in(load16(src + i));
        for (int k = 1; k < K; ++k)
            v = Rule::combine(v, Rule::in(load16(src + static_cast<size_t>(k) * stride + i)));
        if constexpr (!Fresh)
            v = Rule::combine(v, load16(acc + i));
        store16(acc + i, v);
    }
#endif
    for (; i < n; ++i) {
        BYTE v = Rule::in(src[i]);
        for (int k = 1; k < K; ++k)
            v = Rule::combine(v, Rule::in(src[static_cast<size_t>(k) * stride + i]));
        if constexpr (!Fresh)
            v = Rule::combine(v, acc[i]);
        acc[i] = v;
    }
}

// acc[0, n) = the combination of `rows` (>= 1) data rows from src, `stride` apart.
template <class Rule> void combineBlock(BYTE* acc, const BYTE* src, size_t stride, int rows, int n) {
    using Sweep = void (*)(BYTE*, const BYTE*, size_t, int);
    static constexpr Sweep kFirst[] = {combineRows<Rule, 1, true>, combineRows<Rule, 2, true>,
                                       combineRows<Rule, 3, true>, combineRows<Rule, 4, true>};
    static constexpr Sweep kMore[] = {combineRows<Rule, 1, false>, combineRows<Rule, 2, false>,
                                      combineRows<Rule, 3, false>, combineRows<Rule, 4, false>};
    int k = std::min(rows, 4);
    kFirst[k - 1](acc, src, stride, n);
    for (int done = k; done < rows; done += k) {
        k = std::min(rows - done, 4);
        kMore[k - 1](acc, src + static_cast<size_t>(done) * stride, stride, n);
    }
}

// dst[i] = a[i] combined with b[i] for i in [0, n).
template <class Rule> void combineInto(BYTE* dst, const BYTE* a, const BYTE* b, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
        store16(dst + i, Rule::combine(load16(a + i), load16(b + i)));
#endif
    for (; i < n; ++i)
        dst[i] = Rule::combine(a[i], b[i]);
}

struct RenderJob {
    const BYTE* data;
    int stride;
    BYTE* bits;
    int pitch;
    Axis x, y;
    int px0, px1, py0, py1;
};

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define VUN_BYTE_SHUFFLE 1
// Byte shuffles need SSSE3, which the x86-64 baseline lacks: the shuffling pixel renderer is compiled
// for it and only used when the processor has it.
bool hasByteShuffle() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

// Shrinking across: pixel k of [px0, px1) combines a run of cells, counted from c0. A row of combined
// values is expanded into levels: level j holds at i the combination of the 2^j values from i. A run of
// L cells, 2^j <= L <= 2^(j+1), is then the combination of two level-j entries, for the 2^j cells at each
// of its ends (they may overlap, which changes nothing), so every pixel costs two look-ups. When all
// runs allow it, every pixel uses the same level, so neighbouring pixels look up neighbouring entries.
struct PixelRuns {
    size_t cells = 0;                 // values per level
    int levels = 0;                   // 0 when no pixel has a cell
    std::vector<unsigned> head, tail; // per pixel: offsets of the two entries in the level table

#if defined(VUN_BYTE_SHUFFLE)
    // Pixels whose entries lie within 16 bytes of the table, rendered with one load and two shuffles.
    struct Group {
        alignas(16) BYTE heads[16]; // positions of the pixels' head entries in the 16 bytes
        alignas(16) BYTE tails[16];
        unsigned offset; // of the 16 bytes
        unsigned first;  // pixel
        unsigned count;  // pixels, 1 to 16
    };
    std::vector<Group> groups;
#endif

    PixelRuns(const Axis& x, int px0, int px1, int c0, int c1) : cells(static_cast<size_t>(c1 - c0)) {
        size_t pixels = static_cast<size_t>(px1 - px0);
        // start[k]: the first cell at or after pixel px0 + k, within [c0, c1].
        std::vector<int> start(pixels + 1, c1 - c0);
        for (size_t k = 0; k < pixels; ++k)
            start[k] = std::clamp(x.firstCellAt(px0 + static_cast<int>(k)), c0, c1) - c0;
        int longest = 0, shortest = c1 - c0;
        for (size_t k = 0; k < pixels; ++k) {
            int len = start[k + 1] - start[k];
            longest = std::max(longest, len);
            shortest = std::min(shortest, std::max(len, 1));
        }
        if (longest == 0)
            return;
        auto levelOf = [](int len) { return std::bit_width(static_cast<unsigned>(len)) - 1; };
        int common = levelOf(shortest);
        bool shared = longest <= (2 << common);
        head.resize(pixels);
        tail.resize(pixels);
        const int last = c1 - c0 - 1;
        for (size_t k = 0; k < pixels; ++k) {
            // A pixel without cells of its own shows the next cell.
            int first = std::min(start[k], last);
            int len = std::max(start[k + 1] - start[k], 1);
            int level = shared ? common : levelOf(len);
            size_t base = static_cast<size_t>(level) * cells;
            head[k] = static_cast<unsigned>(base + static_cast<size_t>(first));
            tail[k] = static_cast<unsigned>(base + static_cast<size_t>(first + len - (1 << level)));
            levels = std::max(levels, level + 1);
        }
#if defined(VUN_BYTE_SHUFFLE)
        if (hasByteShuffle())
            groupPixels();
#endif
    }
    // Bytes of the level table, with room for a 16-byte load at any entry.
    size_t tableSize() const {
        return static_cast<size_t>(std::max(levels, 1)) * cells + 16;
    }

    // Expands level 0 (table[0, cells), the combined row) into the higher levels.
    template <class Rule> void expand(BYTE* table) const {
        for (int level = 1; level < levels; ++level) {
            size_t half = size_t{1} << (level - 1);
            const BYTE* below = table + static_cast<size_t>(level - 1) * cells;
            combineInto<Rule>(table + static_cast<size_t>(level) * cells, below, below + half,
                              cells - 2 * half + 1);
        }
    }

    // out[k] = the combination of pixel k's run, from an expanded table.
    template <class Rule> void render(BYTE* out, const BYTE* table) const {
#if defined(VUN_BYTE_SHUFFLE)
        if (!groups.empty())
            return renderGroups<Rule>(out, table);
#endif
        const size_t pixels = head.size();
        auto pixel = [&](size_t k) { return Rule::out(Rule::combine(table[head[k]], table[tail[k]])); };
        size_t k = 0;
        // Eight pixels gathered before one store run faster than single-byte stores.
        for (; k + 8 <= pixels; k += 8) {
            BYTE eight[8];
            for (size_t q = 0; q < 8; ++q)
                eight[q] = pixel(k + q);
            std::memcpy(out + k, eight, 8);
        }
        for (; k < pixels; ++k)
            out[k] = pixel(k);
    }

#if defined(VUN_BYTE_SHUFFLE)
private:
    void groupPixels() {
        const size_t pixels = head.size();
        for (size_t k = 0; k < pixels;) {
            Group g{};
            g.offset = head[k];
            g.first = static_cast<unsigned>(k);
            while (g.count < 16 && k < pixels && head[k] >= g.offset && tail[k] < g.offset + 16) {
                g.heads[g.count] = static_cast<BYTE>(head[k] - g.offset);
                g.tails[g.count] = static_cast<BYTE>(tail[k] - g.offset);
                ++g.count;
                ++k;
            }
            // Wide runs leave one pixel per group at best: plain look-ups are as quick.
            if (g.count == 0 || groups.size() * 2 > pixels) {
                groups.clear();
                return;
            }
            groups.push_back(g);
        }
        if (groups.size() * 2 > pixels)
            groups.clear();
    }

    template <class Rule>
    __attribute__((target("ssse3"))) void renderGroups(BYTE* out, const BYTE* table) const {
        const size_t pixels = head.size();
        for (const Group& g : groups) {
            __m128i window = load16(table + g.offset);
            __m128i heads = _mm_load_si128(reinterpret_cast<const __m128i*>(g.heads));
            __m128i tails = _mm_load_si128(reinterpret_cast<const __m128i*>(g.tails));
            __m128i v =
                Rule::out(Rule::combine(_mm_shuffle_epi8(window, heads), _mm_shuffle_epi8(window, tails)));
            // The bytes past the group's pixels are rewritten by the groups that follow; past the
            // row's end they must not be written.
            if (g.first + 16 <= pixels) {
                store16(out + g.first, v);
            } else {
                alignas(16) BYTE rest[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(rest), v);
                std::memcpy(out + g.first, rest, g.count);
            }
        }
    }
#endif
};

// Writes one bitmap row from a row of combined values `acc` (covering cells from c0; when shrinking
// across, acc is the level table of `runs` and its higher levels are overwritten).
template <class Rule>
void emitRow(const RenderJob& j, BYTE* dst, BYTE* acc, int c0, const std::vector<int>& srcOf,
             const PixelRuns* runs) {
    if (j.x.stretch) {
        for (int p = j.px0; p < j.px1; ++p) {
            int c = srcOf[static_cast<size_t>(p - j.px0)];
            if (c >= 0)
                dst[p] = Rule::out(acc[c - c0]);
        }
        return;
    }
    BYTE* out = dst + j.px0;
    if (runs->levels == 0) {
        std::memset(out, Rule::out(Rule::kEmpty), static_cast<size_t>(j.px1 - j.px0));
        return;
    }
    runs->expand<Rule>(acc);
    runs->render<Rule>(out, acc);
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
    std::vector<BYTE> acc(runs ? runs->tableSize() : static_cast<size_t>(n));
    const size_t stride = static_cast<size_t>(j.stride);
    const BYTE* data = j.data + c0;
    auto bitmapRow = [&](int p) { return j.bits + static_cast<size_t>(p) * static_cast<size_t>(j.pitch); };
    if (j.y.stretch) {
        int lastRow = -1;
        const BYTE* lastDst = nullptr;
        for (int p = j.py0; p < j.py1; ++p) {
            BYTE* dst = bitmapRow(p);
            int r = j.y.cellOf(p);
            if (r < j.y.v0 || r >= j.y.v1)
                continue;
            if (r == lastRow && lastDst) {
                // The same data row gives the same pixels.
                std::memcpy(dst + j.px0, lastDst + j.px0, static_cast<size_t>(j.px1 - j.px0));
                continue;
            }
            combineBlock<Rule>(acc.data(), data + static_cast<size_t>(r) * stride, stride, 1, n);
            emitRow<Rule>(j, dst, acc.data(), c0, srcOf, runsPtr);
            lastRow = r;
            lastDst = dst;
        }
        return;
    }
    // Shrinking down: each bitmap row combines the run of data rows that falls on it.
    int r0 = std::max(j.y.firstCellAt(j.py0), j.y.v0);
    int r1 = std::min(j.y.firstCellAt(j.py1), j.y.v1);
    for (int r = r0; r < r1;) {
        int p = j.y.pixelOf(r);
        int next = std::clamp(j.y.firstCellAt(p + 1), r + 1, r1);
        combineBlock<Rule>(acc.data(), data + static_cast<size_t>(r) * stride, stride, next - r, n);
        emitRow<Rule>(j, bitmapRow(p), acc.data(), c0, srcOf, runsPtr);
        r = next;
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
