/*
 * Exercises the registry calls against a real store in a per-test home folder. The fixture points
 * the home variables there, opens the shared store, and closes it unsaved afterwards, so one
 * test's keys do not leak into the next. Tests usually write through one call and read through
 * another, which checks handles, paths and value names together. The save test also writes the
 * file and runs this same binary as a child process that loads it; PELLUM_REGISTRY_CHILD_HOME
 * tells the child which folder to use.
 */
#include "Pellum/Win32Registry.h"

#include "host/fs/SpecialFolders.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const kConfig = "Software\\Pellum\\Config";
// Folder and file are separated by a colon; the save test expects the two halves back as the names
// of the folder spec and the file spec.
const char* const kStorePath = "Pellum Tests:Registry.xml";

// A private home folder and a freshly opened shared store in it. A child
// process started by a test inherits the home folder through HOME.
class RegistryTest : public ::testing::Test {
protected:
    // The variables are set before the store is opened because its path is resolved under the home
    // folder. A failed open is fatal here, so the test body does not run against a store that is
    // not there.
    void SetUp() override
    {
        // Set only in the child process, which must use the parent's folder instead of its own
        // temp_ to find the saved file.
        const char* inherited = std::getenv("PELLUM_REGISTRY_CHILD_HOME");
        home_ = inherited ? std::filesystem::path(inherited) : temp_.path();
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ASSERT_EQ(OpenRegistryFile(kStorePath, host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
    }
    // Saving is switched off around Close so that closing does not write the test's keys, then on
    // again because the shared registry outlives the fixture. This runs before temp_ is destroyed.
    void TearDown() override
    {
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }

    ry::test::TempDir temp_;
    std::filesystem::path home_;
};

TEST_F(RegistryTest, CreateReportsNewThenExisting)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kConfig, 0, nullptr, 0, 0, nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_NE(key, nullptr);
    HKEY again = nullptr;
    // The trailing backslash adds no empty key name: the path still leads to the key made above.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Pellum\\Config\\", 0, nullptr, 0, 0, nullptr, &again,
                              &disposition),
              0);
    // The variable still held REG_CREATED_NEW_KEY from the first call, so this also shows that the
    // second call wrote it.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(again, key);

    // Lower case finds the same key; a leading backslash starts at the root.
    HKEY lower = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\pellum\\config", 0, 0, &lower), 0);
    EXPECT_EQ(lower, key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software\\Pellum", 0, 0, &lower), 0);
    EXPECT_NE(lower, nullptr);
}

TEST_F(RegistryTest, OpenAnswersRootsAndMissingKeys)
{
    // A junk value, so the checks below pass only if the call writes the result.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, 0, &key), 0);
    EXPECT_EQ(key, HKEY_CURRENT_USER);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, 0, &key), 0);
    EXPECT_EQ(key, HKEY_CURRENT_USER);
    // With an empty path the value sits on the root key itself.
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "", "Top", 9), 0);
    DWORD value = 0;
    EXPECT_TRUE(RegQueryDWORD(key, "", "Top", &value));
    EXPECT_EQ(value, 9u);

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, 0, &key), ERROR_CANTOPEN);
    // The variable held a root handle until now, so null shows that a failed open clears the
    // result.
    EXPECT_EQ(key, nullptr);
    // This root opens with an empty path, since a root constant is handed back as it is, but no
    // value or subkey can be reached through it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "", 0, 0, &key), 0);
    EXPECT_EQ(key, HKEY_PERFORMANCE_DATA);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Top", nullptr, &type, nullptr, nullptr), ERROR_CANTOPEN);
    EXPECT_EQ(RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "Software", 0, 0, &key), ERROR_CANTOPEN);
}

TEST_F(RegistryTest, ValuesReportTheirTypesAndSizes)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kConfig, 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
    const DWORD word = 0x01020304;
    const double real = 2.5;
    const BYTE blob[3] = {7, 8, 9};
    ASSERT_EQ(RegSetValueExA(key, "Word", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4), 0);
    ASSERT_EQ(RegSetValueExA(key, "Real", 0, REG_PELLUM_DOUBLE, reinterpret_cast<const BYTE*>(&real), 8), 0);
    // Six bytes: five letters and the terminator. The query below reports the same 6.
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), 0);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3), 0);
    // A null name writes the key's default value, which the table below reads back both as "" and
    // as "(Default)".
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), 4), 0);
    // The write answers 0 although the type is not kept: the table below expects "Multi" to look
    // just like a value that was never written.
    EXPECT_EQ(RegSetValueExA(key, "Multi", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>("a\0b\0"), 5), 0);

    const struct {
        const char* name;
        DWORD type;
        DWORD size;
        LONG result;
    } cases[] = {
        {"Word", REG_DWORD, 4, 0},      {"Real", REG_PELLUM_DOUBLE, 8, 0}, {"Text", REG_SZ, 6, 0},
        {"Blob", REG_BINARY, 3, 0},     {"", REG_DWORD, 4, 0},             {"(Default)", REG_DWORD, 4, 0},
        {"Multi", REG_NONE, 0, ERROR_CANTOPEN}, {"Absent", REG_NONE, 0, ERROR_CANTOPEN},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that a failed query resets both outputs, to REG_NONE and 0,
        // instead of leaving them alone.
        DWORD type = 99;
        DWORD size = 99;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), c.result) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }

    // Too small a buffer: 234, the size needed, nothing written.
    BYTE small[2] = {0xAA, 0xAA};
    DWORD size = 2;
    EXPECT_EQ(RegQueryValueExA(key, "Word", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 0xAA);

    char text[6];
    // Filled with 'x' so that the zero compared in the sixth byte can only have come from the
    // call.
    std::memset(text, 'x', sizeof text);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), 0);
    EXPECT_EQ(std::string(text, 6), std::string("hello\0", 6));

    DWORD read = 0;
    size = 4;
    // Value names ignore case as key names do: "word" finds "Word".
    EXPECT_EQ(RegQueryValueExA(key, "word", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), 0);
    EXPECT_EQ(read, word);
}

// Sizes count the terminator but the stored text must not. "abc" goes in as 4 bytes and comes out
// as 4; were the terminator kept as a character, the rounds would report 5, 6 and 7.
TEST_F(RegistryTest, TerminatorInTheSizeDoesNotGrowTheText)
{
    ASSERT_EQ(RegWriteData(HKEY_CURRENT_USER, kConfig, "Name", "abc", 4, REG_SZ), 0);
    for (int round = 0; round < 3; ++round) {
        char buffer[16] = {};
        DWORD size = sizeof buffer;
        ASSERT_TRUE(RegQueryData(HKEY_CURRENT_USER, kConfig, "Name", buffer, &size));
        EXPECT_EQ(size, 4u);
        ASSERT_EQ(RegWriteData(HKEY_CURRENT_USER, kConfig, "Name", buffer, size, REG_SZ), 0);
    }
    EXPECT_EQ(RegGetString(HKEY_CURRENT_USER, kConfig, "Name"), CString("abc"));
}

TEST_F(RegistryTest, BooleansStoredElsewhereAreInvisible)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kConfig, 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
    // A key handle is the key's address, so the cast reaches the store's own object. A bool set
    // there has no Win32 type and reads as absent, unlike one written by RegWriteBool.
    static_cast<CRegistryKey*>(key)->SetBoolValue(CString("Flag"), true);
    DWORD type = 5;
    DWORD size = 5;
    EXPECT_EQ(RegQueryValueExA(key, "Flag", nullptr, &type, nullptr, &size), ERROR_CANTOPEN);
    EXPECT_EQ(type, REG_NONE);
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kConfig, "Flag"));
}

TEST_F(RegistryTest, ConvenienceReadersAndWriters)
{
    EXPECT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, kConfig, "D", 42), 0);
    EXPECT_EQ(RegWriteBool(HKEY_CURRENT_USER, kConfig, "B", true), 0);
    EXPECT_EQ(RegWrite8Bytes(HKEY_CURRENT_USER, kConfig, "E", 0x11111111, 0x22222222), 0);
    const GUID guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    EXPECT_EQ(RegWrite16Bytes(HKEY_CURRENT_USER, kConfig, "G", &guid), 0);
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, kConfig, "S", CString("text")), 0);
    const WORD langId = 0x0809;
    EXPECT_EQ(RegWriteData(HKEY_CURRENT_USER, kConfig, "WinLANGID", &langId, 2, REG_BINARY), 0);

    DWORD d = 0;
    EXPECT_TRUE(RegQueryDWORD(HKEY_CURRENT_USER, kConfig, "D", &d));
    EXPECT_EQ(d, 42u);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, kConfig, "D"), 42u);
    EXPECT_TRUE(RegGetBool(HKEY_CURRENT_USER, kConfig, "B"));
    // Two stored bytes fit in a DWORD, so a short value is accepted and widened: 0x0809 reads as
    // 0x00000809.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, kConfig, "WinLANGID"), 0x0809u); // upper bytes zero

    DWORD eight[2] = {};
    EXPECT_TRUE(RegQuery8Bytes(HKEY_CURRENT_USER, kConfig, "E", eight));
    EXPECT_EQ(eight[0], 0x11111111u);
    EXPECT_EQ(eight[1], 0x22222222u);
    EXPECT_FALSE(RegQueryDWORD(HKEY_CURRENT_USER, kConfig, "E", &d)); // 8 bytes do not fit 4
    EXPECT_EQ(d, 42u);                                                 // untouched

    EXPECT_TRUE(RegGet16Bytes(HKEY_CURRENT_USER, kConfig, "G") == guid);
    // A missing value gives a GUID of zeros, so a caller cannot tell it from a stored null GUID.
    const GUID none = RegGet16Bytes(HKEY_CURRENT_USER, kConfig, "Missing");
    EXPECT_TRUE(none == GUID{});

    CString s("stale");
    EXPECT_TRUE(RegQueryString(HKEY_CURRENT_USER, kConfig, "S", s));
    EXPECT_EQ(s, CString("text"));
    // "D" exists but is a DWORD, and the string reader does not convert it. The output is still
    // emptied, so the "text" read before does not survive.
    EXPECT_FALSE(RegQueryString(HKEY_CURRENT_USER, kConfig, "D", s));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(RegGetString(HKEY_CURRENT_USER, "No\\Such", "S").IsEmpty());
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "No\\Such", "D"), 0u);
    EXPECT_FALSE(RegGetBool(HKEY_CURRENT_USER, kConfig, "Missing"));

    char buffer[2];
    DWORD size = sizeof buffer;
    EXPECT_FALSE(RegQueryData(HKEY_CURRENT_USER, kConfig, "S", buffer, &size));
    // Four letters and the terminator: the failed read leaves the needed size for a second try.
    EXPECT_EQ(size, 5u);
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, kConfig, "S"));
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, kConfig, "Missing"));
}

TEST_F(RegistryTest, DeletingValuesAndKeys)
{
    // The writer creates Software, Gone and Deeper on the way to the value.
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Gone\\Deeper", "V", 1), 0);
    HKEY deeper = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Gone\\Deeper", 0, 0, &deeper), 0);
    EXPECT_EQ(RegDeleteValueA(deeper, "V"), 0);
    EXPECT_EQ(RegDeleteValueA(deeper, "V"), 0); // absent is fine
    EXPECT_FALSE(RegValueExists(deeper, "", "V"));

    // Deleting "Gone" takes "Deeper" with it; the key need not be empty first.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Gone"), 0);
    // The held handle names a deleted key: answered, not followed.
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(deeper, "V", nullptr, &type, nullptr, nullptr), ERROR_CANTOPEN);
    EXPECT_EQ(RegSetValueExA(deeper, "V", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4),
              ERROR_CANTOPEN);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Gone"), ERROR_CANTOPEN);
    // A null handle with an empty path has its own error, not the ERROR_CANTOPEN of a missing key.
    EXPECT_EQ(RegDeleteKeyA(nullptr, ""), ERROR_REGISTRY_NO_PARENT);

    // The address is readable memory but no key of the store, so only the check against the
    // handed-out keys can turn it down.
    int local = 0;
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(&local), "V", nullptr, &type, nullptr, nullptr),
              ERROR_CANTOPEN);
    HKEY out = nullptr;
    EXPECT_EQ(RegCreateKeyExA(reinterpret_cast<HKEY>(&local), "X", 0, nullptr, 0, 0, nullptr, &out, nullptr),
              ERROR_CANTOPEN);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(&local)), 0);
}

TEST_F(RegistryTest, KeysOfTheFoundationCallsAreAccepted)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", &key), 0);
    // An opened key serves as the root, and the empty path means that key itself.
    EXPECT_EQ(RegWriteDWORD(key, "", "UseVBO", 1), 0);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, "Software\\Tevra\\Direct3D\\Config", "UseVBO"), 1u);
    EXPECT_EQ(RegResolveKey(HKEY_CURRENT_USER, CString("software\\tevra\\direct3d\\config")),
              static_cast<CRegistryKey*>(key));
}

TEST_F(RegistryTest, AStoreThatCannotBeLoadedAnswersNotFound)
{
    // Off before Close, so that closing writes nothing. From here each call finds no store and
    // cannot load one.
    GetSharedRegistry().SetSaveEnabled(false);
    GetSharedRegistry().Close(); // and no store path is configured for this program
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, 0, &key), ERROR_CANTOPEN);
    EXPECT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, kConfig, "D", 1), ERROR_CANTOPEN);
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, kConfig, "D"), 0u);
    // Saving with nothing loaded counts as success.
    EXPECT_EQ(RegSaveAndCloseAll(), 0);
    FSSpec spec;
    // Non-zero values, so the zeros checked below prove that the spec was cleared. name[0] is the
    // length byte, so 0 means an empty name.
    spec.vRefNum = 7;
    spec.name[0] = 3;
    RegGetStoreFileSpec(&spec);
    EXPECT_EQ(spec.vRefNum, 0);
    EXPECT_EQ(spec.name[0], 0);
    GetSharedRegistry().SetSaveEnabled(true);
}

// Returns the whole file, or an empty string when it cannot be opened, which makes the caller's
// search fail.
std::string FileText(const CFile& file)
{
    std::ifstream in(file.GetPath(kCFURLPOSIXPathStyle).GetUTF8());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(RegistryTest, SaveWritesTheFileAndHandlesSurviveIt)
{
    // Keeps a child from starting children of its own.
    if (std::getenv("PELLUM_REGISTRY_CHILD_HOME"))
        GTEST_SKIP() << "parent side only";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kConfig, 0, nullptr, 0, 0, nullptr, &key, nullptr), 0);
    ASSERT_EQ(RegWriteDWORD(key, "", "NumOpenFiles", 512), 0);
    EXPECT_EQ(RegSaveAndCloseAll(), 0);
    EXPECT_NE(FileText(GetSharedRegistry().GetFile()).find("NumOpenFiles"), std::string::npos);

    // The handle held across the save still works.
    ASSERT_EQ(RegWriteDWORD(key, "", "UseFileBuffering", 1), 0);
    EXPECT_EQ(RegSaveAndCloseAll(), 0);
    // Nothing changed since the last save; saving again still answers 0.
    EXPECT_EQ(RegSaveAndCloseAll(), 0);

    FSSpec spec;
    RegGetStoreFileSpec(&spec);
    EXPECT_EQ(CString(spec.name), CString("Registry.xml"));
    GetSettingsFolderSpec(&spec);
    EXPECT_EQ(CString(spec.name), CString("Pellum Tests"));

    // A fresh process reads the file back.
    setenv("PELLUM_REGISTRY_CHILD_HOME", home_.c_str(), 1);
    const std::filesystem::path log = home_ / "child.log";
    // The command runs in a shell, where /proc/self would name the shell, so the path carries this
    // process's id.
    const std::string command = "/proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=RegistryChild.ReadsTheSavedStore >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // Unset before the checks, so later tests in this process go back to their own folders.
    unsetenv("PELLUM_REGISTRY_CHILD_HOME");
    EXPECT_EQ(status, 0);
    const std::string output = ry::test::ReadFile(log);
    // Exit status 0 is not proof enough: a run whose test was skipped or not found can also end
    // with 0.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
}

using RegistryChild = RegistryTest;

// The alias gives this test a suite name of its own for the filter, with the same fixture.
TEST_F(RegistryChild, ReadsTheSavedStore)
{
    if (!std::getenv("PELLUM_REGISTRY_CHILD_HOME"))
        GTEST_SKIP() << "started by SaveWritesTheFileAndHandlesSurviveIt";
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, kConfig, "NumOpenFiles"), 512u);
    // Written through the held handle after the first save, so finding it proves that the later
    // save reached the file too.
    EXPECT_EQ(RegGetDWORD(HKEY_CURRENT_USER, kConfig, "UseFileBuffering"), 1u);
}

} // namespace
