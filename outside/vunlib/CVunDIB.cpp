/*
 * Keeps an 8-bit bitmap as one byte vector of padded rows, with a header and colour table
 * allocated on first need. Resize, Expand and Crop change the pixels and the recorded size
 * together, so the stride computed from the width always fits the buffer. The colour table exists
 * twice: as RGBQUADs in the header, and as the Qt list that Image and so Draw use.
 * MakePaletteBMI() carries the first over to the second, and must follow any direct write to the
 * table.
 */
#include "CVunDIB.h"

#include "CDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <QSaveFile>

#include <new>

namespace {
// Largest pixel count a bitmap may have (a bigger request is refused, not attempted): as many as the
// largest scan record holds, since a plot's index image holds one pixel per sample. Only the screen
// bitmaps, which are window-sized, become Qt images.
constexpr long long kMaxPixels = 1LL << 31;

// The fields are picked by name because RGBQUAD stores blue first while qRgb takes red first; qRgb
// also makes the colour opaque.
QRgb toQRgb(const RGBQUAD& q) {
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}
} // namespace

CVunDIB::CVunDIB() = default;

CVunDIB::CVunDIB(const CVunDIB& other) {
    *this = other;
}

// The header is cloned into its own allocation, so later colour changes in one bitmap do not reach
// the other. Copying the Qt colours as well saves a rebuild.
CVunDIB& CVunDIB::operator=(const CVunDIB& other) {
    if (this == &other)
        return *this;
    m_info = other.m_info ? std::make_unique<BITMAPINFO>(*other.m_info) : nullptr;
    m_bits = other.m_bits;
    m_qtColours = other.m_qtColours;
    m_width = other.m_width;
    m_height = other.m_height;
    m_background = other.m_background;
    return *this;
}

CVunDIB::~CVunDIB() = default;

// m_info is set before MakePaletteBMI() runs, since that call returns FALSE without it. From then
// on the Qt list has 256 entries too.
void CVunDIB::ensureInfo() {
    if (!m_info) {
        m_info = std::make_unique<BITMAPINFO>();
        MakePaletteBMI();
    }
}

BOOL CVunDIB::MakePaletteBMI(CPalette* palette) {
    return SetColours(palette);
}

BOOL CVunDIB::MakePaletteBMI() {
    if (!m_info)
        return FALSE;
    m_qtColours.resize(256);
    for (int i = 0; i < 256; ++i)
        m_qtColours[i] = toQRgb(m_info->bmiColors[i]);
    return TRUE;
}

BOOL CVunDIB::SetColours(CPalette* palette) {
    if (!palette)
        return FALSE;
    ensureInfo();
    // A shorter palette replaces only its own entries: with 16 colours, entries 16 to 255 keep
    // what they had. The count is then recorded in the header.
    int n = std::min(palette->GetEntryCount(), 256);
    for (int i = 0; i < n; ++i) {
        COLORREF c = palette->GetEntry(i);
        m_info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(GetBValue(c)), static_cast<BYTE>(GetGValue(c)),
                                       static_cast<BYTE>(GetRValue(c)), 0};
    }
    m_info->bmiHeader.biClrUsed = m_info->bmiHeader.biClrImportant = static_cast<DWORD>(n);
    return MakePaletteBMI();
}

COLORREF CVunDIB::GetClrTabColorRef(int i) const {
    if (!m_info || i < 0 || i > 255)
        return 0;
    const RGBQUAD& q = m_info->bmiColors[i];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

BOOL CVunDIB::GetColours(CPalette* palette) const {
    if (!palette || !m_info)
        return FALSE;
    // The palette receives the full table whatever biClrUsed says, so its entry count becomes 256.
    std::vector<COLORREF> entries(256);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RGBQUAD& q = m_info->bmiColors[i];
        entries[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    palette->SetEntries(std::move(entries));
    return TRUE;
}

BOOL CVunDIB::SetColours(const BITMAPINFO* info) {
    if (!info)
        return FALSE;
    ensureInfo();
    // In a bitmap header a used-colour count of 0 stands for the full table, 256 entries at 8
    // bits; larger counts are cut to that, which keeps the copy inside the table.
    DWORD n = info->bmiHeader.biClrUsed;
    if (n == 0 || n > 256)
        n = 256;
    for (DWORD i = 0; i < n; ++i) {
        m_info->bmiColors[i] = info->bmiColors[i];
        m_info->bmiColors[i].rgbReserved = 0;
    }
    m_info->bmiHeader.biClrUsed = m_info->bmiHeader.biClrImportant = n;
    return MakePaletteBMI();
}

CVunDIB* CVunDIB::ScaleDib(int width, int height) const {
    if (width <= 0 || height <= 0 || m_width <= 0 || m_height <= 0)
        return nullptr;
    auto scaled = std::make_unique<CVunDIB>();
    // The colours and background are copied before Resize, which fills the new pixels with the
    // background and then writes the new size into the cloned header.
    scaled->m_info = m_info ? std::make_unique<BITMAPINFO>(*m_info) : nullptr;
    scaled->m_qtColours = m_qtColours;
    scaled->m_background = m_background;
    if (!scaled->Resize(width, height))
        return nullptr;
    const int fromStride = BytesPerLine();
    const int toStride = scaled->BytesPerLine();
    for (int y = 0; y < height; ++y) {
        // Multiplying before dividing keeps the precision: going from 100 rows to 40, row 39 reads
        // source row 39 * 100 / 40 = 97. As y stays below height, the source row stays below
        // m_height; columns work the same way.
        const BYTE* from = m_bits.data() + size_t(y) * size_t(m_height) / size_t(height) * size_t(fromStride);
        BYTE* to = scaled->m_bits.data() + size_t(y) * size_t(toStride);
        for (int x = 0; x < width; ++x)
            to[x] = from[size_t(x) * size_t(m_width) / size_t(width)];
    }
    return scaled.release();
}

BOOL CVunDIB::Save(const QString& path) const {
    if (m_width <= 0 || m_height <= 0 || m_bits.empty())
        return FALSE;
    const quint32 tableBytes = 256 * 4;
    // The pixels start after the 14-byte file header, the 40-byte info header and the 1024-byte
    // table, at byte 1078.
    const quint32 offset = 14 + 40 + tableBytes;
    const quint32 imageBytes = quint32(BytesPerLine()) * quint32(m_height);
    QByteArray out;
    out.reserve(int(offset + imageBytes));
    // Values are written byte by byte, lowest first, as the file format requires, so the result
    // does not depend on the machine's byte order or on structure padding.
    const auto u16 = [&out](quint32 v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    const auto u32 = [&u16](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.append("BM", 2);
    u32(offset + imageBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(m_width));
    // The negative height is stored in two's complement: 100 rows become 0xFFFFFF9C, which readers
    // take as -100.
    u32(quint32(-m_height));
    u16(1);
    u16(8);
    u32(0);
    u32(imageBytes);
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = m_info ? m_info->bmiColors[i] : RGBQUAD{};
        out.append(char(q.rgbBlue));
        out.append(char(q.rgbGreen));
        out.append(char(q.rgbRed));
        out.append(char(0));
    }
    // Rows in memory are already padded to 4 bytes and run from the top down, so they go out in
    // one block.
    out.append(reinterpret_cast<const char*>(m_bits.data()), int(imageBytes));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return FALSE;
    // Nothing appears under the final name until commit; returning earlier discards the temporary
    // file.
    return file.commit() ? TRUE : FALSE;
}

BOOL CVunDIB::Create(int width, int height) {
    return Resize(width, height);
}

BOOL CVunDIB::Expand(int height, BYTE fill) {
    if (height < 0)
        height = -height;
    if (height <= m_height)
        return FALSE;
    if (static_cast<long long>(m_width) * height > kMaxPixels)
        return FALSE;
    // The stride depends only on the width, which stays the same here, so the existing rows keep
    // their offsets and new ones are simply appended. Growing may move the buffer, which
    // invalidates addresses from GetBitsAddress and images from Image.
    const long long stride = (static_cast<long long>(m_width) + 3) & ~3LL;
    try {
        m_bits.resize(static_cast<size_t>(stride * height), fill);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // The size is updated only once the memory is there, so a failed allocation leaves bitmap and
    // header in agreement.
    m_height = height;
    ensureInfo();
    m_info->bmiHeader.biHeight = -height;
    m_info->bmiHeader.biSizeImage = DWORD(stride * height);
    return TRUE;
}

BOOL CVunDIB::Crop(const WinRect& area) {
    const int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
    const int right = std::min<int>(area.right, m_width), bottom = std::min<int>(area.bottom, m_height);
    if (left >= right || top >= bottom)
        return FALSE;
    const int w = right - left, h = bottom - top;
    const size_t oldStride = size_t(BytesPerLine());
    // The cut rows are repacked to their own stride. Taking columns 3 up to 8 of a 10-pixel-wide
    // bitmap gives w = 5, so rows shrink from 12 bytes to 8, with the last 3 as background
    // padding.
    const size_t stride = (size_t(w) + 3) & ~size_t(3);
    std::vector<BYTE> bits(stride * size_t(h), m_background);
    for (int y = 0; y < h; ++y)
        std::memcpy(bits.data() + size_t(y) * stride, m_bits.data() + size_t(top + y) * oldStride + size_t(left),
                    size_t(w));
    m_bits.swap(bits);
    m_width = w;
    m_height = h;
    ensureInfo();
    m_info->bmiHeader.biWidth = w;
    m_info->bmiHeader.biHeight = -h;
    m_info->bmiHeader.biSizeImage = DWORD(stride * size_t(h));
    return TRUE;
}

BOOL CVunDIB::Resize(int width, int height) {
    // Callers may pass a negative height, as top-down headers hold it; only its size counts here.
    if (height < 0)
        height = -height;
    if (width < 0)
        return FALSE;
    // Computed in 64 bits, because the product of two ints could overflow before the comparison.
    if (static_cast<long long>(width) * height > kMaxPixels)
        return FALSE;
    const long long stride = (static_cast<long long>(width) + 3) & ~3LL;
    try {
        // The new buffer is filled before it is swapped in, so when memory runs out the old pixels
        // and size remain. A width of 10 gives a stride of 12.
        std::vector<BYTE> bits(static_cast<size_t>(stride * height), m_background);
        m_bits.swap(bits);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    ensureInfo();
    m_width = width;
    m_height = height;
    m_info->bmiHeader.biWidth = width;
    m_info->bmiHeader.biHeight = -height;
    m_info->bmiHeader.biSizeImage = static_cast<DWORD>(stride * height);
    return TRUE;
}

void CVunDIB::Fill(BYTE value) {
    std::fill(m_bits.begin(), m_bits.end(), value);
}

BYTE CVunDIB::GetPixelIndex(int x, int y) const {
    // The 0 returned outside the bitmap is also a valid palette index, so the result alone does
    // not tell the two apart.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_bits[static_cast<size_t>(y) * static_cast<size_t>(BytesPerLine()) + static_cast<size_t>(x)];
}

void CVunDIB::SetPixelIndex(int x, int y, BYTE value) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_bits[static_cast<size_t>(y) * static_cast<size_t>(BytesPerLine()) + static_cast<size_t>(x)] = value;
}

void CVunDIB::Line(int x0, int y0, int x1, int y1, BYTE value) {
    if (m_width <= 0 || m_height <= 0)
        return;
    // Clip the segment to the bitmap (Liang-Barsky), then step along it pixel by pixel.
    double ax = x0, ay = y0;
    const double dx = double(x1) - x0, dy = double(y1) - y0;
    double t0 = 0.0, t1 = 1.0;
    // For each edge (left, right, top, bottom), p is the speed towards it and q the start's
    // distance inside it. Negative p means the line is entering and raises t0; positive p means
    // leaving and lowers t1. With a width of 100 and x from -50 to 150, t0 = 50/200 = 0.25 and t1
    // = 149/200 = 0.745, which gives x = 0 and x = 99.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, double(m_width - 1) - ax, ay, double(m_height - 1) - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge: it is either wholly outside, or this edge puts
        // no limit on it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return;
    }
    int cx0 = int(std::lround(ax + t0 * dx)), cy0 = int(std::lround(ay + t0 * dy));
    const int cx1 = int(std::lround(ax + t1 * dx)), cy1 = int(std::lround(ay + t1 * dy));
    const int sx = cx0 < cx1 ? 1 : -1, sy = cy0 < cy1 ? 1 : -1;
    const int ex = std::abs(cx1 - cx0), ey = -std::abs(cy1 - cy0);
    // Integer Bresenham stepping: err weighs the x distance against the y distance, and both axes
    // may step in one pass. From (0,0) to (3,1), ex = 3, ey = -1 and err starts at 2, setting
    // (0,0), (1,0), (2,1) and (3,1).
    int err = ex + ey;
    for (;;) {
        SetPixelIndex(cx0, cy0, value);
        // Tested after the pixel is set, so the end pixel is included and a line of zero length
        // still sets one pixel.
        if (cx0 == cx1 && cy0 == cy1)
            break;
        const int e2 = 2 * err;
        if (e2 >= ey) {
            err += ey;
            cx0 += sx;
        }
        if (e2 <= ex) {
            err += ex;
            cy0 += sy;
        }
    }
}

COLORREF CVunDIB::GetColour(int x, int y) const {
    if (!m_info || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const RGBQUAD& q = m_info->bmiColors[GetPixelIndex(x, y)];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

QImage CVunDIB::Image() const {
    if (m_width == 0 || m_height == 0)
        return QImage();
    // The stride is passed explicitly because the rows carry padding. Colours come from the Qt
    // list, so table edits not yet followed by MakePaletteBMI() do not show.
    QImage img(m_bits.data(), m_width, m_height, BytesPerLine(), QImage::Format_Indexed8);
    img.setColorTable(m_qtColours);
    return img;
}

void CVunDIB::Draw(CDC* dc, int x, int y) {
    if (dc && m_width > 0 && m_height > 0)
        dc->DrawImage(x, y, Image());
}
