#pragma once
// The orientation sensor and pump driver behind a USB I2C/SPI bridge: the bridge's analogue input
// (which scanner is plugged in), the sensor's calibration state and start-up, and the pump motor.
// Every request and its reply pass through WriteDataWithReply under the object's lock. Until the
// serial port layer is in place the bridge never opens here, so Open reports failure and every
// request fails.
#include "platform/WinTypes.h"

#include <mutex>

class BNO055 {
public:
    // The sensor's and the motor driver's I2C address bytes (reads add 1).
    static constexpr BYTE kSensor = 0x50;
    static constexpr BYTE kMotor = 0xC8;

    BNO055();
    virtual ~BNO055();
    BNO055(const BNO055&) = delete;
    BNO055& operator=(const BNO055&) = delete;

    // Opens the bridge on COM port n; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    BOOL IsOpen() const { return m_nPort > 0; }

    // Sends the request and, when that worked and a reply buffer is given, reads at most
    // replyMax bytes; the bytes received, or -1.
    virtual int WriteDataWithReply(const void* request, int requestLength, void* reply, int replyMax);

    // 0 when the sensor is ready in fusion mode; -1 when the bridge answers wrongly, -2 when the
    // chip is not the sensor, -4, -6 or -3 when the axis remap, axis sign or mode write is refused.
    virtual int Init();
    // The calibration status: system, gyroscope, accelerometer and magnetometer levels (0 to 3)
    // and the whole byte; 0, or -1 when the reply is not one byte.
    virtual int GetCalibStat(BYTE& sys, BYTE& gyro, BYTE& accel, BYTE& mag, BYTE& raw);
    // The bridge's analogue reading of channel (0 to 1023), 0 when the reply is not two bytes.
    virtual int GetAD(int channel);
    // Runs the pump at a signed speed in percent; 1.
    virtual int Drive(int percent);
    // Stops the pump; 1.
    virtual int Stop();
    // Drives the pump forward (non-zero) or backward (0) at full speed for 100 ms; 1.
    virtual int Pump(int on);

    // The bridge's mode byte for an I2C frequency in kHz ("BNO"/"I2CFreq").
    static BYTE ModeForFrequency(int kHz);
    // The motor driver's control byte for a speed in percent.
    static BYTE MotorControl(int percent);

protected:
    // Reads count bytes from the sensor's register; the bytes received, or -1.
    int ReadRegister(BYTE reg, BYTE* data, int count);
    // Writes one byte to a register of device; TRUE when the bridge acknowledges.
    BOOL WriteRegister(BYTE device, BYTE reg, BYTE value);

    int m_nPort = 0;
    std::recursive_mutex m_lock;
};
