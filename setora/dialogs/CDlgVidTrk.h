#pragma once
// The video tracking test dialog: the live camera image of the tracking window with the tracked
// target as a cross-hair and the video markers placed so far; it edits the tracking window (snapped
// to the block size), the LED drive or AGC level, places and deletes markers and, on closing with
// two or more markers, calibrates the camera. While it is open the main frame's scanning flag keeps
// other hardware users away.
#include "CDlgVidTrkRules.h"

#include "outside/vunlib/CPalette.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgResizeDialog.h"

#include <QRect>

#include <memory>

class CEditThreshold;
class CEditVTPixel;
class CMfcTracker;
class CQuibo;
class CUTContext;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class SpinButton;

constexpr UINT IDS_VIDEO_CONFIG_ERROR = 65124;
constexpr UINT IDS_VIDEO_INFO_ERROR = 65125;
constexpr UINT IDS_ILLEGAL_MARKER = 65126;
constexpr UINT IDS_DELETE_MARKERS = 65127;
constexpr UINT IDS_INSUFFICIENT_MARKERS = 65140;
constexpr UINT IDS_INVALID_MARKERS = 65141;

class CDlgVidTrk : public CCfgResizeDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 11652;
    static constexpr UINT FrameTimerId = 11652;
    static constexpr UINT FrameMs = 40;
    enum : int {
        IDC_Y_WIDTH = 12240,
        IDC_Y_START = 12239,
        IDC_X_WIDTH = 12238,
        IDC_X_START = 12241,
        IDC_DRIVE = 11656,
        IDC_DRIVE_SPIN = 12133,
        IDC_DRIVE_LABEL = 12137,
        IDC_STRETCH = 11995,
        IDC_IMAGE = 11996,
        IDC_AGC = 12228,
        IDC_APPLY = 11657,
        IDC_MARKER = 12066,
        IDC_DELETE = 11660,
        IDC_CLOSE = 8,
        IDC_RESET = 12243,
        IDC_READ_X = 11653,
        IDC_READ_Y = 11654,
        IDC_READ_AMP = 11655,
        IDC_PICTURE = 11659,
        IDC_TRACKING = 12138,
        IDC_CROPPING = 12242,
    };

    CDlgVidTrk(CUTContext* context, QWidget* parent = nullptr);
    ~CDlgVidTrk() override;

    // Checks a tracking window; the first failure is shown and gives FALSE.
    static BOOL ValidateVTFields(short startX, short widthX, short startY, short widthY, short block,
                                 BOOL square);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;
    void OnApply();
    void OnTimer(UINT_PTR id);
    void OnMarker();
    void PlaceMarker();
    void OnDeleteMarkers();
    void OnClose();
    void OnReset();
    void OnDestroy();
    // Reads the camera image of the tracking window; FALSE without hardware or on failure.
    BOOL FillDIB();
    // Every ending answers 0.
    void done(int result) override;
    void reject() override { OnClose(); }

    // State the tests read.
    bool FrameTimerRunning() const { return m_timerTable.isRunning(FrameTimerId); }
    const QRect& TrackingWindow() const { return m_window; }
    QRect PictureRect() const;
    // The cross-hair on the picture, or (-1, -1) when none is drawn.
    QPoint CrossHair() const { return m_crossHair; }
    const CVunDIB& Image() const { return m_image; }
    bool ImageShown() const { return m_imageShown; }

protected:
    void timerEvent(QTimerEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Picture;
    void build();
    void layoutPicture();
    void showWindow(const VidTrkRules::Window& w);
    void startBand(const QPoint& at);
    void endBand(const QRect& band);
    void postApply();
    int videoMarkers() const;
    static CQuibo* hw();

    CUTContext* m_pContext;
    CEditVTPixel* m_editWidthY = nullptr;
    CEditVTPixel* m_editStartY = nullptr;
    CEditVTPixel* m_editWidthX = nullptr;
    CEditVTPixel* m_editStartX = nullptr;
    CEditThreshold* m_editDrive = nullptr;
    QCheckBox* m_checkStretch = nullptr;
    QCheckBox* m_checkImage = nullptr;
    QCheckBox* m_checkAgc = nullptr;
    QLabel* m_labelDrive = nullptr;
    QLineEdit* m_readX = nullptr;
    QLineEdit* m_readY = nullptr;
    QLineEdit* m_readAmp = nullptr;
    QGroupBox* m_area = nullptr;
    Picture* m_picture = nullptr;
    CMfcTracker* m_tracker = nullptr;

    QRect m_window{0, 0, VidTrkRules::kImageWidth, VidTrkRules::kImageHeight};
    VidTrkRules::Window m_opened{0, 0, 0, 0};
    BOOL m_bSquare = TRUE;
    BOOL m_bFullScreen = FALSE;
    short m_nBlockSize = 1;
    short m_nDrive = 75;
    int m_nFrameSkip = 1;
    int m_nCountdown = 1;
    LONG m_trackX = -1;
    LONG m_trackY = -1;
    LONG m_lastX = -1;
    LONG m_lastY = -1;
    QPoint m_crossHair{-1, -1};
    bool m_imageShown = false;
    bool m_bClosed = false;
    CVunDIB m_image;
    CPalette m_palette;
    TimerTable m_timerTable;
};
