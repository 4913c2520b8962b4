/*
 * Carries out the cutscene layer's requests on gizmos, doors, specials, sound, text and game flow,
 * turning its untyped pointers into the types those systems take. A pointer must go back to the
 * function of its own kind: level specials are cast to KuboSpecial, scene specials to RySpecial.
 * Where the functions check for an absent world, name or system, they answer false, null or -1, or
 * do nothing.
 */
#include "game/cutscenes/CutsceneNeighbours.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoHiding.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/progress/Completion.h"
#include "game/transitions/ScreenFadeHold.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/lights/LightSetAnimation.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystringbank.h"

namespace {
constexpr uint32_t kLocatorPlaying = 1u << 24;
constexpr uint32_t kLocatorLoop = 1u << 27;
} // namespace

void CutsceneFade_Hold() { ScreenFade_SetHold(1); }

bool CutsceneDoor_PlacePlayers(WorldInfo* world, const char* name)
{
    GizmoDoor* door = world && name ? GizmoDoor_FindByName(0, world, name) : nullptr;
    if (!door)
        return false;
    GizmoDoor_Enter(door, world, nullptr, 0, 1, 0);
    return true;
}

void CutsceneGizmo_Hide(void* gizmo, bool hide) { Gizmo_Hide(static_cast<GizmoHandle>(gizmo), hide); }
void CutsceneGizmoType_Hide(WorldInfo* world, int32_t type, bool hide) { GizmoType_HideAll(world, type, hide); }
void CutsceneGizmos_HideAll(WorldInfo* world, bool hide)
{
    if (world)
        GizmoSys_HideAll(world->gizmoSys, hide);
}

void CutsceneLevelSpecial_Show(void* special, bool show)
{
    if (special)
        static_cast<KuboSpecial*>(special)->SetVisible(show ? 1 : 0);
}

void CutsceneSceneSpecial_Show(void* scene, void* special, bool show)
{
    const RyHSpecial h{static_cast<RyGScene*>(scene), static_cast<RySpecial*>(special)};
    if (h.scene && h.special)
        RySpecialSetVisible(&h, show ? 1 : 0, 0);
}

void CutsceneSceneSpecial_ToAnimationEnd(void* scene, void* special)
{
    const RyHSpecial h{static_cast<RyGScene*>(scene), static_cast<RySpecial*>(special)};
    auto* locator = h.scene && h.special ? static_cast<RyAnimLocator*>(RySpecialGetLink(&h)) : nullptr;
    if (!locator)
        return;
    // Setting the time to the frame count puts the animation at its end; clearing the playing and
    // loop bits then keeps it from advancing or wrapping round.
    RySpecialSetAnimTime(&h, float(locator->frameCount));
    locator->flags &= ~(kLocatorPlaying | kLocatorLoop);
}

int32_t CutsceneSound_Find(const char* name)
{
    return gSoundSystem && name ? Sfx_FindSampleIndex(gSoundSystem, name) : -1;
}

void* CutsceneScene_FindSpecial(WorldInfo* world, const char* name, void** scene)
{
    RyHSpecial h{};
    // The scene word is written only when the special is found, so a caller's value survives a
    // failed search.
    if (!world || !world->levelScene || !name || !RySpecialFind(world->levelScene, &h, name))
        return nullptr;
    if (scene)
        *scene = h.scene;
    return h.special;
}

void* CutsceneLevel_FindSpecial(WorldInfo* world, const char* name)
{
    return world && world->specialSystem && name ? SpecialSystem_FindSpecial(world->specialSystem, name, 1)
                                                 : nullptr;
}

const char* CutsceneText_Find(const char* key)
{
    const char* text = key ? RyStringBankFind(key) : nullptr;
    // The bank marks an unknown key with RyStringBankMissing; turning that into null lets callers
    // test the pointer alone.
    return text && text != RyStringBankMissing ? text : nullptr;
}

bool Cutscene_GameComplete()
{
    uint64_t possible = 0, achieved = 0;
    for (int32_t i = 0; i < kCompCategoryCount; ++i) {
        possible += gCompletionSums.possible[i];
        // Each category is capped at what it offers, so a surplus can't hide a gap: 6 of 4 and 1
        // of 2 add up to 5 of 6, not 7.
        achieved += gCompletionSums.achieved[i] < gCompletionSums.possible[i] ? gCompletionSums.achieved[i]
                                                                              : gCompletionSums.possible[i];
    }
    // With nothing to achieve at all, the game doesn't count as complete.
    return possible > 0 && achieved >= possible;
}

void Cutscene_ClearFlowWords()
{
    gDoorDestination = -1;
    gRestartPending = 0;
}

void Cutscene_LeaveMenu() { Menu_Pop(); }

bool Cutscene_GameReady() { return gGameFrameworkStartUpState.frameworkReady != 0; }

void Cutscene_AnimateLights(void* lightSet, float dt) { LightSet_Animate(static_cast<RTLBlock*>(lightSet), dt); }
