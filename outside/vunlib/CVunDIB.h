#pragma once
// An 8-bit palette-indexed bitmap, stored top-down (row 0 is the top row), with its 256-entry colour
// table. It owns its pixels and draws itself on a device context as an indexed image.
#include "CPalette.h"
#include "VunBitmapInfo.h"
#include "platform/WinRect.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <memory>
#include <vector>

class CDC;

class CVunDIB {
public:
    CVunDIB();
    CVunDIB(const CVunDIB& other);
    CVunDIB& operator=(const CVunDIB& other);
    virtual ~CVunDIB();

    // Rebuilds the colour table from a palette's entries (all 256 when the palette has that many).
    virtual BOOL MakePaletteBMI(CPalette* palette);
    // Brings the drawing form of the colour table up to date after the table was written directly.
    virtual BOOL MakePaletteBMI();
    virtual BOOL SetColours(CPalette* palette);
    // Copies the used-colour count entries (at most 256; 256 when the count is 0) of a header's table.
    virtual BOOL SetColours(const BITMAPINFO* info);
    // Fills a palette with the 256 entries of the colour table; FALSE, palette unchanged, without one.
    BOOL GetColours(CPalette* palette) const;
    // Makes a new bitmap of width x |height| pixels, all of the background value; FALSE on failure.
    virtual BOOL Create(int width, int height);
    virtual void Draw(CDC* dc, int x, int y);
    // Resizes the bitmap (contents become the background value); the colour table is kept.
    virtual BOOL Resize(int width, int height);
    // A new bitmap (the caller's) of width x height pixels sampled from this one (nearest pixel), with
    // the same colour table and background; null when this one is empty or the size is not positive.
    CVunDIB* ScaleDib(int width, int height) const;
    // Grows the bitmap to |height| rows keeping every byte already there (so rows keep their
    // contents in either row layout); the added bytes take fill. FALSE, bitmap unchanged, when it
    // would be too large or is not taller.
    BOOL Expand(int height, BYTE fill);
    // Cuts the bitmap to the rectangle (right and bottom outside), clipped to the bitmap; the colour
    // table is kept. FALSE, bitmap unchanged, when nothing of it is inside.
    BOOL Crop(const WinRect& area);
    // Writes the bitmap as an 8-bit Windows bitmap file (file header, header with a negative height for
    // top-down rows, the 256-entry colour table, the rows) beside path and renames it over path; FALSE,
    // path untouched, when it could not.
    BOOL Save(const QString& path) const;

    int DibWidth() const { return m_width; }
    int DibPixelHeight() const { return m_height; }
    BITMAPINFO* GetBitmapInfoAddress() { return m_info.get(); }
    const BITMAPINFO* GetBitmapInfoAddress() const { return m_info.get(); }
    RGBQUAD* GetClrTabAddress() { return m_info ? m_info->bmiColors : nullptr; }
    // Colour table entry i as a COLORREF; 0 without a table or outside 0 .. 255.
    COLORREF GetClrTabColorRef(int i) const;
    BYTE* GetBitsAddress() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const BYTE* GetBitsAddress() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    // Bytes from the start of one row to the next: the width rounded up to a multiple of 4.
    int BytesPerLine() const { return (m_width + 3) & ~3; }

    void Fill(BYTE value);
    void Fill() { Fill(m_background); }
    BYTE GetBackground() const { return m_background; }
    void SetBackground(BYTE value) { m_background = value; }

    // The colour (0x00BBGGRR) of a bitmap pixel through the colour table; 0 outside the bitmap.
    COLORREF GetColour(int x, int y) const;
    BYTE GetPixelIndex(int x, int y) const;
    // Sets one pixel's palette index; nothing outside the bitmap.
    void SetPixelIndex(int x, int y, BYTE value);
    // A straight line of one palette index from (x0, y0) to (x1, y1), both ends included, clipped to
    // the bitmap (ends far outside cost no more than ends inside).
    void Line(int x0, int y0, int x1, int y1, BYTE value);

    // The bitmap as an indexed image over this object's pixels (valid until the bitmap changes).
    QImage Image() const;

private:
    void ensureInfo();

    std::unique_ptr<BITMAPINFO> m_info;
    std::vector<BYTE> m_bits;
    QList<QRgb> m_qtColours;
    int m_width = 0;
    int m_height = 0;
    BYTE m_background = 0;
};
