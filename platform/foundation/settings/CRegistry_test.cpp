/*
 * Exercises the settings store from single values and bare key trees up to files on disk and the
 * store shared by the whole process. File tests write XML into a temporary directory, load it,
 * change the tree through its keys and compare what a save leaves behind, failed loads and saves
 * included. The handle functions are tested through the SharedStore fixture, which points the
 * special folders and the bundle at a temporary home. Because the shared store outlives each test,
 * that fixture closes it and puts the environment back afterwards.
 */
#include "platform/foundation/settings/CCFXMLTree.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/settings/Registry.h"

#include "host/fs/Process.h"
#include "host/rsrc/ResourceFile.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

CFile FileAt(const fs::path& path)
{
    return CFile(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

// The same declaration that Serialize writes, so a text built on it can be compared with a saved
// file byte for byte.
std::string Header()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
}

// A store loaded from the given XML text.
struct Loaded {
    ry::test::TempDir dir;
    CRegistry registry;
    OSStatus status;
    // Takes the whole file text, root element included, so a test can pass damaged markup. The
    // load status is kept and not checked here.
    explicit Loaded(const std::string& text)
    {
        ry::test::WriteFile(dir / "store.xml", text);
        registry.SetSaveEnabled(false);
        status = registry.LoadFile(FileAt(dir / "store.xml"));
    }
    CRegistryKey* Root() const { return registry.GetRootKey(); }
};

// Builds by calls what golden.xml holds as text, all but the lower-case "volume". The two have to
// be changed together.
void FillGolden(CRegistryKey& root)
{
    root.SetBoolValue(CString("Top"), true);
    CRegistryKey* user = root.AddSubKey(CString("HKEY_CURRENT_USER"));
    // Includes 0x00, which must be written as two hex digits like the others for the pairs to stay
    // aligned.
    const UInt8 bytes[] = {0x00, 0xff, 0x10, 0xab};
    user->SetBinaryValue(CString("Bin"), 4, bytes);
    user->SetBoolValue(CString("Flag"), false);
    user->SetDoubleValue(CString("Half"), -2.5);
    user->SetDWORDValue(CString("Neg"), -5);
    // Markup characters, both kinds of quote and a non-ASCII letter, so writing has to escape some
    // and leave the rest.
    user->SetStringValue(CString("Text"), CString("a <b> & \"c\" 'd' caf\xC3\xA9", -1, kCFStringEncodingUTF8));
    user->SetDWORDValue(CString("Volume"), 80);
    // Puts an & into a name, which is written inside an attribute and needs escaping there as
    // well.
    user->SetStringValue(CString("a&b"), CString("x"));
    user->AddSubKey(CString("Software"))->AddSubKey(CString("Empty"));
}

TEST(CRegistry, WritesTheGoldenFileAndReadsItBackToTheSameBytes)
{
    const std::string golden = ry::test::ReadFile(ry::test::SourcePath("platform/foundation/settings/testdata/golden.xml"));
    ASSERT_FALSE(golden.empty());

    CRegistryKey root(nullptr, CString("registry"));
    FillGolden(root);
    // Two names that differ only in case coexist only through loading; set
    // the second directly on the map order by loading below.
    Loaded loaded(golden);
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(CRegistry::Serialize(*loaded.Root()), golden);

    // Write, load, write: the same bytes on disk.
    ry::test::TempDir dir;
    {
        CRegistry store;
        // The file does not exist yet: the load succeeds with an empty store and settles where
        // Save will write.
        ASSERT_EQ(store.LoadFile(FileAt(dir / "a.xml")), 0);
        // Has to bring over "Volume" and "volume" as separate entries, since the bytes compared
        // below contain both.
        store.GetRootKey()->Merge(*loaded.Root(), true);
        ASSERT_EQ(store.Save(), 0);
    }
    EXPECT_EQ(ry::test::ReadFile(dir / "a.xml"), golden);
    {
        CRegistry store;
        ASSERT_EQ(store.LoadFile(FileAt(dir / "a.xml")), 0);
        ASSERT_EQ(store.Save(), 0);
    }
    EXPECT_EQ(ry::test::ReadFile(dir / "a.xml"), golden);
    EXPECT_FALSE(fs::exists(dir / "a.xml.tmp"));

    // The programmatic store lacks only the lower-case duplicate.
    std::string expected = golden;
    const std::string dup = "        <value name=\"volume\" type=\"integer\">7</value>\n";
    // If the golden file no longer holds this exact line, find gives npos and erase throws
    // std::out_of_range.
    expected.erase(expected.find(dup), dup.size());
    EXPECT_EQ(CRegistry::Serialize(root), expected);
}

TEST(CRegistry, TruncatedOrDamagedFilesNeverCrashTheLoader)
{
    const std::string golden = ry::test::ReadFile(ry::test::SourcePath("platform/foundation/settings/testdata/golden.xml"));
    ASSERT_FALSE(golden.empty());
    // Goes through the offsets in steps of three; at each one the file is tried cut off there and
    // then whole with that one byte changed.
    for (size_t n = 0; n < golden.size(); n += 3) {
        for (int variant = 0; variant < 2; ++variant) {
            std::string text = golden.substr(0, n);
            if (variant == 1) {
                text = golden;
                // Flipping this bit changes the case of an ASCII letter and turns "<" (0x3c) into
                // the control character 0x1c, so names, types and markup all get damaged.
                text[n] = char(text[n] ^ 0x20);
            }
            CCFXMLTree tree;
            // Texts that do not parse are passed over; the interest lies in those that still parse
            // but say something odd.
            if (tree.Parse(text.data(), text.size()) != 0)
                continue;
            // Whatever parsed, loading it must give a usable tree.
            Loaded loaded(text);
            ASSERT_NE(loaded.Root(), nullptr);
            // The result is dropped on purpose: writing walks the entire tree, which is the check.
            CRegistry::Serialize(*loaded.Root());
        }
    }
}

TEST(CRegistry, DoublesUseSixDecimalsWhateverTheLocale)
{
    CRegistryKey root(nullptr, CString("registry"));
    // Too small for six decimals, so it is written as 0.000000 and its value is lost on saving.
    root.SetDoubleValue(CString("small"), 1e-7);
    root.SetDoubleValue(CString("pi"), 3.14159265);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text that the pointer refers to.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; "C" then
    const std::string text = CRegistry::Serialize(root);
    // Restored before the checks, so the locale does not stay changed for other tests. Under the
    // German one a locale-dependent printf would write 3,141593.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(text.find(">3.141593<"), std::string::npos) << text;
    EXPECT_NE(text.find(">0.000000<"), std::string::npos) << text;
}

TEST(CRegistry, LoadRules)
{
    // One value for each loading rule, under a root element in capitals, which is accepted too.
    Loaded s(Header() +
             "<REGISTRY>"
             "<value name=\"hex\" type=\"integer\">ff</value>"
             "<value name=\"hex0x\" type=\"integer\">0x10</value>"
             "<value name=\"neg\" type=\"integer\">-5</value>"
             "<value name=\"upper\" type=\"boolean\">TRUE</value>"
             "<value name=\"yes\" type=\"boolean\">true</value>"
             "<value name=\"odd\" type=\"binary\">0A1</value>"
             "<value name=\"one\" type=\"binary\">a</value>"
             "<value name=\"zero\" type=\"binary\"></value>"
             "<value name=\"unk\" type=\"unknown\"></value>"
             "<value name=\"cap\" type=\"Integer\">1</value>"
             "<Value name=\"elem\" type=\"integer\">1</Value>"
             "<value name=\"dup\" type=\"integer\">1</value>"
             "<value name=\"dup\" type=\"string\">second</value>"
             "<value type=\"integer\">3</value>"
             "<value name=\"nan\" type=\"double\">abc</value>"
             "<value name=\"ref\" type=\"string\">&#60;&amp;lt;</value>"
             "<value name=\"Volume\" type=\"integer\">1</value>"
             "<value name=\"volume\" type=\"integer\">2</value>"
             "<other/>"
             "<key><value name=\"in\" type=\"integer\">9</value></key>"
             "<key name=\"K\"><key name=\"L\"><value name=\"deep\" type=\"string\">d</value></key></key>"
             "</REGISTRY>");
    ASSERT_EQ(s.status, 0);
    CRegistryKey* r = s.Root();
    EXPECT_EQ(r->GetDWORDValue(CString("hex"), -1), 255);
    EXPECT_EQ(r->GetDWORDValue(CString("hex0x"), -1), 16);
    EXPECT_EQ(r->GetDWORDValue(CString("neg"), 0), -5);
    EXPECT_EQ(r->GetValueType(CString("upper")), kRegistryTypeBool);
    // "TRUE" gives a boolean entry that reads as false. The default passed is true, so false can
    // only come from the entry itself.
    EXPECT_FALSE(r->GetBoolValue(CString("upper"), true));
    EXPECT_TRUE(r->GetBoolValue(CString("yes"), false));
    UInt32 size = 99;
    // "0A1" holds one full pair of digits, which gives the byte 0x0a; the digit left over is
    // dropped.
    const UInt8* odd = r->GetBinaryValue(CString("odd"), size);
    ASSERT_EQ(size, 1u);
    EXPECT_EQ(odd[0], 0x0a);
    // Each is skipped for its own reason: one digit makes no byte, no text makes no binary value,
    // the type is unknown, the type is spelled with a capital, or the element is.
    for (const char* absent : {"one", "zero", "unk", "cap", "elem"})
        EXPECT_FALSE(r->HasValue(CString(absent))) << absent;
    EXPECT_EQ(r->GetStringValue(CString("dup"), CString()), CString("second"));
    // A value element without a name attribute is stored under the empty name.
    EXPECT_EQ(r->GetDWORDValue(CString(""), 0), 3);
    // Text that is no number still makes an entry: the answer is 0.0 and not the default 1.0.
    EXPECT_EQ(r->GetDoubleValue(CString("nan"), 1.0), 0.0);
    // References are decoded once: &#60; becomes <, and &amp;lt; becomes &lt; without being
    // decoded again.
    EXPECT_EQ(r->GetStringValue(CString("ref"), CString()), CString("<&lt;"));
    // Lookups walk map order ignoring case: "Volume" sorts before "volume".
    EXPECT_EQ(r->GetDWORDValue(CString("VOLUME"), 0), 1);
    EXPECT_EQ(r->GetDWORDValue(CString("volume"), 0), 1);
    ASSERT_NE(r->FindSubKey(CString("")), nullptr);
    EXPECT_EQ(r->FindSubKey(CString(""))->GetDWORDValue(CString("in"), 0), 9);
    // Each step of the path ignores case, so k\l reaches L inside K.
    EXPECT_EQ(r->FindKeyPath(CString("k\\l"), u'\\')->GetStringValue(CString("DEEP"), CString()), CString("d"));
}

TEST(CRegistry, SettingAValueReplacesItsCaseInsensitiveMatch)
{
    CRegistryKey key(nullptr, CString("registry"));
    key.SetDWORDValue(CString("Volume"), 80);
    // Matches "Volume", so the count stays at one, and the entry takes over the new spelling.
    key.SetDWORDValue(CString("volume"), 5);
    ASSERT_EQ(key.GetValueCount(), 1u);
    EXPECT_EQ(key.GetValueNameAt(0), CString("volume"));
    // An index past the end is allowed and gives an empty name, or type 0 for the call below.
    EXPECT_EQ(key.GetValueNameAt(1), CString());
    EXPECT_EQ(key.GetValueTypeAt(1), 0u);
    EXPECT_EQ(key.GetDWORDValue(CString("VOLUME"), 0), 5);
    // Wrong type or missing: the default.
    EXPECT_EQ(key.GetStringValue(CString("volume"), CString("d")), CString("d"));
    EXPECT_EQ(key.GetDWORDValue(CString("missing"), 42), 42);
    // A value set from its own entry survives.
    const CRegistryValue* v = nullptr;
    ASSERT_TRUE(key.FindValue(CString("volume"), v));
    // v points into the very entry that this call replaces, so SetValue must have its copy before
    // it drops the old one. v is not used afterwards.
    key.SetValue(CString("VOLUME"), *v);
    EXPECT_EQ(key.GetDWORDValue(CString("volume"), 0), 5);
    key.DeleteValue(CString("VoLuMe"));
    EXPECT_EQ(key.GetValueCount(), 0u);
}

// A file may hold names that differ only in case: a lookup answers the first
// of them in the store's order, before and after the others change.
TEST(CRegistry, LookupsAmongCaseVariantsTakeTheFirstInOrder)
{
    CRegistryKey key(nullptr, CString("registry"));
    // PutValue goes by the exact name, unlike SetDWORDValue, and so can place several spellings
    // side by side as loading does.
    key.PutValue(CString("mode"), CRegistryValue(SInt32(3)));
    // A lookup before the other spellings exist: its answer, 3, must not be remembered once "Mode"
    // and "MODE" sort ahead of it.
    EXPECT_EQ(key.GetDWORDValue(CString("MODE"), 0), 3);
    key.PutValue(CString("Mode"), CRegistryValue(SInt32(2)));
    key.PutValue(CString("MODE"), CRegistryValue(SInt32(1)));
    // Fifty unrelated names, "0" to "49", which with the three spellings make the 53 entries
    // counted below.
    for (int v = 0; v < 50; ++v)
        key.PutValue(CString(v), CRegistryValue(SInt32(v)));
    ASSERT_EQ(key.GetValueCount(), 53u);
    EXPECT_EQ(key.GetDWORDValue(CString("mode"), 0), 1); // "MODE" < "Mode" < "mode"
    // Removes "MODE", the first match, and nothing else; "Mode" with its 2 moves up.
    key.DeleteValue(CString("mOdE"));
    EXPECT_EQ(key.GetDWORDValue(CString("mode"), 0), 2);
    key.SetDWORDValue(CString("MoDe"), 7); // replaces "Mode", stored as "MoDe"
    EXPECT_EQ(key.GetValueCount(), 52u);
    EXPECT_EQ(key.GetDWORDValue(CString("MODE"), 0), 7);
    // Removes the entry now stored as "MoDe", which leaves the original "mode" and its 3.
    key.DeleteValue(CString("MODE"));
    EXPECT_EQ(key.GetDWORDValue(CString("Mode"), 0), 3);
    key.DeleteValue(CString("mode"));
    EXPECT_FALSE(key.HasValue(CString("mode")));
    EXPECT_EQ(key.GetDWORDValue(CString("49"), 0), 49);

    CRegistryKey* upper = key.AddSubKey(CString("Sub"));
    // AddSubKey tests for the exact name, so "sub" becomes a second key beside "Sub".
    CRegistryKey* lower = key.AddSubKey(CString("sub"));
    EXPECT_EQ(key.FindSubKey(CString("SUB")), upper);
    // Destroys the key that upper points to; from here only lower may be used.
    key.DeleteSubKey(CString("SUB"));
    EXPECT_EQ(key.FindSubKey(CString("SUB")), lower);
}

TEST(CRegistryValue, GettersOfAnotherTypeGiveNeutralValues)
{
    const CRegistryValue number(SInt32(5));
    // Starts at 9 to show that GetBinary sets the size to 0 even when it returns null.
    UInt32 size = 9;
    EXPECT_TRUE(number.GetString().IsEmpty());
    EXPECT_EQ(number.GetBinary(size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(number.GetDouble(), 0.0);
    const CRegistryValue text(CString("x"));
    EXPECT_EQ(text.GetDWORD(), 0);
    EXPECT_FALSE(text.GetBool());
    // A zero-byte binary value stays binary; copies own their bytes.
    const CRegistryValue empty(0, nullptr);
    EXPECT_EQ(empty.GetType(), kRegistryTypeBinary);
    const UInt8 bytes[] = {1, 2, 3};
    CRegistryValue original(3, bytes);
    CRegistryValue copy = original;
    // Assigning over the original frees its bytes, so the read through copy below would fail if
    // the two shared a buffer.
    original = CRegistryValue(true);
    EXPECT_EQ(copy.GetBinary(size)[2], 3);
    EXPECT_EQ(size, 3u);
}

TEST(CRegistry, KeysAddFindCopyAndDelete)
{
    CRegistryKey root(nullptr, CString("registry"));
    CRegistryKey* a = root.AddSubKey(CString("A"));
    // Adding an existing name hands back the key already there, so callers can add without looking
    // first.
    EXPECT_EQ(root.AddSubKey(CString("A")), a);
    CRegistryKey* lower = root.AddSubKey(CString("a")); // exact-name test only
    EXPECT_NE(lower, a);
    EXPECT_EQ(root.FindSubKey(CString("a")), a);
    CRegistryKey* c = a->AddSubKey(CString("B"))->AddSubKey(CString("C"));
    c->SetStringValue(CString("v"), CString("x"));
    EXPECT_EQ(root.FindKeyPath(CString("a\\b\\c"), u'\\'), c);
    // A separator at the end adds no further step: the path stops at B, the parent of C.
    EXPECT_EQ(root.FindKeyPath(CString("A\\B\\"), u'\\'), c->GetParent());
    EXPECT_EQ(root.FindKeyPath(CString("A\\X\\C"), u'\\'), nullptr);
    EXPECT_EQ(c->GetParent()->GetParent(), a);

    CRegistryKey other(nullptr, CString("other"));
    // Copies the key with all that lies below it and links the copy to its new parent, while the
    // source stays under root.
    CRegistryKey* copy = other.CopySubKey(*a);
    EXPECT_EQ(copy->GetName(), CString("A"));
    EXPECT_EQ(copy->GetParent(), &other);
    EXPECT_EQ(other.FindKeyPath(CString("A\\B\\C"), u'\\')->GetStringValue(CString("v"), CString()), CString("x"));
    // Copying again replaces the first copy.
    other.CopySubKey(*a);
    // copy refers to the replaced key from here on and is not used again.
    EXPECT_EQ(other.GetSubKeyCount(), 1u);

    // The first match ignoring case is "A", although a key is named exactly "a". Deleting it takes
    // B and C along, so a and c are no longer valid.
    root.DeleteSubKey(CString("a"));
    EXPECT_EQ(root.GetSubKeyCount(), 1u);
    EXPECT_EQ(root.GetSubKeyAt(0), lower);
    EXPECT_EQ(root.GetSubKeyAt(1), nullptr);
}

TEST(CRegistry, MergeWithAndWithoutOverwrite)
{
    // Fills a tree whose numbers all equal base, 1 for mine and 2 for theirs, so a value read
    // after the merge tells which side it came from.
    auto make = [](CRegistryKey& k, int base) {
        k.SetDWORDValue(CString("shared"), base);
        k.SetDWORDValue(base == 1 ? CString("mine") : CString("theirs"), base);
        CRegistryKey* sub = k.AddSubKey(CString("Sub"));
        sub->SetDWORDValue(CString("s"), base);
        k.AddSubKey(base == 1 ? CString("OnlyMine") : CString("OnlyTheirs"));
    };
    for (bool overwrite : {false, true}) {
        CRegistryKey mine(nullptr, CString("r")), theirs(nullptr, CString("r"));
        make(mine, 1);
        make(theirs, 2);
        // Exists only in mine: it would vanish if an overwriting merge replaced the whole subkey
        // instead of going into it.
        mine.FindSubKey(CString("sub"))->SetDWORDValue(CString("keep"), 1);
        mine.Merge(theirs, overwrite);
        // Only entries that both sides have depend on the flag; those held by one side come
        // through either way.
        const int expected = overwrite ? 2 : 1;
        EXPECT_EQ(mine.GetDWORDValue(CString("shared"), 0), expected);
        EXPECT_EQ(mine.GetDWORDValue(CString("mine"), 0), 1);
        EXPECT_EQ(mine.GetDWORDValue(CString("theirs"), 0), 2);
        EXPECT_EQ(mine.FindSubKey(CString("SUB"))->GetDWORDValue(CString("s"), 0), expected);
        EXPECT_EQ(mine.FindSubKey(CString("SUB"))->GetDWORDValue(CString("keep"), 0), 1);
        EXPECT_TRUE(mine.HasSubKey(CString("OnlyMine")));
        EXPECT_TRUE(mine.HasSubKey(CString("OnlyTheirs")));
    }
}

TEST(CRegistry, EmptyStoreDeletesItsFileAndDisabledSavingLeavesItAlone)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "s.xml", Header() + "<registry><value name=\"a\" type=\"integer\">1</value></registry>\n");
    {
        CRegistry store;
        ASSERT_EQ(store.LoadFile(FileAt(dir / "s.xml")), 0);
        store.GetRootKey()->SetDWORDValue(CString("b"), 2);
        // Switched off after the change to "b", so Close discards the change and the file stays as
        // it was.
        store.SetSaveEnabled(false);
        EXPECT_EQ(store.Close(), 0);
    }
    EXPECT_EQ(ry::test::ReadFile(dir / "s.xml").find("\"b\""), std::string::npos);
    {
        CRegistry store;
        ASSERT_EQ(store.LoadFile(FileAt(dir / "s.xml")), 0);
        store.GetRootKey()->DeleteValue(CString("a"));
        // The only value is gone and there are no keys, so the save removes the file instead of
        // writing an empty store.
        EXPECT_EQ(store.Save(), 0);
    }
    EXPECT_FALSE(fs::exists(dir / "s.xml"));
    // A missing file is an empty store.
    CRegistry store;
    EXPECT_EQ(store.LoadFile(FileAt(dir / "s.xml")), 0);
    EXPECT_EQ(store.GetRootKey()->GetValueCount(), 0u);
    // A store that was never loaded has nothing to write, and closing it succeeds.
    EXPECT_EQ(CRegistry().Close(), 0);
}

TEST(CRegistry, UnparsableFileIsMovedAsideNeverOverwritten)
{
    // The closing registry tag is missing, so the text cannot be parsed even though its one value
    // is complete.
    const std::string bad = Header() + "<registry><value name=\"a\" type=\"integer\">1</value>";
    for (bool saving : {true, false}) {
        ry::test::TempDir dir;
        ry::test::WriteFile(dir / "s.xml", bad);
        CRegistry store;
        // Must be set before loading, because the load itself moves a bad file aside when saving
        // is on.
        store.SetSaveEnabled(saving);
        EXPECT_EQ(store.LoadFile(FileAt(dir / "s.xml")), -50);
        // Even after a failed load there is a root key to work with, only an empty one.
        ASSERT_NE(store.GetRootKey(), nullptr);
        EXPECT_EQ(store.GetRootKey()->GetValueCount(), 0u);
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("s.xml.corrupt-", 0) == 0) {
                ++aside;
                // The bad text survives unchanged under its new name, so the user's settings can
                // still be recovered by hand.
                EXPECT_EQ(ry::test::ReadFile(entry.path()), bad);
            }
        EXPECT_EQ(aside, saving ? 1 : 0);
        EXPECT_EQ(fs::exists(dir / "s.xml"), !saving);
        if (!saving) {
            // Turned on later, saving still moves the bad file aside first.
            store.SetSaveEnabled(true);
            store.GetRootKey()->SetDWORDValue(CString("new"), 1);
            EXPECT_EQ(store.Save(), 0);
            int moved = 0;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                if (entry.path().filename().string().rfind("s.xml.corrupt-", 0) == 0)
                    moved += ry::test::ReadFile(entry.path()) == bad;
            // Compares content as well as name: the file moved aside has to be the bad text and
            // not the store just written.
            EXPECT_EQ(moved, 1);
        }
    }
}

TEST(CRegistry, FailedSaveLeavesTheOldFileByteIdentical)
{
    ry::test::TempDir dir;
    const std::string old = Header() + "<registry>\n    <value name=\"a\" type=\"integer\">1</value>\n</registry>\n";
    ry::test::WriteFile(dir / "s.xml", old);
    fs::create_directory(dir / "s.xml.tmp"); // the temporary file cannot be made
    CRegistry store;
    ASSERT_EQ(store.LoadFile(FileAt(dir / "s.xml")), 0);
    store.GetRootKey()->SetDWORDValue(CString("a"), 2);
    // The new text goes to s.xml.tmp first, so a failure there comes before the real file is
    // touched.
    EXPECT_EQ(store.Save(), -43);
    EXPECT_EQ(ry::test::ReadFile(dir / "s.xml"), old);
    fs::remove(dir / "s.xml.tmp");
    // The changed value stayed in memory through the failed save, so trying again once the
    // obstacle is gone writes it.
    EXPECT_EQ(store.Save(), 0);
    EXPECT_NE(ry::test::ReadFile(dir / "s.xml").find(">2<"), std::string::npos);
}

TEST(CRegistry, WriteErrorsAreReportedAndKeepTheOldFile)
{
    ry::test::TempDir dir;
    const std::string old = Header() + "<registry>\n    <value name=\"a\" type=\"integer\">1</value>\n</registry>\n";
    ry::test::WriteFile(dir / "s.xml", old);
    CRegistry store;
    ASSERT_EQ(store.LoadFile(FileAt(dir / "s.xml")), 0);
    // The text is 35 characters long, so 200 of them make 7000 bytes even without markup, far
    // beyond the limit set below.
    for (int i = 0; i < 200; ++i) {
        CString name;
        name.Format("value %d", i);
        store.GetRootKey()->SetStringValue(name, CString("a fairly long text to fill the file"));
    }
    // Files may not grow past 1 KiB while saving: the write fails part-way.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a file hits the limit; ignored, it lets the
    // write return an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers just the soft limit. The hard one stays, so the old value can be restored without
    // special rights.
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so the result is only stored here and checked after
    // limit and signal handler are back.
    const OSStatus result = store.Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, kRegistryIOErr);
    EXPECT_EQ(ry::test::ReadFile(dir / "s.xml"), old);
    // The half-written temporary file must be cleaned up as well.
    EXPECT_FALSE(fs::exists(dir / "s.xml.tmp"));
    EXPECT_EQ(store.Save(), 0);
}

TEST(CRegistry, SavingThroughALinkReplacesItsTarget)
{
    ry::test::TempDir dir;
    fs::create_directory(dir / "real");
    ry::test::WriteFile(dir / "real" / "s.xml", Header() + "<registry/>\n");
    fs::create_symlink(dir / "real" / "s.xml", dir / "link.xml");
    CRegistry store;
    ASSERT_EQ(store.LoadFile(FileAt(dir / "link.xml")), 0);
    store.GetRootKey()->SetDWORDValue(CString("a"), 3);
    ASSERT_EQ(store.Save(), 0);
    // Renaming a new file over the link's own path would turn the link into a plain file, so
    // saving has to follow it to the target first.
    EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));
    EXPECT_NE(ry::test::ReadFile(dir / "real" / "s.xml").find(">3<"), std::string::npos);
    // The store keeps saving to the same place.
    store.GetRootKey()->SetDWORDValue(CString("a"), 4);
    ASSERT_EQ(store.Save(), 0);
    EXPECT_NE(ry::test::ReadFile(dir / "real" / "s.xml").find(">4<"), std::string::npos);
}

// Special folders and the bundle live in a temporary home for these tests.
class SharedStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tells an unset variable from an empty one: null is kept as nullopt, so that TearDown can
        // unset it again.
        for (auto& [name, value] : savedEnvironment) {
            const char* now = std::getenv(name);
            value = now ? std::optional<std::string>(now) : std::nullopt;
        }
        savedBundle = host::fs::ProcessBundlePath();
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        fs::create_directories(home / "App.app" / "Contents" / "Resources");
        host::fs::SetProcessBundlePath((home / "App.app").string());
        host::rsrc::ResetResourceChain();
    }
    // The test environment's folders and bundle come back for later suites.
    void TearDown() override
    {
        // The order matters: with saving off, Close writes nothing; turning it on again afterwards
        // matters because the flag belongs to the shared store and would carry over into the next
        // test.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        host::rsrc::ResetResourceChain();
        host::fs::SetProcessBundlePath(savedBundle);
        for (const auto& [name, value] : savedEnvironment) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    std::pair<const char*, std::optional<std::string>> savedEnvironment[2] = {{"XDG_DATA_HOME", {}},
                                                                               {"XDG_CONFIG_HOME", {}}};
    std::string savedBundle;
    // Writes the property list that names the store's path. The path is inserted unescaped, so it
    // must hold no markup characters.
    void WriteInfo(const std::string& registryPath)
    {
        ry::test::WriteFile(home / "App.app" / "Contents" / "Info.plist",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\"><dict><key>TKRegistryPath</key><string>" +
                                registryPath + "</string></dict></plist>\n");
    }
    // Removed when the fixture is destroyed, which googletest does after TearDown, so the folders
    // still exist while the store closes.
    ry::test::TempDir home;
};

TEST_F(SharedStore, NewStoreHoldsTheRootKeys)
{
    // Colons separate folders here: the store becomes Settings.xml in the folder Game under the
    // data directory, and opening already makes that folder.
    ASSERT_EQ(OpenRegistryFile("Game:Settings.xml", -32763, 0x61737570), 0);
    ASSERT_NE(GetSharedRegistryRoot(), nullptr);
    EXPECT_TRUE(fs::is_directory(home / "data" / "Game"));
    ASSERT_EQ(GetSharedRegistry().Save(), 0);
    // A new store has no values, yet it is written and not deleted, because its root keys count as
    // content. They come out in name order.
    EXPECT_EQ(ry::test::ReadFile(home / "data" / "Game" / "Settings.xml"),
              Header() +
                  "<registry>\n"
                  "    <key name=\"HKEY_CLASSES_ROOT\">\n    </key>\n"
                  "    <key name=\"HKEY_CURRENT_CONFIG\">\n    </key>\n"
                  "    <key name=\"HKEY_CURRENT_USER\">\n    </key>\n"
                  "    <key name=\"HKEY_LOCAL_MACHINE\">\n"
                  "        <key name=\"Software\">\n        </key>\n"
                  "    </key>\n"
                  "    <key name=\"HKEY_USERS\">\n    </key>\n"
                  "</registry>\n");
}

// The store's folders and file are the user's alone, whatever the umask,
// also when an older file or folder was open to others.
TEST_F(SharedStore, TheStoreAndItsFoldersArePrivateAfterEverySave)
{
    const fs::path folder = home / "data" / "Company" / "Game";
    fs::create_directories(folder);
    // Starts with a folder and a file that others can read, so the modes checked below can only
    // come from the store tightening them.
    fs::permissions(home / "data" / "Company", fs::perms(0755));
    ry::test::WriteFile(folder / "Settings.xml", Header() + "<registry></registry>\n");
    fs::permissions(folder / "Settings.xml", fs::perms(0644));
    // With a umask of 0 the system takes away no permission bits, so the store must ask for
    // private modes itself.
    const mode_t before = umask(0);
    const OSStatus opened = OpenRegistryFile("Company:Game:Settings.xml", -32763, 0x61737570);
    GetSharedRegistryRoot()->SetDWORDValue(CString("Saved"), 1);
    const OSStatus saved = GetSharedRegistry().Save();
    // Put back before the assertions, since a failing ASSERT returns at once and would leave the
    // umask at 0 for later tests.
    umask(before);
    ASSERT_EQ(opened, 0);
    ASSERT_EQ(saved, 0);
    for (const fs::path& made : {home / "data" / "Company", folder})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms(0700)) << made;
    EXPECT_EQ(fs::status(folder / "Settings.xml").permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(SharedStore, HandlesAndPathsResolveThroughTheRootKeys)
{
    ASSERT_EQ(OpenRegistryFile("Game:Settings.xml", -32763, 0x61737570), 0);
    HKEY made = nullptr;
    // Creates each missing level on the way, here Software below the current user, then Pellum and
    // Config.
    ASSERT_EQ(RegCreateKeyA(RegistryRootHandle(kRegistryCurrentUser), "Software\\Pellum\\Config", &made), 0);
    // The handle is the key's own address, which is why a plain cast is enough.
    CRegistryKey* key = static_cast<CRegistryKey*>(made);
    EXPECT_EQ(key->GetName(), CString("Config"));
    EXPECT_EQ(RegFindKey(RegistryRootHandle(kRegistryCurrentUser), "software\\PELLUM\\config"), key);
    // An empty path means the handle's own key, and a null handle stands for the root of the
    // store.
    EXPECT_EQ(RegFindKey(nullptr, ""), GetSharedRegistryRoot());
    EXPECT_EQ(RegFindKey(made, ""), key);
    EXPECT_EQ(RegFindKey(RegistryRootHandle(kRegistryLocalMachine), "Software")->GetParent()->GetName(),
              CString("HKEY_LOCAL_MACHINE"));
    EXPECT_EQ(RegFindKey(RegistryRootHandle(kRegistryUsers), "Missing"), nullptr);
    EXPECT_EQ(RegCloseKey(made), 0);

    key->SetDWORDValue(CString("On"), 2);
    key->SetDWORDValue(CString("Off"), 0);
    key->SetBoolValue(CString("Bool"), true);
    key->SetDoubleValue(CString("Double"), 1.0);
    key->SetStringValue(CString("Long"), CString("long text"));
    bool out = false;
    // Integers are what this call reads as flags: 2 counts as true and 0 as false.
    EXPECT_TRUE(RegQueryBool(RegistryRootHandle(kRegistryCurrentUser), "Software\\Pellum\\Config", "On", &out));
    EXPECT_TRUE(out);
    EXPECT_TRUE(RegQueryBool(made, "", "off", &out));
    EXPECT_FALSE(out);
    // Set to true beforehand, so the loop shows that a refused query leaves the caller's variable
    // alone. Even the value stored as a boolean is refused.
    out = true;
    for (const char* absent : {"Bool", "Double", "Long", "Missing"}) {
        EXPECT_FALSE(RegQueryBool(made, "", absent, &out)) << absent;
        EXPECT_TRUE(out);
    }
    EXPECT_FALSE(RegQueryBool(made, "Nope", "On", &out));
}

TEST_F(SharedStore, StaleHandlesAndAClosedStoreAreNeverFollowed)
{
    // The path has to be configured in the bundle, because the store is reopened further down
    // without one being passed.
    WriteInfo("Game:Settings.xml");
    ASSERT_EQ(OpenApplicationRegistry(), 0);
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyA(RegistryRootHandle(kRegistryCurrentUser), "Software\\Gone", &made), 0);
    RegFindKey(RegistryRootHandle(kRegistryCurrentUser), "Software")->DeleteSubKey(CString("Gone"));
    // made still holds the address of the deleted key. The handle has to be checked against the
    // keys that exist before anything is read through it.
    EXPECT_EQ(RegFindKey(made, ""), nullptr);
    EXPECT_EQ(RegCreateKeyA(made, "Child", &made), kRegistryInvalidHandle);

    // Closing drops the store's keys; the next call opens it again.
    GetSharedRegistry().SetSaveEnabled(false);
    GetSharedRegistry().Close();
    GetSharedRegistry().SetSaveEnabled(true);
    // Asking for the root does not open the store, whereas RegFindKey below does.
    EXPECT_EQ(GetSharedRegistryRoot(), nullptr);
    CRegistryKey* user = RegFindKey(RegistryRootHandle(kRegistryCurrentUser), "");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetName(), CString("HKEY_CURRENT_USER"));
    // The store was closed with saving off, yet the root keys are there, Software included:
    // opening puts them in place.
    EXPECT_NE(RegFindKey(RegistryRootHandle(kRegistryLocalMachine), "Software"), nullptr);
}

TEST_F(SharedStore, ApplicationStorePathComesFromTheBundle)
{
    WriteInfo("Company:Product:Registry.xml");
    EXPECT_EQ(GetConfiguredRegistryPath(), CString("Company:Product:Registry.xml"));
    ASSERT_EQ(OpenApplicationRegistry(), 0);
    // All folders named before the last colon are made at opening, one inside the other.
    EXPECT_TRUE(fs::is_directory(home / "data" / "Company" / "Product"));
}

TEST_F(SharedStore, NoConfiguredPathIsFileNotFound)
{
    EXPECT_EQ(OpenApplicationRegistry(), -43);
    EXPECT_EQ(GetSharedRegistryRoot(), nullptr);
    // RegFindKey tries to open the store as well, meets the same missing path and answers null.
    EXPECT_EQ(RegFindKey(RegistryRootHandle(kRegistryCurrentUser), ""), nullptr);
}

TEST_F(SharedStore, RegistryPathResourceWinsOverTheInformationDictionary)
{
    WriteInfo("FromPlist:R.xml");
    host::rsrc::ResourceWriter writer;
    // A Pascal string resource that is found by its name, "Registry Path". Both sources now give a
    // path, so the result shows which one is asked first.
    writer.Add(host::rsrc::MakeType("STR "), 128, host::rsrc::MakePString("FromResource:R.xml"), "Registry Path");
    ASSERT_TRUE(writer.WriteTo((home / "App.app" / "Contents" / "Resources" / "App.rsrc").string()));
    EXPECT_EQ(GetConfiguredRegistryPath(), CString("FromResource:R.xml"));
}

TEST_F(SharedStore, SettingsUnderPreferencesCarryOver)
{
    WriteInfo("Company:Product:Registry.xml");
    const std::string old = Header() + "<registry>\n    <key name=\"HKEY_CURRENT_USER\">\n"
                                       "        <value name=\"Old\" type=\"integer\">1</value>\n    </key>\n</registry>\n";
    // The file lies under the configuration directory only; the data directory has none yet.
    ry::test::WriteFile(home / "config" / "Company" / "Product" / "Registry.xml", old);
    ASSERT_EQ(OpenApplicationRegistry(), 0);
    EXPECT_EQ(RegFindKey(RegistryRootHandle(kRegistryCurrentUser), "")->GetDWORDValue(CString("old"), 0), 1);
    // Nothing has been saved so far, so the equal bytes show that the old file was copied and not
    // written anew from the tree.
    EXPECT_EQ(ry::test::ReadFile(home / "data" / "Company" / "Product" / "Registry.xml"), old);
}

TEST_F(SharedStore, UnreadableStoreFailsOnceThenStartsEmptyWithTheOldFileKept)
{
    WriteInfo("Game:Registry.xml");
    const std::string bad = "<registry><key name=\"HKEY_CURRENT_USER\">";
    ry::test::WriteFile(home / "data" / "Game" / "Registry.xml", bad);
    EXPECT_EQ(OpenApplicationRegistry(), -50);
    // After the failure the shared store counts as closed, so callers get no half-open tree.
    EXPECT_EQ(GetSharedRegistryRoot(), nullptr);
    // The next access tries again and finds the bad file moved aside.
    CRegistryKey* user = RegFindKey(RegistryRootHandle(kRegistryCurrentUser), "");
    ASSERT_NE(user, nullptr);
    user->SetDWORDValue(CString("Fresh"), 1);
    ASSERT_EQ(GetSharedRegistry().Save(), 0);
    int kept = 0;
    // Counts by content, since the name given to the file moved aside does not matter here.
    for (const auto& entry : fs::directory_iterator(home / "data" / "Game"))
        kept += ry::test::ReadFile(entry.path()) == bad;
    EXPECT_EQ(kept, 1);
    EXPECT_NE(ry::test::ReadFile(home / "data" / "Game" / "Registry.xml").find("Fresh"), std::string::npos);
}

TEST_F(SharedStore, OpenFailsWhenTheSpecialFolderIsNotAFolder)
{
    // A plain file takes the place of the data directory, so no folder can be made inside it and
    // Open has to report that.
    ry::test::WriteFile(home / "data", "a file where the folder should be");
    CRegistry store;
    EXPECT_EQ(store.Open(CString("Game:S.xml"), -32763, 0x61737570, 0, 0), -120);
}

} // namespace
