#pragma once
// CCfgChanPanPage: the settings page of one ultrasonic channel: probes, gain, pulse, digitiser,
// averaging, velocity, probe delay, filters and rectifier, the DAC curve, up to two gates with their
// units, function and A-scan storage, and the probe offsets, angles and skews. Template 10217 is the
// multi-channel page (velocity by type, Delete and Add), template 12007 the single-channel page
// (velocity in m/s, system PRF and voltage).
#include "setora/framework/CCfgPropertyPage.h"

#include "CCfgChanPanRules.h"

#include <functional>

class CComboAvg;
class CComboDAC;
class CComboDigFreq;
class CComboDisplayMode;
class CComboHPF;
class CComboLPF;
class CComboRFF;
class CComboRectMode;
class CComboVelocity;
class CEditBase;
class CEditDelay;
class CEditFloat;
class CEditGain;
class CEditGateStart;
class CEditGateWidth;
class CEditPRF;
class CEditPulse;
class CEditThreshold;
class CEditTxRx;
class CEditVelocity;
class CEditVoltage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SpinButton;
class UTFn7;

// Dialog templates of the two variants.
constexpr UINT IDD_CHAN_PAN_MULTI = 10217;
constexpr UINT IDD_CHAN_PAN_SINGLE = 12007;

class CCfgChanPanPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    explicit CCfgChanPanPage(UINT templateId = IDD_CHAN_PAN_MULTI, QWidget* parent = nullptr);
    ~CCfgChanPanPage() override;

    BOOL IsSingleChan() const { return m_nTemplate == IDD_CHAN_PAN_SINGLE; }
    // Shows another channel; the A-scan bar follows it and the title names it.
    BOOL SetChannel(int channel);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    BOOL OnSetActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    // Deleting a channel, shared with the summary page: TRUE, after saying so, when the context holds
    // only one channel; and whether the operator confirms deleting channel number (asked unless
    // "Warnings"/"ChannelDelete" is 0).
    static BOOL RefuseLastChannel(const CUTContext& ctx);
    static BOOL ConfirmDeleteChannel(int number);

    void OnChanNext();
    void OnChanPrev();
    void OnDelete();
    void OnInsert();
    void OnTestChan();
    void OnDacEdit();
    void OnDacNew();
    void OnProbeDelay();
    void OnSingleTwinMode();
    void OnSelchangeGate1Units();
    void OnSelchangeGate2Units();
    void OnSelchangeGate1DisplayMode();
    void OnSelchangeGate2DisplayMode();
    void UpdateSingleTwinMode();
    void UpdateTofdMode();
    void SetUnits(int units);

    // The channel test dialog, replaceable for tests (unset: CDlgTestChan runs modally).
    struct Hooks {
        std::function<int(CUTContext*, int channel, BOOL single)> testChannel;
    };
    static Hooks& hooks();

    // State the tests read.
    ChanPanRules::GateSlots gateSlots() const { return m_slots; }
    BOOL IsTofdMode() const { return m_bTofdMode; }
    BOOL IsTwinMode() const { return m_bTwinMode; }
    int GetGateUnits() const { return m_nGateUnits; }
    // The background colour of the "Gate #1" box: cyan while slot 0 holds the interface gate.
    QColor gate1Colour() const;

private:
    struct GateControls {
        QCheckBox* on = nullptr;
        CEditGateStart* start = nullptr;
        CEditGateWidth* width = nullptr;
        CEditThreshold* level = nullptr;
        QComboBox* units = nullptr;
        QLabel* unitsLabel = nullptr;
        CComboDisplayMode* function = nullptr;
        QCheckBox* store = nullptr;
        QGroupBox* box = nullptr;
        QList<QWidget*> spins;
    };

    void build();
    QWidget* buildUltrasonic();
    QWidget* buildFilters();
    QWidget* buildDac();
    QWidget* buildGate(int slot);
    QWidget* buildProbes();
    QWidget* buildButtons();
    // An edit with its up-down buddy, in one row widget.
    QWidget* withSpin(CEditBase* edit, int spinId, SpinButton** spinOut = nullptr);

    UTFn7* channel() const;
    CUTContext* context() const { return GetUTContextPtr(); }
    int technique() const;
    BOOL freeSkew() const;
    BOOL modelessSheet() const;
    BOOL scanning() const;
    bool tubeGrid() const;
    void refreshTitle();
    void fillFilters(float digFreq);
    void enableSlot(int slot, bool on);
    void updateDacControls();
    void updateSmoothing(int rectType);
    void updateAxisUnits();
    void docChanged();
    // Points the main frame's A-scan bar at a channel; TRUE without a bar.
    BOOL ascanSetChannel(int number);
    int gate1Function() const;
    int gate2Function() const;
    BOOL applyFirst();
    void setEnabled(QWidget* w, bool on);
    void setShownEnabled(QWidget* w, bool on);

    // Saving, step by step; each answers FALSE at the first value refused.
    struct Values;
    BOOL readValues(Values& v);
    void writeValues(const Values& v);

    CEditVelocity* m_editVelocity = nullptr;
    CEditPRF* m_editPrf = nullptr;
    CEditVoltage* m_editVoltage = nullptr;
    CComboVelocity* m_comboVelocity = nullptr;
    CEditFloat* m_editTxSkew = nullptr;
    CEditFloat* m_editRxSkew = nullptr;
    CEditFloat* m_editTxY = nullptr;
    CEditFloat* m_editTxX = nullptr;
    CEditFloat* m_editRxY = nullptr;
    CEditFloat* m_editRxX = nullptr;
    CEditFloat* m_editTxAngle = nullptr;
    CEditFloat* m_editRxAngle = nullptr;
    CComboDAC* m_comboDac = nullptr;
    CEditGain* m_editIfGain = nullptr;
    CComboRectMode* m_comboRect = nullptr;
    CEditDelay* m_editDelay = nullptr;
    CComboRFF* m_comboRff = nullptr;
    CComboLPF* m_comboLpf = nullptr;
    CComboHPF* m_comboHpf = nullptr;
    CEditPulse* m_editPulse = nullptr;
    CComboDigFreq* m_comboDigFreq = nullptr;
    CComboAvg* m_comboAvg = nullptr;
    CEditTxRx* m_editTx = nullptr;
    CEditTxRx* m_editRx = nullptr;
    CEditGain* m_editGain = nullptr;
    int m_nGateUnits = -1;
    BOOL m_bDacOn = FALSE;
    BOOL m_bSetupInterface = FALSE;
    BOOL m_bCorrection = FALSE;
    BOOL m_bTwinMode = TRUE;
    float m_fDigFreqShown = -1;
    GateControls m_gate[2];
    CEditFloat* m_editRecThreshold = nullptr;
    BOOL m_bTofdMode = FALSE;
    ChanPanRules::GateSlots m_slots;
    UINT m_nTemplate;
    int m_nXUnits = 0;
    int m_nYUnits = 0;
    BOOL m_bAlwaysRect = FALSE;

    // Controls the rules enable, show or relabel.
    QLabel* m_labelTx = nullptr;
    QCheckBox* m_checkRx = nullptr;
    QCheckBox* m_checkDac = nullptr;
    QCheckBox* m_checkCorrection = nullptr;
    QCheckBox* m_checkSetupIf = nullptr;
    QLabel* m_labelSkip = nullptr;
    QLabel* m_labelLevel = nullptr;
    QLabel* m_labelRec = nullptr;
    QLabel* m_labelColTx = nullptr;
    QLabel* m_labelColRx = nullptr;
    QLabel* m_labelX = nullptr;
    QLabel* m_labelY = nullptr;
    QPushButton* m_buttonDelay = nullptr;
    QPushButton* m_buttonDacEdit = nullptr;
    QPushButton* m_buttonDacNew = nullptr;
    QPushButton* m_buttonTest = nullptr;
    QPushButton* m_buttonPrev = nullptr;
    QPushButton* m_buttonNext = nullptr;
    QPushButton* m_buttonDelete = nullptr;
    QPushButton* m_buttonAdd = nullptr;
    QWidget* m_rowLevel = nullptr;
    QWidget* m_rowIfGain = nullptr;
    QWidget* m_rowRec = nullptr;
    QWidget* m_rowRecSpin = nullptr;
    SpinButton* m_spinLevel = nullptr;
    SpinButton* m_spinIfGain = nullptr;
    SpinButton* m_spinRec = nullptr;
    bool m_bReload = false;
};
