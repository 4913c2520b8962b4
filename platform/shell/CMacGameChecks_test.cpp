// Requirement checks and permission repair, with the alerts recorded and
// answered by script and the administrator authorisation replaced.
#include "platform/shell/GameTestSupport.h"

#include "host/fs/Volumes.h"
#include "host/system/Authorization.h"
#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "host/system/Gestalt.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/media/ui/ResourceAlert.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// One recorded call of ShowResourceAlert. Only the first major and the first minor string are
// kept, as UTF-8, and a missing one is stored as empty text, so the tests can compare with plain
// literals.
struct Alert {
    SInt16 table;
    SInt16 index;
    std::string major;
    std::string minor;
};
// Shared by the replaced ShowResourceAlert and the tests. Nothing clears these at the end of a
// test, so a test that counts alerts must construct an AlertScript first.
std::vector<Alert> gAlerts;
std::deque<SInt16> gButtons;

// Answers every alert with the next scripted button (1 when none is left).
struct AlertScript {
    // The constructor does all the work and the object itself holds no state. The loops build a
    // new one in each round, so the alert count starts from zero for each case.
    explicit AlertScript(std::deque<SInt16> buttons)
    {
        gAlerts.clear();
        gButtons = std::move(buttons);
    }
};

} // namespace

// Takes the place of the real dialog, so the code under test gets its answer at once and never
// waits for a user. The call is recorded before the button is chosen.
SInt16 ShowResourceAlert(SInt16 tableId, SInt16 index, const std::vector<CString>& major,
                         const std::vector<CString>& minor)
{
    gAlerts.push_back({tableId, index, major.empty() ? "" : major[0].GetStdString(kCFStringEncodingUTF8),
                       minor.empty() ? "" : minor[0].GetStdString(kCFStringEncodingUTF8)});
    // Reading the front of an empty deque is undefined, so this test has to come first. With the
    // script {2, 1} the calls return 2, then 1, then 1 from here on.
    if (gButtons.empty())
        return 1;
    const SInt16 button = gButtons.front();
    gButtons.pop_front();
    return button;
}

namespace {

// The product's game with its integer properties and repair list under the control of the test.
// Properties that a test does not set keep the product's own values.
class CheckGame : public CKUBODovanBrenikGame {
public:
    std::map<UInt32, SInt32> ints;
    // A map visits its entries in key order, not in the order written in a test. Scripted buttons
    // therefore have to be matched to the sorted names.
    std::map<CString, CString> repairs;
    bool listRepairs = false;
    SInt32 GetIntProperty(UInt32 code) override
    {
        // Uses find because operator[] would insert a zero for an unknown code, and the next query
        // would then return that zero in place of the product's value.
        auto it = ints.find(code);
        return it != ints.end() ? it->second : CKUBODovanBrenikGame::GetIntProperty(code);
    }
    bool PermissionRepairHook(std::map<CString, CString>& items) override
    {
        // Overwrites whatever the caller passed in, even when listRepairs is false. The return
        // value is set separately, so a test has to set both members to offer items.
        items = repairs;
        return listRepairs;
    }
};

class ChecksTest : public ry::test::GameTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The argument list is then saved before SetArguments
        // replaces it, so that TearDown can put back the original.
        GameTest::SetUp();
        saved_ = GetCommandLineArguments();
        SetArguments({"Game"});
    }
    void TearDown() override
    {
        // The argument list and the registered authorisation functions outlive the fixture, so
        // both are reset here, or the next test would inherit them.
        GetCommandLineArguments() = saved_;
        host::system::RegisterAuthorizationStandIns();
        // Leave nothing read-only for the temporary folder's removal.
        std::error_code error;
        // With the error_code overload a folder that cannot be opened gives an end iterator and
        // the loop is skipped. This must run before the base TearDown.
        for (auto& entry : std::filesystem::recursive_directory_iterator(data_, error))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        GameTest::TearDown();
    }
    void SetArguments(std::initializer_list<const char*> arguments)
    {
        // Bound by reference, so the edit changes the list that the game's checks query. Without
        // Clear the switches of an earlier case would stay in force.
        CArgumentList& list = GetCommandLineArguments();
        list.Clear();
        for (const char* argument : arguments)
            list.Add(CString(argument));
    }
    // A file below the data folder, made read-only when asked.
    std::filesystem::path MakeItem(const std::string& name, bool readOnly)
    {
        const std::filesystem::path path = data_ / name;
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before its write permission is taken away.
        std::ofstream(path) << "data";
        // Removes the write bits of owner, group and others and leaves the rest: a file with mode
        // 0644 ends as 0444.
        if (readOnly)
            std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                   std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        return path;
    }
    void UseDataFolderAsRoot()
    {
        // The root is set in colon-separated HFS form, converted from the POSIX path. Repair keys
        // such as "First.dat" are then resolved below the data folder.
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(data_.string()).c_str(), -1, kCFStringEncodingUTF8),
                                    true, 0);
    }
    static bool Writable(const std::filesystem::path& path) { return access(path.c_str(), W_OK) == 0; }
    // The superuser writes everything: no item can be read-only for it.
    static bool RunAsSuperuser() { return geteuid() == 0; }

    CArgumentList saved_;
};

// An authorisation that grants and runs the tool's one job itself.
namespace granting {
int32_t Create(const host::system::AuthorizationRights*, const host::system::AuthorizationEnvironment*,
               host::system::AuthorizationFlags, host::system::AuthorizationRef* reference)
{
    // Only the address matters: it gives a non-null reference that stays valid for the whole run.
    // The other functions in this namespace ignore it.
    static int token;
    *reference = reinterpret_cast<host::system::AuthorizationRef>(&token);
    return 0;
}
int32_t CopyRights(host::system::AuthorizationRef, const host::system::AuthorizationRights* rights,
                   const host::system::AuthorizationEnvironment*, host::system::AuthorizationFlags flags,
                   host::system::AuthorizationRights**)
{
    // Grants only a request for exactly this one right with these flags. Any other request gets an
    // error, so a change in how the rights are asked for shows up as a failed repair.
    const bool expected = rights && rights->count == 1 && std::string(rights->items[0].name) == "system.privilege.admin" &&
                          rights->items[0].valueLength == 10 && flags == 0x13;
    return expected ? 0 : -60005;
}
// Holds the command line of the latest Execute call only, since each call starts the list again
// with the tool's path.
std::vector<std::string> gArguments;
int32_t Execute(host::system::AuthorizationRef, const char* tool, host::system::AuthorizationFlags, char* const* arguments,
                FILE**)
{
    gArguments.assign({tool});
    // The argument array has no count and ends with a null pointer, as with argv.
    for (char* const* a = arguments; *a; ++a)
        gArguments.push_back(*a);
    // Takes the last argument as the item's path and adds the owner's write bit directly, without
    // reading the mode argument. The command must therefore end with the path.
    std::filesystem::permissions(gArguments.back(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return 0;
}
int32_t Free(host::system::AuthorizationRef, host::system::AuthorizationFlags)
{
    return 0;
}
// The functions are registered under their names as a generic pointer type. The compiler cannot
// check them against the caller, so their signatures must match what the caller casts back to.
void Install()
{
    using host::system::FrameworkFunction;
    host::system::RegisterFrameworkFunction("Security.framework", "AuthorizationCreate",
                                            reinterpret_cast<FrameworkFunction>(&Create));
    host::system::RegisterFrameworkFunction("Security.framework", "AuthorizationCopyRights",
                                            reinterpret_cast<FrameworkFunction>(&CopyRights));
    host::system::RegisterFrameworkFunction("Security.framework", "AuthorizationExecuteWithPrivileges",
                                            reinterpret_cast<FrameworkFunction>(&Execute));
    host::system::RegisterFrameworkFunction("Security.framework", "AuthorizationFree",
                                            reinterpret_cast<FrameworkFunction>(&Free));
}
} // namespace granting

} // namespace

// Codes up to 999 are used as the index in table 1000, while larger ones go to table 0 with 1000
// taken off, so 1005 gives index 5. Version text drops a last zero: 0x1064 reads "10.6.4", but
// 0x0310 reads "3.1" and 0x0300 reads "3.0".
TEST_F(ChecksTest, CheckMinimumShowsTheRequirementAndPicksTheTable)
{
    struct Case {
        UInt32 actual, required;
        SInt32 code;
        bool asVersion;
        bool met;
        SInt16 table, index;
        const char* minor;
    } cases[] = {
        {0x1058, 0x1064, 3, true, false, 1000, 3, "10.6.4"},
        {0x0200, 0x0300, 6, true, false, 1000, 6, "3.0"},
        {0x0200, 0x0310, 6, true, false, 1000, 6, "3.1"},
        {5, 0, 3, true, true, 0, 0, ""},
        {0x1064, 0x1064, 3, true, true, 0, 0, ""},
        {0xFFFFFFFF, 0x80000000, 3, false, true, 0, 0, ""},
        {1, 2, 1005, false, false, 0, 5, ""},
    };
    for (const Case& c : cases) {
        AlertScript script({});
        CheckGame game;
        game.ints[FourCharCodeOf("gert")] = 0;
        EXPECT_EQ(game.CheckMinimum(c.actual, c.required, c.code, c.asVersion), c.met) << c.required;
        if (c.met) {
            EXPECT_TRUE(gAlerts.empty()) << c.required;
            continue;
        }
        // An ASSERT ends the test here when no alert came, so the lines below never index an empty
        // vector.
        ASSERT_EQ(gAlerts.size(), 1u) << c.required;
        EXPECT_EQ(gAlerts[0].table, c.code > 999 ? 0 : 1000) << c.required;
        EXPECT_EQ(gAlerts[0].index, c.index) << c.required;
        EXPECT_EQ(gAlerts[0].major, "");
        EXPECT_EQ(gAlerts[0].minor, c.minor) << c.required;
    }
}

// The processor requirement is set so high that it fails, while the zero requirements are met by
// any machine. Alert 29 must therefore still appear with only -nomemcheck given, and go away once
// -nocpucheck is present.
TEST_F(ChecksTest, EachCommandLineSwitchSkipsOnlyItsOwnCheck)
{
    struct Case {
        std::initializer_list<const char*> arguments;
        OSStatus status;
        SInt16 alert; // 0 for none
    } cases[] = {
        {{"Game"}, kStartupRefused, 29},
        {{"Game", "-nomemcheck"}, kStartupRefused, 29},
        {{"Game", "-nocpucheck", "-nomemcheck"}, noErr, 0},
    };
    for (const Case& c : cases) {
        SetArguments(c.arguments);
        AlertScript script({});
        CheckGame game;
        game.ints[FourCharCodeOf("rosx")] = 0;
        game.ints[FourCharCodeOf("rqtm")] = 0;
        game.ints[FourCharCodeOf("cpum")] = 0x7FFFFFFF;
        game.ints[FourCharCodeOf("pram")] = 0;
        EXPECT_EQ(game.CheckSystem(), c.status);
        if (c.alert == 0) {
            EXPECT_TRUE(gAlerts.empty());
            continue;
        }
        ASSERT_EQ(gAlerts.size(), 1u);
        EXPECT_EQ(gAlerts[0].index, c.alert);
        EXPECT_EQ(gAlerts[0].minor, "2147483647");
    }
}

TEST_F(ChecksTest, TooLittleMemoryStopsUnlessSkipped)
{
    // Memory needs a machine smaller than the requirement: the largest
    // requirement the property can hold is just below 2 GiB.
    if (host::system::PhysicalMemoryBytes() >= 0x7FF00000u)
        GTEST_SKIP() << "this machine has more memory than any requirement";
    AlertScript script({});
    CheckGame game;
    game.ints[FourCharCodeOf("rosx")] = 0;
    game.ints[FourCharCodeOf("rqtm")] = 0;
    game.ints[FourCharCodeOf("cpum")] = 0;
    // This is 2047 times 1048576 bytes, which is why the alert below is expected to show "2047":
    // the requirement is given in bytes but shown in megabytes.
    game.ints[FourCharCodeOf("pram")] = 0x7FF00000;
    EXPECT_EQ(game.CheckSystem(), kStartupRefused);
    ASSERT_EQ(gAlerts.size(), 1u);
    EXPECT_EQ(gAlerts[0].index, 30);
    EXPECT_EQ(gAlerts[0].minor, "2047");
    SetArguments({"Game", "-nomemcheck"});
    // The same game object now passes, which shows that the switch is looked up on each call and
    // not remembered from the first one.
    EXPECT_EQ(game.CheckSystem(), noErr);
}

TEST_F(ChecksTest, DecliningOneItemAndRepairingTheOtherGivesUserCancelled)
{
    if (RunAsSuperuser())
        GTEST_SKIP() << "read-only items need an ordinary user";
    UseDataFolderAsRoot();
    granting::Install();
    const auto first = MakeItem("First.dat", true);
    const auto second = MakeItem("Second.dat", true);
    MakeItem("Writable.dat", false);
    // Button 2 declines First.dat and button 1 accepts Second.dat. One declined item is enough for
    // kStartupQuit, although the other one is repaired.
    AlertScript script({2, 1});
    CheckGame game;
    game.listRepairs = true;
    game.repairs = {{CString("First.dat"), CString("u+w")},
                    {CString("Missing.dat"), CString("u+w")},
                    {CString("Second.dat"), CString("u+w")},
                    {CString("Writable.dat"), CString("u+w")}};
    EXPECT_EQ(game.RepairPermissions(), kStartupQuit);
    // One alert per read-only item; none for the missing or writable ones.
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].index, 33);
    EXPECT_EQ(gAlerts[0].major, "AppFolder:First.dat");
    EXPECT_EQ(gAlerts[1].major, "AppFolder:Second.dat");
    EXPECT_FALSE(Writable(first));
    EXPECT_TRUE(Writable(second));
    // The tool must receive the item's POSIX path, although the alert shows it with colons.
    EXPECT_EQ(granting::gArguments, (std::vector<std::string>{"/bin/chmod", "-R", "u+w", second.string()}));
}

TEST_F(ChecksTest, WithoutAdministratorRightsEachItemFailsAndNothingRuns)
{
    if (RunAsSuperuser())
        GTEST_SKIP() << "read-only items need an ordinary user";
    UseDataFolderAsRoot();
    // Registered here as well as in TearDown, so the test does not depend on which test ran before
    // it.
    host::system::RegisterAuthorizationStandIns();
    const auto first = MakeItem("First.dat", true);
    const auto second = MakeItem("Second.dat", true);
    // With no buttons scripted each alert is answered with 1, so both repairs are agreed to and
    // the failure comes from the authorisation alone.
    AlertScript script({});
    CheckGame game;
    game.listRepairs = true;
    game.repairs = {{CString("First.dat"), CString("u+w")}, {CString("Second.dat"), CString("u+w")},
                    {CString(":First.dat"), CString("u+w")}, {CString("..:Install"), CString("u+w")}};
    EXPECT_EQ(game.RepairPermissions(), -54);
    // Paths that climb out of the root are never offered.
    ASSERT_EQ(gAlerts.size(), 2u);
    EXPECT_EQ(gAlerts[0].index, 33);
    EXPECT_EQ(gAlerts[1].index, 33);
    EXPECT_FALSE(Writable(first));
    EXPECT_FALSE(Writable(second));
}

TEST_F(ChecksTest, TheSwitchAndTheEmptyProductListSkipTheStep)
{
    UseDataFolderAsRoot();
    MakeItem("First.dat", true);
    AlertScript script({});
    {
        CheckGame game;
        game.listRepairs = true;
        game.repairs = {{CString("First.dat"), CString("u+w")}};
        SetArguments({"Game", "-nopermischeck"});
        EXPECT_EQ(game.RepairPermissions(), noErr);
    }
    // The switch has to go before the second half, or it would skip the step there too and the
    // product's own list would not be tried.
    SetArguments({"Game"});
    CKUBODovanBrenikGame product;
    EXPECT_EQ(product.RepairPermissions(), noErr);
    EXPECT_TRUE(gAlerts.empty());
}

namespace {

class BlacklistGame : public CheckGame {
public:
    std::vector<RendererBlacklistEntry> blacklist;
    void DisplayCheckHook(std::vector<RendererBlacklistEntry>& list) override { list = blacklist; }
};

} // namespace

TEST_F(ChecksTest, ABlacklistEntryWithoutBoundsMatchesEverySystem)
{
    const CDisplayRef display = GetCurrentDisplay();
    // Taken from the current display, so the matching rows work with whatever renderer the machine
    // has.
    const UInt32 renderer = GetRendererID(display);
    struct Case {
        UInt32 id, lowest, highest;
        SInt16 button;
        OSStatus status;
        size_t alerts;
    } cases[] = {
        {renderer, 0xFFFFFFFF, 0xFFFFFFFF, 3, kStartupRefused, 1},
        {renderer, 0xFFFFFFFF, 0xFFFFFFFF, 1, noErr, 1},
        {renderer, 0x1000, 0x1068, 3, kStartupRefused, 1},
        {renderer, 0x1070, 0xFFFFFFFF, 3, noErr, 0},
        {renderer, 0xFFFFFFFF, 0x1050, 3, noErr, 0},
        {renderer + 1, 0xFFFFFFFF, 0xFFFFFFFF, 3, noErr, 0},
    };
    for (const Case& c : cases) {
        AlertScript script({c.button});
        BlacklistGame game;
        game.blacklist = {{c.id, c.lowest, c.highest}};
        EXPECT_EQ(game.CheckDisplayExtra(display), c.status) << c.lowest << " " << c.highest;
        ASSERT_EQ(gAlerts.size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(gAlerts[0].index, 28);
        }
    }
    BlacklistGame empty;
    EXPECT_EQ(empty.CheckDisplayExtra(display), noErr);
}

TEST_F(ChecksTest, ACardChangeForgetsTheBufferSettingAndTheWindowColourIsWritten)
{
    const char* direct3D = "Software\\Tevra\\Direct3D\\Config";
    // Seeds the buffer setting together with a card identity that cannot match the real one, so
    // the first check sees a changed card.
    RegWriteBool(HKEY_CURRENT_USER, direct3D, "UseVBO", true);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "CardVendorID", 0xFFFF);
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKey(), "CardDeviceID", 0xFFFF);
    RegWriteString(HKEY_CURRENT_USER, SetupKey(), "CardRenderer", CString("Some Other Renderer"));
    SetArguments({"Game", "-novramcheck"});
    AlertScript script({});
    CheckGame game;
    // The qualified name bypasses virtual dispatch, so CMacGame's own version runs even if a
    // derived class overrides it.
    game.CMacGame::CheckDisplaySetup();
    EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, direct3D, "UseVBO"));
    EXPECT_NE(RegGetDWORD(HKEY_CURRENT_USER, SetupKey(), "CardVendorID"), 0xFFFFu);
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "InitialWindowBackgroundColor"));

    // Unchanged since: the setting stays.
    RegWriteBool(HKEY_CURRENT_USER, direct3D, "UseVBO", true);
    // The first run stored the real card's identity, so this one finds no change and must leave
    // the setting written just above.
    game.CMacGame::CheckDisplaySetup();
    EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, direct3D, "UseVBO"));
}
