#include "game/levels/YearTwoScripts.h"

#include "game/characters/CharacterPool.h"
#include "game/support/GamePads.h"

#include "game/actions/ControlSwap.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/AICharacterPass.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutsceneLookups.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameMaths.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstring>

int32_t gBroomSafeArea = -1;
void (*gBroomForestRelease)(CharacterInstance* c, const float* position) = TakeOver_Release;
ChaseState gChase;
ChaseServices gChaseServices;

namespace {

bool NameHas(const CharacterInstance* c, const char* part)
{
    return c->entry && std::strstr(c->entry->name, part) != nullptr;
}

bool ActiveAlive(const CharacterInstance* c) { return (c->stateFlags & kCharActive) && !(c->stateFlags >> 24); }

const ChaseServices& S() { return gChaseServices; }
bool Ask(bool (*q)(const CharacterInstance*), const CharacterInstance* c) { return q && q(c); }

} // namespace

void BroomForest_BeginPlay(WorldInfo* world)
{
    AILevelData* data = world ? world->aiData : nullptr;
    AIConvexArea* area = data ? AILevelData_FindArea(data, "BroomSafeArea") : nullptr;
    gBroomSafeArea = area ? AILevelData_GetAreaIndex(data, area) : -1;
}

void BroomForest_PlayUpdate(WorldInfo*)
{
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !ActiveAlive(c) || !(NameHas(c, "hover_broom") || NameHas(c, "frog_ride_on")) ||
            !TakeOver_Partner(c))
            continue;
        if (gBroomSafeArea >= 0 && gBroomSafeArea < 64 && ((c->areaMask >> gBroomSafeArea) & 1u))
            continue;
        if (gBroomForestRelease)
            gBroomForestRelease(c, c->position);
    }
}

void Chase_Start(WorldInfo*) { gChase.firstFrame = 1; }

void Chase_PlayUpdate(WorldInfo*)
{
    ChaseState& st = gChase;
    bool handled = false;
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !ActiveAlive(c) || !(Ask(S().chasing, c) || Ask(S().running, c)))
            continue;
        handled = true;
        const bool human = Ask(S().human, c);
        if (S().setDrive)
            S().setDrive(c, false);
        float speed = human ? 1.0f : 1.1f;
        if (human) {
            const uint32_t held = S().held ? S().held(c) : 0u;
            if (!(held & kChaseHornButton)) {
                st.hornLatch = 0;
            } else if (!st.hornLatch) {
                st.hornLatch = 1;
                if (S().horn)
                    S().horn(c);
            }
            if (Ask(S().running, c)) {
                st.boostAvailable = 0;
            } else if (st.boostAvailable && (held & kChaseBoostButton)) {
                if (st.boostTimer >= kChaseBoostTime) {
                    // Held to the end: the boost stops and stays locked.
                    st.boostAvailable = 0;
                    st.boostTimer = kChaseBoostLock;
                    if (S().endAction)
                        S().endAction(c);
                } else {
                    if (!Ask(S().inBoost, c) && S().startBoost)
                        S().startBoost(c);
                    st.boostTimer += Game_FrameTime;
                    speed = 1.2f;
                }
            } else if (!(held & kChaseBoostButton) && st.boostTimer > 0.0f) {
                st.boostTimer -= Game_FrameTime;
            }
            if (st.boostTimer <= 0.0f)
                st.boostAvailable = 1;
            if (Ask(S().inBoost, c) && S().setDrive)
                S().setDrive(c, true);
        }
        if (Ask(S().running, c) && S().setDrive)
            S().setDrive(c, true);
        if (human && Ask(S().riding, c))
            speed = 0.75f;
        if (S().setSpeedFactor)
            S().setSpeedFactor(c, speed);
    }
    if (handled)
        st.firstFrame = 0;
}

const char* const kInfirmaryIdleCutscene = "InfirmaryIdle";
const char* const kInfirmaryBedCutscene = "InfirmaryBed";
InfirmaryState gInfirmary;

namespace {
LevelCutsceneSet* CutscenesOf(WorldInfo* world) { return world ? world->cutscenes : nullptr; }
bool Usable(const LevelCutscene* c) { return c && c->def; }
bool Playing(const SceneAnimInstance* i) { return i && (i->state & kSceneAnimAnimating); }
} // namespace

void Infirmary_BeginPlay(WorldInfo* world)
{
    gInfirmary.idle = ObjList_FindByName(CutscenesOf(world), kInfirmaryIdleCutscene);
    gInfirmary.bed = ObjList_FindByName(CutscenesOf(world), kInfirmaryBedCutscene);
}

void Infirmary_PlayUpdate(WorldInfo* world)
{
    InfirmaryState& st = gInfirmary;
    LevelCutsceneSet* set = CutscenesOf(world);
    if (!Usable(st.idle))
        st.idle = ObjList_FindByName(set, kInfirmaryIdleCutscene);
    if (!Usable(st.bed))
        st.bed = ObjList_FindByName(set, kInfirmaryBedCutscene);
    if (!Usable(st.idle) || !Usable(st.bed))
        return;
    // The bed cutscene keeps the idle one away until its last second.
    const SceneAnimInstance* bed = st.bed->instance;
    if (Playing(bed) && bed->fps > 0.0f && bed->time / bed->fps < bed->frames / bed->fps - 1.0f)
        return;
    if (!Playing(st.idle->instance))
        Cutscene_Queue(st.idle, set, kInfirmaryIdleCutscene);
}

const char* const kWashroomFrog = "frog";
CharacterInstance* gWashroomFrog = nullptr;

void Frog_BeginPlay(WorldInfo*) { gWashroomFrog = GameHook_Call(gLevelAISystem, kWashroomFrog); }

void Frog_PlayUpdate(WorldInfo*)
{
    if (!gWashroomFrog)
        gWashroomFrog = GameHook_Call(gLevelAISystem, kWashroomFrog);
    if (gWashroomFrog && gWashroomFrog->velocity[1] < kFrogFallLimit)
        gWashroomFrog->velocity[1] = kFrogFallLimit;
}

void ChaseServices_Install()
{
    if (!gChaseServices.human)
        gChaseServices.human = [](const CharacterInstance* c) { return Character_IsPlayerControlled(c) != 0; };
    if (!gChaseServices.held)
        gChaseServices.held = [](const CharacterInstance* c) {
            return c && c->typeBlock.control ? c->typeBlock.control->words[1] : 0u;
        };
}
