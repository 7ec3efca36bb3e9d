#include "BNO055.h"

BNO055::BNO055() = default;

BNO055::~BNO055() = default;

int BNO055::Open(int port) {
    m_nPort = 0;
    return port > 0 ? 1 : -1; // no serial port layer: nothing opens
}

int BNO055::Init() {
    return IsOpen() ? 0 : -1;
}

int BNO055::Pump(int) {
    return 1;
}
