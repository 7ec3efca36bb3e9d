#pragma once
// CItemTofdOverlay: a text, line or point overlay on the TOFD B-scan, stored as a marker entry of the
// context (its id is the marker's index). This holds what an overlay keeps and how it loads from its
// marker; drawing and editing follow the plot item's defaults.
#include "vungraph/CPlotItem.h"

#include <QString>

class CUTContext;

class CItemTofdOverlay : public CPlotItem {
public:
    // Kinds.
    enum Kind : int { KindPoint = 0, KindText = 5, KindLine = 6 };
    // Marker types in bits 0-1 of the overlay flags.
    enum MarkerType : DWORD { TypeText = 0, TypeLine = 1, TypePoint = 2 };
    static constexpr DWORD kDefaultFlags = 0x00090004; // 9 points, "Top-Left"
    static constexpr COLORREF kNoColour = 0xFF000000;  // automatic colour, or no background

    CItemTofdOverlay();
    CItemTofdOverlay(int id, int kind, COLORREF colour, int invertedCross);
    ~CItemTofdOverlay() override;

    static CPlotItem* CreateObject() { return new CItemTofdOverlay; }

    // Loads the overlay from marker entry index of the plot's context: FALSE unless it exists and is
    // defined. The item takes the index as id, the colours and the flags, then its place by type.
    BOOL LoadFromMarker(int index);
    BOOL LoadFromMarker(CUTContext& context, int index);

    int GetKind() const { return m_nKind; }
    const QString& GetText() const { return m_strText; }
    COLORREF GetBackColour() const { return m_BackColour; }
    DWORD GetOverlayFlags() const { return m_dwFlags; }
    // Text size in points from bits 16-23 of the flags (0 reads as 9).
    int GetTextSize() const;
    const CRect& GetTextRect() const { return m_TextRect; }

    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    int m_bInvertedCross = 1;
    int m_nKind = KindText;
    QString m_strText;
    COLORREF m_BackColour = kNoColour;
    CRect m_TextRect;
    DWORD m_dwFlags = kDefaultFlags;
};
