#pragma once
// The start, end, step and axis box of one scan axis as the encoded/polar and pulse-echo scan pages
// show it: built into a group box, loaded from a scan axis (the step shown without its sign), read
// with validation and written back with the step pointing from start to end.
#include "platform/WinTypes.h"

#include <QString>

class CComboScanAxis;
class CEditFloat;
class CUTScanAxis;
class UTFn11;
class QGroupBox;
class QWidget;

constexpr UINT IDS_INVALID_SCAN_EXTENTS = 1194;
// Shown when a save finds an axis box without a selection.
extern const char* const kNoAxisChosen;

struct ScanAxisFields {
    struct Ids {
        int start, end, step, axis;
        int spinStart, spinEnd, spinStep;
    };
    struct Values {
        float start = 0, end = 0, step = 0;
    };

    // A group box titled title inside owner with the rows Start, endLabel, Step and Axis.
    QGroupBox* Build(QWidget* owner, const QString& title, const QString& endLabel, const Ids& ids);
    // The limits before any load: positions -99999 to 99999 mm (big step 50), step 1 to 100 mm (10).
    void InitDefaultLimits();
    // Positions -range to range, step from step up to range / 500, in units.
    void InitLimits(float range, float step, const QString& units);
    void Show(const CUTScanAxis& axis);
    // Start, end and step in that order; FALSE at the first refused value (its message shown).
    BOOL Read(Values* values) const;
    static void Write(CUTScanAxis& axis, short number, const Values& values);

    // The pair of scan axes 0 (x) and 1 (y) on a page.
    // Both boxes' axis numbers; FALSE, after a message, when a box has no selection.
    static BOOL ReadNumbers(const ScanAxisFields& x, const ScanAxisFields& y, short* xNumber, short* yNumber);
    // FALSE, after "Invalid scan extents!", when either axis runs over no step.
    static BOOL CheckExtents(const Values& x, const Values& y);
    static void WriteBoth(UTFn11& scanInfo, short xNumber, const Values& x, short yNumber, const Values& y);

    CEditFloat* start = nullptr;
    CEditFloat* end = nullptr;
    CEditFloat* step = nullptr;
    CComboScanAxis* axis = nullptr;
};
