#pragma once
// The simulator's private profile: an INI file named by its sub-path, read with profile semantics
// (section and key names without regard to case). The file is $XDG_CONFIG_HOME/<sub>/<sub>.ini.

#include <QString>

QString simProfilePath(const QString& subPath);
int simProfileInt(const QString& subPath, const QString& section, const QString& key, int def);
QString simProfileString(const QString& subPath, const QString& section, const QString& key,
                         const QString& def);
