// File-format plug-ins for tests, built in several flavours from this one source:
//   default               reads and writes "TESTFMT <technique> [SETTINGS]" files (*.tst)
//   TESTFMT_NO_WRITE      the same reader with a save filter but no Import of its own
//   TESTFMT_NULL_FACTORY  exports a factory that answers null
//   TESTFMT_NO_FACTORY    exports no factory at all (and is built without the base library)
#ifndef TESTFMT_NO_FACTORY
#include "parsova/CFileObject.h"

#include <QFile>
#include <QList>

namespace {

class TestFileObject : public CFileObject {
public:
    TestFileObject() {
        m_strOpenFilter = QStringLiteral("Test Files (*.tst)|*.tst|");
        m_strSaveFilter = QStringLiteral("Test Files (*.tst)|*.tst|");
    }

    int FFFn2(const char* path) override {
        m_bSettingsOnly = 0;
        m_Technique = -1;
        QFile file(QString::fromUtf8(path));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> words = file.read(64).simplified().split(' ');
        if (words.size() < 2 || words[0] != "TESTFMT")
            return 0;
        bool ok = false;
        m_Technique = words[1].toInt(&ok);
        if (!ok)
            m_Technique = -1;
        m_bSettingsOnly = words.size() > 2 && words[2] == "SETTINGS";
        return 1;
    }

    UTTechniqueType GetTechnique() override { return UTTechniqueType(m_Technique); }

    const char* Export(const char* path, CUTContext*, UTFn4*, UTFn1*) override {
        return FFFn2(path) ? nullptr : "Not a test file";
    }

#ifndef TESTFMT_NO_WRITE
    const char* Import(const char* path, CUTContext* context, int, UTFn4*, UTFn1*) override {
        QFile file(QString::fromUtf8(path));
        if (!file.open(QIODevice::WriteOnly))
            return "Cannot write test file";
        (void)context;
        file.write("TESTFMT -1\n");
        return nullptr;
    }
#endif

    const char* FFFn3(QFile&) override { return nullptr; }
    const char* FFFn3(const char*) override { return nullptr; }
    const char* FFFn5(QFile&) override { return nullptr; }
    const char* FFFn5(const char*) override { return nullptr; }

private:
    int m_Technique = -1;
};

} // namespace

extern "C" CFileObject* CreateFileObj() {
#ifdef TESTFMT_NULL_FACTORY
    return nullptr;
#else
    return new TestFileObject;
#endif
}
#else
extern "C" int TestModuleWithoutFactory() { return 1; }
#endif
