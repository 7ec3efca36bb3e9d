// Keeps a test executable that is run by hand away from the user's own settings and files: when
// VAXO_PROFILE is not set (CTest always sets it), the process gets a private profile, configuration,
// data, state and runtime folder inside a fresh temporary folder before any test runs, and sees no
// serial port of the machine.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

struct TestEnvironmentGuard {
    TestEnvironmentGuard() {
        if (std::getenv("VAXO_PROFILE"))
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vaxo-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        const std::string runtime = pattern + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("VAXO_PROFILE", (pattern + "/Vaxo.ini").c_str(), 1);
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        setenv("XDG_STATE_HOME", pattern.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // Every COM number leads nowhere, so no test reaches the machine's serial ports.
        const std::string serial = pattern + "/serial";
        mkdir(serial.c_str(), 0700);
        for (int com = 1; com <= 255; ++com)
            (void)symlink("none", (serial + "/COM" + std::to_string(com)).c_str());
        setenv("VAXO_SERIAL_DIR", serial.c_str(), 1);
        setenv("VAXO_NONINTERACTIVE", "1", 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
};

const TestEnvironmentGuard guard;

} // namespace
