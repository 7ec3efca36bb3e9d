/*
 * Looks up single values in an INI file below the user's configuration directory. Both readers go
 * through one lookup that opens and scans the file on each call, so nothing is cached and an edit
 * shows at the next read. A missing file, section or key gives the caller's default.
 */
#include "SimProfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The value of section/key in the file, or none.
bool lookup(const QString& path, const QString& section, const QString& key, QString* value) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine(4096)).trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without its closing bracket also ends the current section.
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // The first match wins, and a line that starts with the equals sign has no key and is
        // passed over.
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            *value = line.mid(eq + 1).trimmed();
            return true;
        }
    }
    return false;
}

} // namespace

QString simProfilePath(const QString& subPath) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(subPath + u'/' + subPath + QStringLiteral(".ini"));
}

int simProfileInt(const QString& subPath, const QString& section, const QString& key, int def) {
    QString v;
    if (!lookup(simProfilePath(subPath), section, key, &v))
        return def;
    // Leading digits count, as the profile functions read them; no digits gives 0.
    qsizetype i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        negative = v[i++] == u'-';
    // The bound of 2^32 stops the loop long before 64 bits overflow: 99999999999 ends after ten
    // digits.
    long long n = 0;
    for (; i < v.size() && v[i].isDigit() && n < (1ll << 32); ++i)
        n = n * 10 + (v[i].unicode() - u'0');
    return int(negative ? -n : n);
}

QString simProfileString(const QString& subPath, const QString& section, const QString& key,
                         const QString& def) {
    QString v;
    // A key with nothing after the equals sign counts as found and gives an empty string, not the
    // default.
    return lookup(simProfilePath(subPath), section, key, &v) ? v : def;
}
