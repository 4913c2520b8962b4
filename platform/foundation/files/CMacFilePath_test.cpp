#include "platform/foundation/files/CMacFilePath.h"

#include "host/fs/Volumes.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Text(const CString& s)
{
    return s.GetStdString(kCFStringEncodingUTF8);
}

CString S(const std::string& s)
{
    return CString(s.c_str(), -1, kCFStringEncodingUTF8);
}

std::string Normalise(const std::string& input, int prefix = 0, bool trailing = false)
{
    return Text(CMacFilePath::Normalise(S(input), prefix, trailing, u':'));
}

std::string Convert(const std::string& input, int mode = 1)
{
    return Text(CMacFilePath(S(input), mode).GetPath());
}

class PathConfig : public testing::Test {
protected:
    void SetUp() override
    {
        previousBoot_ = host::fs::BootVolumeName();
        CMacFilePath::ResetConfiguration();
    }
    void TearDown() override
    {
        CMacFilePath::ResetConfiguration();
        host::fs::SetBootVolumeName(previousBoot_);
    }
    // Root "Macintosh HD:Games:Data" with a mounted volume "Macintosh HD".
    void UseWorkedConfiguration()
    {
        host::fs::SetBootVolumeName("Macintosh HD");
        CMacFilePath::RefreshVolumeList(true);
        CMacFilePath::SetRootFolder(S("Macintosh HD:Games:Data"), true, 0);
    }
    std::string previousBoot_;
};

TEST(CMacFilePathNormalise, TableOfTheFormat)
{
    struct Row {
        const char* input;
        int prefix;
        bool trailing;
        const char* expected;
    } rows[] = {
        {"data\\levels\\a.dat", 0, false, "data:levels:a.dat"},
        {"data\\levels\\a.dat", 0, true, "data:levels:a.dat:"},
        {"data\\\\levels//a.dat", 0, false, "data:levels:a.dat"},
        {"data\\levels\\..\\a.dat", 0, false, "data:a.dat"},
        {".\\data\\a.dat", 0, false, "data:a.dat"},
        {"..\\data\\a.dat", 0, false, "data:a.dat"},
        {"a\\b\\", 0, false, "a:b:"},
        {"a\\b\\.", 0, false, "a:b"},
        {"a\\b\\..", 0, false, "a"},
        {"C:\\foo\\bar", 0, false, "C:foo:bar"},
        {":Data:Sub", 0, false, ":Data:Sub"},
        {"p:q:r:s::a", 0, false, "p:q:a"},
        {"p:q:r:s:::a", 0, false, "p:a"},
        {"noseparators", 0, false, "noseparators"},
        {"Vol:Game\\data\\x", 8, false, "Vol:Game:data:x"},
        {"Vol:Game:\\x", 8, false, "Vol:Game:x"},
        {"Vol:Game\\..\\x", 8, false, "Vol:x"},
        // Edge cases.
        {"..\\x", 0, false, "x"},
        {"x..y\\z", 0, false, ":z"},
        {"dir\\file.", 0, false, "dir"},
        {"file.", 0, false, "file."},
        {"a\\/b", 0, false, "a:b"},
        {"a:\\b", 0, false, "a:b"},
        {"a/b/c", 0, false, "a:b:c"},
        {"", 0, false, ""},
        {"abc", 3, false, "abc"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Normalise(r.input, r.prefix, r.trailing), r.expected) << r.input << " prefix " << r.prefix;
    EXPECT_EQ(Text(CMacFilePath::Normalise(S("a\\b"), 0, false, u'/')), "a/b");
}

TEST(CMacFilePathNormalise, InputsBeyondTheLimitsAreRefused)
{
    const std::string fits(3071, 'a');
    EXPECT_EQ(Normalise(fits), fits);
    EXPECT_EQ(Normalise(std::string(3072, 'a')), "");
    EXPECT_EQ(Normalise(std::string(3000, 'a') + "\\" + std::string(100, 'b')), "");

    std::string components;
    for (int i = 0; i < 256; ++i)
        components += "c\\";
    EXPECT_EQ(Normalise(components).size(), 256u * 2);  // 256 components fit
    EXPECT_EQ(Normalise(components + "x"), "");         // the 257th does not
    // Parent references free their slots again.
    std::string climbing;
    for (int i = 0; i < 400; ++i)
        climbing += "c\\..\\";
    EXPECT_EQ(Normalise(climbing + "end"), "end");
}

TEST(CMacFilePathNormalise, FindFolderPrefix)
{
    const std::vector<CString> folders{S("Vol:Other:"), S("Vol:Game:"), S("")};
    EXPECT_EQ(CMacFilePath::FindFolderPrefix(S("vol:game:data:x"), folders), 8);
    EXPECT_EQ(CMacFilePath::FindFolderPrefix(S("Vol:Game"), folders), 8);  // normalised with a trailing ':'
    EXPECT_EQ(CMacFilePath::FindFolderPrefix(S("Vol:Gamer:x"), folders), 0);
    EXPECT_EQ(CMacFilePath::FindFolderPrefix(S("x"), {}), 0);
}

TEST_F(PathConfig, WorkedConversions)
{
    UseWorkedConfiguration();
    EXPECT_EQ(Convert("levels\\a.dat"), "Macintosh HD:Games:Data:levels:a.dat");
    EXPECT_EQ(Convert("\\Volumes\\Backup\\x\\y.txt"), "Backup:x:y.txt");
    EXPECT_EQ(Convert("Macintosh HD:Users:me:notes"), "Macintosh HD:Users:me:notes");
    EXPECT_EQ(Convert("Macintosh HD\\Users\\me\\notes"), "Macintosh HD:Users:me:notes");
    EXPECT_EQ(Convert("C:\\foo\\bar"), "Macintosh HD:Games:Data:C:foo:bar");
    EXPECT_EQ(Convert(".\\levels\\..\\x.txt"), "Macintosh HD:Games:Data:x.txt");
    EXPECT_EQ(Convert("levels/sub//b.dat"), "Macintosh HD:Games:Data:levels:sub:b.dat");
    EXPECT_EQ(Convert(":rel:path"), ":rel:path");  // an HFS path, relative to the bundle, stays
    // Parents above the root drop the root's own folders.
    EXPECT_EQ(Convert("..\\x"), "Macintosh HD:Games:x");
}

TEST_F(PathConfig, TranslateModes)
{
    UseWorkedConfiguration();
    EXPECT_EQ(Convert("levels\\a.dat", 0), "levels\\a.dat");
    CMacFilePath::SetTranslateByDefault(false);
    EXPECT_EQ(Convert("levels\\a.dat", 2), "levels\\a.dat");
    CMacFilePath::SetTranslateByDefault(true);
    EXPECT_TRUE(CMacFilePath::GetTranslateByDefault());
    EXPECT_EQ(Convert("levels\\a.dat", 2), "Macintosh HD:Games:Data:levels:a.dat");
    EXPECT_EQ(Convert("", 1), "");
    // An input too long for the normaliser gives an empty path (the file call fails).
    EXPECT_EQ(Convert(std::string(4000, 'x') + "\\y"), "");
    EXPECT_STREQ(CMacFilePath(S("a\\b"), 1).GetCString(), "Macintosh HD:Games:Data:a:b");
}

TEST_F(PathConfig, KnownFoldersDecideWhatIsAbsolute)
{
    UseWorkedConfiguration();
    CMacFilePath::AddKnownFolder(S("Macintosh HD:Users:me"));
    CMacFilePath::AddKnownFolder(S(""));
    EXPECT_EQ(Convert("Macintosh HD:Users:me:notes\\a.txt"), "Macintosh HD:Users:me:notes:a.txt");
    // Outside every known folder even an absolute HFS path gets the root in front.
    EXPECT_EQ(Convert("Other:folder:file"), "Macintosh HD:Games:Data:Other:folder:file");
}

TEST_F(PathConfig, LongNamesAndMaps)
{
    UseWorkedConfiguration();
    const std::string name31(31, 'n');
    const std::string name32(32, 'n');
    CMacFilePath::NameMap names;
    names[S(name31)] = S("short31");
    names[S(name32)] = S("short32.DAT");
    CMacFilePath::SetNameMap(names);
    EXPECT_EQ(Convert("a\\" + name31), "Macintosh HD:Games:Data:a:" + name31);
    EXPECT_EQ(Convert("a\\" + name32), "Macintosh HD:Games:Data:a:short32.DAT");

    CMacFilePath::NameMap extensions;
    extensions[S("dat")] = S("bin");
    CMacFilePath::SetExtensionMap(extensions);
    EXPECT_EQ(Convert("a\\" + name32), "Macintosh HD:Games:Data:a:short32.bin");
    EXPECT_EQ(Convert("a\\x.dat"), "Macintosh HD:Games:Data:a:x.dat");  // short names are left alone
    CMacFilePath::SetMapAllNames(true);
    EXPECT_EQ(Convert("a\\x.DAT"), "Macintosh HD:Games:Data:a:x.bin");
    EXPECT_EQ(Convert("a\\x.txt"), "Macintosh HD:Games:Data:a:x.txt");
    CMacFilePath::SetMapAllNames(false);

    CMacFilePath::AddPathMapping(S("Macintosh HD:Games:Data:cfg.ini"), S("Macintosh HD:Prefs:cfg.ini"));
    CMacFilePath::AddPathMapping(S("MACINTOSH HD:GAMES:DATA:CFG.INI"), S("ignored"));  // the first value stays
    EXPECT_EQ(Convert("CFG.INI"), "Macintosh HD:Prefs:cfg.ini");
}

TEST_F(PathConfig, PrefixSubstitutionsAndRedirect)
{
    UseWorkedConfiguration();
    CMacFilePath::SetFolderRedirect(S("Macintosh HD:Games:"), S("Macintosh HD:Games:Data:"));
    CMacFilePath::NameMap prefixes;
    prefixes[S("save")] = S("Macintosh HD:Users:me:Saves:");
    prefixes[S("shots")] = S("pictures:");
    CMacFilePath::SetPrefixSubstitutions(prefixes);
    CMacFilePath::AddKnownFolder(S("Macintosh HD:Games"));

    // Into an absolute substitute, which is a known folder.
    EXPECT_EQ(Convert("save\\slot1.sav"), "Macintosh HD:Users:me:Saves:slot1.sav");
    EXPECT_EQ(Convert("SAVE"), "Macintosh HD:Users:me:Saves:");
    EXPECT_EQ(Convert("saved\\x"), "Macintosh HD:Games:Data:saved:x");  // a longer name is no match
    // Paths of the application's folder are sent into the data folder.
    EXPECT_EQ(Convert("Macintosh HD:Games:readme.txt"), "Macintosh HD:Games:Data:readme.txt");
    EXPECT_EQ(Convert("Macintosh HD:Games:Data:levels\\a.dat"), "Macintosh HD:Games:Data:levels:a.dat");
    // ... except the bundle's own resources.
    EXPECT_EQ(Convert("Macintosh HD:Games:Game.app:Contents:Resources:x"),
              "Macintosh HD:Games:Game.app:Contents:Resources:x");
    // Outside every known folder the root goes in front, even for an absolute path.
    EXPECT_EQ(Convert("Other:x"), "Macintosh HD:Games:Data:Other:x");
}

TEST_F(PathConfig, RedirectGuardStopsTheRedirect)
{
    UseWorkedConfiguration();
    CMacFilePath::SetFolderRedirect(S("Macintosh HD:App:"), S("Macintosh HD:App:Contents:Data:"));
    CMacFilePath::AddKnownFolder(S("Macintosh HD:App"));
    // The guard is the first folder below the source: Macintosh HD:App:Contents.
    EXPECT_EQ(Convert("Macintosh HD:App:file"), "Macintosh HD:App:Contents:Data:file");
    EXPECT_EQ(Convert("Macintosh HD:App:Contents:Info.plist"), "Macintosh HD:App:Contents:Info.plist");
    EXPECT_EQ(Convert("Macintosh HD:App:Contents:Data:x"), "Macintosh HD:App:Contents:Data:x");
}

TEST_F(PathConfig, RootFolderAndRealFiles)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "Data" / "Levels" / "A.DAT", "level");
    ry::test::WriteFile(dir / "Verbatim" / "file.txt", "v");
    const std::string hfsData = host::fs::POSIXToHFS((dir / "Data").string());

    EXPECT_TRUE(CMacFilePath::SetRootFolder(S("."), false, 0));
    EXPECT_TRUE(CMacFilePath::GetRootFolder().IsEmpty());
    EXPECT_FALSE(CMacFilePath::SetRootFolder(S(hfsData + ":missing"), false, 0));
    EXPECT_TRUE(CMacFilePath::GetRootFolder().IsEmpty());
    ASSERT_TRUE(CMacFilePath::SetRootFolder(S(hfsData + ":"), false, 0));
    EXPECT_EQ(Text(CMacFilePath::GetRootFolder()), hfsData);

    CMacFilePath level(S("levels\\a.dat"), 1);
    EXPECT_EQ(Text(level.GetPath()), hfsData + ":levels:a.dat");
    const CFile file = level.ToFile();
    EXPECT_TRUE(file.IsFile());  // found without regard to case
    EXPECT_EQ(Text(level.GetName()), "A.DAT");
    EXPECT_FALSE(level.IsFolder());
    EXPECT_TRUE(CMacFilePath(S("LEVELS"), 1).IsFolder());
    FSSpec spec{};
    EXPECT_EQ(level.GetFSSpec(&spec), noErr);
    EXPECT_FALSE(CMacFilePath(S("levels\\missing.dat"), 1).ToFile().Exists());

    const std::string hfsVerbatim = host::fs::POSIXToHFS((dir / "Verbatim").string());
    CMacFilePath::AddVerbatimFolder(S(hfsVerbatim));
    EXPECT_TRUE(CMacFilePath(S(hfsVerbatim + ":file.txt"), 1).ToFile().IsFile());
}

} // namespace

namespace {

// Converts a path from a static object's destructor, which runs at exit after
// the statics made later than it are destroyed (the conversion's own among
// them when this test runs first in its process); a wrong result aborts.
struct ConvertsAtExit {
    ~ConvertsAtExit()
    {
        if (Convert("\\Volumes\\Backup\\x.txt") != "Backup:x.txt")
            std::abort();
    }
};

TEST(CMacFilePathAtExit, ConversionStillWorksWhileStaticsAreTornDown)
{
    static ConvertsAtExit probe;
    EXPECT_EQ(Convert("\\Volumes\\Backup\\x.txt"), "Backup:x.txt");
}

} // namespace
