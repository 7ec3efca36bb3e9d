#pragma once
// CFileObject: the contract between the main program and its file-format plug-ins. A plug-in module
// exports "CreateFileObj", which hands out a new object of a class derived from this one; the host owns it.
// Export READS a foreign file into the program's context; Import WRITES the context out in the format.
// Operations returning const char* give null on success, else an error text owned by the filter.
#include "platform/WinTypes.h"

#include <QFile>
#include <QString>

// The data model's technique numbers (defined with the data model).
enum UTTechniqueType : int32_t;
class CUTContext;
class UTFn4;
class UTFn1;

class CFileObject {
public:
    CFileObject() = default;
    virtual ~CFileObject();
    CFileObject(const CFileObject&) = delete;
    CFileObject& operator=(const CFileObject&) = delete;

    // Reads the file at path into context; peaks and ascans receive scan data where the format has it and
    // are null when the caller wants none.
    virtual const char* Export(const char* path, CUTContext* context, UTFn4* peaks, UTFn1* ascans) = 0;
    // Writes context to path in this format, the scan data too when withData is non-zero. The base
    // answers success and writes nothing: a caller checks that the file was written.
    virtual const char* Import(const char* path, CUTContext* context, int withData, UTFn4* peaks,
                               UTFn1* ascans);
    virtual int IsHdrLoaded();
    // Recogniser: non-zero when this filter reads the file. May set the settings-only flag and the
    // technique; keeps no file open.
    virtual int FFFn2(const char* path);
    // Filter text of the Open dialog ("Description|*.ext|").
    virtual QString& FFFn7();
    // Filter text of the Save As dialog; empty when the filter cannot write its format.
    virtual QString& GetSaveString();
    // Technique of the recognised file; -1 for none.
    virtual UTTechniqueType GetTechnique();
    virtual void DeleteContents();
    virtual int IsSettingsOnly();
    // Associates the open filter's extensions with the program's file type on the desktop (force: take
    // an extension over from another file type), or removes the associations this program owns.
    virtual void RegisterShellFileTypes(int force, int unregister);
    virtual void UnregisterShellFileTypes();
    // Read-header and read-data steps, on an open file and by path.
    virtual const char* FFFn3(QFile& file) = 0;
    virtual const char* FFFn3(const char* path) = 0;
    virtual const char* FFFn5(QFile& file) = 0;
    virtual const char* FFFn5(const char* path) = 0;

    void SetName(const char* path);
    void SetName(QFile& file);
    void GetName(QString& out) const;
    // Module name from the library name the host loaded the plug-in by (see ModuleName.h).
    void FFFn9(const char* libraryName);
    const QString& FFFn8() const;

    // Origins of Seek.
    enum SeekFrom : UINT { begin = 0, current = 1, end = 2 };
    // File helpers that never throw: FALSE (or 0) where the file layer failed. Seek moves to offset
    // (unsigned 32-bit) from the start, the current position or the end; a position before the start fails.
    static BOOL Seek(QFile& file, ULONG offset, UINT from);
    static BOOL Write(QFile& file, const void* data, ULONG count);
    // TRUE only when exactly count bytes were read.
    static BOOL Read(QFile& file, void* data, ULONG count);
    // An unsigned little-endian integer of size bytes (a size outside 1..4 reads 1); 0 on a short read.
    static DWORD Read(QFile& file, int size);

    // Supplies the file-type id that shell registration associates extensions with: the first document
    // template's registry file-type id, installed by the host.
    using FileTypeIdProvider = QString (*)();
    static void setFileTypeIdProvider(FileTypeIdProvider provider);

protected:
    QString m_strPath;
    int m_bHdrLoaded = 0;
    QString m_strOpenFilter;
    QString m_strSaveFilter;
    QString m_strModuleName;
    int m_bSettingsOnly = 0;
};

// The base library's own factory: it supplies no filter and answers null.
extern "C" CFileObject* CreateFileObj();
using CreateFileObjFn = CFileObject* (*)();
