/*
 * Takes ownership of the bitmap; the destructor stands here because unique_ptr needs the complete
 * CVunDIB to delete it.
 */
#include "CBrowseObj.h"

#include "outside/vunlib/CVunDIB.h"

CBrowseObj::CBrowseObj(CVunDIB* dib, const QString& path) : m_pDib(dib), m_strPath(path) {}

CBrowseObj::~CBrowseObj() = default;
