/*
 * Fills combo boxes with frequencies and turns a selection back into MHz. The float value normally
 * comes from the item text, while the digitiser list keeps its exact value in the item data. Set
 * picks the nearest entry, so a filter list can be rebuilt for another digitiser frequency and
 * still land close to the earlier choice.
 */
#include "CComboFloat.h"

#include <cmath>

#include "CfgContext.h"
#include "ComboRules.h"
#include "EditRules.h"

BOOL CComboFloat::Get(float* value, int) {
    if (currentIndex() >= 0 && value)
        *value = static_cast<float>(ComboRules::floatOfText(currentText()));
    return TRUE;
}

BOOL CComboFloat::Set(float value) {
    int index = ComboRules::nearest(itemFrequencies(), value);
    if (index < 0)
        return FALSE;
    setCurrentIndex(index);
    return TRUE;
}

QList<double> CComboFloat::itemFrequencies() const {
    QList<double> values;
    for (int i = 0; i < count(); ++i)
        values << ComboRules::floatOfText(itemText(i));
    return values;
}

int CComboDigFreq::Init() {
    clear();
    // The data holds whole hertz, so a frequency the one-decimal text rounds is still read back
    // exactly: 12.5 is stored as 12500000 and Get divides by 1e6.
    for (double mhz : Cfg::digFreqsMHz(GetUTCaps()))
        addItem(EditRules::cformat("%1.1fMHz", mhz), QVariant::fromValue<uint>(uint(std::lround(mhz * 1e6))));
    CalcInversion();
    return 1;
}

BOOL CComboDigFreq::Get(float* value, int) {
    if (currentIndex() < 0)
        return FALSE;
    if (value)
        *value = static_cast<float>(itemData(currentIndex()).toUInt() / 1e6);
    return TRUE;
}

int CComboFilter::Init(float digFreq) {
    std::optional<Cfg::FilterCaps> caps = Cfg::filterCaps(GetUTCaps(), m_filter);
    double divisor = 1;
    if (caps && caps->scales)
        divisor = ComboRules::filterDivisor(caps->scaleFreq, digFreq);
    else if (count() > 0)
        return 1; // a filter that does not scale keeps the list it has
    // The old value must be read before clear(), since the rebuilt texts carry rescaled
    // frequencies and an index would no longer mean the same one.
    bool had = count() > 0;
    float current = 0;
    if (had)
        Get(&current, 0);
    clear();
    if (caps) {
        switch (m_filter) {
        case Cfg::Filter::HighPass:
            addItems(ComboRules::highPassItems(caps->freqs, divisor));
            break;
        case Cfg::Filter::LowPass:
            addItems(ComboRules::lowPassItems(caps->freqs, divisor));
            break;
        case Cfg::Filter::Rect:
            addItems(ComboRules::rectItems(caps->count, caps->freqs, divisor));
            break;
        }
    }
    if (had)
        Set(current);
    if (m_filter != Cfg::Filter::Rect)
        CalcInversion();
    return 1;
}
