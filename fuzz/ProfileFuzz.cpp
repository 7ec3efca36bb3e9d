// The private profile read from a file of any content: reading stays bounded and never fails hard,
// a binary value that decodes is the one its encoding gives back, and an integer written reads back.
#include "FuzzInput.h"

#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // A new file each time: the profile cache is refreshed by the file's change on disk.
    static int serial = 0;
    const QString file =
        QDir::tempPath() +
        QStringLiteral("/vaxo-fuzz-profile-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(++serial);
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    Profile::parseInt(text);
    if (const auto bytes = Profile::decodeBinary(text.trimmed()))
        FUZZ_CHECK(Profile::decodeBinary(Profile::encodeBinary(*bytes)) == bytes);
    {
        Profile p(file);
        for (const QString& section :
             {QStringLiteral("Hw0"), QStringLiteral("Settings"), QStringLiteral("a")}) {
            for (const QString& key : {QStringLiteral("Port"), QStringLiteral("Hw"), QStringLiteral("b")}) {
                p.intValue(section, key, 0);
                p.stringValue(section, key);
                p.binaryValue(section, key);
            }
        }
        FUZZ_CHECK(p.setInt(QStringLiteral("Fuzz"), QStringLiteral("Value"), 1234));
        FUZZ_CHECK(p.intValue(QStringLiteral("fuzz"), QStringLiteral("VALUE"), 0) == 1234);
    }
    QFile::remove(file);
    return 0;
}
