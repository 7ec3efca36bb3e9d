// The plug-in module as the host loads it, and the capabilities every read hands over.
#include "ScanPlanFixture.h"

#include "parsova/FileObjectModules.h"
#include "platform/PluginLoader.h"

#include <memory>

using namespace scanplantest;

namespace {

// Compares the static table byte for byte with the script's output, so field order and padding
// count as well as values; the single fields checked afterwards give a readable failure.
TEST(Sweepora, TheCapabilitiesMatchTheirTable) {
    const QByteArray image = runScript("scanplan_caps.py");
    ASSERT_EQ(image.size(), qsizetype(sizeof(UTCAPS)));
    EXPECT_EQ(image, QByteArray(reinterpret_cast<const char*>(&CSweeporaObject::m_Caps), sizeof(UTCAPS)));
    EXPECT_EQ(CSweeporaObject::m_Caps.NumChannels, 8);
    EXPECT_EQ(CSweeporaObject::m_Caps.MaxPulserPower, 1000);
    EXPECT_EQ(CSweeporaObject::m_Caps.MinGain, -10);
    EXPECT_EQ(CSweeporaObject::m_Caps.MaxPrfHz, 16960);
}

class SweeporaModule : public ScanPlanTest {};

// A round trip through the factory-made object. The method names read backwards here: Import()
// takes the set-up and writes the file, and Export() reads the file into another context. Both
// answer null on success and an error text otherwise.
TEST_F(SweeporaModule, TheLoadedModuleReadsAndWritesScanPlans) {
    const QStringList names = parsova::discoverFileObjectModules(PluginLoader::pluginDir());
    EXPECT_TRUE(names.contains("SWEEPORA")) << names.join(',').toStdString();
    std::unique_ptr<CFileObject> object(parsova::createFileObject(PluginLoader::pluginDir(), "SWEEPORA"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->FFFn7(), "Sweepora CSV Files (*.csv)|*.csv|");
    EXPECT_EQ(object->GetSaveString(), "Sweepora CSV Files (*.csv)|*.csv|");
    EXPECT_EQ(object->GetTechnique(), UT_TOFD);

    CUTContext context = makeSetup();
    giveScan(context, 1, 6, 10, patternSample);
    const QByteArray file = path("module.csv");
    ASSERT_EQ(object->Import(file.constData(), &context, 1, nullptr, nullptr), nullptr);
    ASSERT_TRUE(object->FFFn2(file.constData()));
    EXPECT_FALSE(object->IsSettingsOnly());
    CUTContext back;
    ASSERT_EQ(object->Export(file.constData(), &back, nullptr, nullptr), nullptr);
    // Emptying the object before the comparison shows that the samples in back do not depend on
    // what the module still holds.
    object->DeleteContents();
    const CUTTofd* tofd = back.GetChannel(1)->GetTofdInfo();
    // The 6 and 10 given to giveScan() multiply to these 60 bytes.
    ASSERT_EQ(tofd->GetSampleBytes(), 60);
    EXPECT_EQ(0, std::memcmp(tofd->m_pData, context.GetChannel(1)->GetTofdInfo()->m_pData, 60));
    EXPECT_STREQ(object->Export(write("x.csv", "UTCSVHDRX\n").constData(), &back, nullptr, nullptr),
                 "Error importing Sweepora CSV");
}

} // namespace
