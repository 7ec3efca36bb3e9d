#pragma once
// The user's file-type associations on the desktop, standing where the registry's extension keys stand:
// one shared-mime-info package per extension under $XDG_DATA_HOME/mime/packages names the file type that
// owns it (its glob weighs more than the system's, so the extension resolves to it, and files starting
// with the program's tag are recognised by content too), and a desktop entry per file type under
// $XDG_DATA_HOME/applications opens that type with the program. Every change is followed by an update of
// the user's mime and desktop databases (update-mime-database, update-desktop-database, where installed),
// so the desktop acts on it at once. Nothing is written outside the data folder. Errors are reported as
// false and never thrown.
#include <QString>

namespace parsova {

class ShellRegistry {
public:
    // dataHome empty: $XDG_DATA_HOME, or ~/.local/share when it is not set.
    explicit ShellRegistry(QString dataHome = {});

    // The MIME type that stands for a file-type id ("Vaxo.Document" -> "application/x-vaxo.document").
    static QString mimeTypeFor(const QString& fileTypeId);
    // True when an extension (".csv") can name a package file: a dot, then letters, digits, "_", "-", "+".
    static bool isValidExtension(const QString& ext);

    // The MIME type an extension is registered to; empty when it has no readable registration.
    QString registeredType(const QString& ext) const;
    // Registers the extension to the file type (package and desktop entry); false on a write failure.
    bool registerExtension(const QString& ext, const QString& fileTypeId) const;
    // Removes the extension's package, then the desktop entry of its type when no package names the type
    // any more, then every folder that became empty, nearest first.
    void unregisterExtension(const QString& ext) const;

    QString packagePath(const QString& ext) const;
    QString desktopEntryPath(const QString& mimeType) const;

private:
    bool typeStillUsed(const QString& mimeType) const;
    // Rebuilds the user's mime database and desktop-entry cache from what is there now.
    void updateDatabases() const;
    void removeEmptyFolders(const QString& from) const;

    QString m_dataHome;
};

} // namespace parsova
