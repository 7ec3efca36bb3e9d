#pragma once
// CCfgReportPage: the settings page of the report header texts (report and contract numbers, client,
// location, ... remarks and the date), kept in the context's report record. Built on a print header
// it edits instead the captions of the header's 18 fields (edit-labels mode), as the page set-up
// does.
#include "CCfgReportRules.h"

#include "setora/framework/CCfgPropertyPage.h"

#include <QDateTime>

class CPrintHeader;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

constexpr UINT IDD_REPORT_PAGE = 11556;

class CCfgReportPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_VERSION_LABEL = 12180,
        IDC_VERSION = 12179,
        IDC_RESET = 40057,
        IDC_CAPS = 40058,
        IDS_REPORT_HELP = 12056,
    };

    // header: the print header whose captions the page edits, or null for the report texts.
    explicit CCfgReportPage(CPrintHeader* header = nullptr, QWidget* parent = nullptr);

    BOOL IsEditLabels() const { return m_pHeader ? TRUE : FALSE; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // Edit-labels mode: the header's captions back to their defaults, shown again.
    void OnReset();
    // The capabilities listing of the context's hardware.
    void OnCaps();

    // Field i (0..20, in the order of ReportRules::fields()).
    QLineEdit* field(int i) const { return (i >= 0 && i < ReportRules::kFieldCount) ? m_edits[i] : nullptr; }
    QLabel* label(int i) const { return (i >= 0 && i < ReportRules::kFieldCount) ? m_labels[i] : nullptr; }
    QDateEdit* dateEdit() const { return m_dateEdit; }

protected:
    BOOL LoadCtxEditLabels();
    BOOL SaveCtxEditLabels();

private:
    void build();
    // Moves the members to the controls (save FALSE) or back.
    void UpdateData(bool save);

    QDateTime m_date;
    bool m_dateValid = false;
    QString m_texts[ReportRules::kFieldCount];
    CPrintHeader* m_pHeader;
    // The date text as stored, and whether the operator changed the date since the page read it.
    QString m_storedDate;
    bool m_dateTouched = false;
    bool m_loading = false;

    QLineEdit* m_edits[ReportRules::kFieldCount] = {};
    QLabel* m_labels[ReportRules::kFieldCount] = {};
    QDateEdit* m_dateEdit = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLineEdit* m_version = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_caps = nullptr;
};
