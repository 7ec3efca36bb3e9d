/*
 * Recognises a scan or settings file from its fixed-size header and remembers the technique found
 * there for the later query. The export and remaining read overrides do nothing and return null.
 */
#include "shell/CVAXOFileObject.h"

#include <QFile>
#include <cstring>

bool CVAXOFileObject::IsSettingsPath(const QString& path) {
    return path.endsWith(QLatin1String(".set"), Qt::CaseInsensitive);
}

const char* CVAXOFileObject::Export(const char*, CUTContext*, UTFn4*, UTFn1*) { return nullptr; }

int CVAXOFileObject::FFFn2(const char* path) {
    // Both results are reset first, so a failed call leaves nothing from the previous file.
    m_bSettingsOnly = 0;
    m_Technique = -1;
    if (!path)
        return FALSE;
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    unsigned char header[kHeaderSize] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(header), kHeaderSize);
    file.close();
    if (got != kHeaderSize || std::memcmp(header, "Va-xo", 5) != 0)
        return FALSE;
    const unsigned char* t = header + kTechniqueOffset;
    // The bytes are joined lowest first, independent of the machine's byte order: 0B 00 00 00
    // gives 11.
    m_Technique = int(uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24);
    m_bSettingsOnly = IsSettingsPath(QString::fromUtf8(path)) ? 1 : 0;
    return TRUE;
}

// Answers -1 until a file has been recognised.
UTTechniqueType CVAXOFileObject::GetTechnique() { return UTTechniqueType(m_Technique); }
const char* CVAXOFileObject::FFFn3(QFile&) { return nullptr; }
const char* CVAXOFileObject::FFFn3(const char*) { return nullptr; }
const char* CVAXOFileObject::FFFn5(QFile&) { return nullptr; }
const char* CVAXOFileObject::FFFn5(const char*) { return nullptr; }
