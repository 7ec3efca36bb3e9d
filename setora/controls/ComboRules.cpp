/*
 * Works out what combo boxes list and which row fits a value, as free functions that keep no state
 * between calls. Text is read through EditRules, and the numbers serve the nearest-row searches
 * and the test for inverted order. For filter lists, filterDivisor gives the divisor that the list
 * builders then apply to the frequencies. Lists of named choices pair the text with a data value,
 * because row and value often differ.
 */
#include "ComboRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "EditRules.h"
#include "outside/corvat/UTTypes.h"

namespace ComboRules {

double atofText(const QString& text) {
    float v = 0;
    // Unreadable text gives 0 and cannot be told from a real zero.
    if (EditRules::readFloat(text, &v) != EditRules::ReadStatus::Ok)
        return 0;
    return v;
}

double floatOfText(const QString& text) {
    static const QString starts = QStringLiteral("0123456789.+-");
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The first character that could begin a number ends the search, even a lone sign or dot.
        // For "FIR(25)" the text passed on is "25)".
        if (starts.contains(text[i]))
            return atofText(text.mid(i));
    }
    return 0;
}

int nearest(const QList<double>& values, double value) {
    int best = -1;
    double bestDiff = 0;
    for (int i = 0; i < values.size(); ++i) {
        double diff = std::fabs(values[i] - value);
        // With <= the later of two equally near entries wins: for 1 and 3 with value 2 the result
        // is index 1. An empty list gives -1.
        if (best < 0 || diff <= bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

int nearestAtOrAbove(const QList<double>& values, double value) {
    int best = -1;
    double bestDiff = 0;
    for (int i = 0; i < values.size(); ++i) {
        // Smaller entries are passed over: 2, 5, 10 with value 4 gives index 1, and value 11 gives
        // -1.
        if (values[i] < value)
            continue;
        double diff = values[i] - value;
        if (best < 0 || diff <= bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

bool calcInversion(const QStringList& texts) {
    int largest = -1;
    int smallest = -1;
    double maxV = 0;
    double minV = 0;
    for (int i = 0; i < texts.size(); ++i) {
        double v = atofText(texts[i]);
        // Entries without a positive number, such as a "None" row, take no part in the comparison.
        if (v <= 0)
            continue;
        if (largest < 0 || v > maxV) {
            largest = i;
            maxV = v;
        }
        if (smallest < 0 || v < minV) {
            smallest = i;
            minV = v;
        }
    }
    // Inverted means the largest number stands below the smallest in the list: 1, 2, 4 is
    // inverted, 16, 8, 1 is not. With a single number both indexes are equal and the result is
    // false.
    return largest >= 0 && largest > smallest;
}

int invertedStep(StepKey key, int current, int count) {
    int step = 0;
    switch (key) {
    case StepKey::Up:
        step = 1;
        break;
    case StepKey::Down:
        step = -1;
        break;
    case StepKey::PageUp:
    case StepKey::End:
        // 99 rows reach the last entry of any list of up to 100: from row 3 of 8, 102 is clamped
        // to 7.
        step = 99;
        break;
    case StepKey::PageDown:
    case StepKey::Home:
        step = -99;
        break;
    }
    // An empty list must leave here, since std::clamp is undefined when its upper bound, here -1,
    // is below the lower.
    if (count <= 0)
        return current;
    return std::clamp(current + step, 0, count - 1);
}

QStringList averageItems(int maxAvg, bool power2) {
    QStringList items{QStringLiteral("None")};
    // A maximum of 16 with power2 gives None, 2, 4, 8, 16; a maximum below 2 leaves just None.
    for (int n = 2; n <= maxAvg; n = power2 ? n * 2 : n + 1)
        items << QString::number(n);
    return items;
}

QStringList blockSizeItems(int n) {
    // A size of 1 or less is replaced by 16, and the list then runs down from 16 to 1.
    if (n <= 1)
        n = 16;
    QStringList items;
    for (int i = n; i >= 1; --i)
        items << QString::number(i);
    return items;
}

QStringList digBitsItems(DWORD mask, int digBits) {
    QStringList items;
    if (mask == 0) {
        items << QString::number(digBits);
        return items;
    }
    for (int bit = 0; bit < 32; ++bit) {
        // Bit positions are the values listed: a mask of 0x500 gives 8 and 10. The unsigned 1
        // keeps the shift to bit 31 well defined.
        if (mask & (DWORD(1) << bit))
            items << QString::number(bit);
    }
    return items;
}

double filterDivisor(double scaleFreq, double f) {
    // The guard also prevents division by zero; a divisor of 1 leaves frequencies unchanged.
    if (scaleFreq > 0 && f > 0)
        return scaleFreq / f;
    return 1.0;
}

namespace {

QString mhz(double f) {
    return EditRules::cformat("%1.1f MHz", f);
}

} // namespace

QStringList highPassItems(const QList<double>& freqs, double divisor) {
    QStringList items;
    double last = 0;
    for (int i = 0; i < freqs.size(); ++i) {
        // The first three entries are not scaled, so later ones can fall to or below them and are
        // dropped. With 0, 1, 2, 5, 10 and divisor 5, the last two become 1 and 2 and vanish,
        // leaving Disabled, 1.0 and 2.0. Rows therefore need not match table indexes.
        double f = i <= 2 ? freqs[i] : freqs[i] / divisor;
        if (f == 0) {
            items << QStringLiteral("Disabled");
        } else if (f > last) {
            items << mhz(f);
            last = f;
        }
    }
    return items;
}

QStringList lowPassItems(const QList<double>& freqs, double divisor) {
    QStringList items;
    for (double raw : freqs) {
        double f = raw / divisor;
        // Nothing is dropped here, so row and table index stay equal.
        items << (f == 0 ? QStringLiteral("Broadband") : mhz(f));
    }
    return items;
}

QStringList rectItems(int n, const QList<double>& freqs, double divisor) {
    if (n > 0)
        return lowPassItems(freqs.mid(0, n), divisor);
    QStringList items;
    // A negative count selects the FIR form: -4 takes the first four entries and leaves out zeros.
    // Counts of 0 and -1 give an empty list.
    if (n < -1) {
        for (double f : freqs.mid(0, -n)) {
            if (f != 0)
                items << EditRules::cformat("FIR(%1.0f)", f);
        }
    }
    return items;
}

bool inchTechnique(int technique) {
    switch (technique) {
    case UT_CORR_MULTI_ENC:
    case UT_CORR_VT:
    case UT_CORR_ENC:
    case UT_CORR_POLAR:
    case UT_CORR_MULTI_VT:
    case UT_CORR_MULTI_POLAR:
        return true;
    default:
        return false;
    }
}

QString displayModeName(int mode) {
    static const char* const names[] = {"TOFD",           "RF", "Peaks", "Echo Dynamic", "Thickness (Min)",
                                        "Thickness (Diff)", "Loss of Signal", "Interface"};
    if (mode < 0 || mode >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[mode]);
}

QList<Item> displayModeItems(int technique, bool interfaceFlag) {
    QList<int> modes;
    switch (technique) {
    case 0:
    case 2:
        modes = {0, 1};
        break;
    case 3:
    case 7:
    case 12:
    case 13:
        modes = {0, 1, 2, 3, 4, 5, 6};
        break;
    case 4:
    case 5:
    case 10:
    case 11:
        modes = {4, 5};
        break;
    default:
        break;
    }
    // Mode 7 is added even for a technique that has no modes of its own.
    if (interfaceFlag)
        modes.append(7);
    QList<Item> items;
    // The data value is the mode itself: for technique 4, row 0 carries 4, so a row number must
    // not be used as a mode.
    for (int m : modes)
        items.append({displayModeName(m), DWORD(m)});
    return items;
}

QList<Item> rectModeItems() {
    // The values skip 1, so row 1 carries 2.
    return {{"None", 0}, {"Positive", 2}, {"Fullwave", 3}};
}

QList<Item> motorControlItems(bool arrayFlag) {
    QList<Item> items{{"Motorised", DRIVE_MOTOR}, {"Encoder", DRIVE_ENCODER}, {"Simulate", DRIVE_SIMULATE}};
    if (arrayFlag)
        items.append({QStringLiteral("Array"), DRIVE_ARRAY});
    return items;
}

QList<Item> scanUnitItems(int technique) {
    QList<Item> items{{QStringLiteral("Millimetres (mm)"), AXIS_MM},
                      {QString::fromUtf8("Degrees (°)"), AXIS_DEGREES}};
    if (inchTechnique(technique))
        items.append({QStringLiteral("Inches (\")"), AXIS_INCH});
    return items;
}

} // namespace ComboRules
