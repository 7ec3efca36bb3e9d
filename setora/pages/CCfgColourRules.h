#pragma once
// The colour page's rules apart from its window: the palette file (".pal") written and read, the
// 128-colour legacy palette and its conversion to 32 entries, the check that values do not fall with its
// message and the content checksum that shows it once, and the colour a swatch column takes.
#include <QString>

#include "outside/corvat/UTFn9.h"
#include "platform/FileDialog.h"

#include <vector>

namespace ColourRules {

// Page palette kinds: amplitude in percent, depth in millimetres, depth in inches (the value units).
enum PalKind : int { KindAmplitude = 0, KindDepthMm = 1, KindDepthInch = 2 };

// The palette file's signature: 16 bytes, the first 32-byte field zero-padded after them.
constexpr int kSignatureSize = 16;
constexpr int kSignatureField = 32;
constexpr int kHeaderSize = 36;
constexpr qint64 kLegacySize = 384;
constexpr int kLegacyEntries = 128;
QByteArray signature();

// The file's bytes for a palette: signature field, reserved byte, type byte, entry count, the colours
// (red, green, blue) and the values (32-bit floats), little-endian.
QByteArray paletteBytes(const UTFn9& palette);
// Writes the file beside the target and renames it over it; FALSE when it cannot be written.
bool writePalette(const QString& path, const UTFn9& palette);
// Reads a palette file into target: a palette file whose type fits, else (for a target of type 0 or 7)
// the 384-byte legacy file as 128 colours of type 7. FALSE with the target unchanged otherwise. The
// target keeps its type and palette offset unless the legacy rule applies.
bool readPalette(const QString& path, UTFn9& target);
// The same on bytes already read.
bool parsePalette(const QByteArray& data, UTFn9& target);

// The Save Palette or Load Palette file dialog: palette files (".pal" in either case) or all files.
FileDialogCall paletteFileDialog(const char* title, bool open);

// Whether a palette is the converted legacy file (128 entries of type 7).
bool isLegacy(const UTFn9& palette);
// Gives target 32 entries whose colours are the legacy palette's in groups (of 4 from entry 0 when any of
// entries 0 to 54 is brighter than 8 in every component, else of 2 from entry 64), averaged, in reverse
// order; the target's values and type stay.
void convertLegacy(const UTFn9& legacy, UTFn9& target);

// The index (1 to n-1) of the first value below the one before it, or -1 when they never fall.
int firstFalling(const std::vector<float>& values);
// The message for the page kind naming that entry and the one before it, one-based, with their values.
QString fallingMessage(int kind, const std::vector<float>& values, int falling);
// The checksum of a page's content: the count, then per entry the value times 10 as a whole number and
// the colour as a number.
int contentChecksum(const std::vector<float>& values, const std::vector<COLORREF>& colours);

// The colour index of a swatch column: the first entry whose value is at least the column's value
// (column p of w stands for p x vmax / w); -1 when no entry is.
int swatchEntry(const UTFn9& palette, int column, int columns);

} // namespace ColourRules
