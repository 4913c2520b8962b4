// The application bundle's own strings files: every text the options dialog,
// its panels, the alert table and the shell ask for is there, the version
// text is the bundle's version, and the build step and the reader refuse
// what is not well formed.
#include "host/cf/Bundle.h"
#include "host/cf/LocalizedStrings.h"
#include "host/events/EventLoop.h"
#include "host/ui/Dialogs.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/options/CStartupOptionsPanel.h"
#include "platform/media/options/OptionsTestSupport.h"
#include "platform/media/ui/Alerts.h"
#include "platform/media/ui/ResourceAlert.h"
#include "platform/shell/DisplaySettings.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Lookup {
    SInt32 list;
    SInt32 index;
    std::string text;
};

std::vector<Lookup>& Lookups()
{
    static std::vector<Lookup> lookups;
    return lookups;
}

void Record(SInt32 list, SInt32 index, const CString& text)
{
    Lookups().push_back({list, index, text.GetStdString(kCFStringEncodingUTF8)});
}

// Answers every alert with its default button and keeps what it showed.
void AnswerAlerts(host::events::TimerId, void* data)
{
    auto* shown = static_cast<std::vector<host::ui::ShownAlert>*>(data);
    host::ui::ShownAlert alert;
    if (host::ui::GetShownAlert(&alert)) {
        shown->push_back(alert);
        host::ui::PressShownAlertButton(1);
    }
}

// The shell over the real application bundle, every GetIndexedString recorded.
class BundleStrings : public ry::test::OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        game_.reset();
        host::fs::SetProcessBundlePath(RY_GAME_BUNDLE);
        host::rsrc::ResetResourceChain();
        host::rsrc::SetMainBundleResourcesFolder(RY_GAME_BUNDLE "/Contents/Resources");
        ASSERT_GT(host::rsrc::OpenMainBundleResourceMap(), 0);
        host::cf::FlushLocalizedStrings();
        CDisplayManager::SetStringLookup(nullptr);
        ASSERT_EQ(CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 1008, kDisplayModeTextIndices), 0);
        Lookups().clear();
        SetIndexedStringObserver(Record);
        game_ = std::make_unique<CKUBODovanBrenikGame>();
    }
    void TearDown() override
    {
        SetIndexedStringObserver(nullptr);
        OptionsTest::TearDown();
        host::cf::FlushLocalizedStrings();
    }
};

TEST_F(BundleStrings, EveryTextTheDialogTheAlertsAndTheShellAskForIsThere)
{
    // The dialog as the shell builds it, with the panels it adds only on
    // request, so that every panel's texts are asked for.
    std::unique_ptr<COptionsDialog> built(game_->BuildOptionsDialog());
    auto* dialog = dynamic_cast<CGameOptionsDialog*>(built.get());
    ASSERT_NE(dialog, nullptr);
    dialog->AddDisplayPanel(nullptr, nullptr);
    dialog->AddStartupPanel();
    dialog->AddDebugPanel();
    dialog->AddTestingPanel();
    for (COptionsPanel* panel : dialog->GetPanels())
        EXPECT_FALSE(panel->GetValueText().IsEmpty()) << "a tab without a title";
    for (const UInt64 then : {UInt64(0), UInt64(1000), UInt64(1000 + 3 * 86400)})
        EXPECT_FALSE(DescribeLastCheck(1000 + 3 * 86400, then).IsEmpty());
    EXPECT_FALSE(CDisplayManager::DescribeMode(1024, 768, 32, 60u << 8 | 1u << 24).IsEmpty());
    EXPECT_FALSE(CDisplayManager::DescribeMode(0, 0, 16, 0).IsEmpty());
    built.reset();

    // The shell's own texts.
    EXPECT_EQ(game_->GetVersionTitle(), CString("KUBO Dovan Brenik v" RY_BUNDLE_VERSION));
    for (const CString& name : game_->GetLanguageList())
        EXPECT_FALSE(name.IsEmpty());
    EXPECT_EQ(game_->GetLanguageId(CString("en")), 0);
    EXPECT_EQ(game_->GetLanguageDisplayName(0), CString("English"));

    // Every alert of the framework's table, as the alert preview shows them.
    std::vector<host::ui::ShownAlert> shown;
    host::events::TimerId timer = 0;
    ASSERT_EQ(host::events::InstallTimer(0.02, 0.02, AnswerAlerts, &shown, &timer), noErr);
    const SInt16 table = SInt16(game_->GetIntProperty(FourCharCodeOf("erst")));
    PreviewResourceAlerts(table);
    host::events::RemoveTimer(timer);
    AlertTableEntry entry{};
    SInt16 count = 0;
    while (ReadAlertEntry(table, SInt16(count + 1), &entry))
        ++count;
    EXPECT_GE(count, 36);
    EXPECT_EQ(shown.size(), size_t(count));
    for (const host::ui::ShownAlert& alert : shown) {
        EXPECT_FALSE(alert.message.empty());
        EXPECT_FALSE(alert.explanation.empty()) << alert.message;
        EXPECT_FALSE(alert.buttons[0].empty()) << alert.message;
    }

    // Whatever was asked for reads as text.
    std::set<std::pair<SInt32, SInt32>> asked;
    for (const Lookup& lookup : Lookups()) {
        asked.insert({lookup.list, lookup.index});
        EXPECT_FALSE(lookup.text.empty()) << "list " << lookup.list << " index " << lookup.index;
        EXPECT_NE(lookup.text, "notfound") << "list " << lookup.list << " index " << lookup.index;
    }
    // The walk reached the dialog, the panels, the mode names and the alerts.
    for (const auto& pair : std::vector<std::pair<SInt32, SInt32>>{
             {1008, 25}, {1008, 26}, {1008, 31}, {1008, 3}, {1008, 23}, {1008, 16}, {1011, 1}, {1008, 46},
             {1004, 203}, {1000, 1}, {1007, 1}})
        EXPECT_TRUE(asked.count(pair)) << pair.first << " " << pair.second;
}

TEST_F(BundleStrings, TheVersionTextIsTheBundlesOwnVersion)
{
    const auto bundle = host::cf::Bundle::Create(RY_GAME_BUNDLE);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetInfoString("CFBundleShortVersionString"), RY_BUNDLE_VERSION);
    EXPECT_EQ(GetIndexedString(kStringsVersion, 1), CString(RY_BUNDLE_VERSION));
    EXPECT_EQ(GetIndexedString(kStringsVersion, 2), CString("Version " RY_BUNDLE_VERSION));
    // The about box's version comes from the resource file's 'vers'.
    EXPECT_EQ(game_->GetShortVersionString(), CString(RY_BUNDLE_VERSION));
}

TEST_F(BundleStrings, EveryTableOfTheSourcesIsInTheBundleWhole)
{
    size_t tables = 0;
    for (const auto& source : fs::directory_iterator(RY_GAME_STRINGS_SOURCES)) {
        const fs::path made = fs::path(RY_GAME_BUNDLE) / "Contents/Resources/en.lproj" /
                              (source.path().stem().string() + ".strings");
        const std::string bytes = ry::test::ReadFile(made);
        host::cf::StringTable table;
        std::string error;
        ASSERT_TRUE(host::cf::ParseStringsFile(bytes.data(), bytes.size(), table, &error)) << made << ": " << error;
        // One entry a source line that is not blank or a comment.
        size_t entries = 0;
        std::istringstream lines(ry::test::ReadFile(source.path()));
        for (std::string line; std::getline(lines, line);) {
            const size_t first = line.find_first_not_of(" \t");
            entries += first != std::string::npos && line[first] != '#';
        }
        EXPECT_EQ(table.size(), entries) << made;
        ++tables;
    }
    EXPECT_GE(tables, 9u);
}

// Runs the build step's tool on a source; its exit status.
int MakeStrings(const fs::path& source, const fs::path& output)
{
    const std::string command = "'" RY_STRINGSC "' -D VERSION=2.5 '" + source.string() + "' '" + output.string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StringsSources, TheBuildStepRefusesWhatIsNotOneKeyedEntryALine)
{
    ry::test::TempDir folder;
    const fs::path source = folder / "Table.txt";
    const fs::path output = folder / "Table.strings";
    struct Case {
        const char* text;
        const char* why;
    };
    for (const Case& c : {Case{"= Play\n", "no key"}, Case{"Play\n", "no '='"}, Case{"x1 = Play\n", "not decimal"},
                          Case{"1 = Play\n1 = Quit\n", "a key twice"}, Case{"1 =\n", "no text"},
                          Case{"1 = a\\qb\n", "an unknown escape"}, Case{"1 = @NAME@\n", "an unknown name"},
                          Case{"1 = \xC3(\n", "bad UTF-8"}, Case{"1 = \xE2\x82\n", "UTF-8 cut short"}}) {
        ry::test::WriteFile(source, c.text);
        fs::remove(output);
        EXPECT_NE(MakeStrings(source, output), 0) << c.why;
        EXPECT_FALSE(fs::exists(output)) << c.why;
    }

    ry::test::WriteFile(source, "# a comment\n\n 7 =  Say \"hi\" \\\\ to %s@example.invalid\\n v@VERSION@ \n"
                                "12 = Caf\xC3\xA9\n");
    ASSERT_EQ(MakeStrings(source, output), 0);
    const std::string bytes = ry::test::ReadFile(output);
    host::cf::StringTable table;
    ASSERT_TRUE(host::cf::ParseStringsFile(bytes.data(), bytes.size(), table));
    EXPECT_EQ(table, (host::cf::StringTable{{"7", "Say \"hi\" \\ to %s@example.invalid\n v2.5"}, {"12", "Caf\xC3\xA9"}}));
}

TEST_F(BundleStrings, ABrokenStringsFileIsRefusedWholeAndTheLookupFallsBack)
{
    // A bundle of its own whose "Startup" table is cut short and whose
    // "Debug" table is not UTF-8; the resource file has a 'STR#' 1008.
    const fs::path bundle = install_ / "Broken.app";
    const fs::path resources = bundle / "Contents" / "Resources";
    fs::create_directories(bundle / "Contents" / "MacOS");
    ry::test::WriteFile(resources / "en.lproj" / "Startup.strings", "\"1\" = \"Display\";\n\"2\" = \"Play on");
    ry::test::WriteFile(resources / "en.lproj" / "Debug.strings", "\"1\" = \"Blank \xFF screens\";\n");
    host::rsrc::ResourceWriter writer;
    writer.Add(host::rsrc::MakeType("STR#"), 1008, host::rsrc::MakeStringList({"From the resource"}));
    ASSERT_TRUE(writer.WriteTo((resources / "Game.rsrc").string()));
    host::fs::SetProcessBundlePath(bundle.string());
    host::rsrc::ResetResourceChain();
    host::rsrc::SetMainBundleResourcesFolder(resources.string());
    host::cf::FlushLocalizedStrings();

    CDebugLog* log = CDebugLog::GetInstance();
    const UInt32 outputs = log->GetOutputs();
    log->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    const CString first = GetIndexedString(kStringsStartup, 1);
    const CString debug = GetIndexedString(kStringsDebug, 1);
    std::fflush(stderr);
    const std::string logged = testing::internal::GetCapturedStderr();
    log->SetOutputs(outputs);

    EXPECT_EQ(first, CString("From the resource")); // not the first half of the cut file
    EXPECT_TRUE(debug.IsEmpty());
    EXPECT_NE(logged.find("Startup.strings refused"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Debug.strings refused"), std::string::npos) << logged;
}

} // namespace
