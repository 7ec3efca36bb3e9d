#pragma once
// What the print loop tells a view about the job and the page it prints: the dialog's choices,
// the page range, the page being printed, whether it is a preview, and the area to draw in (in
// the logical units the view's OnPrepareDC chose).
#include "platform/PrintDialog.h"
#include "platform/WinRect.h"

#include <memory>

class QPrinter;

class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pd.nMinPage = int(page); }
    void SetMaxPage(UINT page) { m_pd.nMaxPage = int(page); }
    UINT GetMinPage() const { return UINT(m_pd.nMinPage); }
    UINT GetMaxPage() const { return UINT(m_pd.nMaxPage); }
    // The first and last page to print: the dialog's range with PD_PAGENUMS, else every page.
    UINT GetFromPage() const;
    UINT GetToPage() const;

    // The printer of the job (made on first use; a preview supplies its own).
    QPrinter* GetPrinter();
    void SetPrinter(QPrinter* printer) { m_pPrinter = printer; }

    // The dialog record: Flags, the page range and the printer.
    PrintDialogCall m_pd;
    // Printed without the dialog (Print Direct).
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    // Set by OnPrepareDC: FALSE ends the job before the current page.
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    // The page's printable area in logical units, set before each OnPrint.
    WinRect m_rectDraw;
    void* m_lpUserData = nullptr;

private:
    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_pPrinter = nullptr;
};
