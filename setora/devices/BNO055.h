#pragma once
// The orientation sensor and pump driver behind a USB I2C/SPI bridge on a serial port: the sensor's
// fused inclination angles (unwrapped, so they run on past 360 instead of jumping), its raw
// accelerations, calibration state and stored calibration, the bridge's analogue input (which scanner
// is plugged in), and the pump motor. Every request and its reply pass through WriteDataWithReply
// under the object's lock, so the line scan's polling thread and the user-interface thread do not
// interleave on the line.
#include "outside/serino/CSerinoClass.h"
#include "platform/WinTypes.h"

#include <mutex>

class BNO055 {
public:
    // The sensor's and the motor driver's I2C address bytes (reads add 1).
    static constexpr BYTE kSensor = 0x50;
    static constexpr BYTE kMotor = 0xC8;
    // Size of the sensor's calibration record (offsets and radii).
    static constexpr int kCalibSize = 22;

    BNO055();
    virtual ~BNO055();
    BNO055(const BNO055&) = delete;
    BNO055& operator=(const BNO055&) = delete;

    // Opens the bridge on COM port n at 9600 baud; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    BOOL IsOpen() const { return m_port.isOpen() ? TRUE : FALSE; }

    // Sends the request and, when that worked and a reply buffer is given, reads at most
    // replyMax bytes; the bytes received, or -1.
    virtual int WriteDataWithReply(const void* request, int requestLength, void* reply, int replyMax);

    // 0 when the sensor is ready in fusion mode; -1 when the bridge answers wrongly, -2 when the
    // chip is not the sensor, -4, -6 or -3 when the axis remap, axis sign or mode write is refused.
    virtual int Init();
    // The unwrapped heading, roll and pitch in degrees; 0, or (bytes received - 6) with the
    // outputs untouched.
    virtual int GetInclinometer(float& heading, float& roll, float& pitch);
    // Makes the given angles (null: that axis is left alone) the current unwrapped angles.
    virtual void SetInclinometer(float* heading, float* roll, float* pitch);
    // The three raw words of the fused-angle block, unscaled; 0, or (bytes received - 6).
    virtual int GetAccel(short& x, short& y, short& z);
    // The calibration status: system, gyroscope, accelerometer and magnetometer levels (0 to 3)
    // and the whole byte; 0, or -1 when the reply is not one byte.
    virtual int GetCalibStat(BYTE& sys, BYTE& gyro, BYTE& accel, BYTE& mag, BYTE& raw);
    // The bridge's analogue reading of channel (0 to 1023), 0 when the reply is not two bytes.
    virtual int GetAD(int channel);
    // 1 with the plugged-in scanner's id (0 to 7) from the analogue input, else 0 with id -1.
    virtual int GetScanner(short& id);
    // Runs the pump at a signed speed in percent; 1.
    virtual int Drive(int percent);
    // Stops the pump; 1.
    virtual int Stop();
    // Drives the pump forward (non-zero) or backward (0) at full speed for 100 ms; 1.
    virtual int Pump(int on);
    // Reads the sensor's calibration into "BNO"/"CalibData" and marks it valid when all of it came;
    // bytes received - 22.
    virtual int SaveCalibToIni();
    // Writes the stored calibration to the sensor when "BNO"/"CalibValid" is set: 0 when it is not,
    // non-zero for a stored record of the wrong size, else reply bytes - 22.
    virtual int LoadCalibFromIni();

    // The bridge's mode byte for an I2C frequency in kHz ("BNO"/"I2CFreq").
    static BYTE ModeForFrequency(int kHz);
    // The motor driver's control byte for a speed in percent.
    static BYTE MotorControl(int percent);
    // The scanner id for an analogue reading, -1 when no scanner is recognised.
    static short ScannerFromAD(int reading);

protected:
    // Reads count bytes from the sensor's register; the bytes received, or -1.
    int ReadRegister(BYTE reg, BYTE* data, int count);
    // Writes one byte to a register of device; TRUE when the bridge acknowledges.
    BOOL WriteRegister(BYTE device, BYTE reg, BYTE value);
    // The three raw fused angles in degrees; 0, or (bytes received - 6).
    int ReadAngles(float angles[3]);

    CSerinoClass m_port;
    std::recursive_mutex m_lock;

    // Unwrapping state per axis (heading, roll, pitch).
    struct Axis {
        bool initialised = false;
        float previous = 0.0f;
        float unwrapped = 0.0f;
    };
    Axis m_axes[3];
};
