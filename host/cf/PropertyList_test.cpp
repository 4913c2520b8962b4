/*
 * Checks the property list reader and the bundle lookup against inputs held in memory, in a
 * fixture file and in folder trees built on the spot. The plist tests go through Parse or
 * ReadPropertyListFile and then query the resulting PlistValue tree; the failure cases fill the
 * output beforehand so that an unwanted write shows. The first bundle test lays out a folder tree
 * and then asks for Info values and resource paths. The last one sets the process bundle path,
 * which must happen before Main is asked.
 */
#include "host/cf/Bundle.h"
#include "host/cf/PropertyList.h"
#include "host/fs/Process.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using host::cf::PlistValue;
using Type = host::cf::PlistValue::Type;

namespace {

// Passes the text's own length, so the parser need not look for a terminator.
bool Parse(const std::string& text, PlistValue& out, std::string* error = nullptr)
{
    return host::cf::ParsePropertyList(text.data(), text.size(), out, error);
}

// The fixture must parse for the rest to make sense: the ASSERT lines return before a Find result
// is dereferenced.
TEST(PropertyList, ReadsEveryValueType)
{
    PlistValue info;
    std::string error;
    ASSERT_TRUE(host::cf::ReadPropertyListFile(ry::test::SourcePath("host/cf/testdata/Info.plist").string(), info,
                                               &error))
        << error;
    ASSERT_TRUE(info.Is(Type::Dictionary));
    EXPECT_EQ(info.Find("CFBundleExecutable")->GetString(), "Game");
    EXPECT_EQ(info.Find("CFBundleVersion")->GetString(), "1.0 & <more> \xE2\x98\xBA");
    EXPECT_EQ(info.Find("TKRegistryPath")->GetString(), "Software\\Company\\Product");
    EXPECT_EQ(info.Find("Count")->GetInteger(), -42);
    // Integers are held as int64_t, so the largest unsigned 64-bit value is kept by its bit
    // pattern: it is stored as -1 and compares equal after the cast.
    EXPECT_EQ(static_cast<uint64_t>(info.Find("Big")->GetInteger()), 18446744073709551615ull);
    EXPECT_EQ(info.Find("Scale")->GetReal(), 2.5);
    EXPECT_TRUE(info.Find("Enabled")->GetBoolean());
    // False is also the neutral answer for a wrong type, so the type is checked before the value.
    EXPECT_TRUE(info.Find("Hidden")->Is(Type::Boolean));
    EXPECT_FALSE(info.Find("Hidden")->GetBoolean());
    // 86400 seconds is one day after the epoch, so the date is 2 January 2001.
    EXPECT_EQ(info.Find("Built")->GetDate(), 86400.0);
    EXPECT_EQ(info.Find("Blob")->GetData(), (std::vector<uint8_t>{0, 1, 2, 0xFF}));
    EXPECT_EQ(info.Find("Space")->GetString(), " ");
    const auto& names = info.Find("Names")->GetArray();
    // Stops on a wrong count, because names[1] and names[2] are indexed unchecked below.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[1].Is(Type::Dictionary));
    EXPECT_TRUE(names[2].Is(Type::Array));
    EXPECT_EQ(info.Find("Missing"), nullptr);
    // Asking for the wrong type gives the neutral value.
    EXPECT_EQ(info.Find("Count")->GetString(), "");
    EXPECT_EQ(info.Find("CFBundleExecutable")->GetInteger(), 0);
    EXPECT_EQ(info.GetEntries().front().first, "CFBundleExecutable");
}

TEST(PropertyList, LaterKeysReplaceEarlierOnes)
{
    PlistValue v;
    ASSERT_TRUE(Parse("<plist><dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict></plist>", v));
    // The list must hold one entry for the repeated key, and that entry the later value 2.
    EXPECT_EQ(v.GetEntries().size(), 1u);
    EXPECT_EQ(v.Find("a")->GetInteger(), 2);
    ASSERT_TRUE(Parse("<array><string>bare</string></array>", v));  // no <plist> wrapper
    EXPECT_EQ(v.GetArray()[0].GetString(), "bare");
}

TEST(PropertyList, MalformedInputIsRefusedAndLeavesTheOutputAlone)
{
    // Each text breaks one rule, such as a key without a value, an integer beyond 64 bits, base64
    // padding in the middle or an element left open.
    const char* cases[] = {
        "",
        "not xml at all",
        "bplist00\x01\x02",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999999</integer></plist>",
        "<plist><real>1.5abc</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><data>AA==AA</data></plist>",
        "<plist><unknown/></plist>",
        "<plist></plist>",
        "<plist><true>x</true></plist>",
        "<plist><string>a<b/></string></plist>",
        "<plist><dict><key>a</key><integer>1</integer>",
    };
    for (const char* text : cases) {
        // The marker would be gone if a failing parse wrote to its output, even in part.
        PlistValue v = PlistValue::MakeString("kept");
        std::string error;
        EXPECT_FALSE(Parse(text, v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(v.GetString(), "kept") << text;
    }
}

TEST(PropertyList, DeepNestingIsRefused)
{
    // 5000 arrays that are properly closed, so only the depth can be the ground for refusal.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "<array>";
    for (int i = 0; i < 5000; ++i)
        text += "</array>";
    PlistValue v;
    std::string error;
    EXPECT_FALSE(Parse(text, v, &error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

TEST(Bundle, FindsInfoAndResourcesInsideTheBundle)
{
    ry::test::TempDir dir;
    std::filesystem::path app = dir / "Game.app";
    std::filesystem::create_directories(app / "Contents/MacOS");
    std::filesystem::copy_file(ry::test::SourcePath("host/cf/testdata/Info.plist"), app / "Contents/Info.plist");
    ry::test::WriteFile(app / "Contents/Resources/Data.img", "img");
    ry::test::WriteFile(app / "Contents/Resources/Sub/Strings.txt", "s");
    // Exists outside the bundle, so the escaping lookups below fail because they are refused and
    // not because the file is absent.
    ry::test::WriteFile(dir / "secret", "outside");

    auto bundle = host::cf::Bundle::Create(app.string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetInfoString("CFBundleExecutable"), "Game");
    EXPECT_EQ(bundle->GetInfoString("Count"), "");  // not a string
    std::string resources = std::filesystem::canonical(app / "Contents/Resources").string();
    EXPECT_EQ(bundle->ResourcesPath(), resources);
    // Name and extension match without regard to case, and the path comes back in the spelling
    // used on disk.
    EXPECT_EQ(bundle->FindResource("data", "IMG", ""), resources + "/Data.img");
    EXPECT_EQ(bundle->FindResource("Data.img", "", ""), resources + "/Data.img");
    EXPECT_EQ(bundle->FindResource("strings", "txt", "sub"), resources + "/Sub/Strings.txt");
    EXPECT_EQ(bundle->FindResource("missing", "", ""), "");
    // Written after the bundle was created and found without naming its .lproj folder.
    ry::test::WriteFile(app / "Contents/Resources/en.lproj/Localizable.strings", "l");
    EXPECT_EQ(bundle->FindResource("Localizable", "strings", ""), resources + "/en.lproj/Localizable.strings");
    // Names that would leave the resources folder find nothing.
    EXPECT_EQ(bundle->FindResource("..", "", ""), "");
    // Three steps up from Contents/Resources lead to the folder that holds the file named secret.
    EXPECT_EQ(bundle->FindResource("../../../secret", "", ""), "");
    EXPECT_EQ(bundle->FindResource("secret", "", "../../.."), "");
    EXPECT_EQ(bundle->FindResource("secret", "", "/"), "");
    EXPECT_EQ(host::cf::Bundle::Create((dir / "none").string()), nullptr);
}

TEST(Bundle, MainBundleIsTheProcessBundle)
{
    ry::test::TempDir dir;
    std::filesystem::create_directories(dir / "Tool.app/Contents");
    ry::test::WriteFile(dir / "Tool.app/Contents/Info.plist",
                        "<plist><dict><key>CFBundleExecutable</key><string>Tool</string></dict></plist>");
    host::fs::SetProcessBundlePath(std::filesystem::canonical(dir / "Tool.app").string());
    const host::cf::Bundle* main = host::cf::Bundle::Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetInfoString("CFBundleExecutable"), "Tool");
    host::fs::SetProcessBundlePath("");
    // Unbundled, the test program's own folder stands for the bundle.
    EXPECT_EQ(host::fs::ProcessBundlePath(),
              std::filesystem::path(host::fs::ProcessExecutablePath()).parent_path().string());
}

} // namespace
