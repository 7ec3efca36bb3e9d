#pragma once
// The private profile: an INI file read and written with the semantics of the Windows profile
// functions. Section and key names compare without regard to case ("IO" and "Io" are one section);
// integers parse as the profile functions parse them; binary values are hex bytes followed by a
// checksum byte. Every write rewrites the file beside itself and renames it over the old one.
// The application profile is `$VAXO_PROFILE` when set, else `$XDG_CONFIG_HOME/Vaxo/Vaxo.ini`
// (XDG_CONFIG_HOME defaulting to ~/.config); the static functions act on it. A Profile object
// names another file (the simulators keep their own). All functions are thread-safe; objects on
// the same file share one cache, which is re-read when the file changes on disk.
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Profile {
public:
    explicit Profile(const QString& file);
    const QString& file() const { return m_file; }

    int intValue(const QString& section, const QString& key, int def) const;
    // The value with surrounding blanks and one pair of enclosing quotes removed; def when the key
    // is absent.
    QString stringValue(const QString& section, const QString& key, const QString& def = {}) const;
    // The bytes of a binary value, or nothing when the key is absent, the text is not hex of even
    // length or the checksum does not match.
    std::optional<QByteArray> binaryValue(const QString& section, const QString& key) const;
    // Fills exactly size bytes; FALSE (and data untouched) unless the stored value has that size.
    BOOL binaryValue(const QString& section, const QString& key, void* data, UINT size) const;
    BOOL setInt(const QString& section, const QString& key, int value);
    BOOL setString(const QString& section, const QString& key, const QString& value);
    BOOL setBinary(const QString& section, const QString& key, const void* data, UINT size);
    BOOL setBinary(const QString& section, const QString& key, const QByteArray& data);
    BOOL removeKey(const QString& section, const QString& key);
    BOOL removeSection(const QString& section);
    bool hasKey(const QString& section, const QString& key) const;

    // The application profile.
    static int getInt(const QString& section, const QString& key, int def);
    static QString getString(const QString& section, const QString& key, const QString& def = {});
    static std::optional<QByteArray> getBinary(const QString& section, const QString& key);
    static BOOL getBinary(const QString& section, const QString& key, void* data, UINT size);
    static BOOL writeInt(const QString& section, const QString& key, int value);
    static BOOL writeString(const QString& section, const QString& key, const QString& value);
    static BOOL writeBinary(const QString& section, const QString& key, const void* data, UINT size);
    static BOOL writeBinary(const QString& section, const QString& key, const QByteArray& data);
    static BOOL deleteKey(const QString& section, const QString& key);
    static BOOL deleteSection(const QString& section);

    // The application profile's file; setPath overrides the environment, an empty path restores it.
    static QString path();
    static void setPath(const QString& file);
    // `$XDG_CONFIG_HOME/<name>/<name>.ini`: where a program of the suite other than the main
    // program keeps its own profile.
    static QString userProfilePath(const QString& name);

    // The integer rule of the profile functions: leading blanks and control characters skipped, one
    // optional sign, an optional base prefix ("0x" hex, "0o" octal, "0b" binary), then digits up to
    // the first character that is not one; no digits gives 0. The result wraps to 32 bits.
    static int parseInt(const QString& text);
    // The binary text of the profile functions: two upper-case hex digits per byte, then the
    // checksum (sum of the bytes modulo 256) as two more.
    static QString encodeBinary(const QByteArray& data);
    static std::optional<QByteArray> decodeBinary(const QString& text);

    // Largest profile file read; a larger file reads as empty and refuses writes.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

private:
    QString m_file;
};
