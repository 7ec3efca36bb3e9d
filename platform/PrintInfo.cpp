/*
 * Turns the dialog record into a page range kept within the document's limits, and makes the job's
 * printer on first request.
 */
#include "platform/PrintInfo.h"

#include <QPrinter>

#include <algorithm>

CPrintInfo::CPrintInfo() = default;
CPrintInfo::~CPrintInfo() = default;

// With pages 2 to 9 chosen in a document of pages 1 to 5, the two range functions answer 2 and 5.
UINT CPrintInfo::GetFromPage() const {
    const int page = (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : m_pd.nMinPage;
    return UINT(std::max(page, m_pd.nMinPage));
}

UINT CPrintInfo::GetToPage() const {
    const int page = (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : m_pd.nMaxPage;
    return UINT(std::min(page, m_pd.nMaxPage));
}

QPrinter* CPrintInfo::GetPrinter() {
    if (!m_pPrinter) {
        m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_pPrinter = m_ownPrinter.get();
        applyPrinterSetup(*m_pPrinter);
    }
    return m_pPrinter;
}
