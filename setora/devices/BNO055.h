#pragma once
// The orientation sensor and pump driver behind a USB I2C/SPI bridge. Until the serial port layer
// is in place the bridge never opens here, so Open always reports failure.
#include "platform/WinTypes.h"

class BNO055 {
public:
    BNO055();
    virtual ~BNO055();

    // Opens the bridge on COM port n; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    // 0 when the sensor is ready, -1 on a bridge error, another value when the bridge answers but
    // the sensor does not.
    virtual int Init();
    // Drives the pump forward (non-zero) or backward (0) for a moment; 1.
    virtual int Pump(int on);
    BOOL IsOpen() const { return m_nPort > 0; }

protected:
    int m_nPort = 0;
};
