#pragma once
// The window-free rules of the advanced axis and encoder calibration dialogs for the two kinds of
// drive: a servo drive's three terms are gains, a step drive's are current, pulse divisor and
// micro-steps, and a step drive counts four times finer than the encoder calibration stores.
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

namespace AdvScannerRules {

struct DriveTerms {
    QString labels[3]; // the labels of 12015, 12016, 12017
    short maxFirst;    // upper limit of the first term (P or current)
    short maxSecond;   // upper limit of the second term (I or pulse divisor)
};
// "P (Proportional)", "I (Integral)", "D (Derivitive)", 32000 and 4 for a servo drive; "Current (%)",
// "Pulse Divisor", "Micro-steps", 100 and 13 for a step drive.
DriveTerms driveTerms(bool stepDrive);

// The micro-step choices, as the dialog lists them.
QStringList microStepItems();
// The index of the choice nearest to value ("Off" stands for 0); the first of two equally near.
int nearestMicroStep(float value);
// The value a choice stores: its number, 0 for "Off".
float microStepValue(int index);

// The counts the calibration dialog shows for a motor position: four times them for a step drive.
LONG shownCounts(LONG motorCounts, bool stepDrive);
// The counts the calibration dialog stores for the counts shown: a quarter (integer division) for a
// step drive.
LONG storedCounts(LONG shown, bool stepDrive);

} // namespace AdvScannerRules
