/*
 * Guards access by place: a write out of range is ignored, and longer texts are cut to kUTMaxText.
 */
#include "UTFn16.h"

QString UTFn16::GetText(int place) const {
    return (place >= 0 && place < kPlaces) ? m_Text[place] : QString();
}

void UTFn16::SetText(int place, const QString& text) {
    if (place >= 0 && place < kPlaces)
        m_Text[place] = text.left(kUTMaxText);
}
