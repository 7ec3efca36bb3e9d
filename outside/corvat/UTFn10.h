/*
 * Holds a small set of measurement settings that callers read and write through accessors or
 * directly as public fields. Setters store what they get without a range check, apart from the
 * flags, which are reduced to TRUE or FALSE. Visit passes each field under a name, and two lookups
 * translate between velocity types and the stored velocities.
 */
#pragma once
// UTFn10: the system information of the context: pulse repetition frequency, pulser voltage,
// discriminator, the three material velocities, digitiser bits and A-scans during a scan.
#include "UTTypes.h"

class UTFn10 {
public:
    BOOL IsDefined() const { return m_Defined; }
    void Define(BOOL d) { m_Defined = d ? TRUE : FALSE; }
    short GetPrf() const { return m_Prf; }
    void SetPrf(short hz) { m_Prf = hz; }
    short GetVoltage() const { return m_Voltage; }
    void SetVoltage(short v) { m_Voltage = v; }
    float GetDiscriminator() const { return m_Discriminator; }
    void SetDiscriminator(float mm) { m_Discriminator = mm; }
    float GetCompVel() const { return m_CompVel; }
    void SetCompVel(float v) { m_CompVel = v; }
    float GetShearVel() const { return m_ShearVel; }
    void SetShearVel(float v) { m_ShearVel = v; }
    float GetCouplantVel() const { return m_CouplantVel; }
    void SetCouplantVel(float v) { m_CouplantVel = v; }
    int GetDigitiserBits() const { return m_DigitiserBits; }
    void SetDigitiserBits(int bits) { m_DigitiserBits = bits; }
    BOOL GetAscanDuringScan() const { return m_AscanDuringScan; }
    void SetAscanDuringScan(BOOL on) { m_AscanDuringScan = on ? TRUE : FALSE; }
    // The velocity of a VelocityType (compression for an unknown type).
    float GetVelocity(int type) const;
    // The VelocityType whose velocity equals v, or VEL_OTHER.
    int GetVelocityType(float v) const;

    // Passes the fields themselves, not copies, so a visitor taking references can also assign
    // them; that path skips the flag reduction of the setters.
    template <class V> void Visit(V& v) {
        v("Defined", m_Defined);
        v("Prf", m_Prf);
        v("Voltage", m_Voltage);
        v("Discriminator", m_Discriminator);
        v("CompVel", m_CompVel);
        v("ShearVel", m_ShearVel);
        v("CouplantVel", m_CouplantVel);
        v("DigitiserBits", m_DigitiserBits);
        v("AscanDuringScan", m_AscanDuringScan);
    }

    BOOL m_Defined = TRUE;
    int16_t m_Prf = 1000;
    int16_t m_Voltage = 200;
    float m_Discriminator = 0.5f;
    float m_CompVel = 5920.0f;
    float m_ShearVel = 3240.0f;
    float m_CouplantVel = 1480.0f;
    int32_t m_DigitiserBits = 8;
    BOOL m_AscanDuringScan = FALSE;
};

inline float UTFn10::GetVelocity(int type) const {
    switch (type) {
    case VEL_SHEAR:
        return m_ShearVel;
    case VEL_COUPLANT:
        return m_CouplantVel;
    default:
        return m_CompVel;
    }
}

// Compares exactly, with no tolerance, and the first match wins, so equal compression and shear
// velocities report compression. With the defaults 3240 gives VEL_SHEAR, while 3240.5 gives
// VEL_OTHER, which GetVelocity turns into 5920.
inline int UTFn10::GetVelocityType(float v) const {
    if (v == m_CompVel)
        return VEL_COMPRESSION;
    if (v == m_ShearVel)
        return VEL_SHEAR;
    if (v == m_CouplantVel)
        return VEL_COUPLANT;
    return VEL_OTHER;
}
