// The port-output module: reads and writes an x86 I/O port where the process is allowed to
// (permission granted by ioperm, which needs the privilege for it); elsewhere reads answer 0 and
// writes do nothing.
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define VAXO_HAVE_PORT_IO 1
#endif

namespace {
#ifdef VAXO_HAVE_PORT_IO
bool mayUse(uint16_t port) {
    return ioperm(port, 1, 1) == 0;
}
#endif
} // namespace

extern "C" {

short Inp32(short port) {
#ifdef VAXO_HAVE_PORT_IO
    const auto p = static_cast<uint16_t>(port);
    if (mayUse(p))
        return static_cast<short>(inb(p));
#else
    (void)port;
#endif
    return 0;
}

void Out32(short port, short data) {
#ifdef VAXO_HAVE_PORT_IO
    const auto p = static_cast<uint16_t>(port);
    if (mayUse(p))
        outb(static_cast<unsigned char>(data & 0xFF), p);
#else
    (void)port;
    (void)data;
#endif
}
}
