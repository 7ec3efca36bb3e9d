#pragma once
// CAboutDlg: Help > About: the program's name (with the system number when one is set), its version
// and build, and its picture.
#include "setora/framework/CCfgDialog.h"

class QLabel;

class CAboutDlg : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 100;
    static constexpr int IDC_VERSION = 1061;
    static constexpr int IDC_APP_NAME = 1037;
    static constexpr int IDC_PICTURE = 1162;

    explicit CAboutDlg(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Unattended (VAXO_NONINTERACTIVE=1) the dialog is not shown and answers IDOK.
    int DoModal();

    // "Version <version> (Build <build>)".
    static QString VersionText();
    QString text(int id) const;

private:
    QLabel* m_version = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_picture = nullptr;
};
