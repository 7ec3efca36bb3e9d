/*
 * Holds one marker as plain data. Most setters store what they get, while Define folds its
 * argument to TRUE or FALSE and SetComment limits the length. Visit passes the fields themselves
 * with their names, so a visitor can read or overwrite them without going through those two
 * setters.
 */
#pragma once
// CUTMarker: a marker entry of the context: video-tracking markers (shape 2), pulse-echo
// point markers and TOFD overlays, with screen and data positions, colours and a comment.
#include "UTTypes.h"
#include <QString>

class CUTMarker {
public:
    BOOL IsDefined() const { return m_Defined; }
    // Define(0) leaves the entry in the list, undefined (deleted).
    void Define(BOOL d) { m_Defined = d ? TRUE : FALSE; }
    int GetShape() const { return m_Shape; }
    void SetShape(int s) { m_Shape = s; }
    // Pixel and unit positions are stored side by side and neither is derived from the other:
    // after moving one, the caller has to update the other as well.
    float GetPixX() const { return m_PixX; }
    float GetPixY() const { return m_PixY; }
    float GetPixX2() const { return m_PixX2; }
    float GetPixY2() const { return m_PixY2; }
    void SetPixX(float v) { m_PixX = v; }
    void SetPixY(float v) { m_PixY = v; }
    void SetPixX2(float v) { m_PixX2 = v; }
    void SetPixY2(float v) { m_PixY2 = v; }
    float GetUnitX() const { return m_UnitX; }
    float GetUnitY() const { return m_UnitY; }
    float GetUnitX2() const { return m_UnitX2; }
    float GetUnitY2() const { return m_UnitY2; }
    void SetUnitX(float v) { m_UnitX = v; }
    void SetUnitY(float v) { m_UnitY = v; }
    void SetUnitX2(float v) { m_UnitX2 = v; }
    void SetUnitY2(float v) { m_UnitY2 = v; }
    DWORD GetForeColour() const { return m_ForeColour; }
    void SetForeColour(DWORD c) { m_ForeColour = c; }
    DWORD GetBackColour() const { return m_BackColour; }
    void SetBackColour(DWORD c) { m_BackColour = c; }
    const QString& GetComment() const { return m_Comment; }
    // The limit counts UTF-16 units. Shorter text is kept whole, longer text loses its end without
    // notice.
    void SetComment(const QString& text) { m_Comment = text.left(kUTMaxText); }
    DWORD GetFlags() const { return m_Flags; }
    void SetFlags(DWORD f) { m_Flags = f; }

    // A new field has to be listed here too, or visitors will not see it.
    template <class V> void Visit(V& v) {
        v("Defined", m_Defined);
        v("Shape", m_Shape);
        v("PixX", m_PixX);
        v("PixY", m_PixY);
        v("PixX2", m_PixX2);
        v("PixY2", m_PixY2);
        v("UnitX", m_UnitX);
        v("UnitY", m_UnitY);
        v("UnitX2", m_UnitX2);
        v("UnitY2", m_UnitY2);
        v("ForeColour", m_ForeColour);
        v("BackColour", m_BackColour);
        v("Comment", m_Comment);
        v("Flags", m_Flags);
    }

    // A fresh entry counts as defined before any position or shape is set.
    BOOL m_Defined = TRUE;
    int32_t m_Shape = 0;
    float m_PixX = 0.0f, m_PixY = 0.0f, m_PixX2 = 0.0f, m_PixY2 = 0.0f;
    float m_UnitX = 0.0f, m_UnitY = 0.0f, m_UnitX2 = 0.0f, m_UnitY2 = 0.0f;
    uint32_t m_ForeColour = 0;
    uint32_t m_BackColour = 0;
    QString m_Comment;
    uint32_t m_Flags = 0;
};
