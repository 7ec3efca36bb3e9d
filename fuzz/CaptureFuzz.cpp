// The capture datagram: received into a buffer one byte longer than the largest datagram, so the
// text is always terminated, then tested for the capture command; the set-up and scan file names the
// capture link is given expand their variables, and a name without any stays as it is, but for its
// backslashes, which become slashes.
#include "FuzzInput.h"

#include "setora/devices/K9ZTComs.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(K9ZTComs::kMaxDatagram))
        return 0;
    char buffer[K9ZTComs::kMaxDatagram + 1] = {};
    std::memcpy(buffer, data, size);
    K9ZTComs::IsCaptureText(buffer);
    const QString name = QString::fromLocal8Bit(buffer);
    const QString expanded = K9ZTComs::ExpandPath(name);
    if (!name.contains(QLatin1Char('%')) && !name.contains(QLatin1Char('$')))
        FUZZ_CHECK(expanded == QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return 0;
}
