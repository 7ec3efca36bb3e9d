/*
 * Gives file-format filters neutral defaults, a stored path and module name, desktop registration
 * of their extensions, and static file helpers that report failure as FALSE or 0. Registration
 * takes the extensions from the open filter and the type id from a process-wide provider, which
 * has to be installed first: with no provider or an empty id nothing changes. The sized Read
 * builds its integer on the buffer Read, so a short read fails in both.
 */
#include "parsova/CFileObject.h"

#include "parsova/FilterText.h"
#include "parsova/ModuleName.h"
#include "parsova/ShellRegistry.h"

#include <QFileInfo>

namespace {
CFileObject::FileTypeIdProvider g_fileTypeId = nullptr;
}

CFileObject::~CFileObject() = default;

const char* CFileObject::Import(const char*, CUTContext*, int, UTFn4*, UTFn1*) { return nullptr; }
int CFileObject::IsHdrLoaded() { return m_bHdrLoaded; }
int CFileObject::FFFn2(const char*) { return 0; }
QString& CFileObject::FFFn7() { return m_strOpenFilter; }
QString& CFileObject::GetSaveString() { return m_strSaveFilter; }
UTTechniqueType CFileObject::GetTechnique() { return UTTechniqueType(-1); }
void CFileObject::DeleteContents() {}
int CFileObject::IsSettingsOnly() { return m_bSettingsOnly; }

void CFileObject::setFileTypeIdProvider(FileTypeIdProvider provider) { g_fileTypeId = provider; }

void CFileObject::RegisterShellFileTypes(int force, int unregister) {
    const QString typeId = g_fileTypeId ? g_fileTypeId() : QString();
    if (typeId.isEmpty())
        return;
    const parsova::ShellRegistry registry;
    const QString ownType = parsova::ShellRegistry::mimeTypeFor(typeId);
    for (const QString& ext : parsova::filterExtensions(FFFn7())) {
        const QString current = registry.registeredType(ext);
        // Lets through a free extension, one already held by our own type, or any when force is
        // set. UnregisterShellFileTypes passes force 0, so it leaves another type's extension
        // alone.
        if (!(current.isEmpty() || current == ownType || force))
            continue;
        if (unregister)
            registry.unregisterExtension(ext);
        else
            registry.registerExtension(ext, typeId);
    }
}

void CFileObject::UnregisterShellFileTypes() { RegisterShellFileTypes(0, 1); }

void CFileObject::SetName(const char* path) {
    if (path)
        m_strPath = QString::fromUtf8(path);
}

void CFileObject::GetName(QString& out) const { out = m_strPath; }

void CFileObject::FFFn9(const char* libraryName) { m_strModuleName = parsova::moduleNameOf(libraryName); }

const QString& CFileObject::FFFn8() const { return m_strModuleName; }

void CFileObject::SetName(QFile& file) {
    // An unnamed file keeps the stored path. A relative name is made absolute here, while the text
    // overload stores its argument as given.
    const QString path = file.fileName().isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    if (!path.isEmpty())
        m_strPath = path;
}

BOOL CFileObject::Seek(QFile& file, ULONG offset, UINT from) {
    try {
        // The unsigned offset is widened before it is added, so it moves forward from the base:
        // base 100 and offset 10 ask for position 110.
        qint64 base = 0;
        if (from == current)
            base = file.pos();
        else if (from == end)
            base = file.size();
        else if (from != begin)
            return FALSE;
        return file.isOpen() && file.seek(base + qint64(offset)) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CFileObject::Write(QFile& file, const void* data, ULONG count) {
    try {
        // A partial write counts as failure, though some bytes may already be in the file.
        return file.write(static_cast<const char*>(data), qint64(count)) == qint64(count) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CFileObject::Read(QFile& file, void* data, ULONG count) {
    try {
        return file.read(static_cast<char*>(data), qint64(count)) == qint64(count) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

DWORD CFileObject::Read(QFile& file, int size) {
    if (size < 1 || size > 4)
        size = 1;
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!Read(file, bytes, static_cast<ULONG>(size)))
        return 0;
    // Bytes not read stay zero, so size 2 with the bytes 34 12 (hex) gives 0x1234.
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}

extern "C" CFileObject* CreateFileObj() { return nullptr; }
