#pragma once
// CDlgCfgPageSetup: the page set-up of printed settings and reports, whose Edit Labels edits the
// report header's captions on the report page.
#include "outside/docuvo/CDlgPageSetup.h"

class CDlgCfgPageSetup : public CDlgPageSetup {
    Q_OBJECT
public:
    explicit CDlgCfgPageSetup(QWidget* parent = nullptr, CPrintHeader* header = nullptr);

    // "Edit Report Labels": a sheet with the report page on the dialog's print header; after its OK
    // the places show the new captions.
    void DoEditLabels() override;
};
