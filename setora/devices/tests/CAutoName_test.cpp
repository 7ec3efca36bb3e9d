/*
 * Checks a short list of file paths by adding paths in order and comparing what GetEntry returns
 * with those expected to remain, and checks the helper that strips a path to its file name.
 */
#include "setora/devices/CAutoName.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<QString> entries(const CAutoName& a) {
    std::vector<QString> out;
    for (int i = 0; i < a.GetCount(); ++i)
        out.push_back(a.GetEntry(i));
    return out;
}

TEST(CAutoNameTest, PathsAreComparedByNameAndExtensionAloneAndTheOldestGoes) {
    // The same name from three folders counts once and the first path stays. A fourth new name
    // pushes out the first, while a repeated one is dropped without pushing anything out; letter
    // case makes names differ.
    struct Case {
        std::vector<const char*> added;
        std::vector<QString> kept;
    } cases[] = {
        {{"C:\\scans\\weld.scn", "D:\\other\\weld.scn", "/home/u/weld.scn"}, {"C:\\scans\\weld.scn"}},
        {{"/a/one.scn", "/a/two.scn", "/a/three.scn", "/a/four.scn"},
         {"/a/two.scn", "/a/three.scn", "/a/four.scn"}},
        {{"/a/Weld.scn", "/b/weld.scn", "/c/weld.SCN"}, {"/a/Weld.scn", "/b/weld.scn", "/c/weld.SCN"}},
        {{"/a/weld.scn", "/a/weld.set"}, {"/a/weld.scn", "/a/weld.set"}},
        {{"/a/one.scn", "/a/two.scn", "/a/three.scn", "/b/two.scn"},
         {"/a/one.scn", "/a/two.scn", "/a/three.scn"}},
    };
    for (const Case& c : cases) {
        // A fresh list per case, as entries left from the last one would take up the three places.
        std::unique_ptr<CAutoName> names(CAutoName::CreateObject());
        for (const char* p : c.added)
            names->Add(p);
        EXPECT_EQ(entries(*names), c.kept) << c.added.front();
    }
    EXPECT_EQ(CAutoName::m_nMaxList, 3);
}

TEST(CAutoNameTest, StrippedNamesAreValuesAndTheGuessIsEmpty) {
    const QString first = CAutoName::StripName("C:\\a\\first.scn");
    const QString second = CAutoName::StripName("/b/second.scn");
    EXPECT_EQ(first, "first.scn") << "an earlier result is not overwritten by a later call";
    EXPECT_EQ(second, "second.scn");
    // A drive letter without a slash is cut off too.
    EXPECT_EQ(CAutoName::StripName("D:plain.set"), "plain.set");
    EXPECT_EQ(CAutoName::StripName(nullptr), "");
    CAutoName names;
    names.Add("/a/x.scn");
    EXPECT_TRUE(names.Guess().isEmpty());
    EXPECT_EQ(names.LoadINI(), 1);
    EXPECT_EQ(names.SaveINI(), 1);
}

} // namespace
