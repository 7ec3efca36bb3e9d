/*
 * Holds the manipulator file format and the number handling of the position read-out and entry.
 * Reading and writing a file share one layout, a fixed header followed at once by the
 * manipulator's own record. Positions go from counts to text in readOutText, and from text to
 * counts through parsePosition and then positionCounts.
 */
#include "CCfgScannerRules.h"

#include "outside/corvat/UTFn15.h"
#include "setora/controls/EditRules.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace ScannerRules {

QByteArray manHeader() {
    QByteArray header(kManHeaderSize, '\0');
    // The cut to 60 keeps the text and the byte after it clear of the version at offset 62. The
    // present text has 11 characters, so 0x1A lands at offset 11.
    const QByteArray text = QByteArrayLiteral("Va-xo Motor").left(60);
    header.replace(0, text.size(), text);
    header[text.size()] = '\x1A';
    qToLittleEndian<qint16>(0, header.data() + kManVersionOffset);
    return header;
}

bool acceptsManHeader(const QByteArray& header) {
    // The version takes bytes 62 and 63, so a shorter header must be refused before it is read.
    if (header.size() < kManHeaderSize)
        return false;
    return qFromLittleEndian<qint16>(header.constData() + kManVersionOffset) <= 0;
}

BOOL readManFile(QIODevice* file, UTFn15* manip) {
    if (!file || !manip || !acceptsManHeader(file->read(kManHeaderSize)))
        return FALSE;
    return manip->Load(file);
}

BOOL writeManFile(QIODevice* file, const UTFn15& manip) {
    if (!file || file->write(manHeader()) != kManHeaderSize)
        return FALSE;
    return manip.Save(file);
}

int readOutDecimals(ReadOut page, int units) {
    if (units == AXIS_COUNTS || units == AXIS_COUNTS2)
        return 0;
    if (page == ReadOut::Manipulator && units == AXIS_INCH)
        return 3;
    return 2;
}

QString readOutUnits(ReadOut page, const UTFn6& axis) {
    if (page == ReadOut::Manipulator && axis.GetAxisUnits() == AXIS_INCH)
        return QStringLiteral("''");
    return axis.GetUnitsText();
}

QString readOutText(ReadOut page, const UTFn6& axis, LONG counts) {
    const int units = axis.GetAxisUnits();
    const double value = axis.QpToReal(float(counts), units);
    // The temporary UTF-8 bytes live until the whole call ends, so the pointer stays valid while
    // it is formatted.
    return QString::asprintf("%.*f %s", readOutDecimals(page, units), value,
                             readOutUnits(page, axis).toUtf8().constData());
}

std::optional<float> parsePosition(const QString& text) {
    float value = 0;
    if (EditRules::readFloat(text, &value) != EditRules::ReadStatus::Ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

LONG positionCounts(const UTFn6& axis, float position) {
    double counts = double(axis.RealToQp(position));
    // A typed decimal that is a whole count (4.2 mm at 100 counts a millimetre) comes out of the float
    // arithmetic a hair below it; that noise is taken off before the cut, so 4.2 mm is 420 counts.
    const double whole = std::round(counts);
    // At 420 counts the tolerance is 0.0042: 419.999 becomes 420, while 419.9 is cut to 419.
    if (std::fabs(counts - whole) <= 1e-5 * std::max(1.0, std::fabs(counts)))
        counts = whole;
    counts = std::trunc(counts);
    // Out-of-range values are held at the LONG limits, since converting them would be undefined.
    // The negated test also catches NaN, which gives the lower limit.
    if (!(counts > -2147483648.0 && counts < 2147483647.0))
        return counts > 0 ? LONG(2147483647) : LONG(-2147483647 - 1);
    return LONG(counts);
}

} // namespace ScannerRules
