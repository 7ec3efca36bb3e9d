/*
 * Stateless rules that turn a technique or an axis unit into the limits, texts, indexes and stored
 * values of the scan pages.
 */
#include "shell/EncScanPageRules.h"

#include "outside/corvat/UTTypes.h"

#include <cmath>

namespace EncScanRules {

AxisLimits axisLimits(int axisUnits) {
    if (axisUnits == AXIS_INCH)
        return {1000.0f, 0.1f};
    return {99999.0f, 1.0f};
}

QString unitsText(int technique, const QString& axisUnitsText) {
    if (technique == UT_CORR_POLAR || technique == UT_CORR_MULTI_POLAR)
        return QStringLiteral("mm");
    return axisUnitsText;
}

int scannerTypeIndex(int technique) {
    return (technique == UT_CORR_ENC || technique == UT_CORR_MULTI_ENC) ? 0 : 1;
}

int techniqueToStore(int itemData, int technique) {
    // Otherwise the item data, 10 or 11, is itself the technique number and is stored unchanged.
    if (technique == UT_CORR_MULTI_ENC || technique == UT_CORR_MULTI_POLAR)
        return itemData == kEncoded ? UT_CORR_MULTI_ENC : UT_CORR_MULTI_POLAR;
    return itemData;
}

BOOL extentValid(float start, float end, float step) {
    // The quotient need not be whole: 0 to 10 by 4 gives 2.5 and passes.
    const float extent = (end - start) / step;
    // A step of 0 cannot be validated in, but 0 / 0 must not pass either.
    return (extent != 0.0f && !std::isnan(extent)) ? TRUE : FALSE;
}

} // namespace EncScanRules
