#include "platform/foundation/system/CFHolders.h"

#include "host/fs/Process.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

CFile FileAt(const std::filesystem::path& path)
{
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

const char* const kPlistHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

TEST(CFDictionary, NumbersReadBackOnlyWhenTheyConvertExactly)
{
    CFDictionary d;
    ASSERT_TRUE(d.IsValid());
    d.SetInt(CString("big"), 70000);
    d.SetInt(CString("small"), -12);
    d.SetFloat(CString("half"), 2.5f);
    d.SetFloat(CString("whole"), 3.0f);
    d.SetString(CString("name"), CString("pad"));
    d.SetBool(CString("on"), true);
    struct Case {
        const char* key;
        SInt32 asInt;
        SInt16 asShort;
        bool asBool;
    };
    const Case cases[] = {
        {"big", 70000, 0, true}, {"small", -12, -12, true}, {"half", 0, 0, false},
        {"whole", 3, 3, true},   {"name", 0, 0, false},     {"missing", 0, 0, false},
        {"on", 1, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.GetInt(CString(c.key)), c.asInt) << c.key;
        EXPECT_EQ(d.GetShort(CString(c.key)), c.asShort) << c.key;
        EXPECT_EQ(d.GetBool(CString(c.key)), c.asBool) << c.key;
    }
    EXPECT_EQ(d.GetString(CString("name")), CString("pad"));
    EXPECT_TRUE(d.GetString(CString("big")).IsEmpty());
    EXPECT_TRUE(d.HasKey(CString("name")));
    EXPECT_FALSE(d.HasKey(CString("NAME")));
    // Setting again replaces; the dictionary holds the only reference.
    d.SetInt(CString("big"), 1);
    EXPECT_EQ(d.GetInt(CString("big")), 1);
    EXPECT_EQ(CFDictionaryGetCount(d.Get()), 6);
}

TEST(CFDictionary, NestedDictionariesByCopyOrByReference)
{
    CFDictionary inner;
    inner.SetInt(CString("usage"), 5);
    CFDictionary outer;
    outer.SetDictionary(CString("copy"), inner, true);
    outer.SetDictionary(CString("same"), inner, false);
    inner.SetInt(CString("usage"), 6);
    auto* copy = static_cast<CFDictionaryRef>(CFDictionaryGetValue(outer.Get(), CFSTR("copy")));
    auto* same = static_cast<CFDictionaryRef>(CFDictionaryGetValue(outer.Get(), CFSTR("same")));
    EXPECT_EQ(same, inner.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, inner.Get());
    SInt32 usage = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(copy, CFSTR("usage"))), kCFNumberSInt32Type, &usage);
    EXPECT_EQ(usage, 5);
    EXPECT_FALSE(copy->IsMutable());
}

TEST(CFDictionary, ImmutableAndEmptyHoldersAnswerNeutrally)
{
    CFDictionary immutable(false);
    ASSERT_TRUE(immutable.IsValid());
    immutable.SetInt(CString("x"), 1); // not supported; ignored
    EXPECT_FALSE(immutable.HasKey(CString("x")));

    CFDictionary loadedNothing;
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "array.plist", std::string(kPlistHeader) + "<plist version=\"1.0\"><array/></plist>");
    CFile file = FileAt(dir / "array.plist");
    EXPECT_EQ(loadedNothing.LoadFromFile(file), -50); // top level is not a dictionary
    EXPECT_TRUE(loadedNothing.IsValid());
    EXPECT_EQ(CFDictionaryGetCount(loadedNothing.Get()), 0);
}

TEST(CFArray, AppendsDictionariesByCopyOrReference)
{
    CFArray array;
    CFDictionary d;
    d.SetInt(CString("a"), 1);
    array.AppendDictionary(d, false);
    array.AppendDictionary(d, true);
    ASSERT_EQ(CFArrayGetCount(array.Get()), 2);
    EXPECT_EQ(CFArrayGetValueAtIndex(array.Get(), 0), d.Get());
    EXPECT_NE(CFArrayGetValueAtIndex(array.Get(), 1), d.Get());
    EXPECT_TRUE(CFEqual(static_cast<CFTypeRef>(CFArrayGetValueAtIndex(array.Get(), 1)), d.Get()));
    EXPECT_EQ(CFArrayGetValueAtIndex(array.Get(), 2), nullptr);
    // The array keeps its own reference.
    EXPECT_EQ(CFGetRetainCount(d.Get()), 2);

    CFArray immutable(false);
    immutable.AppendDictionary(d, true);
    EXPECT_EQ(CFArrayGetCount(immutable.Get()), 0);
}

TEST(StCFRef, LoadsPropertyListsAndKeepsTheOldOneOnFailure)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "good.plist",
                        std::string(kPlistHeader) +
                            "<plist version=\"1.0\"><dict><key>Name</key><string>Pad</string>"
                            "<key>Count</key><integer>70000</integer><key>On</key><true/>"
                            "<key>List</key><array><real>1.5</real><data>AAEC</data></array></dict></plist>\n");
    ry::test::WriteFile(dir / "bad.plist", "this is not a property list");
    CFile good = FileAt(dir / "good.plist");
    CFile bad = FileAt(dir / "bad.plist");
    CFile missing = FileAt(dir / "missing.plist");

    StCFRef ref;
    ASSERT_EQ(ref.LoadPropertyList(good), 0);
    ASSERT_EQ(CFGetTypeID(ref.Get()), kCFTypeIDDictionary);
    const CFTypeRef first = ref.Get();
    EXPECT_EQ(ref.LoadPropertyList(bad), -50);
    EXPECT_EQ(ref.Get(), first);
    EXPECT_NE(ref.LoadPropertyList(missing), 0);
    EXPECT_EQ(ref.Get(), first);

    CFDictionary d;
    ASSERT_EQ(d.LoadFromFile(good), 0);
    EXPECT_EQ(d.GetString(CString("Name")), CString("Pad"));
    EXPECT_EQ(d.GetInt(CString("Count")), 70000);
    EXPECT_EQ(d.GetShort(CString("Count")), 0);
    EXPECT_TRUE(d.GetBool(CString("On")));
    auto* list = static_cast<CFArrayRef>(CFDictionaryGetValue(d.Get(), CFSTR("List")));
    ASSERT_EQ(CFArrayGetCount(list), 2);
    auto* data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(list, 1));
    ASSERT_EQ(CFGetTypeID(data), kCFTypeIDData);
    EXPECT_EQ(CFDataGetLength(data), 3);
    EXPECT_FALSE(d.Get()->IsMutable());
}

TEST(StCFRef, SetTakesOverWithoutRetaining)
{
    const SInt32 four = 4;
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &four);
    {
        StCFRef holder;
        EXPECT_FALSE(holder.Set(nullptr));
        EXPECT_TRUE(holder.Set(CFRetain(number)));
        EXPECT_EQ(CFGetRetainCount(number), 2);
    }
    EXPECT_EQ(CFGetRetainCount(number), 1);
    CFRelease(number);
}

// A recording stand-in for the media layer's image until it imports files.
struct RecordingImage {
    OSErr ImportFromFile(const CFile& file, bool readPixels, int width, int height, int fit, int rotation, int depth)
    {
        imported = file.GetName().GetUTF8();
        flags = readPixels && !width && !height && !fit && !rotation && !depth;
        return answer;
    }
    std::string imported;
    bool flags = false;
    OSErr answer = 0;
};

TEST(LoadBundleImage, ImportsTheBundleResourceByName)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "App.app" / "Contents" / "Resources" / "Splash.png", "png");
    ry::test::WriteFile(dir / "App.app" / "Contents" / "Info.plist",
                        std::string(kPlistHeader) + "<plist version=\"1.0\"><dict/></plist>");
    // The process's bundle points at the test's own for the test, then back where it was.
    struct BundleAt {
        explicit BundleAt(const std::string& path) : saved(host::fs::ProcessBundlePath())
        {
            host::fs::SetProcessBundlePath(path);
        }
        ~BundleAt() { host::fs::SetProcessBundlePath(saved); }
        std::string saved;
    } bundle((dir / "App.app").string());
    RecordingImage image;
    EXPECT_TRUE(LoadBundleImage(CString("Splash.png"), image));
    EXPECT_EQ(image.imported, "Splash.png");
    EXPECT_TRUE(image.flags);
    image.answer = -50;
    EXPECT_FALSE(LoadBundleImage(CString("Splash.png"), image));
    RecordingImage untouched;
    EXPECT_FALSE(LoadBundleImage(CString("Missing.png"), untouched));
    EXPECT_TRUE(untouched.imported.empty());
}

} // namespace
