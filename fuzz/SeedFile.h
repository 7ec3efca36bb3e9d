#pragma once
// What the seed writers share: one seed file of a target's corpus, <root>/<target>/<name>. A seed
// that cannot be written ends the writer, so the build does not go on with a partial corpus.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

inline void writeSeedFile(const QString& root, const char* target, const QString& name,
                          const QByteArray& bytes) {
    const QString dir = root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}
