// Whether a second player may drop in now.

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameHooks.h"
#include "game/app/PlayModes.h"
#include "game/app/NeighbourSteps.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkAPIMenu.h"

namespace {
// Bits 5, 6 and 7; any one of them is enough to refuse.
constexpr uint32_t kLevelNoJoinFlags = 0xE0;
constexpr uint8_t kAreaNoJoinBit = 0x02;
} // namespace

// Each check refuses on its own. A null world means the current one; if that is null too, the
// level and area checks are skipped.
int32_t GamePads_CanPlayerJoin(const WorldInfo* world)
{
    if (!world)
        world = gCurrentWorld;
    const LevelRecord* level = world ? world->level : nullptr;
    const LevelCutscene* cutscene = gCutscenes.current;
    // Any fade above zero refuses, even one nearly finished.
    if (!Level_IsNoChangePending() || ScreenFade_CurrentLevel() != 0.0f)
        return 0;
    if (Builder_IsPlayerBusy(theBuilderEditor, -1))
        return 0;
    if (GameHook_IsSpecialLevelA(world))
        return 0;
    // Only play states 0 and 3 allow joining.
    if (gPlayState.playStateWord != 0 && gPlayState.playStateWord != 3)
        return 0;
    // The titles level is exempt even with one of these flags set.
    if (level && (level->flags & kLevelNoJoinFlags) && level != gTitlesLevel)
        return 0;
    if (world && world->area && (world->area->areaBits & kAreaNoJoinBit))
        return 0;
    // A current cutscene refuses everywhere but on this special level, so the cutscene flag test
    // at the end matters only there.
    if (cutscene && level != gGameHookState.specialLevelA)
        return 0;
    if (gAPIMenuFlow && gAPIMenuFlow->IsBlockingPageShowing())
        return 0;
    // A playing cutscene lets a player in unless its script has bit 14 (its
    // super-widescreen flag).
    return cutscene && (cutscene->flags & kCutsceneSuperWidescreen) ? 0 : 1;
}
