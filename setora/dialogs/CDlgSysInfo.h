#pragma once
// CDlgSysInfo: "System Information": the version, time and size of the install's programs,
// libraries and plug-ins, the driver files the instrument uses, and the program's profile, as one
// read-only text that Copy puts on the clipboard.
#include "platform/WinTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

class CDlgSysInfo : public QDialog {
    Q_OBJECT
public:
    enum : UINT { IDD = 12200, IDC_TEXT = 12201, IDC_COPY = 40056 };

    explicit CDlgSysInfo(QWidget* parent = nullptr, const QString& extra = QString());

    virtual BOOL OnInitDialog();
    int DoModal();
    // Selects the whole text and copies it to the clipboard.
    void OnCopy();

    // The whole text, lines ended by "\r\n".
    const QString& text() const { return m_strText; }
    QPlainTextEdit* edit() const { return m_edit; }

    // One line per program (an executable file) of each folder's files, then per library (a ".so"
    // file, links left out), in name order; the count of lines.
    static int FillVerInfo(const QStringList& folders, QString& lines);
    // name<tab>build<tab>version<tab>dd/mm/yyyy<tab>hh:mm:ss<tab>size of a file, or
    // name<tab><NOT FOUND!> when it is missing.
    static QString FormatVerIni(const QString& path);
    // "Path=" and the drivers folder, then a line for each of the instrument's three driver files;
    // the count of lines.
    static int FillDriverInfo(QString& lines);
    // The profile file's text up to its first zero byte; FALSE when it is missing, unreadable or empty.
    static BOOL GetIni(const QString& path, QString& text);
    // The folders whose files are listed: the program's, the libraries' and the plug-ins'.
    static QStringList InstallFolders();

private:
    QString m_strText;
    QString m_strExtra;
    QPlainTextEdit* m_edit = nullptr;
};
