#pragma once
// The window-free rules of the scanner and manipulator pages: the header of a manipulator file
// (".man"), the position read-out of each page, and the reading of a typed position.
#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/WinTypes.h"

class QIODevice;
class UTFn15;
class UTFn6;

namespace ScannerRules {

constexpr int kManHeaderSize = 64;
constexpr int kManVersionOffset = 62;

// The 64 header bytes: "Va-xo Motor", the byte 0x1A, zeros, and the signed 16-bit version 0 (little-
// endian) at offset 62.
QByteArray manHeader();
// Whether a reader accepts the header: 64 bytes whose version is 0 or negative; the text is not looked at.
bool acceptsManHeader(const QByteArray& header);
// Reads a manipulator file's header and record from file into manip; FALSE (manip unchanged) when the
// header is short or of a later version, or the record does not load.
BOOL readManFile(QIODevice* file, UTFn15* manip);
// Writes the header, then the record; FALSE on a write error (the record is not written after a
// failed header).
BOOL writeManFile(QIODevice* file, const UTFn15& manip);

// Which page shows a read-out.
enum class ReadOut { Scanner, Manipulator };
// The decimals of a read-out in axis units: 0 for the count units 1 and 2; the manipulator page shows
// inches with 3; 2 otherwise.
int readOutDecimals(ReadOut page, int units);
// The units text after the number: the manipulator page writes inches as "''".
QString readOutUnits(ReadOut page, const UTFn6& axis);
// "%.*f %s" of counts in the axis units.
QString readOutText(ReadOut page, const UTFn6& axis, LONG counts);

// A typed position: the leading number of the text read in the C locale; nothing for a text without a
// leading number or a value that is not finite.
std::optional<float> parsePosition(const QString& text);
// A position in axis units as whole encoder counts, truncated; a position that is a whole count but
// for the float arithmetic's noise is that count.
LONG positionCounts(const UTFn6& axis, float position);

} // namespace ScannerRules
