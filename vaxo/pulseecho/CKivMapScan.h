#pragma once
// Polar corrosion geometry: turns a pair of linear and angular axis readings into plate
// coordinates, by a plate model (calibrated from one reference point and a measured length) or a
// pipe model (four pipe and positioner dimensions, calibrated by taking the current readings as
// origin). Its parameters travel in the context's geometry record.
#include "platform/WinTypes.h"

class CUTContext;

class CKivMapScan {
public:
    explicit CKivMapScan(CUTContext* context = nullptr);
    ~CKivMapScan() = default;

    // Writes the model's parameters into the context geometry (plate or cylinder fields by the
    // geometry type); nothing without a context.
    void StoreGeometry();
    // Reads them back; nothing without a context.
    void LoadGeometry();
    // Finds which of scan axes 0 and 1 is the linear (mm) and which the angular (degrees) one.
    BOOL FindAxes(short* linear, short* angular);
    // Plate calibration from m_RefLinear, m_RefAngle and m_RefLength; an error text, or none.
    const char* CalcReference();
    // Plate model; always 0.
    int PolarToPlate(float l, float a, float* x, float* y) const;
    // Pipe model; with reset, or while the origin is (0, 0), this call's readings become the origin.
    const char* CalibrateHeight(float l, float a, float* x, float* y, BOOL reset);

    CUTContext* m_pContext = nullptr;
    short m_LinearAxis = 0;
    short m_AngularAxis = 0;
    float m_RefAngle = 0.0f;
    float m_RefLinear = 0.0f;
    float m_RefLength = 0.0f;
    double m_Theta = 0.0;
    double m_Offset = 0.0;
    int m_Sign = 0;
    int m_PipeRadius = 0;
    int m_PositionerHeight = 0;
    int m_ProbeHeight = 0;
    int m_CalDistance = 0;
    int m_OriginX = 0;
    int m_OriginY = 0;
    int m_Span = 0;
};
