/*
 * Fills drop-down lists from the capabilities and context of the settings they belong to, and
 * translates between the selected item and a setting value. An Init() builds the items; Set() then
 * turns a value into an index and Get() reads the selected text back as a number. Derived lists
 * differ mainly in which item stands in for a value that is not listed. Lists marked as inverted
 * also get their own keyboard stepping, which notifies the owner when the selection moves.
 */
#include "CComboBase.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include "CfgContext.h"
#include "ComboRules.h"

CComboBase::CComboBase(QWidget* parent) : QComboBox(parent) {}

int CComboBase::Init() {
    clear();
    return 1;
}

// Without a selection the caller's string is left as it was.
BOOL CComboBase::Get(QString* text, int) {
    if (currentIndex() < 0)
        return FALSE;
    if (text)
        *text = currentText();
    return TRUE;
}

BOOL CComboBase::Get(short* value, int) {
    if (value)
        *value = 0;
    return TRUE;
}

BOOL CComboBase::Set(const char* text) {
    if (!text || count() == 0)
        return FALSE;
    const QString wanted = QString::fromUtf8(text);
    for (int k = 1; k <= count(); ++k) {
        // With three items the order is 1, 2, 0, so the first item is chosen only if no other
        // matches.
        int i = k % count();
        if (itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CComboBase::Set(short value) {
    // A value outside the list clears the selection instead of keeping the old one.
    setCurrentIndex(value >= 0 && value < count() ? value : -1);
    return currentIndex() >= 0;
}

// Judges the texts as they are now, so it has to run after the list is filled; keyPressEvent()
// relies on the stored result.
void CComboBase::CalcInversion() {
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    m_inverted = ComboRules::calcInversion(texts) ? 1 : 0;
}

CUTCaps* CComboBase::GetUTCaps() const {
    return Cfg::capsOf(this);
}

CUTContext* CComboBase::GetUTContext() const {
    return Cfg::contextOf(this);
}

int CComboBase::AddStringItem(const char* text, DWORD data) {
    addItem(QString::fromUtf8(text), QVariant::fromValue<uint>(data));
    return count() - 1;
}

BOOL CComboBase::GetData(DWORD* data) const {
    if (currentIndex() < 0) {
        if (data)
            *data = 0;
        return FALSE;
    }
    if (data)
        *data = itemData(currentIndex()).toUInt();
    return TRUE;
}

BOOL CComboBase::SetData(DWORD data) {
    for (int i = 0; i < count(); ++i) {
        // An item added without data reads as 0 here, so SetData(0) can select it too.
        if (itemData(i).toUInt() == data) {
            setCurrentIndex(i);
            return TRUE;
        }
    }
    return FALSE;
}

void CComboBase::selectAndNotify(int index) {
    setCurrentIndex(index);
    // Set() sends no such command, so loading a value does not look like a user's choice to the
    // owner.
    Cfg::sendCommand(this, static_cast<UINT>(Cfg::controlId(this)), Cfg::CbnSelChange);
}

// Entry i belongs to item i, so an index found in this list can be passed straight to
// setCurrentIndex().
QList<double> CComboBase::itemNumbers() const {
    QList<double> values;
    for (int i = 0; i < count(); ++i)
        values << ComboRules::atofText(itemText(i));
    return values;
}

void CComboBase::keyPressEvent(QKeyEvent* event) {
    using ComboRules::StepKey;
    // Qt's own handling stays in charge of an open popup and of Alt or Ctrl combinations, such as
    // Alt+Down, which opens the list.
    if (!m_inverted || view()->isVisible() || event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    StepKey key;
    switch (event->key()) {
    case Qt::Key_Up:
        key = StepKey::Up;
        break;
    case Qt::Key_Down:
        key = StepKey::Down;
        break;
    case Qt::Key_PageUp:
        key = StepKey::PageUp;
        break;
    case Qt::Key_PageDown:
        key = StepKey::PageDown;
        break;
    case Qt::Key_Home:
        key = StepKey::Home;
        break;
    case Qt::Key_End:
        key = StepKey::End;
        break;
    default:
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    int index = ComboRules::invertedStep(key, currentIndex(), count());
    // A step that stays on the same item sends no notification, though the key still counts as
    // handled.
    if (index != currentIndex())
        selectAndNotify(index);
}

int CComboAvg::Init() {
    clear();
    if (auto caps = Cfg::averageCaps(GetUTCaps()))
        addItems(ComboRules::averageItems(caps->maxAvg, caps->power2));
    CalcInversion();
    return 1;
}

BOOL CComboAvg::Get(short* value, int) {
    // No selection still reports success and leaves *value alone, so the caller keeps its earlier
    // setting.
    if (currentIndex() < 0)
        return TRUE;
    if (value)
        *value = static_cast<short>(ComboRules::atofText(currentText()));
    return TRUE;
}

BOOL CComboAvg::Set(short value) {
    int index = -1;
    // "None" is looked up by its text; if the list lacks it, the index stays -1, the selection is
    // cleared and the result is FALSE.
    if (value == 0)
        index = findText(QStringLiteral("None"));
    else
        index = ComboRules::nearestAtOrAbove(itemNumbers(), value);
    setCurrentIndex(index);
    return index >= 0;
}

CComboBlkSize::CComboBlkSize(QWidget* parent) : CComboAvg(parent) {}

int CComboBlkSize::Init(int n) {
    if (n <= 1)
        n = 16;
    // Stored after the correction, so a later Init() without an argument builds the same list
    // again.
    m_largest = n;
    clear();
    addItems(ComboRules::blockSizeItems(n));
    return 1;
}

// Unlike the parent class, 0 has no "None" item here and goes through the same search as other
// values.
BOOL CComboBlkSize::Set(short value) {
    int index = ComboRules::nearestAtOrAbove(itemNumbers(), value);
    setCurrentIndex(index);
    return index >= 0;
}

int CComboDigBits::Init() {
    clear();
    if (auto caps = Cfg::digBitsCaps(GetUTCaps()))
        addItems(ComboRules::digBitsItems(caps->mask, caps->bits));
    return 1;
}

BOOL CComboDigBits::Set(short value) {
    int index = ComboRules::nearestAtOrAbove(itemNumbers(), value);
    setCurrentIndex(index);
    return index >= 0;
}

int CComboDAC::Init() {
    clear();
    CUTContext* context = GetUTContext();
    int curves = Cfg::dacCount(GetUTCaps()).value_or(0);
    // The count itself is excluded: with 4, curves 1, 2 and 3 are tried. Those the context lacks
    // are skipped, so an item's index does not give its curve number.
    for (int i = 1; i < curves; ++i) {
        if (Cfg::hasDacCurve(context, i))
            addItem(QString::number(i));
    }
    setEnabled(count() > 0);
    return 1;
}

BOOL CComboDAC::Get(short* value, int) {
    if (currentIndex() < 0)
        return FALSE;
    if (value)
        *value = static_cast<short>(ComboRules::atofText(currentText()));
    return TRUE;
}

BOOL CComboDAC::Set(short value) {
    // Takes the closest curve on either side, not the next one above.
    int index = ComboRules::nearest(itemNumbers(), value);
    setCurrentIndex(index);
    return index >= 0;
}

int CComboAscanChan::Init() {
    // Read before clear(), which drops the selection. The old position is then limited to the new
    // list: 5 with three channels becomes 2, and -1 becomes 0.
    int previous = currentIndex();
    clear();
    CUTContext* context = GetUTContext();
    if (!context)
        return 0;
    const QList<int> numbers = Cfg::channelNumbers(context);
    for (int n : numbers)
        addItem(QString::number(n));
    if (count() > 0)
        setCurrentIndex(std::max(0, std::min(previous, count() - 1)));
    return 1;
}

BOOL CComboAscanChan::Get(short* value, int) {
    if (currentIndex() >= 0) {
        short n = static_cast<short>(ComboRules::atofText(currentText()));
        // A zero or missing selection leaves the caller's value unchanged, and the call still
        // returns TRUE.
        if (n != 0 && value)
            *value = n;
    }
    return TRUE;
}

BOOL CComboAscanChan::Set(short value) {
    int index = 0;
    if (value != 0) {
        const QList<double> numbers = itemNumbers();
        for (int i = 0; i < numbers.size(); ++i) {
            if (numbers[i] == value)
                index = i;
        }
    }
    // FALSE means an empty list; TRUE does not prove that the number was found, because a miss
    // selects the first item.
    setCurrentIndex(count() > 0 ? index : -1);
    return currentIndex() >= 0;
}
