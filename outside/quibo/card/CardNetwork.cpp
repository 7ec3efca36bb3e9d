/*
 * Holds at most one card object and answers for it as unit 0, while the enumerator finds out
 * whether a card is there by a short request of its own. Init() has to succeed before GetHw(0),
 * SetMode() or EnableVideo() report anything but failure.
 */
#include "CardNetwork.h"

#include "MirelRequest.h"

CardNetwork::~CardNetwork() {
    m_hw.reset(); // its reader stops here
}

BOOL CardNetwork::Init(int /*flags*/) {
    // The old card is let go first, so a failed Init() leaves GetHw(0) null.
    m_hw.reset();
    m_initError.clear();
    auto hw = std::make_unique<CardHardware>();
    if (!hw->open()) {
        m_initError = QStringLiteral("No card answered: %1.").arg(QString::fromLatin1(hw->GetErrorText()));
        return FALSE;
    }
    m_hw = std::move(hw);
    return TRUE;
}

CQuibo* CardNetwork::GetHw(int i) {
    return i == 0 ? m_hw.get() : nullptr;
}

BOOL CardNetwork::SetMode(int /*unit*/, int /*mode*/, int /*arg*/) {
    return m_hw ? TRUE : FALSE;
}

BOOL CardNetwork::EnableVideo(int /*unit*/, int /*on*/, int /*arg*/) {
    return m_hw ? TRUE : FALSE;
}

CardEnumerator::CardEnumerator() {
    CHwNet::AddDeviceEnumerator(this);
}

CardEnumerator::~CardEnumerator() {
    CHwNet::RemoveDeviceEnumerator(this);
}

bool CardEnumerator::cardAnswers() {
    MirelRequestClient probe;
    int32_t result = 0;
    // A request kind the card does not know is answered at once and changes nothing.
    return probe.connectTo() && probe.send(0, &result, 1000);
}

int CardEnumerator::VaxoCountPresent() {
    return cardAnswers() ? 1 : 0;
}

BOOL CardEnumerator::VaxoListDevices(int* devices, int capacity, int* count, int, int, int) {
    // Cleared before the checks, so a caller that gets FALSE also reads a count of 0.
    if (count)
        *count = 0;
    if (!devices || capacity < 1 || !cardAnswers())
        return FALSE;
    devices[0] = 0;
    if (count)
        *count = 1;
    return TRUE;
}

int CardEnumerator::USBCountPresent(const char* /*nameFilter*/) {
    return 0;
}
