/*
 * Stores the part's dimensions and weld shape as plain values, without checks and without deriving
 * one from another. The geometry type tells whether the plate or the cylinder fields apply, but
 * both groups are kept whatever the type, so switching it loses nothing. The dimensions have
 * accessors; the weld preparation has none and is reached through the public fields or Visit,
 * which hands the fields to a visitor by name.
 */
#pragma once
// UTFn12: the geometry of the inspected part: nominal thickness, the plate or cylinder that a
// polar scan maps onto, and the weld preparation drawn over the scans.
#include "UTTypes.h"

class UTFn12 {
public:
    int GetGeomType() const { return m_GeomType; }
    void SetGeomType(int t) { m_GeomType = t; }
    // Separate from the plate and cylinder thicknesses; setting it changes neither.
    float GetThickness() const { return m_Thickness; }
    void SetThickness(float mm) { m_Thickness = mm; }
    float GetPlateThickness() const { return m_PlateThickness; }
    void SetPlateThickness(float mm) { m_PlateThickness = mm; }
    float GetPlateWeldPosition() const { return m_PlateWeldPosition; }
    void SetPlateWeldPosition(float mm) { m_PlateWeldPosition = mm; }
    int GetPlateWeldAxis() const { return m_PlateWeldAxis; }
    void SetPlateWeldAxis(int n) { m_PlateWeldAxis = n; }
    // Inner radius, outer radius and cylinder thickness are independent fields: setting radii of
    // 50 and 60 leaves the thickness as it was, so a caller that changes one has to keep the
    // others in step.
    float GetCylInnerRadius() const { return m_CylInnerRadius; }
    void SetCylInnerRadius(float mm) { m_CylInnerRadius = mm; }
    float GetCylOuterRadius() const { return m_CylOuterRadius; }
    void SetCylOuterRadius(float mm) { m_CylOuterRadius = mm; }
    float GetCylThickness() const { return m_CylThickness; }
    void SetCylThickness(float mm) { m_CylThickness = mm; }
    int GetCylWeldPosition() const { return m_CylWeldPosition; }
    void SetCylWeldPosition(int v) { m_CylWeldPosition = v; }

    template <class V> void Visit(V& v) {
        v("GeomType", m_GeomType);
        v("Thickness", m_Thickness);
        v("PlateThickness", m_PlateThickness);
        v("PlateWeldPosition", m_PlateWeldPosition);
        v("PlateWeldAxis", m_PlateWeldAxis);
        v("CylInnerRadius", m_CylInnerRadius);
        v("CylOuterRadius", m_CylOuterRadius);
        v("CylThickness", m_CylThickness);
        v("CylWeldPosition", m_CylWeldPosition);
        v("WeldDefined", m_WeldDefined);
        v("WeldKind", m_WeldKind);
        // The four angles go out one by one under names counted from 1, so WeldAngle1 is element
        // 0.
        v("WeldAngle1", m_WeldAngle[0]);
        v("WeldAngle2", m_WeldAngle[1]);
        v("WeldAngle3", m_WeldAngle[2]);
        v("WeldAngle4", m_WeldAngle[3]);
        v("WeldCentreHeight", m_WeldCentreHeight);
        v("WeldCentreWidth", m_WeldCentreWidth);
        v("WeldLowerHeight", m_WeldLowerHeight);
        v("WeldParallel", m_WeldParallel);
        v("WeldSkip", m_WeldSkip);
        v("WeldUpperHeight", m_WeldUpperHeight);
    }

    int32_t m_GeomType = 1; // 1 plate, anything else cylinder
    float m_Thickness = 20.0f;
    float m_PlateThickness = 20.0f;
    float m_PlateWeldPosition = 0.0f;
    int32_t m_PlateWeldAxis = 0;
    float m_CylInnerRadius = 0.0f;
    float m_CylOuterRadius = 0.0f;
    float m_CylThickness = 0.0f;
    int32_t m_CylWeldPosition = 0;
    // Weld preparation, in the order the weld overlay page keeps it.
    BOOL m_WeldDefined = FALSE;
    int32_t m_WeldKind = 0;
    float m_WeldAngle[4] = {30.0f, 30.0f, 30.0f, 30.0f};
    float m_WeldCentreHeight = 0.0f;
    float m_WeldCentreWidth = 0.0f;
    float m_WeldLowerHeight = 0.0f;
    BOOL m_WeldParallel = FALSE;
    BOOL m_WeldSkip = FALSE;
    float m_WeldUpperHeight = 0.0f;
};
