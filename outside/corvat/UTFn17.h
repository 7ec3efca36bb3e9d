#pragma once
// UTFn17: the video-tracking record: the tracking window on the 768 x 576 camera image, its
// block size, square and full-screen choices, and the LED drive.
#include "UTTypes.h"

class UTFn17 {
public:
    static constexpr int kImageWidth = 768;
    static constexpr int kImageHeight = 576;

    int GetBlockSize() const { return m_BlockSize; }
    void SetBlockSize(int n) { m_BlockSize = n; }
    BOOL GetSquare() const { return m_Square; }
    void SetSquare(BOOL on) { m_Square = on ? TRUE : FALSE; }
    BOOL GetFullScrn() const { return m_FullScrn; }
    void SetFullScrn(BOOL on) { m_FullScrn = on ? TRUE : FALSE; }
    // With a non-zero argument the value is given in blocks, otherwise in pixels.
    int GetStartX(int inBlocks = 0) const { return Scaled(m_StartX, inBlocks); }
    int GetStartY(int inBlocks = 0) const { return Scaled(m_StartY, inBlocks); }
    int GetWidthX(int inBlocks = 0) const { return Scaled(m_WidthX, inBlocks); }
    int GetWidthY(int inBlocks = 0) const { return Scaled(m_WidthY, inBlocks); }
    void SetStartX(int px) { m_StartX = px; }
    void SetStartY(int px) { m_StartY = px; }
    void SetWidthX(int px) { m_WidthX = px; }
    void SetWidthY(int px) { m_WidthY = px; }
    int GetLedDrive() const { return m_LedDrive; }
    void SetLedDrive(int v) { m_LedDrive = v; }
    float GetCalibration(int i) const { return (i >= 0 && i < 4) ? m_Calibration[i] : 0.0f; }
    void SetCalibration(int i, float v) {
        if (i >= 0 && i < 4)
            m_Calibration[i] = v;
    }
    // Brings the window inside the camera image: block size at least 1, full screen covering
    // the image (its middle 576 x 576 when square), square windows as wide as high, start and
    // width kept within the image.
    void Constrain();

    template <class V> void Visit(V& v) {
        v("BlockSize", m_BlockSize);
        v("Square", m_Square);
        v("FullScrn", m_FullScrn);
        v("StartX", m_StartX);
        v("StartY", m_StartY);
        v("WidthX", m_WidthX);
        v("WidthY", m_WidthY);
        v("LedDrive", m_LedDrive);
        v("Calibration0", m_Calibration[0]);
        v("Calibration1", m_Calibration[1]);
        v("Calibration2", m_Calibration[2]);
        v("Calibration3", m_Calibration[3]);
    }

    int32_t m_BlockSize = 8;
    BOOL m_Square = FALSE;
    BOOL m_FullScrn = TRUE;
    int32_t m_StartX = 0;
    int32_t m_StartY = 0;
    int32_t m_WidthX = kImageWidth;
    int32_t m_WidthY = kImageHeight;
    int32_t m_LedDrive = 50;
    // Calibrated scan rectangle: left, top, right, bottom.
    float m_Calibration[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    int Scaled(int px, int inBlocks) const { return (inBlocks && m_BlockSize > 0) ? px / m_BlockSize : px; }
};
