#pragma once
// CDlgBatchPrint: the batch print and report dialog. The application holds one for its whole life, so
// the file list that the thumbnail browser adds to survives between runs of Print Multiple.
#include "batch/CBatchPrintList.h"

#include "platform/WinTypes.h"

class CCmdLineApp;

class CDlgBatchPrint {
public:
    // app: the application that holds the dialog, or null.
    explicit CDlgBatchPrint(CCmdLineApp* app = nullptr) : m_pApp(app) {}
    // Empties the application's report name.
    ~CDlgBatchPrint();
    CDlgBatchPrint(const CDlgBatchPrint&) = delete;
    CDlgBatchPrint& operator=(const CDlgBatchPrint&) = delete;

    // Appends path with the running page number to the file list; TRUE.
    BOOL AddReportLine(const QString& path);
    CBatchPrintList& GetList() { return m_List; }

private:
    CCmdLineApp* m_pApp;
    CBatchPrintList m_List;
};
