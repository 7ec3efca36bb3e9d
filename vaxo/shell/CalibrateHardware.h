#pragma once
// What the calibration dialogs stand on: the encoders of the application's hardware object 0, a
// dialog's window timers, and the message that ends a dialog without a linear/polar axis pair.
#include "shell/CalibrateRules.h"

#include "platform/TimerTable.h"

class CKivMapScan;
class CQuibo;

constexpr UINT IDS_NO_POLAR_AXES = 62507;

// Hardware object 0 of the application at the time of each call; without one every call fails.
class Hw0Encoders : public CalibrateEncoders {
public:
    BOOL GetEncoders(DWORD mask, LONG* counts) override;
    BOOL PresetEncoders(DWORD mask, const LONG* counts) override;
    // The hardware object, or null.
    static CQuibo* hw();
};

class DialogTimers : public CalibrateTimers {
public:
    explicit DialogTimers(TimerTable& table) : m_table(table) {}
    void setTimer(UINT id, UINT ms) override { m_table.setTimer(id, ms); }
    void killTimer(UINT id) override { m_table.killTimer(id); }

private:
    TimerTable& m_table;
};

namespace CalibrateUi {
// The object a dialog works on; a missing one stands for an empty object without a context.
CKivMapScan& mapOrEmpty(CKivMapScan* map);
} // namespace CalibrateUi
