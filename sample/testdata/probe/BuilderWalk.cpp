// The builder walk: the builder level is asked for as the front end asks for
// a level; it starts in build mode with the builder's character as the
// player's, and a frame read back shows the character where it stands and
// the builder's prompt row at the first player's side.
#include "sample/testdata/probe/Probe.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderScreens.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"

#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class BuilderStep { Request, Loading, Shot };
BuilderStep gBuilderStep = BuilderStep::Request;
uint32_t gBuilderFrom = 0;
int32_t gBuilderLevel = -1;

const char* ListName(int32_t index)
{
    return gCharList && index >= 0 && index < gCharListCount ? gCharList[index].name : "none";
}

// The first player's prompts, joined by '/' ("none" without any).
std::string Prompts(const BuilderEditor* b)
{
    std::string text;
    for (const char* t : b->promptText[0])
        if (t)
            text += (text.empty() ? "" : "/") + std::string(t);
    return text.empty() ? "none" : text;
}

// The printer's grey-white text of the prompt row, in the shot's lower left
// (the row's rows stand from a third to two thirds down the lower half).
int32_t PromptPixels()
{
    int32_t n = 0;
    for (UINT y = gShotHeight * 55 / 100; y < gShotHeight * 85 / 100; ++y)
        for (UINT x = 0; x < gShotWidth * 45 / 100; ++x) {
            const uint32_t p = gShot[size_t(y) * gShotWidth + x];
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            n += r == g && g == b && r >= 0x80;
        }
    return n;
}

} // namespace

bool BuilderWalk(uint32_t in)
{
    const uint32_t at = in - gBuilderFrom;
    const auto step = [&](BuilderStep next) {
        gBuilderStep = next;
        gBuilderFrom = in;
    };
    const CharacterInstance* player = PlayerSlots[0];
    switch (gBuilderStep) {
    case BuilderStep::Request:
        gBuilderLevel = LevelIndex("builder");
        if (gBuilderLevel < 0) {
            Saw("builder level", "not in the level list");
            return true;
        }
        RequestLevel(gBuilderLevel);
        step(BuilderStep::Loading);
        return false;
    case BuilderStep::Loading: {
        // Playing, with the first player's prompts set by its builder update.
        const BuilderEditor* b = theBuilderEditor;
        if (LevelPlaying(gBuilderLevel) && b && b->promptText[0][3]) {
            const WorldInfo* w = gCurrentWorld;
            char text[400];
            std::snprintf(text, sizeof text,
                          "mode %d pending %d running %d editor %d terrain %s builder character %s player %s "
                          "state %d prompts %s",
                          int(gBuilderMode), int(gBuilderPendingMode), int(b->levelRunning),
                          Builder_IsEditorActive(w), w->builderTerrain ? "yes" : "none",
                          ListName(gBuilderCharacters[0]), player && player->typeName ? player->typeName : "none",
                          int(b->playerState[0]), Prompts(b).c_str());
            Saw("builder level", text);
            step(BuilderStep::Shot);
        } else if (at > 1500) {
            char text[200];
            std::snprintf(text, sizeof text, "never played, level %d mode %d prompts %s",
                          gCurrentWorld ? int(gCurrentWorld->levelIndex) : -1, int(gBuilderMode),
                          b ? Prompts(b).c_str() : "none");
            Saw("builder level", text);
            return true;
        }
        return false;
    }
    case BuilderStep::Shot:
        if (PlayerViewShotReady()) {
            // The builder's character: its lit top and its shaded sides.
            char text[200];
            const std::string body = ShotPixels([](uint32_t rgb) {
                const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
                return r >= 0x40 && g >= r / 4 && g <= r * 3 / 4 && b <= r / 8;
            });
            std::snprintf(text, sizeof text, "character %s prompt pixels %d", body.c_str(), int(PromptPixels()));
            Saw("builder frame", text);
            return true;
        }
        if (at > 600) {
            Saw("builder frame", "never read back");
            return true;
        }
        return false;
    }
    return true;
}

} // namespace probe
