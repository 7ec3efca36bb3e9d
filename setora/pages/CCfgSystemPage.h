#pragma once
// CCfgSystemPage: the settings page of what holds for the whole system: pulse repetition frequency,
// pulser voltage, peak-width discriminator, digitiser bit depth and the compression, shear and
// couplant velocities from which channels and DAC curves take their velocity by type.
#include "setora/framework/CCfgPropertyPage.h"

class CComboDigBits;
class CEditDiscrim;
class CEditPRF;
class CEditVelocity;
class CEditVoltage;

constexpr UINT IDD_SYSTEM_PAGE = 10218;

class CCfgSystemPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    explicit CCfgSystemPage(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;

private:
    void build();

    CComboDigBits* m_comboDigBits = nullptr;
    CEditDiscrim* m_editDiscrim = nullptr;
    CEditPRF* m_editPrf = nullptr;
    CEditVoltage* m_editVoltage = nullptr;
    CEditVelocity* m_editShear = nullptr;
    CEditVelocity* m_editCouplant = nullptr;
    CEditVelocity* m_editComp = nullptr;
};
