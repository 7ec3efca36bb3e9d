#pragma once
// CVAXOFileObject: the program's own file object. It recognises scan and settings files by their header
// (the tag "Va-xo" and the technique at offset 256); the document reads those files itself.
#include "parsova/CFileObject.h"

#include <QString>

class CVAXOFileObject : public CFileObject {
public:
    static constexpr int kHeaderSize = 380;
    static constexpr int kTechniqueOffset = 256;

    // True when the path's extension is ".set" in any letter case: the one test of a settings file.
    static bool IsSettingsPath(const QString& path);

    const char* Export(const char* path, CUTContext* context, UTFn4* peaks, UTFn1* ascans) override;
    // Recognised when the file holds a whole header that begins with the tag; remembers the technique and
    // marks a settings file settings-only.
    int FFFn2(const char* path) override;
    UTTechniqueType GetTechnique() override;
    const char* FFFn3(QFile& file) override;
    const char* FFFn3(const char* path) override;
    const char* FFFn5(QFile& file) override;
    const char* FFFn5(const char* path) override;

private:
    int m_Technique = -1;
};
