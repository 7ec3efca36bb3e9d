#pragma once
// "Position": asks for one position as free text, to drive to or to preset. The caller sets the
// caption and prompt before DoModal and reads the text afterwards.
#include "setora/framework/CCfgDialog.h"

class QLabel;
class QLineEdit;

class CDlgPosition : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT { IDD = 11751, IDC_PROMPT = 12245, IDC_POSITION = 12051 };

    explicit CDlgPosition(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK();

    QString m_strPosition;
    const char* m_pCaption = nullptr; // window caption when not null (UTF-8)
    const char* m_pPrompt = nullptr;  // replaces the prompt when not null (UTF-8)

protected:
    void accept() override { OnOK(); }

private:
    QLabel* m_prompt = nullptr;
    QLineEdit* m_edit = nullptr;
};
