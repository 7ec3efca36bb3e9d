#pragma once
// How a COM number names a serial device: COMn is the entry of that name (normally a symbolic link)
// in the serial folder, `$VAXO_SERIAL_DIR` when it is an absolute path, else
// `$XDG_CONFIG_HOME/Vaxo/serial`; without such an entry COMn is /dev/ttyS(n-1). An entry that leads
// nowhere hides the port.
#include <QString>

class SerialPortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 255;

    // The folder of COM links.
    static QString folder();
    // The path COMn stands for (the link, or the fallback device); empty for a number out of range.
    static QString path(int com);
    // The device COMn leads to, links resolved; empty when there is none, it is not a character
    // device or it is a placeholder.
    static QString device(int com);
    // True for a ttyS device the kernel lists without a UART behind it (no port type).
    static bool isPlaceholder(const QString& device);
};
