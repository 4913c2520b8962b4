#include "game/shop/ShopLevelSelect.h"
#include "game/controls/GamePads.h"

#include "game/camera/GameCamera.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/LevelSelectMap.h"
#include "game/hub/HubState.h"
#include "game/app/PlayModes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/ShopCodes.h"
#include "game/transitions/Fade.h"
#include "game/progress/GameData.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/MenuStack.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kPromptSize = 0.75f;

void Play(int32_t id) { GameSfx_Play(id, nullptr, 0); }

float FrameTime() { return gGameDataTimes.frameTime; }

// The board's quadrant of the pointer: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
int32_t Quadrant(float x, float y)
{
    const bool left = x >= 0.0f && x < 0.5f, top = y >= 0.0f && y < 0.5f;
    return left && top ? 0 : top ? 1 : left ? 2 : 3;
}

void Prompt(const char* glyphs, float x, float y, float opacity)
{
    if (opacity > 0.0f)
        Shop_PrintCentred(glyphs, x, y, kPromptSize, 0.0f, opacity, kWhite);
}

} // namespace

int32_t LevelMap_FindLocation(const char* levelName)
{
    if (!levelName)
        return -1;
    int32_t i = 0;
    for (; i < kLevelMapEntries; ++i) {
        const char* name = gLevelMapEntries[i].levelName;
        if (!name || !name[0])
            break;
        if (std::strcmp(name, levelName) == 0)
            return i;
    }
    return i;
}

ShopCategory_LevelSelectMap::ShopCategory_LevelSelectMap() : ShopCategoryBase("Level Select")
{
    wrap = 0;
    map = dynamic_cast<LevelSelectMap*>(theInteractiveDisplayManager.FindByType("LevelSelectMap", 0));
    gShopShared.levelMapSelection[0] = gShopShared.levelMapSelection[1] = 0;
    // The board's pins already carry their level indices from its world's load.
}

uint8_t ShopCategory_LevelSelectMap::Update(const MenuPadRecord* pad)
{
    if (!pad)
        return 0;
    if (pad->accept && gLevelMapSelection) {
        const uint32_t at = gLevelMapSelection->userValue;
        const LevelMapEntry* e = at < uint32_t(kLevelMapEntries) ? &gLevelMapEntries[at] : nullptr;
        int32_t levelIndex = -1;
        const LevelRecord* level = e && e->levelName && e->levelName[0] ? Level_FindByName(e->levelName, &levelIndex)
                                                                        : nullptr;
        const int32_t location = e ? LevelMap_FindLocation(e->levelName) : -1;
        const int32_t area = level ? int8_t(level->areaIndex) : -1;
        const bool completed = area >= 0 && AreaSave_IsOpened(area) != 0;
        if (level && completed) {
            gShopShared.levelMapSelection[0] = location;
            gShopShared.levelMapSelection[1] = levelIndex;
            Hub_SetSelectedLevel(level); // what the level-entry menu acts on
            Play(kShopSoundAccept);
            Menu_Push(kLevelEntryMenuId, -1);
        } else {
            GameCam_JoltSmall(nullptr);
            GamePad_RumbleAllPlayers(0.0f, 0.0f, 2);
            Play(kShopSoundRefused);
        }
        return 0;
    }
    if (pad->back) {
        Play(kShopSoundBack);
        return 1;
    }
    return 0;
}

void ShopCategory_LevelSelectMap::DrawHud()
{
    // Nothing while a fade runs or once a level is chosen.
    if (Transition_Level() != 0.0f || gCurrentLevelIndex >= 0 || !map)
        return;
    int32_t* corner = gShopShared.levelMapCorner; // quadrant, horizontal arrival, vertical arrival
    const int32_t q = Quadrant(map->pointer[0], map->pointer[1]);
    if (q != corner[0]) {
        cornerFade = 0.0f;
        const int32_t from = corner[0];
        if ((from ^ q) == 1) { // 0-1 or 2-3: across
            corner[1] = 1;
            corner[2] = 0;
        } else if ((from ^ q) == 2) { // 0-2 or 1-3: up or down
            corner[1] = 0;
            corner[2] = 1;
        }
    }
    cornerFade = std::fmin(cornerFade + 3.0f * FrameTime(), 1.0f);
    const float e = (1.0f - std::cos(kPi * cornerFade)) / 2.0f;
    const float clock = theInteractiveDisplayManager.clock; // the prompts sway by the displays' clock
    const float sway = std::sin(2.0f * kPi * std::fmod(clock, 0.5f) / 0.5f);
    const float opacity = 128.0f * (0.9f + 0.1f * sway);
    // The board's page flags: the second, third and fourth years opened.
    const bool A = map->yearUnlocked[1] != 0, B = map->yearUnlocked[2] != 0, C = map->yearUnlocked[3] != 0;
    struct Corner {
        bool right;     // the side prompt is ">" (else "<")
        bool sideShown;
        bool down;      // the end prompt is the lower one (else the upper)
        bool endShown;
    };
    const Corner corners[4] = {{true, A, true, B}, {false, A, true, C}, {true, C, false, B}, {false, C, false, A}};
    const Corner& c = corners[q];
    const float sideX = c.right ? 0.645f + 0.01f * sway : -0.645f - 0.01f * sway;
    const float endY = c.down ? -0.46f - 0.01f * sway : 0.575f + 0.01f * sway;
    const char* side = c.right ? ">" : "<";
    const char* end = c.down ? "\xC2\xA3" : "\xC2\xAB"; // the two shoulder-button glyphs
    const bool across = corner[1] != 0, upDown = corner[2] != 0;
    if (c.sideShown)
        Prompt(side, sideX, 0.0f, opacity * (across || !upDown ? e : 1.0f));
    if (across) // the other side's arrow fades out on the same line
        Prompt(c.right ? "<" : ">", c.right ? -0.645f : 0.645f, 0.0f, opacity * (1.0f - e));
    if (c.endShown)
        Prompt(end, 0.0f, endY, opacity * (upDown || !across ? e : 1.0f));
    if (upDown)
        Prompt(c.down ? "\xC2\xAB" : "\xC2\xA3", 0.0f, c.down ? 0.575f : -0.575f, opacity * (1.0f - e));
    corner[0] = q;
}
