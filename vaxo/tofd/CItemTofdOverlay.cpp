#include "CItemTofdOverlay.h"

#include "TofdPaneHost.h"

#include "outside/corvat/CUTContext.h"
#include "vungraph/CVunScrollPlot.h"

namespace {
constexpr DWORD kCreateFlags = CPlotItem::MovesVert | CPlotItem::MovesHorz; // draggable, hidden
}

CItemTofdOverlay::CItemTofdOverlay() {
    SetFlags(kCreateFlags);
}

CItemTofdOverlay::CItemTofdOverlay(int id, int kind, COLORREF colour, int invertedCross)
    : m_bInvertedCross(invertedCross), m_nKind(kind) {
    SetID(id);
    SetColor(colour);
    SetFlags(kCreateFlags);
}

CItemTofdOverlay::~CItemTofdOverlay() = default;

int CItemTofdOverlay::GetTextSize() const {
    const int size = int((m_dwFlags >> 16) & 0xFF);
    return size ? size : 9;
}

BOOL CItemTofdOverlay::LoadFromMarker(int index) {
    TofdPaneHost* host = m_plot ? TofdPaneHost::Of(m_plot->GetParent()) : nullptr;
    CUTContext* context = host ? host->GetContext() : nullptr;
    return context ? LoadFromMarker(*context, index) : FALSE;
}

BOOL CItemTofdOverlay::LoadFromMarker(CUTContext& context, int index) {
    CUTMarker* marker = context.GetMarkerEntry(index);
    if (!marker || !marker->IsDefined())
        return FALSE;
    SetID(index);
    SetColor(marker->GetForeColour());
    m_BackColour = marker->GetBackColour();
    m_dwFlags = marker->GetFlags();
    switch (m_dwFlags & 0x3) {
    case TypeText:
        m_nKind = KindText;
        m_strText = marker->GetComment();
        if (((m_dwFlags >> 16) & 0xFF) == 0)
            m_dwFlags |= DWORD(9) << 16;
        SetDataRect(
            CFloatRect(marker->GetUnitX(), marker->GetUnitY(), marker->GetUnitX(), marker->GetUnitY()));
        break;
    case TypeLine:
        m_nKind = KindLine;
        SetDataRect(
            CFloatRect(marker->GetUnitX(), marker->GetUnitY(), marker->GetUnitX2(), marker->GetUnitY2()));
        break;
    case TypePoint:
        m_nKind = KindPoint;
        SetDataRect(CFloatRect(marker->GetPixX(), marker->GetPixY(), marker->GetPixX(), marker->GetPixY()));
        m_TextRect = CRect(int(marker->GetUnitX()), int(marker->GetUnitY()), int(marker->GetUnitX()),
                           int(marker->GetUnitY()));
        break;
    default:
        break;
    }
    return TRUE;
}
