/*
 * Describes one probe as plain values that the setters store without range checks. A channel holds
 * one for transmitting and one for receiving, and the gate conversions read the shoe delay of the
 * receiving one. Visit passes each field by name for reading or overwriting.
 */
#pragma once
// CUTProbe: a transmitting or receiving probe of a channel: position on the scanner, beam
// angle and skew in degrees, shoe (wedge) delay in µs.
#include "UTTypes.h"
#include <QString>

class CUTProbe {
public:
    // Transmitter and receiver may share a number: the pulse-echo defaults use one probe for both.
    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    // Signed: the TOFD defaults place the transmitter at minus half the separation and the
    // receiver at plus half.
    float GetOffsetX() const { return m_OffsetX; }
    void SetOffsetX(float x) { m_OffsetX = x; }
    float GetOffsetY() const { return m_OffsetY; }
    void SetOffsetY(float y) { m_OffsetY = y; }
    float GetAngle() const { return m_Angle; }
    void SetAngle(float a) { m_Angle = a; }
    float GetSkew() const { return m_Skew; }
    void SetSkew(float s) { m_Skew = s; }
    // A longer delay moves clock 0 further below zero in the gate's units.
    float GetShoeDelay() const { return m_ShoeDelay; }
    void SetShoeDelay(float us) { m_ShoeDelay = us; }
    float GetFrequency() const { return m_Frequency; }
    void SetFrequency(float mhz) { m_Frequency = mhz; }
    float GetSize() const { return m_Size; }
    void SetSize(float mm) { m_Size = mm; }
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name; }

    template <class V> void Visit(V& v) {
        v("ID", m_ID);
        v("Type", m_Type);
        v("OffsetX", m_OffsetX);
        v("OffsetY", m_OffsetY);
        v("Angle", m_Angle);
        v("Skew", m_Skew);
        v("ShoeDelay", m_ShoeDelay);
        v("Frequency", m_Frequency);
        v("Size", m_Size);
        v("Name", m_Name);
    }

    int32_t m_ID = 1;
    int32_t m_Type = 0;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    float m_Angle = 0.0f;
    float m_Skew = 0.0f;
    float m_ShoeDelay = 0.0f;
    float m_Frequency = 5.0f;
    float m_Size = 10.0f;
    QString m_Name;
};
