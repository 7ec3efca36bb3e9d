#pragma once
// CStraightRemovalHelper: runs straightening, removal and normalisation on the TOFD record of a view,
// at 16 times the sample rate when the view's delta shifts are on, with progress on the main frame.
// Built for one apply; owns nothing.
#include "TofdProcessRules.h"

#include "platform/WinRect.h"

class CTofdView;

class CStraightRemovalHelper {
public:
    explicit CStraightRemovalHelper(CTofdView* view);
    virtual ~CStraightRemovalHelper();

    // Moves the samples of A-scan a of the view's buffer by lag (input from source when given).
    void ShiftLine(int lag, int a, const int8_t* source);
    // The mean A-scan of r's A-scans over its rows into out.
    void AverageLines(const WinRect& r, int8_t* out);
    // Each returns FALSE only when a work buffer cannot be allocated (the scan then stays as it was).
    BOOL Straighten(WinRect& training, WinRect& effect);
    BOOL RemoveStraight(WinRect& training, WinRect& effect);
    BOOL Normalise(WinRect& training, WinRect& effect, int mode, int16_t threshold);

    int m_nDoublings = 0;
    int m_nUnmatched = 0;
    CTofdView* m_pView = nullptr;

private:
    tofdproc::Samples samples() const;
    tofdproc::Progress progress() const;
};
