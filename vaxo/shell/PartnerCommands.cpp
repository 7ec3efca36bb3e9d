/*
 * Carries out a partner's numbered commands through the host interface and builds the reply word
 * for each. A block is checked by IsValidBlock before it is copied whole into m_CopyData;
 * PrepareSend later stamps that same record with a code, so the reserved fields go back as they
 * came. The sender of a tube grid command stays in m_hPartnerWnd until PartnerGone clears it.
 */
#include "PartnerCommands.h"

#include "setora/devices/BNO055.h"

#include "platform/MessageBox.h"

#include <QFile>

#include <cstring>

QString CopyDataBlock::path() const {
    // The bounded length keeps the read inside szPath even if all 1024 bytes are used without a
    // NUL.
    return QFile::decodeName(QByteArray(szPath, static_cast<int>(strnlen(szPath, sizeof szPath))));
}

void CopyDataBlock::setPath(const QString& path) {
    // Cuts the encoded path to 1023 bytes to leave room for the NUL.
    const QByteArray bytes = QFile::encodeName(path).left(static_cast<int>(sizeof szPath) - 1);
    // Clearing the whole field keeps the rest of a longer earlier path from being sent along.
    std::memset(szPath, 0, sizeof szPath);
    std::memcpy(szPath, bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool PartnerCommands::IsValidBlock(const void* data, size_t size) {
    if (!data || size != sizeof(CopyDataBlock))
        return false;
    const char* path = static_cast<const char*>(data) + offsetof(CopyDataBlock, szPath);
    return std::memchr(path, 0, sizeof CopyDataBlock::szPath) != nullptr;
}

LONG PartnerCommands::AnalogValue(int raw) {
    // Multiplying first keeps the precision, and the division truncates: 512 gives 256000 / 1023,
    // so 250.
    return static_cast<LONG>(raw * 500 / 1023);
}

LRESULT PartnerCommands::OnCopyData(HPARTNER sender, DWORD code, const void* data, size_t size) {
    // The reply adds the command's code to the flag: 19747 is answered with 0x40004D23.
    const auto done = static_cast<LRESULT>(PARTNER_DONE + code);
    const auto refused = static_cast<LRESULT>(PARTNER_REFUSED + code);
    BNO055* sensor = m_host.GetBNO055();
    switch (code) {
    case PARTNER_TUBEGRID:
        m_host.SetTubeGrid(TRUE);
        // Offline, the grid is already switched on, but the sender is not remembered.
        if (m_host.IsOffline())
            return 0;
        m_hPartnerWnd = sender;
        return done;
    case PARTNER_TUBEGRID_ANY:
        m_host.SetTubeGrid(TRUE);
        m_hPartnerWnd = sender;
        // Answers with the code of PARTNER_TUBEGRID, not with its own.
        return static_cast<LRESULT>(PARTNER_DONE + PARTNER_TUBEGRID);
    case PARTNER_OPEN:
        if (!IsValidBlock(data, size))
            return 0;
        std::memcpy(&m_CopyData, data, sizeof m_CopyData);
        m_host.OpenDocumentFile(m_CopyData.path());
        return done;
    case PARTNER_OPEN_SCAN:
        if (!IsValidBlock(data, size))
            return 0;
        std::memcpy(&m_CopyData, data, sizeof m_CopyData);
        // The block has been kept by now, even if the scan is refused.
        if (m_host.GetScanningFlag())
            return refused;
        m_host.BringWindowToFront();
        m_host.OnScan();
        return done;
    case PARTNER_PING:
        return done;
    case PARTNER_ANALOG:
        // During a scan or without a sensor the last value read is answered again.
        if (!m_host.GetScanningFlag() && sensor)
            m_nAnalogValue = AnalogValue(sensor->GetAD(2));
        return static_cast<LRESULT>(m_nAnalogValue);
    case PARTNER_CALIB_STATUS:
        ShowCalibrationStatus();
        return done;
    case PARTNER_PUMP_ON:
    case PARTNER_PUMP_OFF:
        // Without a sensor the command does nothing but still answers done.
        if (sensor)
            sensor->Pump(code == PARTNER_PUMP_ON ? TRUE : FALSE);
        return done;
    case PARTNER_SENSOR_INIT:
        if (m_host.GetScanningFlag())
            return refused;
        if (sensor)
            sensor->Init();
        return done;
    default:
        return 0;
    }
}

void PartnerCommands::ShowCalibrationStatus() {
    BNO055* sensor = m_host.GetBNO055();
    if (!sensor) {
        messageBox(QStringLiteral("9DOF not detected"));
        return;
    }
    BYTE sys = 0, gyro = 0, accel = 0, mag = 0, raw = 0;
    if (sensor->GetCalibStat(sys, gyro, accel, mag, raw) != 0) {
        messageBox(QStringLiteral("Error reading Calibration Status"));
        return;
    }
    messageBox(QString::asprintf("BNO055 9DOF IMU Calibration Status (Raw: %d 0x%x)\nSys: %d/3  Gyro: %d/3  "
                                 "Accel: %d/3 Mag: %d/3",
                                 raw, raw, sys, gyro, accel, mag));
}

void PartnerCommands::PartnerGone(HPARTNER partner) {
    if (partner && partner == m_hPartnerWnd)
        m_hPartnerWnd = 0;
}

const CopyDataBlock& PartnerCommands::PrepareSend(DWORD code) {
    m_CopyData.nCode = static_cast<int32_t>(code);
    return m_CopyData;
}
