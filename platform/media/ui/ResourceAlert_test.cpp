/*
 * Runs alerts from tables built in memory and checks their texts, their buttons and the returned
 * item. ShowResourceAlert blocks while its alert is open, so a repeating timer installed by the
 * fixture plays the user: Respond records the open alert in the shared Responder and presses the
 * chosen button. Each test then compares what the responder has seen. A test that needs another
 * button sets it before showing the alert.
 */
#include "platform/media/ui/Alerts.h"
#include "platform/media/ui/ResourceAlert.h"

#include "host/rsrc/ResourceFile.h"
#include "host/ui/Dialogs.h"
#include "host/ui/Toolkit.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace host::ui;
namespace ev = host::events;

namespace {

// The count is passed separately from the entries so that a table can claim more than it holds.
std::vector<uint8_t> Table(const std::vector<std::vector<SInt16>>& entries, SInt16 count)
{
    std::vector<uint8_t> bytes;
    auto put = [&](SInt16 v) {
        bytes.push_back(uint8_t(UInt16(v) >> 8));
        bytes.push_back(uint8_t(UInt16(v)));
    };
    put(count);
    for (const auto& entry : entries)
        for (SInt16 field : entry)
            put(field);
    return bytes;
}

// Presses one button of each alert that appears and keeps what it showed.
struct Responder {
    SInt16 button = 1;
    std::vector<ShownAlert> seen;
};

void Respond(ev::TimerId, void* data)
{
    auto* responder = static_cast<Responder*>(data);
    ShownAlert shown;
    // Ticks that find no alert open do nothing, so the timer can run for the whole test.
    if (GetShownAlert(&shown)) {
        responder->seen.push_back(shown);
        PressShownAlertButton(responder->button);
    }
}

class AlertTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureDisplay());
        ASSERT_TRUE(InitToolkit());
        host::rsrc::ResetResourceChain();
        host::rsrc::ResourceWriter writer;
        writer.Add(host::rsrc::MakeType("STR#"), 500,
                   host::rsrc::MakeStringList({"File %s is damaged", "Copy %s to %s", "Use the disc", "Retry",
                                               "Quit", "Help", "https://example.invalid/help"}));
        // type, message, explanation, default, cancel, other, help address
        writer.Add(host::rsrc::MakeType("Err#"), 128,
                   Table({{0, 500, 1, 500, 3, 500, 4, 500, 5, 0, 0, 0, 0},
                          {2, 500, 2, 500, 2, 500, -1, 0, 0, 500, 6, 500, 7}},
                         2));
        // Says three entries but holds one.
        writer.Add(host::rsrc::MakeType("Err#"), 129, Table({{0, 500, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 3));
        // A single byte is too short for the two-byte count.
        writer.Add(host::rsrc::MakeType("Err#"), 130, std::vector<uint8_t>{0});
        int error = 0;
        auto file = host::rsrc::ResourceFile::Parse(writer.Build(), &error);
        ASSERT_NE(file, nullptr);
        ASSERT_GT(host::rsrc::AddResourceFile(std::move(file)), 0);
        // Nothing an earlier test showed may reach this test's responder:
        // answer what is still open and let the toolkit settle first.
        for (int i = 0; i < 500 && GetShownAlert(nullptr); ++i) {
            PressShownAlertButton(1);
            RunToolkitFor(0.01);
        }
        ASSERT_FALSE(GetShownAlert(nullptr));
        PumpToolkit();
        // Installed last, so that the alerts answered in the loop above are not recorded. It must
        // be running before a test shows an alert, or nothing would end the modal call.
        ASSERT_EQ(ev::InstallTimer(0.02, 0.02, Respond, &responder, &timer), noErr);
    }
    void TearDown() override
    {
        // The timer holds a pointer to the responder member, so it is removed before the fixture
        // goes away.
        ev::RemoveTimer(timer);
        host::rsrc::ResetResourceChain();
    }

    Responder responder;
    ev::TimerId timer = 0;
};

TEST_F(AlertTest, PlaceholdersTakeTheArgumentsInOrder)
{
    // The message has one placeholder, so "unused" is dropped, and the explanation has none for
    // "x".
    SInt16 item = ShowResourceAlert(128, 1, {"a.dat", "unused"}, {"x"});
    EXPECT_EQ(item, 1);
    ASSERT_EQ(responder.seen.size(), 1u);
    EXPECT_EQ(responder.seen[0].message, "File a.dat is damaged");
    EXPECT_EQ(responder.seen[0].explanation, "Use the disc");
    EXPECT_EQ(responder.seen[0].buttons, (std::vector<std::string>{"Retry", "Quit", ""}));

    responder.seen.clear();
    EXPECT_EQ(ShowResourceAlert(128, 2, {"%s"}, {"one"}), 1);
    ASSERT_EQ(responder.seen.size(), 1u);
    // The argument's own "%s" is not filled again; the second stays.
    EXPECT_EQ(responder.seen[0].message, "Copy %s to %s");
    EXPECT_EQ(responder.seen[0].explanation, "Copy one to %s");
    // Default index -1: the standard text.
    EXPECT_EQ(responder.seen[0].buttons, (std::vector<std::string>{"OK", "", "Help"}));
}

TEST_F(AlertTest, TheOtherButtonOpensTheHelpAddress)
{
    ry::test::TempDir folder;
    const auto opened = folder / "opened.txt";
    ry::test::WriteFile(folder / "xdg-open", "#!/bin/sh\necho \"$1\" > " + opened.string() + "\n");
    chmod((folder / "xdg-open").c_str(), 0755);
    ry::test::ScopedEnv path("PATH", folder.path().string() + ":/usr/bin:/bin");
    responder.button = 3;
    EXPECT_EQ(ShowResourceAlert(128, 2, {}, {}), 3);
    // The script runs in a process of its own, so its output may come after the alert has
    // returned; the loop gives it up to 200 short turns.
    for (int i = 0; i < 200 && ry::test::ReadFile(opened).empty(); ++i)
        RunToolkitFor(0.01);
    EXPECT_EQ(ry::test::ReadFile(opened), "https://example.invalid/help\n");
}

TEST_F(AlertTest, BadTablesAndIndicesShowNothing)
{
    struct Case {
        SInt16 table;
        SInt16 index;
    };
    // Table 128 has two entries, so 0, 3 and -1 are out of range. Table 129 claims three but has 2
    // + 26 = 28 bytes, while entry 2 needs 54 and entry 3 needs 80. Table 130 has no full count
    // and 131 was not added.
    for (const Case& c : {Case{128, 0}, Case{128, 3}, Case{128, -1}, Case{129, 2}, Case{129, 3}, Case{130, 1},
                          Case{131, 1}}) {
        EXPECT_EQ(ShowResourceAlert(c.table, c.index, {}, {}), 0) << c.table << " " << c.index;
        AlertTableEntry entry{};
        EXPECT_FALSE(ReadAlertEntry(c.table, c.index, &entry));
    }
    EXPECT_TRUE(responder.seen.empty());
    AlertTableEntry entry{};
    // Entry 1 of the same table ends exactly at byte 28, so it is still readable in spite of the
    // wrong count.
    ASSERT_TRUE(ReadAlertEntry(129, 1, &entry));
    EXPECT_EQ(entry.messageList, 500);
}

// The placeholder numbers start again at 1 for each text, which tells major parameters from minor
// ones. The responder closes the alerts one after the other, so both are recorded by the time the
// call returns.
TEST_F(AlertTest, ThePreviewShowsEveryEntryWithVisiblePlaceholders)
{
    PreviewResourceAlerts(128);
    ASSERT_EQ(responder.seen.size(), 2u);
    EXPECT_EQ(responder.seen[0].message, "File <<MAJOR 1>> is damaged");
    EXPECT_EQ(responder.seen[1].message, "Copy <<MAJOR 1>> to <<MAJOR 2>>");
    EXPECT_EQ(responder.seen[1].explanation, "Copy <<MINOR 1>> to <<MINOR 2>>");
    responder.seen.clear();
    PreviewResourceAlerts(131); // missing
    TestAlertTable(130);        // too short for a count
    EXPECT_TRUE(responder.seen.empty());
}

} // namespace
