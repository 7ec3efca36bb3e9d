/*
 * Builds one plain-text report of the installed binaries, the driver files and the program's
 * profile, and shows it in a read-only editor. FillVerInfo, FillDriverInfo and GetIni write into a
 * string passed by reference and return a count or a success flag, by which OnInitDialog picks
 * their text or a failure line. The report stays in m_strText with "\r\n" line ends, while the
 * editor gets a copy. DoModal fills the text before it runs the event loop, so a plain exec would
 * show an empty editor.
 */
#include "CDlgSysInfo.h"

#include "setora/controls/CfgControlBuilder.h"

#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

const QString kEol = QStringLiteral("\r\n");

QString separator() {
    return QString(200, QLatin1Char('=')) + kEol;
}

// Shared libraries often carry the execute permission too, so the name test keeps them from
// counting as programs.
bool isProgram(const QFileInfo& f) {
    return f.isFile() && f.isExecutable() && !f.fileName().contains(QStringLiteral(".so"));
}
bool isLibrary(const QFileInfo& f) {
    const QString name = f.fileName();
    // The second test takes versioned names such as libx.so.1, which do not end in ".so".
    return f.isFile() && (name.endsWith(QStringLiteral(".so")) || name.contains(QStringLiteral(".so.")));
}

} // namespace

CDlgSysInfo::CDlgSysInfo(QWidget* parent, const QString& extra) : QDialog(parent), m_strExtra(extra) {
    setWindowTitle(QStringLiteral("System Information"));
    m_edit = Cfg::makeControl<QPlainTextEdit>(this, int(IDC_TEXT));
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* copy = Cfg::makeControl<QPushButton>(QStringLiteral("Copy"), this, int(IDC_COPY));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Without this, Enter could press Copy; Close keeps Qt's default and can answer it.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &CDlgSysInfo::OnCopy);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    resize(900, 600);
}

QStringList CDlgSysInfo::InstallFolders() {
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList folders;
    for (const QString& f :
         {bin, QDir::cleanPath(bin + QStringLiteral("/../lib")), PluginLoader::pluginDir()}) {
        // Cleaned paths compare equal when they name the same folder, so a plug-in folder equal to
        // the program's is listed once. "/opt/a/bin/../lib" becomes "/opt/a/lib".
        const QString clean = QDir::cleanPath(f);
        if (!f.isEmpty() && QFileInfo(clean).isDir() && !folders.contains(clean))
            folders << clean;
    }
    return folders;
}

QString CDlgSysInfo::FormatVerIni(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return info.fileName() + QStringLiteral("\t<NOT FOUND!>");
    const QDateTime t = info.lastModified().toLocalTime();
    const bool dated = t.isValid();
    // An unreadable time prints as 00/00/0000 and -1:-1:-1, which keeps the number of columns. The
    // temporary byte arrays behind the %s arguments live until the whole call ends.
    return QString::asprintf(
        "%s\t%s\t%s\t%02d/%02d/%04d\t%02d:%02d:%02d\t%lld", info.fileName().toUtf8().constData(),
        QSysInfo::buildAbi().toUtf8().constData(), VAXO_VERSION, dated ? t.date().day() : 0,
        dated ? t.date().month() : 0, dated ? t.date().year() : 0, dated ? t.time().hour() : -1,
        dated ? t.time().minute() : -1, dated ? t.time().second() : -1, static_cast<long long>(info.size()));
}

int CDlgSysInfo::FillVerInfo(const QStringList& folders, QString& lines) {
    int count = 0;
    for (const QString& folder : folders) {
        // Programs and libraries come out mixed in one name order per folder, and the folders
        // follow each other in the order given.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& f : files) {
            if (!isProgram(f) && !isLibrary(f))
                continue;
            lines += FormatVerIni(f.absoluteFilePath()) + kEol;
            ++count;
        }
    }
    return count;
}

int CDlgSysInfo::FillDriverInfo(QString& lines) {
    // Kernel modules stand where the instrument's drivers would be kept.
    QString folder = QStringLiteral("/lib/modules/") + QSysInfo::kernelVersion();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    lines += QStringLiteral("Path=") + folder + kEol;
    // The count starts at 1 for the "Path=" line, so the result is 4 even when the driver files
    // are missing; each of those still gets its own line.
    int count = 1;
    for (const char* name : {"dravex.rbf", "qolvaxo.sys", "vaxocins.dll"}) {
        lines += FormatVerIni(folder + QString::fromLatin1(name)) + kEol;
        ++count;
    }
    return count;
}

BOOL CDlgSysInfo::GetIni(const QString& path, QString& text) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    QByteArray bytes = file.readAll();
    // A read that stops short of the file's size counts as a failure, and text is then left as the
    // caller passed it.
    if (bytes.size() != file.size() || bytes.isEmpty())
        return FALSE;
    // A file that begins with a zero byte gives an empty text and still returns TRUE.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    text = QString::fromUtf8(bytes);
    return TRUE;
}

BOOL CDlgSysInfo::OnInitDialog() {
    // Tab stops at 70, 120, 170, 220 and 260 dialog units (a quarter of the average character width each).
    const double unit = QFontMetrics(m_edit->font()).averageCharWidth() / 4.0;
    QTextOption option = m_edit->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    // With an average character width of 8 pixels a unit is 2 pixels, so the first stop lies at
    // 140.
    for (int du : {70, 120, 170, 220, 260})
        tabs << QTextOption::Tab(du * unit, QTextOption::LeftTab);
    option.setTabs(tabs);
    m_edit->document()->setDefaultTextOption(option);

    QString files, drivers, ini;
    const QString iniPath = Profile::path();
    QString& t = m_strText;
    t = separator() + QStringLiteral("FILE VERSION INFORMATION") + kEol + separator();
    t += FillVerInfo(InstallFolders(), files) > 0 ? files
                                                  : QStringLiteral("Version information failed") + kEol;
    t += separator() + QStringLiteral("DRIVER VERSION INFORMATION") + kEol + separator();
    t += FillDriverInfo(drivers) > 0 ? drivers : QStringLiteral("Driver version failed") + kEol;
    t += separator() + QStringLiteral("INI FILE - ") + iniPath + kEol + separator();
    t += GetIni(iniPath, ini) ? ini : QStringLiteral("Ini reading failed");
    t += m_strExtra;
    // remove() works in place, so it is given a copy and m_strText keeps its "\r\n".
    QString shown = t;
    m_edit->setPlainText(shown.remove(QLatin1Char('\r')));
    return TRUE;
}

int CDlgSysInfo::DoModal() {
    OnInitDialog();
    exec();
    // The result is IDOK however the dialog was closed.
    return IDOK;
}

void CDlgSysInfo::OnCopy() {
    // The clipboard gets the editor's text rather than m_strText, and the selection stays visible
    // afterwards.
    m_edit->selectAll();
    m_edit->copy();
}
