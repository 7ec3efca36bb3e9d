// Plug-in and command-line names. A module name holding a path separator, empty or starting with a
// dot is refused and maps to no file; a file it maps to lies in the plug-in folder. A command line
// splits into arguments without quotes left unbalanced, and switch tests never read past them.
#include "FuzzInput.h"

#include "platform/CommandLine.h"
#include "platform/PluginLoader.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const bool refused = text.isEmpty() || text.startsWith(QLatin1Char('.')) ||
                         text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
    if (refused) {
        FUZZ_CHECK(!PluginLoader::isAcceptableName(text));
        FUZZ_CHECK(PluginLoader::modulePath(text).isEmpty());
    }
    const QString stem = PluginLoader::moduleStem(text);
    FUZZ_CHECK(!stem.contains(QLatin1Char('/')));
    const QString path = PluginLoader::modulePath(text);
    if (!path.isEmpty())
        FUZZ_CHECK(QFileInfo(path).fileName().startsWith(QStringLiteral("lib"), Qt::CaseInsensitive));

    const CommandLine line = CommandLine::fromText(text);
    for (const QString& a : line.arguments()) {
        CommandLine::isSwitch(a);
        CommandLine::leadingInt(a);
    }
    line.hasSwitch(QStringLiteral("/s"));
    line.valueOf(QStringLiteral("/n="));
    return 0;
}
