#pragma once
// CDlgAscanExport: picks one A-scan for the A-scan export (32846).
#include "CToolDialog.h"

class CDlgAscanExport : public CToolDialog {
    Q_OBJECT
public:
    explicit CDlgAscanExport(CTofdView* view);
    int DoModal() override;

protected:
    UINT ToolCommand() const override { return 32846; }
};
