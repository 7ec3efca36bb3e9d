#include "LDInc.h"

LDInc::LDInc() = default;

LDInc::~LDInc() = default;

int LDInc::Open(int port) {
    m_nPort = 0;
    return port > 0 ? 1 : -1; // no serial port layer: nothing opens
}

int LDInc::Init() {
    return IsOpen() ? 0 : -1;
}
