#pragma once
// UTFn16: the report record: a row of texts addressed by place (0 to 31) or by the byte
// offset that the report header field table gives (offset = 4 x place). Place 3 holds the
// date and place 31 the version text.
#include "UTTypes.h"
#include <QString>

class UTFn16 {
public:
    static constexpr int kPlaces = 32;
    static constexpr int kPlaceDate = 3;
    static constexpr int kPlaceProcessing = 19;
    static constexpr int kPlaceVersion = 31;
    static constexpr int kPlacePage = 16;
    static constexpr int kPlaceCompVel = 28;
    static constexpr int kPlaceShearVel = 29;
    static constexpr int PlaceOfOffset(int offset) { return (offset > 0 && offset % 4 == 0) ? offset / 4 : -1; }
    static constexpr int OffsetOfPlace(int place) { return place * 4; }

    // The text at a place; an empty text for a place out of range.
    QString GetText(int place) const;
    void SetText(int place, const QString& text);
    // The text at a byte offset of the header field table; empty for an offset of no place.
    QString GetTextAt(int offset) const { return GetText(PlaceOfOffset(offset)); }
    void SetTextAt(int offset, const QString& text) { SetText(PlaceOfOffset(offset), text); }
    QString& operator[](int place) { return m_Text[place & (kPlaces - 1)]; }

    template <class V> void Visit(V& v) {
        static const char* const names[kPlaces] = {
            "Text0",  "Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",  "Text7",
            "Text8",  "Text9",  "Text10", "Text11", "Text12", "Text13", "Text14", "Text15",
            "Text16", "Text17", "Text18", "Text19", "Text20", "Text21", "Text22", "Text23",
            "Text24", "Text25", "Text26", "Text27", "Text28", "Text29", "Text30", "Text31"};
        for (int i = 0; i < kPlaces; ++i)
            v(names[i], m_Text[i]);
    }

    QString m_Text[kPlaces];
};

// The places of the header field table bind: offset 4 x place.
static_assert(UTFn16::PlaceOfOffset(12) == UTFn16::kPlaceDate);
static_assert(UTFn16::PlaceOfOffset(64) == UTFn16::kPlacePage);
static_assert(UTFn16::PlaceOfOffset(76) == UTFn16::kPlaceProcessing);
static_assert(UTFn16::PlaceOfOffset(112) == UTFn16::kPlaceCompVel);
static_assert(UTFn16::PlaceOfOffset(116) == UTFn16::kPlaceShearVel);
static_assert(UTFn16::OffsetOfPlace(UTFn16::kPlaceVersion) == 124);
static_assert(UTFn16::PlaceOfOffset(-1) == -1 && UTFn16::PlaceOfOffset(0) == -1);
