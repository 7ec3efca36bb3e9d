#pragma once
// CSweeporaObject: the scan-plan CSV filter. It recognises scan-plan files, reads one into a TOFD
// set-up (with the scan, when the file holds one, in the first channel's TOFD record) and writes a
// set-up, and a TOFD scan, as one. The rows of the last file read or written are held here.
#include "parsova/CCSVFile.h"
#include "parsova/CFileObject.h"

#include "outside/corvat/UTCAPS.h"

class CSweeporaObject : public CFileObject {
public:
    CSweeporaObject();
    ~CSweeporaObject() override;

    // FFFn3 (rows), FFFn5 (the data step), then Export(context); the first error text ends it.
    const char* Export(const char* path, CUTContext* context, UTFn4* peaks, UTFn1* ascans) override;
    // Writes the context's set-up and, with withData, its TOFD scan; a scan beyond what the format holds
    // is not written.
    const char* Import(const char* path, CUTContext* context, int withData, UTFn4* peaks,
                       UTFn1* ascans) override;
    // Non-zero when the first line, without its double quotes, begins with "UTCSVHDR"; a file whose row
    // 4 announces no scan data is settings only.
    int FFFn2(const char* path) override;
    UTTechniqueType GetTechnique() override;
    void DeleteContents() override;
    // The header is read by path only: the file form always fails.
    const char* FFFn3(QFile& file) override;
    // Loads the rows.
    const char* FFFn3(const char* path) override;
    const char* FFFn5(QFile& file) override;
    const char* FFFn5(const char* path) override;

    // Fills the context from the loaded rows; FALSE, with the context unchanged, when they do not read.
    virtual BOOL Export(CUTContext* context);
    virtual const char* ExportPeaks(UTFn4* peaks);
    virtual const char* ExportRF(UTFn1* ascans, UTFn4* peaks);
    virtual const char* FFFn4(QFile& file);
    virtual const char* FFFn4(const char* path);

    const CCSVFile& Rows() const { return m_Rows; }

    // The capabilities every read gives the context.
    static const UTCAPS m_Caps;

private:
    CCSVFile m_Rows;
};
