// The options-dialog step with a scripted dialog: when it runs, what a
// cancel stops, and the display record it leaves.
#include "platform/shell/GameTestSupport.h"

#include "platform/media/display/DisplayManager.h"
#include "platform/media/ui/COptionsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Hands back the scripted answer at once, so the code after the dialog runs without a user; false
// plays the part of a cancel.
class ScriptedDialog : public COptionsDialog {
public:
    explicit ScriptedDialog(bool answer) : answer_(answer) {}
    bool RunDialog() override { return answer_; }

private:
    bool answer_;
};

class DialogGame : public CKUBODovanBrenikGame {
public:
    // Set this before the options step runs: the dialog copies it when it is built, and a later
    // change does not reach that dialog.
    bool answer = true;
    int built = 0;
    COptionsDialog* BuildOptionsDialog() override
    {
        ++built;
        return new ScriptedDialog(answer);
    }
};

class OptionsStepTest : public ry::test::GameTest {
protected:
    std::vector<UInt8> PickedDevice()
    {
        UInt8 bytes[32] = {};
        // Goes in as the room available and comes back as the bytes stored. The buffer is twice
        // the 16 bytes of a record, so a longer value would show up in the comparison. A failed
        // query gives an empty vector.
        DWORD size = sizeof bytes;
        if (!RegQueryData(HKEY_CURRENT_USER, kDirectDrawConfigKey, "PickedDevice", bytes, &size))
            return {};
        return std::vector<UInt8>(bytes, bytes + size);
    }
    static std::vector<UInt8> Record(UInt32 id)
    {
        // The tag is followed by the id with its high half first and each half low byte first:
        // 0x11223344 is stored as 22 11 44 33. Eight zero bytes fill the record to 16.
        return {'d', 'i', 'm', 'd', UInt8(id >> 16), UInt8(id >> 24), UInt8(id), UInt8(id >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
    }
    void SetShown(bool shown, bool shouldShow)
    {
        RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameOptionsDialogShown", shown);
        RegWriteBool(HKEY_CURRENT_USER, SetupKey(), "GameOptionsDialogShouldShow", shouldShow);
    }
};

} // namespace

TEST_F(OptionsStepTest, AFirstStartRunsTheDialogAndRecordsTheDisplay)
{
    DialogGame game;
    EXPECT_EQ(game.SelectDisplayAndShowOptions(), noErr);
    EXPECT_EQ(game.built, 1);
    EXPECT_EQ(PickedDevice(), Record(GetCurrentDisplay().GetDisplayID()));
}

TEST_F(OptionsStepTest, ACancelledDialogStopsAndRecordsNothing)
{
    DialogGame game;
    game.answer = false;
    EXPECT_EQ(game.SelectDisplayAndShowOptions(), kStartupRefused);
    EXPECT_TRUE(PickedDevice().empty());
}

TEST_F(OptionsStepTest, TheDialogIsSkippedOnlyForAKnownDisplayAndNoRequest)
{
    const UInt32 main = CDisplayRef::MainDisplay().GetDisplayID();
    ASSERT_NE(main, 0u);
    const std::vector<UInt8> full = Record(main);
    struct Case {
        const char* name;
        std::vector<UInt8> picked;
        bool shouldShow;
        int built;
    } cases[] = {
        {"known display", Record(main), false, 0},
        {"asked to show", Record(main), true, 1},
        {"display gone", Record(main + 77), false, 1},
        {"record too short", std::vector<UInt8>(full.begin(), full.begin() + 15), false, 1},
        {"wrong tag", [&] {
             std::vector<UInt8> r = Record(main);
             r[0] = 'x';
             return r;
         }(), false, 1},
    };
    for (const Case& c : cases) {
        // The shown flag is set in each case, so the dialog depends on the request and the stored
        // record alone. A record one byte short, or with a changed tag, counts as no known
        // display.
        SetShown(true, c.shouldShow);
        RegWriteData(HKEY_CURRENT_USER, kDirectDrawConfigKey, "PickedDevice", c.picked.data(), DWORD(c.picked.size()),
                     REG_BINARY);
        // A new game for each case starts the count of built dialogs at zero.
        DialogGame game;
        EXPECT_EQ(game.SelectDisplayAndShowOptions(), noErr) << c.name;
        EXPECT_EQ(game.built, c.built) << c.name;
    }
}
