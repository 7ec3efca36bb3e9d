/*
 * Converts samples to percentages and back, with a scale for each sign because int8_t reaches -128
 * but only 127.
 */
#include "ScanPlanRows.h"

#include <cmath>

namespace scanplan {

double percentOfSample(int8_t sample) {
    return sample < 0 ? double(sample) * 100.0 / 128.0 : double(sample) * 100.0 / 127.0;
}

int8_t sampleOfPercent(double percent) {
    if (std::isnan(percent))
        return 0;
    const double exact = percent >= 0.0 ? percent * 127.0 / 100.0 : percent * 128.0 / 100.0;
    double magnitude = std::floor(std::fabs(exact));
    // 50 percent is exactly 63.5 and stays 63; only more than half moves away from zero.
    if (std::fabs(exact) - magnitude > 0.5)
        magnitude += 1.0;
    const double rounded = std::copysign(magnitude, exact);
    if (rounded >= 127.0)
        return 127;
    if (rounded <= -128.0)
        return -128;
    return int8_t(rounded);
}

} // namespace scanplan
