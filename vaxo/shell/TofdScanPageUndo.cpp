/*
 * Writes axis numbers and directions straight into the context and keeps, for each axis, the value
 * that stood there before the first write, until Restore writes it back or Clear drops it.
 * RestoreOnCancel ties Restore to the end of a modal sheet.
 */
#include "shell/TofdScanPageUndo.h"

#include "outside/corvat/CUTContext.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

void TofdScanPageUndo::SetAxisNumber(CUTContext& context, int scanAxis, int number) {
    CUTScanAxis* axis = context.GetScanInfo()->GetAxis(scanAxis);
    if (!axis || axis->GetAxisNumber() == number)
        return;
    // emplace leaves an existing entry alone: changes from 1 to 2 to 3 still restore 1.
    m_axisNumbers.emplace(scanAxis, axis->GetAxisNumber());
    axis->SetAxisNumber(number);
}

void TofdScanPageUndo::SetDirection(CUTContext& context, int manipAxis, int direction) {
    UTFn6* axis = context.GetManip()->GetAxis(manipAxis);
    if (!axis)
        return;
    m_directions.emplace(manipAxis, axis->GetDirection());
    axis->SetDirection(direction);
}

void TofdScanPageUndo::Restore(CUTContext& context) {
    for (const auto& [n, number] : m_axisNumbers) {
        // An axis that no longer exists is skipped.
        if (CUTScanAxis* axis = context.GetScanInfo()->GetAxis(n))
            axis->SetAxisNumber(number);
    }
    for (const auto& [n, direction] : m_directions) {
        if (UTFn6* axis = context.GetManip()->GetAxis(n))
            axis->SetDirection(direction);
    }
    Clear();
}

void TofdScanPageUndo::Clear() {
    m_axisNumbers.clear();
    m_directions.clear();
}

void TofdScanPageUndo::RestoreOnCancel(CCfgPropertyPage& page) {
    CCfgPropertySheet* sheet = page.GetSheet();
    if (!sheet || sheet->GetModeless())
        return;
    // With page as context object the connection ends with the page; this object must live as
    // long.
    QObject::connect(sheet, &QDialog::finished, &page, [this, &page](int result) {
        // Cancel, or the sheet closed by its window (rejected).
        if (result == int(Cfg::IdCancel) || result == QDialog::Rejected) {
            if (CUTContext* ctx = page.GetUTContextPtr())
                Restore(*ctx);
        }
    });
}
