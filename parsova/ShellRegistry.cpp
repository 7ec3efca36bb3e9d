/*
 * Keeps extension registrations as small files below one data folder and reads them back from
 * there, so the files are the record and the object holds just the folder path. Registering writes
 * the package, then the desktop entry, then runs the database tools. Unregistering starts from the
 * type that the package names, so it reads the package before deleting it and looks through the
 * remaining packages before dropping a desktop entry that several extensions may share.
 */
#include "parsova/ShellRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace parsova {

namespace {

// typeStillUsed cuts this prefix off file names to get the extension back, so packages written
// under another prefix are not found.
const char* const kPackagePrefix = "vaxo-ext-";
const char* const kEntryPrefix = "vaxo-";
// registeredType treats a larger package as no registration.
constexpr qint64 kMaxPackageSize = 64 * 1024;
// Above the weight of 50 that the system's own globs carry.
constexpr int kGlobWeight = 80;
// The tag every file of the program starts with.
const char* const kFileTag = "Va-xo";
// How long one database tool may take before it is given up on.
constexpr int kToolTimeoutMs = 30000;

// Runs an installed tool on a folder, quietly; nothing when it is not installed.
void runTool(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty() || !QFileInfo(folder).isDir())
        return;
    QProcess process;
    // Error output joins standard output and both go to the null device, so the tool prints
    // nothing and no output piles up here.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, {QFileInfo(folder).absoluteFilePath()});
    // A tool that does not start is passed over. One that overruns the limit is killed, and the
    // second wait collects it before the QProcess is destroyed.
    if (process.waitForStarted() && !process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

// Lower-cases the text and puts "-" for everything but ASCII letters, digits, "." and "-", so no
// slash or blank is left: "My Doc_1" gives "my-doc-1". Different ids can give the same name.
QString safeName(const QString& text) {
    QString out;
    for (QChar c : text.toLower())
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-')
                   ? c
                   : QLatin1Char('-');
    return out;
}

// QSaveFile writes beside the target and replaces it on commit, so a failure leaves the old file
// as it was.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no test here, since commit() fails after a write error.
    file.write(bytes);
    return file.commit();
}

QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

ShellRegistry::ShellRegistry(QString dataHome) : m_dataHome(std::move(dataHome)) {
    if (m_dataHome.isEmpty())
        m_dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A variable that is set but empty counts as not set.
    if (m_dataHome.isEmpty())
        m_dataHome = QDir::homePath() + QLatin1String("/.local/share");
}

QString ShellRegistry::mimeTypeFor(const QString& fileTypeId) {
    return QLatin1String("application/x-") + safeName(fileTypeId);
}

// The extension becomes part of a path and of a glob pattern, so no slash, wildcard or second dot
// may pass. The length counts the dot: "." fails, ".a" passes, ".tar.gz" fails at its second dot.
bool ShellRegistry::isValidExtension(const QString& ext) {
    if (ext.size() < 2 || ext.size() > 64 || ext.front() != QLatin1Char('.'))
        return false;
    for (qsizetype i = 1; i < ext.size(); ++i) {
        const QChar c = ext[i];
        // isLetterOrNumber also accepts letters such as "é", hence the limit to ASCII.
        const bool ok = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') ||
                        c == QLatin1Char('-') || c == QLatin1Char('+');
        if (!ok)
            return false;
    }
    return true;
}

// ".CSV" and ".csv" share one package, vaxo-ext-csv.xml. The methods here that take an extension
// check it with isValidExtension before they come to this.
QString ShellRegistry::packagePath(const QString& ext) const {
    return m_dataHome + QLatin1String("/mime/packages/") + QLatin1String(kPackagePrefix) + ext.mid(1).toLower() +
           QLatin1String(".xml");
}

// "application/x-vaxo.document" gives vaxo-vaxo.document.desktop: the part after the slash,
// without "x-", behind the prefix.
QString ShellRegistry::desktopEntryPath(const QString& mimeType) const {
    QString stem = mimeType.section(QLatin1Char('/'), 1);
    if (stem.startsWith(QLatin1String("x-")))
        stem = stem.mid(2);
    return m_dataHome + QLatin1String("/applications/") + QLatin1String(kEntryPrefix) + stem +
           QLatin1String(".desktop");
}

QString ShellRegistry::registeredType(const QString& ext) const {
    if (!isValidExtension(ext))
        return {};
    QFile file(packagePath(ext));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPackageSize)
        return {};
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        // Going on without skipping steps into the root's children. Other elements are skipped
        // whole, and the first mime-type found decides.
        if (xml.name() == QLatin1String("mime-info"))
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            return xml.attributes().value(QLatin1String("type")).toString();
        xml.skipCurrentElement();
    }
    return {};
}

// A failed package write stops before the desktop entry is touched. If the entry fails instead,
// the package stays, the databases are still updated and the result is false.
bool ShellRegistry::registerExtension(const QString& ext, const QString& fileTypeId) const {
    if (!isValidExtension(ext) || fileTypeId.isEmpty())
        return false;
    const QString type = mimeTypeFor(fileTypeId);
    // Passing the texts to one arg call fills the places in a single pass, so a "%3" inside the
    // file-type id is not taken for a place.
    const QString package =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*%3\" weight=\"%4\"/>\n"
                       "    <magic priority=\"%4\">\n"
                       "      <match type=\"string\" offset=\"0\" value=\"%5\"/>\n"
                       "    </magic>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(xmlEscaped(type), xmlEscaped(fileTypeId), ext.toLower(), QString::number(kGlobWeight),
                 QLatin1String(kFileTag));
    if (!writeWhole(packagePath(ext), package.toUtf8()))
        return false;
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    QString exec = program;
    // Backslashes are doubled first; the other way round, those added before the quotes would be
    // doubled too.
    exec.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    // "%f" is no numbered place, so arg leaves it for the desktop to replace with the file.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=\"%2\" %f\n"
                                         "MimeType=%3;\n"
                                         "NoDisplay=true\n")
                              .arg(fileTypeId, exec, type);
    const bool ok = writeWhole(desktopEntryPath(type), entry.toUtf8());
    updateDatabases();
    return ok;
}

void ShellRegistry::updateDatabases() const {
    // The mime database is built from its packages folder, which it needs to find.
    const QString mime = m_dataHome + QLatin1String("/mime");
    if (QFileInfo(mime + QLatin1String("/packages")).isDir())
        runTool(QStringLiteral("update-mime-database"), mime);
    // runTool does nothing when the applications folder does not exist.
    runTool(QStringLiteral("update-desktop-database"), m_dataHome + QLatin1String("/applications"));
}

// Reads the packages on disk again at each call. The package being dropped must already be gone,
// or it would count as a user of its own type.
bool ShellRegistry::typeStillUsed(const QString& mimeType) const {
    const QDir packages(m_dataHome + QLatin1String("/mime/packages"));
    const QStringList names =
        packages.entryList({QLatin1String(kPackagePrefix) + QLatin1String("*.xml")}, QDir::Files);
    for (const QString& name : names) {
        // "vaxo-ext-csv.xml" loses its prefix and the four characters of ".xml", which gives
        // ".csv".
        const QString ext = QLatin1Char('.') + name.mid(int(strlen(kPackagePrefix))).chopped(4);
        if (registeredType(ext) == mimeType)
            return true;
    }
    return false;
}

// Climbs from the given folder and stops at the first one that holds anything, hidden entries
// included. The slash after the top path keeps the data folder itself, and neighbours whose names
// merely begin alike, out of reach.
void ShellRegistry::removeEmptyFolders(const QString& from) const {
    QDir dir(from);
    const QString top = QDir(m_dataHome).absolutePath();
    while (dir.absolutePath().startsWith(top + QLatin1Char('/')) && dir.exists() &&
           dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) {
        // The name is taken before cdUp, because rmdir removes a child of the folder that dir then
        // stands for.
        const QString name = dir.dirName();
        if (!dir.cdUp() || !dir.rmdir(name))
            break;
    }
}

void ShellRegistry::unregisterExtension(const QString& ext) const {
    if (!isValidExtension(ext))
        return;
    // Read before the removal below, since the package is what records the type.
    const QString type = registeredType(ext);
    const QString package = packagePath(ext);
    bool changed = QFile::remove(package);
    // Runs after the package is gone, so just the other extensions count. With ".abc" and ".de" on
    // one type, dropping ".abc" keeps the entry.
    const QString entry = !type.isEmpty() && !typeStillUsed(type) ? desktopEntryPath(type) : QString();
    if (!entry.isEmpty())
        changed = QFile::remove(entry) || changed;
    // The databases forget the removed files before their folders go.
    if (changed)
        updateDatabases();
    removeEmptyFolders(QFileInfo(package).absolutePath());
    if (!entry.isEmpty())
        removeEmptyFolders(QFileInfo(entry).absolutePath());
}

} // namespace parsova
