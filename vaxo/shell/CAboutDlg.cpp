/*
 * Builds the About box and fills in its texts. The constructor creates the labels and gives them
 * control ids but leaves name, version and picture empty; OnInitDialog fills these, and DoModal
 * calls it before showing anything, so text() can read the labels after an unattended run too.
 */
#include "CAboutDlg.h"

#include "shell/CVAXOApp.h"

#include "setora/controls/CfgWindow.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

#ifndef VAXO_VERSION
// Fallback for a build that does not define it. A definition must be a quoted string, since
// QStringLiteral takes it below.
#define VAXO_VERSION "0.0"
#endif
#ifndef VAXO_BUILD
#define VAXO_BUILD "0"
#endif

CAboutDlg::CAboutDlg(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("About Vaxo"));
    m_picture = new QLabel(this);
    Cfg::setControlId(m_picture, IDC_PICTURE);
    m_name = new QLabel(this);
    Cfg::setControlId(m_name, IDC_APP_NAME);
    m_version = new QLabel(this);
    Cfg::setControlId(m_version, IDC_VERSION);
    auto* about = new QLabel(QStringLiteral("Ultrasonic inspection set-up, acquisition and analysis"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_name);
    texts->addWidget(m_version);
    texts->addWidget(about);
    auto* row = new QHBoxLayout;
    row->addWidget(m_picture, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// With the fallback values this gives "Version 0.0 (Build 0)"; the third placeholder is filled
// with nothing.
QString CAboutDlg::VersionText() {
    return QStringLiteral("Version %1 (Build %2%3)")
        .arg(QStringLiteral(VAXO_VERSION), QStringLiteral(VAXO_BUILD), QString());
}

BOOL CAboutDlg::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    m_version->setText(VersionText());
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    QString name = app ? app->appName() : QStringLiteral("Vaxo");
    // A serial number of 0 counts as not set and adds nothing to the name.
    if (app && app->GetSystemSerial() != 0)
        name += QStringLiteral("  -  Serial Number %1").arg(uint32_t(app->GetSystemSerial()));
    m_name->setText(name);
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    m_picture->setPixmap(icon.pixmap(48, 48));
    return TRUE;
}

int CAboutDlg::DoModal() {
    OnInitDialog();
    // Nobody could press OK in an unattended run, so the dialog's title and result go to stderr
    // instead, flushed at once.
    if (qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1")) {
        fprintf(stderr, "[dialog] %s -> %d\n", qPrintable(windowTitle()), 1);
        fflush(stderr);
        return 1;
    }
    return exec();
}

// Finds a label by its control id. An unknown id gives an empty string, and so does the picture,
// which holds a pixmap and no text.
QString CAboutDlg::text(int id) const {
    for (QLabel* l : {m_version, m_name, m_picture})
        if (Cfg::controlId(l) == id)
            return l->text();
    return QString();
}
