#pragma once
// The serial inclinometer. Until the serial port layer is in place no port opens here, so Open
// always reports failure and the application goes on without the device.
#include "platform/WinTypes.h"

class LDInc {
public:
    LDInc();
    virtual ~LDInc();

    // Opens COM port n; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    // 0 when the device is ready.
    virtual int Init();
    BOOL IsOpen() const { return m_nPort > 0; }

protected:
    int m_nPort = 0;
};
