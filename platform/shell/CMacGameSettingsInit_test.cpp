/*
 * Checks how settings are initialised at start-up: build tag parsing, the version record, the
 * update feed and the merging of default values. The tests write real tag, resource and defaults
 * files into the fixture's folders, run the game's methods on them and read the results back from
 * the registry. FeedGame replaces the property lookups, so a test can pick the delivery type, the
 * demo flag and the defaults file. Several tests build up state in steps, so the order of their
 * blocks matters.
 */
#include "platform/shell/CMacGame.h"

#include "platform/foundation/settings/CRegistry.h"
#include "platform/shell/GameTestSupport.h"

namespace {

using ry::test::GameTest;

// A delivery type and feed base chosen by the test, and an optional defaults file.
class FeedGame : public CKUBODovanBrenikGame {
public:
    // Set by a test between calls; the overrides below read them afresh each time, so one object
    // can serve several cases.
    SInt32 delivery = 0;
    SInt32 demo = 0;
    std::string defaults;
    SInt32 GetDeliveryType() override { return delivery; }
    // The capitals are deliberate input: the expected feeds are all lower case, which shows that
    // the base is converted along with the suffix.
    CString GetUpdateFeedBase() override { return CString("https://Updates.Example.com/KDB/"); }
    SInt32 GetIntProperty(UInt32 code) override
    {
        if (code == FourCharCodeOf("demo"))
            return demo;
        // A fixed 1 gives the RemapWinVirtKeysByLocale write in MergeDefaultSettings a known
        // result to check.
        if (code == FourCharCodeOf("rwvk"))
            return 1;
        return CKUBODovanBrenikGame::GetIntProperty(code);
    }
    const char* GetStringProperty(UInt32 code) override
    {
        // While defaults is empty the lookup falls through to the base class, so tests that leave
        // it alone see the game's own property.
        if (code == FourCharCodeOf("dreg") && !defaults.empty())
            return defaults.c_str();
        return CKUBODovanBrenikGame::GetStringProperty(code);
    }
};

// Adds a way to give the test bundle a version of its own, which a test can change midway to
// imitate an update.
class SettingsInit : public GameTest {
protected:
    void WriteVersionResource(std::vector<uint8_t> bytes)
    {
        host::rsrc::ResourceWriter writer;
        writer.Add(host::rsrc::MakeType("vers"), 1, std::move(bytes));
        ASSERT_TRUE(writer.WriteTo((bundle_ / "Contents" / "Resources" / "KUBO Dovan Brenik.rsrc").string()));
        // Resets the chain after writing, so that the next version lookup opens the new file and
        // not a resource map loaded earlier.
        host::rsrc::ResetResourceChain();
    }
};

TEST_F(SettingsInit, BuildTagLines)
{
    CMacGame game;
    struct Case {
        const char* text;
        const char* prefix;
        std::vector<std::string> lines;
    };
    // The first two rows give no entries, for want of an ended first line and for an empty first
    // line. The fourth shows that carriage returns and tabs are trimmed at the ends while a line
    // feed inside the third entry survives.
    const Case cases[] = {
        {"1172", "", {}},
        {"\n1172\n", "", {}},
        {" 42 \n", "Build", {"Build (42)"}},
        {"1172\r\nsecond\t\nthird\nfourth\n", "", {"1172", "second", "third\nfourth"}},
        {"a\nb\n", "", {"a", "b"}},
        {"", "", {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets its own file name, so no case can read text left by the one before.
        const std::filesystem::path file = temp_ / ("tag" + std::to_string(index++) + ".txt");
        ry::test::WriteFile(file, c.text);
        std::vector<CString> lines;
        game.ReadBuildTagFile(CFile(CString(file.c_str()), kCFURLPOSIXPathStyle), lines, CString(c.prefix));
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].GetStdString(), c.lines[i]) << c.text;
    }
    std::vector<CString> lines;
    // A file that does not exist leaves the vector untouched and raises no error.
    game.ReadBuildTagFile(CFile(CString((temp_ / "none.txt").c_str()), kCFURLPOSIXPathStyle), lines, CString());
    EXPECT_TRUE(lines.empty());
}

TEST_F(SettingsInit, BuildNumberComesFromTheDataTagAndDecidesTheDelivery)
{
    ry::test::WriteFile(install_ / "AppFolder" / ".BuildTag.txt", "1194\nnotes\n");
    CKUBODovanBrenikGame game;
    // The image is mounted before the build number is asked for, since the number comes from a tag
    // file in the data.
    ASSERT_EQ(game.MountDataImage(), noErr);
    // Only the first line, "1194", becomes the number; "notes" is read as a second entry and
    // ignored.
    EXPECT_EQ(game.GetDataBuildNumber(), 1194u);
    EXPECT_EQ(game.GetDeliveryType(), 1);
    EXPECT_FALSE(game.IsBuildWithinLimit()); // 'drlc' is 0
}

TEST_F(SettingsInit, FeedAddressFollowsTheDeliveryAndIsLowerCased)
{
    FeedGame game;
    struct Case {
        SInt32 delivery;
        SInt32 demo;
        const char* feed;
    };
    // Type 5 stands for a type with no suffix. The last two rows fix the precedence: demo beats
    // type 1, but type 2 stays empty even for a demo.
    for (const Case& c : {Case{0, 0, "https://updates.example.com/kdb/dvd.xml"},
                          Case{1, 0, "https://updates.example.com/kdb/drm.xml"},
                          Case{4, 0, "https://updates.example.com/kdb/dvd.xml"},
                          Case{5, 0, "https://updates.example.com/kdb/.xml"},
                          Case{1, 1, "https://updates.example.com/kdb/demo.xml"}, Case{2, 1, ""}}) {
        game.delivery = c.delivery;
        game.demo = c.demo;
        EXPECT_EQ(game.GetUpdateFeedName().GetStdString(), c.feed) << c.delivery;
    }
}

TEST_F(SettingsInit, VersionChangeRewritesTheFeed)
{
    // Six bytes are written, but only the first four count: 02 15 80 00 reads as 0x00801502.
    WriteVersionResource({0x02, 0x15, 0x80, 0x00, 0x00, 0x00});
    EXPECT_EQ(GetRunningGameVersion(), 0x00801502u);
    {
        FeedGame game;
        game.delivery = 1;
        ASSERT_EQ(game.MergeDefaultSettings(), noErr);
        EXPECT_TRUE(game.IsVersionChanged());
        EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, SetupKey(), kUpdateFeedSetting).GetStdString(),
                  "https://updates.example.com/kdb/drm.xml");
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "RemapWinVirtKeysByLocale"), 1u);
        // MergeDefaultSettings only notes the change. Without this write the next block would find
        // no matching record and see a change again.
        game.WriteGameVersion();
        EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "GameVersion"), 0x00801502u);
    }
    {
        // Same version, feed present: kept.
        FeedGame game;
        // Type 0 would produce dvd.xml, so finding drm.xml below proves that the stored feed was
        // kept and not worked out anew.
        game.delivery = 0;
        ASSERT_EQ(game.MergeDefaultSettings(), noErr);
        EXPECT_FALSE(game.IsVersionChanged());
        EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, SetupKey(), kUpdateFeedSetting).GetStdString(),
                  "https://updates.example.com/kdb/drm.xml");
    }
    {
        // A new version with delivery type 2 clears the feed.
        WriteVersionResource({0x03, 0x00, 0x80, 0x00});
        FeedGame game;
        game.delivery = 2;
        ASSERT_EQ(game.MergeDefaultSettings(), noErr);
        EXPECT_TRUE(game.IsVersionChanged());
        // Existence and emptiness are checked separately, because reading a missing value could
        // look the same as reading an empty one.
        EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, SetupKey(), kUpdateFeedSetting));
        EXPECT_TRUE(RegGetString(HKEY_CURRENT_USER, SetupKey(), kUpdateFeedSetting).IsEmpty());
    }
}

TEST_F(SettingsInit, DefaultsFileAddsOnlyMissingValues)
{
    // The defaults file: the store's own format, written from a tree.
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "Kept", 1);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "Added", 2);
    const std::filesystem::path defaults = data_ / "Defaults.xml";
    // The tree is written out while it holds Kept = 1 and Added = 2. The live store is then
    // changed to Kept = 9 with Added deleted, so the merge meets one conflict and one gap.
    ry::test::WriteFile(defaults, CRegistry::Serialize(*GetSharedRegistryRoot()));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SetupKey(), 0, 0, &key), 0);
    RegDeleteValueA(key, "Added");
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "Kept", 9);

    FeedGame game;
    ASSERT_EQ(game.MountDataImage(), noErr);
    game.defaults = "Defaults.xml";
    ASSERT_EQ(game.MergeDefaultSettings(), noErr);
    // The live 9 beats the file's 1, while the missing value comes back as 2.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "Kept"), 9u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "Added"), 2u);

    // A file that does not parse stops start-up with its error and merges nothing.
    ry::test::WriteFile(data_ / "Broken.xml", "<plist><dict><key>");
    game.defaults = "Broken.xml";
    EXPECT_NE(game.MergeDefaultSettings(), noErr);
    // The port names no defaults file: nothing to merge, no error.
    CKUBODovanBrenikGame port;
    EXPECT_EQ(port.GetStringProperty(FourCharCodeOf("dreg")), nullptr);
}

TEST_F(SettingsInit, GameSelectedAndPreferenceFiles)
{
    // Asked before this test creates its game, so there is no setup key to look under and the
    // answer is 0.
    EXPECT_EQ(GetGameSelected(), 0u);
    CKUBODovanBrenikGame game;
    SetGameSelected(3);
    EXPECT_EQ(GetGameSelected(), 3u);
    const std::vector<CString> files = game.GetPreferencesFiles();
    ASSERT_EQ(files.size(), 2u);
    // Colons separate the folders because the paths are built in HFS style.
    EXPECT_NE(files[0].GetStdString().find("KUBO Dovan Brenik:Preferences Data"), std::string::npos);
    EXPECT_NE(files[1].GetStdString().find("TarskConfig:Preferences Data"), std::string::npos);
}

} // namespace
