/*
 * Calls the framework's hooks, setters and start-up helpers and reads the results back through a
 * getter, a path accessor or the caller's own memory. The hook, the archive path, the things scene
 * and the split-screen once are process-wide, so the tests that change them put null back or
 * forget the switch before they end. The renderer test works on memory of its own.
 */
#include "gameapi/framework/FrameworkGameHooks.h"

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/charsys/CharSysRequests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes only for "JUMP" and leaves `out` alone for other words. The copy takes nine bytes with
// its terminator, so the caller's buffer must hold that many.
void UpperGlyph(const char* action, char* out)
{
    if (std::strcmp(action, "JUMP") == 0)
        std::strcpy(out, "BUTTON_A");
}

TEST(FrameworkGameHooks, TheButtonNameHookMapsUntilNullRestoresTheDefault)
{
    char out[16] = "keep";
    Framework_MapButtonName("JUMP", out);
    EXPECT_STREQ(out, "keep"); // the default writes nothing
    Framework_SetButtonNameHook(UpperGlyph);
    EXPECT_EQ(Framework_GetButtonNameHook(), &UpperGlyph);
    Framework_MapButtonName("JUMP", out);
    EXPECT_STREQ(out, "BUTTON_A");
    // UpperGlyph would hand the null to strcmp, so the null test has to come before the hook is
    // called.
    Framework_MapButtonName(nullptr, out); // no word, no call
    Framework_SetButtonNameHook(nullptr);
    EXPECT_EQ(Framework_GetButtonNameHook(), nullptr);
    // The buffer still holds the hook's answer; a fresh word shows whether the next call writes.
    std::strcpy(out, "keep");
    Framework_MapButtonName("JUMP", out);
    EXPECT_STREQ(out, "keep");
}

TEST(FrameworkGameHooks, TheProjectArchiveIsTheCharacterSystemsAnimationProjectsPack)
{
    Framework_SetProjectArchive("chars\\ANIMPROJECTS.PAK");
    EXPECT_STREQ(Paths_GetAnimProjectsPath(), "chars\\ANIMPROJECTS.PAK");
    Framework_SetProjectArchive(nullptr);
    EXPECT_STREQ(Paths_GetAnimProjectsPath(), "");
}

TEST(FrameworkGameHooks, TheThingsSceneAndItsNameAreKept)
{
    // The address points at nothing and is only compared, so the setters must store it without
    // reading through it.
    auto* scene = reinterpret_cast<RyGScene*>(uintptr_t(0x1000));
    Framework_SetThingsScene(scene);
    EXPECT_EQ(Framework_GetThingsScene(), scene);
    // The temporary string dies at the end of this statement, so the name must have been copied;
    // 100 characters are cut to 63 plus a terminator.
    Framework_SetThingsSceneRef(scene, std::string(100, 'x').c_str());
    EXPECT_EQ(std::strlen(Framework_GetThingsSceneName()), 63u);
    Framework_SetThingsSceneRef(scene, "stuff\\things");
    EXPECT_STREQ(Framework_GetThingsSceneName(), "stuff\\things");
    Framework_SetThingsSceneRef(nullptr, nullptr);
    EXPECT_EQ(Framework_GetThingsScene(), nullptr);
    EXPECT_STREQ(Framework_GetThingsSceneName(), "");
}

TEST(FrameworkGameHooks, TheStillRendererTakesAnAlignedBlockOnlyWhenItFits)
{
    alignas(16) static uint8_t buffer[1024];
    struct Case {
        size_t start, end;
        bool ready;
        size_t cursorAfter;
    } cases[] = {
        {1, 16 + kStillRenderStateBytes, true, 16 + kStillRenderStateBytes}, // exactly fits after aligning
        {1, 15 + kStillRenderStateBytes, false, 1},                          // one byte short
        {0, 8, false, 0},
    };
    for (const Case& c : cases) {
        StillRenderer renderer;
        uint8_t* cursor = buffer + c.start;
        // The 0xAA fill makes the zero checks below show that the initialiser cleared the block.
        std::memset(buffer, 0xAA, sizeof buffer);
        StillRender_Init(&renderer, &cursor, buffer + c.end);
        EXPECT_EQ(renderer.ready != 0, c.ready) << c.end;
        EXPECT_EQ(cursor, buffer + c.cursorAfter) << c.end;
        if (c.ready) {
            EXPECT_EQ(renderer.state, buffer + 16);
            EXPECT_EQ(renderer.state[0], 0);
            EXPECT_EQ(renderer.state[kStillRenderStateBytes - 1], 0);
            // There may be more room now, but a ready renderer must not take a second block, so
            // the cursor stays.
            StillRender_Init(&renderer, &cursor, buffer + sizeof buffer); // already set up
            EXPECT_EQ(cursor, buffer + c.cursorAfter);
        }
    }
}

TEST(FrameworkGameHooks, TheSplitScreenSwitchesToMode2OnlyOnce)
{
    Framework_ForgetSplitScreenMode2();
    VirtualSplitScreen state;
    VirtualSplitScreen_Init(&state);
    VirtualSplitScreen_SetMode(&state, kSplitModeNoSplit, 0);
    EXPECT_FALSE(Framework_SetSplitScreenMode2(nullptr)); // no state: the once is not spent
    EXPECT_TRUE(Framework_SetSplitScreenMode2(&state));
    EXPECT_EQ(state.mode, 2);
    EXPECT_EQ(state.viewCount, 2);
    // Leaving mode 2 first makes a repeated switch visible in `mode`.
    VirtualSplitScreen_SetMode(&state, kSplitModeNoSplit, 0);
    EXPECT_FALSE(Framework_SetSplitScreenMode2(&state));
    EXPECT_EQ(state.mode, kSplitModeNoSplit);
    Framework_ForgetSplitScreenMode2();
}

} // namespace
