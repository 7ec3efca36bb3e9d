/*
 * Reads and writes settings in INI-style files. A Profile holds just a file name; each read or
 * edit looks up the shared ProfileFile for that path, locks it, compares the file's stat data with
 * the last ones seen, reparses on a change, and then searches or changes the parsed lines. Edits
 * write the whole file back at once, keeping comments and blank lines. The static functions do the
 * same on the application's own file, and the binary ones store bytes as hex text with a checksum.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One line of a section: a key with its value, or a line kept as it stood (comment, blank, junk).
struct Line {
    QString key;
    QString value;
    // For a key line, save rebuilds the text from key and value, so "Speed = 5" comes back as
    // "Speed=5"; raw is written for the other lines.
    QString raw;
    bool isKey = false;
};

struct Section {
    QString name;
    bool header = true; // false for the lines before the first section header
    std::vector<Line> lines;
};

// What stat() says of a file, to notice when another program or object rewrote it.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& file) {
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return s;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The parsed contents of one profile file, shared by every object on that file.
class ProfileFile {
public:
    explicit ProfileFile(QString file) : m_file(std::move(file)) {}

    // Held by the caller from refresh to the end of its search or edit, as every object on this
    // file shares the cache and find answers a pointer into it.
    std::mutex mutex;

    // Brings the cache up to date with the disk; call with the mutex held.
    void refresh() {
        // Taken before the file is read: a write during the read leaves an older stamp behind, so
        // the next call parses again.
        const Stamp now = stampOf(m_file);
        if (m_loaded && now == m_stamp)
            return;
        m_loaded = true;
        m_stamp = now;
        m_sections.clear();
        m_tooLarge = false;
        if (!now.exists)
            return;
        if (now.size > Profile::kMaxFileSize) {
            // An oversized file reads as empty, and the flag makes edits fail, so that saving the
            // empty cache cannot wipe the file.
            m_tooLarge = true;
            return;
        }
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return;
        parse(QString::fromUtf8(f.read(Profile::kMaxFileSize + 1)));
    }

    // The first match wins: a repeated key, or a second section of the same name, is not seen. The
    // pointer holds until the next refresh or edit.
    const Line* find(const QString& section, const QString& key) const {
        const Section* s = findSection(section);
        if (!s)
            return nullptr;
        for (const Line& l : s->lines)
            if (l.isKey && sameName(l.key, key))
                return &l;
        return nullptr;
    }

    bool setValue(const QString& section, const QString& key, const QString& value) {
        // A line break in a name or value would write lines of its own into the file.
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n]"));
        // parse ends a section name at the first ']' and a key at the first '=', so names holding
        // these would not be found again after a reload.
        if (m_tooLarge || section.contains(breaks) || section.contains(QLatin1Char(']')) ||
            key.contains(breaks) || key.contains(QLatin1Char('=')) || key.trimmed().isEmpty() ||
            value.contains(breaks))
            return false;
        Section* s = findSection(section);
        if (!s) {
            if (!m_sections.empty() && !m_sections.back().lines.empty() &&
                m_sections.back().lines.back().isKey)
                m_sections.back().lines.push_back(Line{});
            m_sections.push_back(Section{section, true, {}});
            s = &m_sections.back();
        }
        for (Line& l : s->lines) {
            if (l.isKey && sameName(l.key, key)) {
                if (l.value == value)
                    return true;
                l.value = value;
                return save();
            }
        }
        // A new key goes after the section's last key, before the blank lines that end it.
        auto at = s->lines.end();
        // With lines A=1, blank, blank, the new key lands at index 1; a comment at the end stops
        // the walk, so the key goes below it.
        while (at != s->lines.begin() && !(at - 1)->isKey && (at - 1)->raw.trimmed().isEmpty())
            --at;
        s->lines.insert(at, Line{key, value, {}, true});
        return save();
    }

    // A key or section that is already absent counts as success and writes nothing; of repeated
    // keys the first goes.
    bool removeKey(const QString& section, const QString& key) {
        if (m_tooLarge)
            return false;
        Section* s = findSection(section);
        if (!s)
            return true;
        auto it = std::find_if(s->lines.begin(), s->lines.end(),
                               [&](const Line& l) { return l.isKey && sameName(l.key, key); });
        if (it == s->lines.end())
            return true;
        s->lines.erase(it);
        return save();
    }

    bool removeSection(const QString& section) {
        if (m_tooLarge)
            return false;
        auto it = std::find_if(m_sections.begin(), m_sections.end(),
                               [&](const Section& s) { return s.header && sameName(s.name, section); });
        if (it == m_sections.end())
            return true;
        m_sections.erase(it);
        return save();
    }

private:
    Section* findSection(const QString& name) {
        return const_cast<Section*>(static_cast<const ProfileFile*>(this)->findSection(name));
    }
    // Lines before the first header are passed over, so their keys cannot be read or changed,
    // though save keeps them.
    const Section* findSection(const QString& name) const {
        for (const Section& s : m_sections)
            if (s.header && sameName(s.name, name))
                return &s;
        return nullptr;
    }

    void parse(const QString& text) {
        // Headless section for the lines before any header; it also gives back() a target for
        // them, and is removed below when it stays empty.
        m_sections.push_back(Section{{}, false, {}});
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            if (raw.endsWith(QLatin1Char('\r')))
                raw.chop(1);
            if (i == lines.size() - 1 && raw.isEmpty())
                break; // the newline that ends the file
            const QString t = raw.trimmed();
            if (t.startsWith(QLatin1Char('['))) {
                // A missing ']' takes the rest of the line as the name: "[Main" gives end 5 and
                // mid(1, 4), which is "Main". Text after the bracket is dropped.
                int end = t.indexOf(QLatin1Char(']'));
                if (end < 0)
                    end = t.size();
                m_sections.push_back(Section{t.mid(1, end - 1).trimmed(), true, {}});
                continue;
            }
            Line l;
            l.raw = raw;
            if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
                // A line without '=' is a key with an empty value, so "Flag" is saved as "Flag=";
                // further '=' signs belong to the value.
                const int eq = t.indexOf(QLatin1Char('='));
                l.isKey = true;
                l.key = (eq < 0 ? t : t.left(eq)).trimmed();
                l.value = eq < 0 ? QString() : t.mid(eq + 1).trimmed();
            }
            m_sections.back().lines.push_back(l);
        }
        if (m_sections.front().lines.empty())
            m_sections.erase(m_sections.begin());
    }

    // Writes every line with a plain newline, also where the file had carriage returns. QSaveFile
    // fills a temporary file and swaps it in on commit, so a failed write leaves the old contents
    // on disk.
    bool save() {
        QString out;
        for (const Section& s : m_sections) {
            if (s.header)
                out += QLatin1Char('[') + s.name + QLatin1String("]\n");
            for (const Line& l : s.lines)
                out += (l.isKey ? l.key + QLatin1Char('=') + l.value : l.raw) + QLatin1Char('\n');
        }
        const QFileInfo info(m_file);
        QDir().mkpath(info.absolutePath());
        QSaveFile f(m_file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QByteArray bytes = out.toUtf8();
        if (f.write(bytes) != bytes.size() || !f.commit())
            return false;
        // Our own write would otherwise look like a foreign change and cause a reparse.
        m_stamp = stampOf(m_file);
        return true;
    }

    QString m_file;
    bool m_loaded = false;
    bool m_tooLarge = false;
    Stamp m_stamp;
    std::vector<Section> m_sections;
};

// Guards both the override below and the map in fileFor; it is released before a file's own mutex
// is taken, so the two are not nested.
std::mutex g_registryMutex;
QString g_pathOverride;

// One cache per absolute path, kept until the program ends, so that all objects on that path share
// its mutex.
std::shared_ptr<ProfileFile> fileFor(const QString& path) {
    static std::map<QString, std::shared_ptr<ProfileFile>> files;
    const QString key = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(g_registryMutex);
    auto& slot = files[key];
    if (!slot)
        slot = std::make_shared<ProfileFile>(key);
    return slot;
}

Profile appProfile() {
    return Profile(Profile::path());
}

// Letters count on to 35, and 99 is above every base used here, so callers need one comparison to
// reject both a digit too large and other characters.
int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    return 99;
}

} // namespace

Profile::Profile(const QString& file) : m_file(file) {}

int Profile::intValue(const QString& section, const QString& key, int def) const {
    // A missing or empty value gives def, but text without a number, such as "abc", gives 0.
    const QString v = stringValue(section, key);
    return v.isEmpty() ? def : parseInt(v);
}

QString Profile::stringValue(const QString& section, const QString& key, const QString& def) const {
    auto f = fileFor(m_file);
    std::lock_guard lock(f->mutex);
    f->refresh();
    const Line* l = f->find(section, key);
    if (!l)
        return def;
    QString v = l->value;
    // One matching pair of quotes is stripped on reading, while the cache keeps it and save writes
    // it back; a lone quote stays.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

bool Profile::hasKey(const QString& section, const QString& key) const {
    auto f = fileFor(m_file);
    std::lock_guard lock(f->mutex);
    f->refresh();
    return f->find(section, key) != nullptr;
}

std::optional<QByteArray> Profile::binaryValue(const QString& section, const QString& key) const {
    if (!hasKey(section, key))
        return std::nullopt;
    return decodeBinary(stringValue(section, key));
}

BOOL Profile::binaryValue(const QString& section, const QString& key, void* data, UINT size) const {
    const auto bytes = binaryValue(section, key);
    // The stored size must match exactly; data is left untouched whenever the answer is FALSE.
    if (!bytes || bytes->size() != static_cast<qsizetype>(size))
        return FALSE;
    // With size 0 data may be null, which memcpy does not allow.
    if (size)
        memcpy(data, bytes->constData(), size);
    return TRUE;
}

BOOL Profile::setString(const QString& section, const QString& key, const QString& value) {
    auto f = fileFor(m_file);
    std::lock_guard lock(f->mutex);
    f->refresh();
    return f->setValue(section, key, value) ? TRUE : FALSE;
}

BOOL Profile::setInt(const QString& section, const QString& key, int value) {
    return setString(section, key, QString::number(value));
}

BOOL Profile::setBinary(const QString& section, const QString& key, const QByteArray& data) {
    return setString(section, key, encodeBinary(data));
}

BOOL Profile::setBinary(const QString& section, const QString& key, const void* data, UINT size) {
    return setBinary(section, key, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
}

BOOL Profile::removeKey(const QString& section, const QString& key) {
    auto f = fileFor(m_file);
    std::lock_guard lock(f->mutex);
    f->refresh();
    return f->removeKey(section, key) ? TRUE : FALSE;
}

BOOL Profile::removeSection(const QString& section) {
    auto f = fileFor(m_file);
    std::lock_guard lock(f->mutex);
    f->refresh();
    return f->removeSection(section) ? TRUE : FALSE;
}

int Profile::getInt(const QString& section, const QString& key, int def) {
    return appProfile().intValue(section, key, def);
}
QString Profile::getString(const QString& section, const QString& key, const QString& def) {
    return appProfile().stringValue(section, key, def);
}
std::optional<QByteArray> Profile::getBinary(const QString& section, const QString& key) {
    return appProfile().binaryValue(section, key);
}
BOOL Profile::getBinary(const QString& section, const QString& key, void* data, UINT size) {
    return appProfile().binaryValue(section, key, data, size);
}
BOOL Profile::writeInt(const QString& section, const QString& key, int value) {
    return appProfile().setInt(section, key, value);
}
BOOL Profile::writeString(const QString& section, const QString& key, const QString& value) {
    return appProfile().setString(section, key, value);
}
BOOL Profile::writeBinary(const QString& section, const QString& key, const void* data, UINT size) {
    return appProfile().setBinary(section, key, data, size);
}
BOOL Profile::writeBinary(const QString& section, const QString& key, const QByteArray& data) {
    return appProfile().setBinary(section, key, data);
}
BOOL Profile::deleteKey(const QString& section, const QString& key) {
    return appProfile().removeKey(section, key);
}
BOOL Profile::deleteSection(const QString& section) {
    return appProfile().removeSection(section);
}

QString Profile::path() {
    {
        std::lock_guard lock(g_registryMutex);
        if (!g_pathOverride.isEmpty())
            return g_pathOverride;
    }
    const QString env = qEnvironmentVariable("VAXO_PROFILE");
    if (!env.isEmpty())
        return env;
    return userProfilePath(QStringLiteral("Vaxo"));
}

void Profile::setPath(const QString& file) {
    std::lock_guard lock(g_registryMutex);
    // An empty name lifts the override; Profile objects already made keep their file.
    g_pathOverride = file;
}

QString Profile::userProfilePath(const QString& name) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1Char('/') + name + QLatin1Char('/') + name + QLatin1String(".ini");
}

// Reads as far as the digits go and ignores the rest: " -12ab" gives -12, and text without digits
// gives 0.
int Profile::parseInt(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && text[i].unicode() <= u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // A prefix needs a lower-case letter: "0x1F" is 31, "0X1F" stops at the X and gives 0, and
    // "010" is plain 10.
    if (i + 1 < n && text[i] == QLatin1Char('0')) {
        const QChar p = text[i + 1];
        if (p == QLatin1Char('x'))
            base = 16;
        else if (p == QLatin1Char('o'))
            base = 8;
        else if (p == QLatin1Char('b'))
            base = 2;
        if (base != 10)
            i += 2;
    }
    // Unsigned arithmetic wraps instead of overflowing, so both "4294967295" and "0xFFFFFFFF" end
    // up as -1.
    uint32_t value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Two hex digits a byte, then the low byte of the sum: 01 FF adds up to 0x100 and gives "01FF00",
// while empty data gives "00".
QString Profile::encodeBinary(const QByteArray& data) {
    QString out;
    out.reserve(data.size() * 2 + 2);
    unsigned sum = 0;
    static const char hex[] = "0123456789ABCDEF";
    auto put = [&](unsigned b) {
        out += QLatin1Char(hex[(b >> 4) & 0xF]);
        out += QLatin1Char(hex[b & 0xF]);
    };
    for (char c : data) {
        const unsigned b = static_cast<unsigned char>(c);
        sum += b;
        put(b);
    }
    put(sum & 0xFF);
    return out;
}

// The reverse of encodeBinary, taking hex digits in either case. "00" decodes to an empty array,
// which differs from nullopt, the answer for malformed text or a wrong sum.
std::optional<QByteArray> Profile::decodeBinary(const QString& text) {
    if (text.size() < 2 || text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (int i = 0; i < text.size(); i += 2) {
        const int hi = digitValue(text[i]);
        const int lo = digitValue(text[i + 1]);
        if (hi > 15 || lo > 15)
            return std::nullopt;
        bytes.append(static_cast<char>(hi * 16 + lo));
    }
    const unsigned char check = static_cast<unsigned char>(bytes.back());
    bytes.chop(1);
    unsigned sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    if ((sum & 0xFF) != check)
        return std::nullopt;
    return bytes;
}
