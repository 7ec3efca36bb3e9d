/*
 * Resolves a COM number in two stages: a lookup in the link folder with a ttyS fallback, then link
 * resolution and a check that a usable character device is behind it. A failure at either stage
 * comes back as an empty string. Nothing is cached, so a changed link or environment variable
 * counts from the next call.
 */
#include "SerialPortMap.h"

#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

QString SerialPortMap::folder() {
    const QString dir = qEnvironmentVariable("VAXO_SERIAL_DIR");
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
        return QDir::cleanPath(dir);
    return QFileInfo(Profile::userProfilePath(QStringLiteral("Vaxo"))).path() + QLatin1String("/serial");
}

QString SerialPortMap::path(int com) {
    if (com < kFirstPort || com > kLastPort)
        return {};
    const QString link = folder() + QLatin1String("/COM") + QString::number(com);
    const QFileInfo info(link);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too;
    // otherwise such an entry would fall through to ttyS.
    if (info.isSymLink() || info.exists())
        return link;
    return QStringLiteral("/dev/ttyS") + QString::number(com - 1);
}

QString SerialPortMap::device(int com) {
    const QString entry = path(com);
    if (entry.isEmpty())
        return {};
    const QString target = QFileInfo(entry).canonicalFilePath();
    if (target.isEmpty())
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return {};
    if (isPlaceholder(target))
        return {};
    return target;
}

bool SerialPortMap::isPlaceholder(const QString& device) {
    if (!QFileInfo(device).fileName().startsWith(QLatin1String("ttyS")))
        return false;
    // O_NONBLOCK keeps the open from waiting for a carrier signal.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // the kernel refuses it: nothing usable behind it
    serial_struct info{};
    const bool unknown = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    ::close(fd);
    return unknown;
}
