/*
 * Fills lists whose items mostly carry their setting as a data word, so that selecting and reading
 * do not depend on the displayed text. fill() stores text and data together, and selectData()
 * finds a value again and decides what a miss selects. The axis and velocity lists work by
 * position instead.
 */
#include "CComboData.h"

#include "CfgContext.h"
#include "ComboRules.h"
#include "EditRules.h"

void CComboDataBase::fill(const QList<QPair<QString, DWORD>>& items) {
    clear();
    for (const auto& [text, data] : items)
        addItem(text, QVariant::fromValue<uint>(data));
}

// On a miss the selection is either cleared or moved to the first item, and -1 is returned if
// nothing is selected. With clearOnMiss false, a result of 0 can therefore be a match or the
// fallback.
int CComboDataBase::selectData(DWORD data, bool clearOnMiss) {
    if (!SetData(data))
        setCurrentIndex(clearOnMiss || count() == 0 ? -1 : 0);
    return currentIndex();
}

int CComboDisplayMode::Init(int technique, int interfaceFlag) {
    fill(ComboRules::displayModeItems(technique, interfaceFlag != 0));
    // Marks where the regular items end; ShowMode() treats items beyond this count as temporary.
    m_nListed = count();
    return 1;
}

BOOL CComboDisplayMode::ShowMode(int mode) {
    // Removes the extra item of an earlier call first. With five regular items the list thus never
    // grows past six here, however many unlisted modes are shown in turn.
    while (count() > m_nListed)
        removeItem(count() - 1);
    if (Set(mode))
        return TRUE;
    const QString name = ComboRules::displayModeName(mode);
    // Set() has already cleared the selection by now, so a mode without a name leaves nothing
    // selected.
    if (name.isEmpty())
        return FALSE;
    addItem(name, QVariant::fromValue<uint>(DWORD(mode)));
    setCurrentIndex(count() - 1);
    return TRUE;
}

BOOL CComboDisplayMode::Get(int* mode, int) {
    return getData(mode);
}

BOOL CComboDisplayMode::Set(int mode) {
    return selectData(static_cast<DWORD>(mode), true) >= 0;
}

int CComboRectMode::Init() {
    fill(ComboRules::rectModeItems());
    return 1;
}

int CComboMtrCtrl::Init(int arrayFlag) {
    fill(ComboRules::motorControlItems(arrayFlag != 0));
    return 1;
}

BOOL CComboMtrCtrl::Get(DriveType* type, int) {
    return getData(type);
}

int CComboMtrCtrl::Set(DriveType type) {
    return selectData(static_cast<DWORD>(type), true);
}

int CComboScanAxis::Init(CUTContext* context) {
    int previous = currentIndex();
    clear();
    const QList<QString> names = Cfg::manipulatorAxisNames(context);
    for (int i = 0; i < names.size(); ++i) {
        QByteArray name = names[i].toUtf8();
        // The label counts from 1, while Get() and Set() use the index from 0: the item ending in
        // "(Axis 2)" has the value 1. The byte array is a named variable so that its pointer stays
        // valid during formatting.
        addItem(EditRules::cformat("%s (Axis %d)", name.constData(), i + 1));
    }
    if (count() > 0)
        setCurrentIndex(previous >= 0 && previous < count() ? previous : 0);
    return 1;
}

BOOL CComboScanAxis::Get(short* index, int) {
    if (currentIndex() < 0)
        return FALSE;
    if (index)
        *index = static_cast<short>(currentIndex());
    return TRUE;
}

BOOL CComboScanAxis::Set(short index) {
    if (index >= 0 && index < count()) {
        setCurrentIndex(index);
        return TRUE;
    }
    // An index out of range still selects the first axis, but the FALSE tells the caller that its
    // value was not taken.
    setCurrentIndex(count() > 0 ? 0 : -1);
    return FALSE;
}

int CComboScanUnits::Init(UTTechniqueType technique) {
    fill(ComboRules::scanUnitItems(technique));
    return 1;
}

BOOL CComboScanUnits::Get(AxisUnit* unit, int) {
    return getData(unit);
}

int CComboScanUnits::Set(AxisUnit unit) {
    // An unlisted unit falls back to the first item, whereas the motor control list clears its
    // selection.
    return selectData(static_cast<DWORD>(unit), false);
}

int CComboTechnique::Init() {
    // Adds no items itself. Get() and Set() go by data word, so items added later need their
    // technique stored there.
    clear();
    return 1;
}

BOOL CComboTechnique::Get(UTTechniqueType* technique, int) {
    return getData(technique);
}

int CComboTechnique::Set(UTTechniqueType technique) {
    return selectData(static_cast<DWORD>(technique), false);
}

CComboVelocity::CComboVelocity(QWidget* parent, const QStringList& items) : QComboBox(parent) {
    addItems(items);
}

BOOL CComboVelocity::Get(int* index, int) {
    if (currentIndex() < 0)
        return FALSE;
    if (index)
        *index = currentIndex();
    return TRUE;
}

BOOL CComboVelocity::Set(int index) {
    // Indexes above 2 are refused even if the list is longer, and a refused index leaves the
    // selection as it was.
    if (index < 0 || index > 2 || index >= count())
        return FALSE;
    setCurrentIndex(index);
    return TRUE;
}
