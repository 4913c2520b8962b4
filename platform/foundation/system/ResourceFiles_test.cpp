#include "platform/foundation/system/SystemInfo.h"

#include "host/fs/Volumes.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/system/SmallServices.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ResourceFiles : public testing::Test {
protected:
    void SetUp() override { host::rsrc::ResetResourceChain(); }
    void TearDown() override { host::rsrc::ResetResourceChain(); }
};

TEST_F(ResourceFiles, OpenResourceFileAtPathTakesHFSPaths)
{
    ry::test::TempDir dir;
    host::rsrc::ResourceWriter w;
    w.Add(host::rsrc::MakeType("STR#"), 128, host::rsrc::MakeStringList({"Hello", "World"}));
    ASSERT_TRUE(w.WriteTo((dir / "Strings.rsrc").string()));
    const std::string hfs = host::fs::POSIXToHFS((dir / "Strings.rsrc").string());

    const int16_t ref = OpenResourceFileAtPath(CString(hfs.c_str(), -1, kCFStringEncodingUTF8));
    ASSERT_GT(ref, 0);
    EXPECT_EQ(host::rsrc::GetIndString(128, 2), "World");

    EXPECT_EQ(OpenResourceFileAtPath(CString((hfs + "x").c_str())), -1);
    EXPECT_EQ(OpenResourceFileAtPath(CString()), -1);
    EXPECT_EQ(OpenResourceFileAtPath(CString(std::string(300, 'a').c_str())), -1);  // beyond a Pascal string
    ry::test::WriteFile(dir / "junk.rsrc", "junk");
    EXPECT_EQ(OpenResourceFileAtPath(CString(host::fs::POSIXToHFS((dir / "junk.rsrc").string()).c_str())), -1);
}

// The string-list fallback of the localised strings reads 'STR#' resources of
// the main bundle's map like this.
TEST_F(ResourceFiles, MainBundleMapServesStringLists)
{
    ry::test::TempDir dir;
    host::rsrc::ResourceWriter w;
    std::string message;
    ASSERT_TRUE(host::rsrc::CompileResourceText("resource 'STR#' 1007 \"Languages\"\n"
                                                "  strings\n  string \"English\"\n  string \"Fran\\x8Dais\"\n"
                                                "end\n",
                                                w, &message))
        << message;
    ASSERT_TRUE(w.WriteTo((dir / "Game.rsrc").string()));
    host::rsrc::SetMainBundleResourcesFolder(dir.path().string());
    const int16_t ref = GetMainBundleResourceMap();
    ASSERT_GT(ref, 0);
    EXPECT_EQ(GetMainBundleResourceMap(), ref);
    const std::string pascal = host::rsrc::GetIndString(1007, 2);
    EXPECT_EQ(CString(pascal.c_str(), int(pascal.size()), kCFStringEncodingMacRoman).GetStdString(kCFStringEncodingUTF8),
              "Fran\u00e7ais");
    EXPECT_EQ(host::rsrc::GetIndString(1007, 3), "");
}

TEST(SmallServicesSignature, NeverFails)
{
    // The test program has no bundle signature: the answer is '????'.
    EXPECT_EQ(GetProcessSignature(), 0x3F3F3F3Fu);
}

} // namespace
