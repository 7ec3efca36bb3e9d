#pragma once
// The list rules of the capability combo boxes, free of any window: how each list is filled, how a value
// finds its item (nearest, nearest at or above) and how the keyboard steps an inverted list.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

namespace ComboRules {

// An item's text and its data word.
using Item = QPair<QString, DWORD>;

// atof of an item text: "None" and "Disabled" read as 0.
double atofText(const QString& text);
// The number that starts at the first of "0123456789.+-" in text (0 when there is none).
double floatOfText(const QString& text);

// The index of the item nearest to value (the later one on ties); -1 for an empty list.
int nearest(const QList<double>& values, double value);
// Among the items not below value, the one nearest to it (the later one on ties); -1 when all lie below.
int nearestAtOrAbove(const QList<double>& values, double value);

// 1 when the largest item (first occurrence) stands after the smallest positive one (first occurrence);
// items that read as 0 or less are passed over.
bool calcInversion(const QStringList& texts);

// Keys of the inverted-list stepping.
enum class StepKey { Up, Down, PageUp, PageDown, Home, End };
// The index the key moves an inverted list's selection to, clamped to the list.
int invertedStep(StepKey key, int current, int count);

// "None", then 2 up to maxAvg, doubling when power2 is set, else counting up by one.
QStringList averageItems(int maxAvg, bool power2);
// n, n - 1, ... 1 ("%d"); n <= 1 means 16.
QStringList blockSizeItems(int n);
// The bit numbers set in mask, ascending; a mask of 0 means the single bit digBits.
QStringList digBitsItems(DWORD mask, int digBits);

// The divisor of a scaling filter list: scaleFreq / f when both are positive, else 1.
double filterDivisor(double scaleFreq, double f);
// High-pass list: freqs[i] / divisor (the first three never divided), 0 as "Disabled", others as
// "%1.1f MHz" only when above the last frequency listed.
QStringList highPassItems(const QList<double>& freqs, double divisor);
// Low-pass list: freqs[i] / divisor, 0 as "Broadband", else "%1.1f MHz".
QStringList lowPassItems(const QList<double>& freqs, double divisor);
// Smoothing list for n = GetNumRect: n > 0 as the low-pass list; n < -1 the |n| frequencies undivided as
// "FIR(%1.0f)", zeros left out; 0 and -1 list nothing. freqs holds the entries the count asks for.
QStringList rectItems(int n, const QList<double>& freqs, double divisor);

// Inspection techniques whose units may be inches: 3, 5, 10, 11, 12, 13.
bool inchTechnique(int technique);
// The display modes of a technique (text, DisplayMode), then "Interface" when the flag is set.
QList<Item> displayModeItems(int technique, bool interfaceFlag);
// The name of a gate function (DisplayMode 0 to 7); empty for any other value.
QString displayModeName(int mode);
// "None": 0, "Positive": 2, "Fullwave": 3.
QList<Item> rectModeItems();
// "Motorised": 0, "Encoder": 1, "Simulate": 4 and, with the array flag, "Array": 5.
QList<Item> motorControlItems(bool arrayFlag);
// "Millimetres (mm)": 3, "Degrees (°)": 5 and, for the inch techniques, "Inches (\")": 4.
QList<Item> scanUnitItems(int technique);

} // namespace ComboRules
