/*
 * Holds the drive-dependent labels, limits and conversions as functions without state. A
 * micro-step choice is known by its position in microStepItems(), which the two lookups share.
 */
#include "CDlgAdvScannerRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AdvScannerRules {

DriveTerms driveTerms(bool stepDrive) {
    if (stepDrive)
        return {
            {QStringLiteral("Current (%)"), QStringLiteral("Pulse Divisor"), QStringLiteral("Micro-steps")},
            100,
            13};
    return {{QStringLiteral("P (Proportional)"), QStringLiteral("I (Integral)"),
             QStringLiteral("D (Derivitive)")},
            32000,
            4};
}

QStringList microStepItems() {
    return {QStringLiteral("Off"), QStringLiteral("2"),   QStringLiteral("4"),
            QStringLiteral("8"),   QStringLiteral("16"),  QStringLiteral("32"),
            QStringLiteral("64"),  QStringLiteral("128"), QStringLiteral("256")};
}

float microStepValue(int index) {
    const QStringList items = microStepItems();
    // Index 0 is "Off", whose text is no number; indexes outside the list also give 0.
    if (index <= 0 || index >= items.size())
        return 0;
    return items[index].toFloat();
}

int nearestMicroStep(float value) {
    int best = 0;
    for (int i = 1; i < microStepItems().size(); ++i) {
        // The strict comparison keeps the earlier choice on a tie: 3 is 1 away from both 2 and 4
        // and gives index 1.
        if (std::fabs(microStepValue(i) - value) < std::fabs(microStepValue(best) - value))
            best = i;
    }
    return best;
}

LONG shownCounts(LONG motorCounts, bool stepDrive) {
    // Multiplied in 64 bits, then clamped: 600000000 would become 2400000000 and is limited to
    // 2147483647.
    const qint64 shown = stepDrive ? qint64(motorCounts) * 4 : qint64(motorCounts);
    return LONG(
        std::clamp<qint64>(shown, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

LONG storedCounts(LONG shown, bool stepDrive) {
    // The remainder is lost: 10 is stored as 2.
    return stepDrive ? shown / 4 : shown;
}

} // namespace AdvScannerRules
