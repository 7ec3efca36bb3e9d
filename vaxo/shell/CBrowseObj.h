#pragma once
// CBrowseObj: one thumbnail of the browser: its bitmap (owned), the scan file's path and its mark for
// batch printing.
#include "platform/WinTypes.h"

#include <QString>

#include <memory>

class CVunDIB;

class CBrowseObj {
public:
    CBrowseObj(CVunDIB* dib, const QString& path);
    ~CBrowseObj();

    static constexpr DWORD kMarked = 1;

    DWORD m_nFlags = 0;
    std::unique_ptr<CVunDIB> m_pDib;
    QString m_strPath;

    bool IsMarked() const { return (m_nFlags & kMarked) != 0; }
};
