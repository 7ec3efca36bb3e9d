// A port-output module for tests: every Out32 appends "port value" (both unsigned decimal) as one
// line to the file named by VAXO_PORT_LOG; Inp32 answers the last value written.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
short g_last = 0;
}

extern "C" {

short Inp32(short) {
    return g_last;
}

void Out32(short port, short data) {
    g_last = data;
    const char* path = std::getenv("VAXO_PORT_LOG");
    if (!path || !*path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%u %u\n", unsigned(static_cast<unsigned short>(port)),
                                unsigned(static_cast<unsigned short>(data)));
    if (n > 0)
        (void)!write(fd, line, static_cast<size_t>(n));
    close(fd);
}
}
