/*
 * Runs the per-level scripts of several levels, each a small group of callbacks over its own
 * global state. Start and begin-play functions look things up by name and keep pointers or ids in
 * those globals; the play updates then act on them once per frame, so the lookups must run first.
 * The infirmary, frog and ghost girl updates repeat a lookup that found nothing, while the broom
 * forest, chase, family house and dark shop rely on what their start found. Exit functions undo
 * settings that reach beyond one character or gizmo.
 */
#include "game/levels/YearTwoScripts.h"

#include "game/characters/CharacterPool.h"
#include "game/controls/GamePads.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/ControlSwap.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/vehicles/VehicleRequests.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutsceneLookups.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/app/GameDrawing.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelCharacterIds.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstring>

int32_t gBroomSafeArea = -1;
// Called through a pointer so that another function can take its place; with null here the forest
// update releases nobody.
void (*gBroomForestRelease)(CharacterInstance* c, const float* position) = TakeOver_Release;
ChaseState gChase;
int16_t gChaseRunAction = -1;
int16_t gChaseBoostAction = -1;
const char* const kChaseRunActionName = "ChaseRun";
const char* const kChaseBoostActionName = "ChaseBoost";

namespace {

// Matches any part of the name, so "hover_broom_red" counts as "hover_broom". A character without
// a list entry matches nothing.
bool NameHas(const CharacterInstance* c, const char* part)
{
    return c->entry && std::strstr(c->entry->name, part) != nullptr;
}

// The active bit must be set and the bits from 24 up must all be clear.
bool ActiveAlive(const CharacterInstance* c) { return (c->stateFlags & kCharActive) && !(c->stateFlags >> 24); }

// The test for action >= 0 matters: an unbound action is -1, and without the test it would match a
// character whose own action was set to -1.
bool InAction(const CharacterInstance* c, int16_t action) { return c && action >= 0 && c->typeBlock.action.id == action; }
// The player slot of a character of the chase's state, -1 none.
int32_t ChaseSlot(const CharacterInstance* c)
{
    // The slot is used as an index into the state's arrays, so the search stops at the smaller of
    // their size and the player count.
    constexpr int32_t n = int32_t(sizeof gChase.horns / sizeof *gChase.horns);
    for (int32_t i = 0; c && i < kMaxPlayers && i < n; ++i)
        if (PlayerSlots[i] == c)
            return i;
    return -1;
}

bool Running(const CharacterInstance* c) { return InAction(c, gChaseRunAction); }
// Taking part: state bit 20 or the chase-run action.
bool Chasing(const CharacterInstance* c) { return Character_TestStateBit20(c) != 0 || Running(c); }
bool InBoost(const CharacterInstance* c) { return InAction(c, gChaseBoostAction); }
// The pad's held buttons.
uint32_t Held(const CharacterInstance* c) { return c && c->typeBlock.control ? c->typeBlock.control->words[1] : 0u; }
// Sets the action even when the character has no animation for it; only the animation and the
// phase length depend on one. Does nothing while the boost action is unbound.
void StartBoost(CharacterInstance* c)
{
    if (!c || gChaseBoostAction < 0)
        return;
    CharActionBlock& action = c->typeBlock.action;
    Character_SetAction(&action, gChaseBoostAction);
    // The boost's own animation, when the character has one: played
    // at once, its length the action's phase length.
    if (ActionAsk_HasAnim(c, gChaseBoostAction)) {
        ActionAsk_PlayAnim(c, gChaseBoostAction);
        action.animation = gChaseBoostAction;
        action.value = CharDef_GetAnimTime(c->typeId, gChaseBoostAction, 0.0f, 0.0f, 0);
    }
}
// A take-over ride.
bool Riding(const CharacterInstance* c) { return c && TakeOver_Partner(const_cast<CharacterInstance*>(c)) != nullptr; }

} // namespace

void BroomForest_BeginPlay(WorldInfo* world)
{
    AILevelData* data = world ? world->aiData : nullptr;
    AIConvexArea* area = data ? AILevelData_FindArea(data, "BroomSafeArea") : nullptr;
    // An index is kept instead of the area pointer because the update tests it as a bit number in
    // each character's area mask.
    gBroomSafeArea = area ? AILevelData_GetAreaIndex(data, area) : -1;
}

void BroomForest_PlayUpdate(WorldInfo*)
{
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !ActiveAlive(c) || !(NameHas(c, "hover_broom") || NameHas(c, "frog_ride_on")) ||
            !TakeOver_Partner(c))
            continue;
        // The mask is shifted by this index, so it must lie in 0 to 63. With any other index, -1
        // included, no place is safe and each rider found is released.
        if (gBroomSafeArea >= 0 && gBroomSafeArea < 64 && ((c->areaMask >> gBroomSafeArea) & 1u))
            continue;
        if (gBroomForestRelease)
            gBroomForestRelease(c, c->position);
    }
}

void Chase_Start(WorldInfo*)
{
    gChase.firstFrame = 1;
    // Ids that do not fit become -1 instead of wrapping: 3 stays 3, while 40000 would turn into
    // -25536 if it were simply cast.
    const auto bind = [](const char* name) {
        const int32_t id = CharAnim_FindActionByName(name);
        return int16_t(id >= 0 && id < 0x7FFF ? id : -1);
    };
    gChaseRunAction = bind(kChaseRunActionName);
    gChaseBoostAction = bind(kChaseBoostActionName);
}

// Rebuilds each chaser's drive flag, horn permission and speed factor from scratch every frame.
// The boost timer counts up while boosting and down after release, and there is one timer, not one
// per driver.
void Chase_PlayUpdate(WorldInfo*)
{
    ChaseState& st = gChase;
    bool handled = false;
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !ActiveAlive(c) || !(Chasing(c) || Running(c)))
            continue;
        handled = true;
        const bool human = Character_IsPlayerControlled(c) != 0;
        Vehicle_SetDriveFlag(c, false);
        const int32_t slot = ChaseSlot(c);
        // Takes the writes of a character without a slot, so the ride bits below need no further
        // slot checks.
        uint8_t spare = 0;
        uint8_t& ride = slot >= 0 ? st.rideWord[slot] : spare;
        if (st.firstFrame && slot >= 0)
            std::memset(st.slotValues[slot], 0, sizeof st.slotValues[slot]);
        // Clears just the driven bit and leaves the rest of the word alone; the bit is set again
        // below if a boost or run is still going on.
        ride &= uint8_t(~kChaseRideDriven);
        Vehicle_SetHornAllowed(c, true);
        // Computer drivers keep 1.1 throughout; the later changes to the speed apply to human
        // drivers only.
        float speed = human ? 1.0f : 1.1f;
        if (human) {
            const uint32_t held = Held(c);
            // The latch makes a press count once however long the button stays down; it reopens
            // when the button is seen released.
            if (!(held & kChaseHornButton)) {
                st.hornLatch = 0;
            } else if (!st.hornLatch) {
                st.hornLatch = 1;
                if (slot >= 0)
                    ++st.horns[slot];
            }
            // A run freezes the timer and withdraws the boost, but the check further down gives it
            // straight back if the timer is at zero.
            if (Running(c)) {
                st.boostAvailable = 0;
            } else if (st.boostAvailable && (held & kChaseBoostButton)) {
                if (st.boostTimer >= kChaseBoostTime) {
                    // Held to the end: the boost stops and stays locked.
                    st.boostAvailable = 0;
                    // The timer now serves as the lock. Since it falls only while the button is
                    // up, holding on after the boost ends keeps the full 10 seconds waiting.
                    st.boostTimer = kChaseBoostLock;
                    Character_SetAction(&c->typeBlock.action, -1);
                } else {
                    // Starting the action only once keeps its animation from being restarted on
                    // every held frame.
                    if (!InBoost(c))
                        StartBoost(c);
                    st.boostTimer += Game_FrameTime;
                    speed = 1.2f;
                }
            } else if (!(held & kChaseBoostButton) && st.boostTimer > 0.0f) {
                st.boostTimer -= Game_FrameTime;
            }
            // The only place that ends a lock.
            if (st.boostTimer <= 0.0f)
                st.boostAvailable = 1;
            // Comes after the button handling, so a boost started this frame already counts and
            // one ended this frame no longer does. It reads the action, not the button.
            if (InBoost(c)) {
                Vehicle_SetDriveFlag(c, true);
                ride |= kChaseRideDriven;
            }
        }
        if (Running(c)) {
            ride |= kChaseRideDriven;
            Vehicle_SetDriveFlag(c, true);
            Vehicle_SetParamPair(c, kChaseRunPair[0], kChaseRunPair[1]);
        }
        // Comes last so that a ride's 0.75 overrides even the boost's 1.2.
        if (human && Riding(c))
            speed = 0.75f;
        Vehicle_SetSpeedFactor(c, speed);
    }
    // Waits until the loop is over, so all chasers of the first frame get their values cleared.
    // Frames without a chaser do not use it up.
    if (handled)
        st.firstFrame = 0;
}

const char* const kInfirmaryIdleCutscene = "InfirmaryIdle";
const char* const kInfirmaryBedCutscene = "InfirmaryBed";
InfirmaryState gInfirmary;

namespace {
LevelCutsceneSet* CutscenesOf(WorldInfo* world) { return world ? world->cutscenes : nullptr; }
// An entry can exist before its definition does, so both are required.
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
    // Compares seconds: with 150 frames at 25 per second, the idle cutscene waits while the time
    // is below frame 125. A bed cutscene of one second or less never holds it back, and the fps
    // test guards the divisions.
    if (Playing(bed) && bed->fps > 0.0f && bed->time / bed->fps < bed->frames / bed->fps - 1.0f)
        return;
    // Asked again on every such frame until the idle instance is animating.
    if (!Playing(st.idle->instance))
        Cutscene_Queue(st.idle, set, kInfirmaryIdleCutscene);
}

const char* const kWashroomFrog = "frog";
CharacterInstance* gWashroomFrog = nullptr;

// Stores the result even when it is null, which drops a frog kept from an earlier run.
void Frog_BeginPlay(WorldInfo*) { gWashroomFrog = GameHook_Call(gLevelAISystem, kWashroomFrog); }

void Frog_PlayUpdate(WorldInfo*)
{
    if (!gWashroomFrog)
        gWashroomFrog = GameHook_Call(gLevelAISystem, kWashroomFrog);
    // Falling is negative, so the limit is a lower bound: -5 becomes -2.07, while -1 and upward
    // speeds stay.
    if (gWashroomFrog && gWashroomFrog->velocity[1] < kFrogFallLimit)
        gWashroomFrog->velocity[1] = kFrogFallLimit;
}

const char* const kFamilyObstacle = "obstacle";
const char* const kFamilyMother = "FamilyMother";
uint16_t gFamilyDaughter = 0xFFFF;
FamilyHouseState gFamilyHouse;

void FamilyHouse_Start(WorldInfo* world)
{
    LevelCharacterIds_Bind();
    FamilyHouseState& f = gFamilyHouse;
    f.obstacle = world ? GizmoObstacle_FindByName(world, kFamilyObstacle, true) : nullptr;
    f.mother = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, kFamilyMother, 0, nullptr);
}

void FamilyHouse_PlayUpdate(WorldInfo*)
{
    FamilyHouseState& f = gFamilyHouse;
    if (!f.obstacle || !f.mother)
        return;
    constexpr uint8_t kObstacleBeenHit = 0x10;
    const auto* hitter = static_cast<const CharacterInstance*>(f.obstacle->pusher);
    bool daughter = false;
    if ((f.obstacle->stateFlags & kObstacleBeenHit) && hitter) {
        const CharacterParams* type = hitter->entry ? hitter->entry->params : nullptr;
        // Ids are compared as 16-bit values, where a type id of -1 reads as 0xFFFF; the first test
        // stops it from matching an unbound daughter id.
        daughter = (gFamilyDaughter != 0xFFFF && uint16_t(hitter->typeId) == gFamilyDaughter) ||
                   (type && type->variant == kFamilyHitterClass);
    }
    // Written every frame, so the message falls back to 0 once the hit bit or the pusher is gone.
    f.mother->value = daughter ? 1.0f : 0.0f;
}

void FamilyHouse_Exit(WorldInfo*) { SecurityDoor_SetLabelScale(kSecurityDoorLabelScale); }

const char* const kDarkShopChains[2] = {"pullchain", "pullchain1"};
DarkShopState gDarkShop;

namespace {

// Gives null without a world, before the pull chain type is registered, or when the gizmo found is
// no pull chain.
GizmoPullChain* FindChain(WorldInfo* world, const char* name)
{
    GizmoSys* sys = world ? GizmoWorld_GizmoSys(world) : nullptr;
    return sys && gGizmoPullChainType >= 0
               ? dynamic_cast<GizmoPullChain*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, gGizmoPullChainType, name)))
               : nullptr;
}

} // namespace

void DarkShop_Start(WorldInfo* world)
{
    DarkShopState& d = gDarkShop;
    for (int32_t i = 0; i < 2; ++i)
        d.chains[i] = FindChain(world, kDarkShopChains[i]);
    if (d.chains[0])
        d.chains[0]->SetVisible(0);
    if (d.chains[1])
        d.chains[1]->displayOffset += kDarkShopChainOffset;
}

void DarkShop_BeginPlay(WorldInfo*)
{
    if (GizmoPullChain* p1 = gDarkShop.chains[0]) {
        p1->SetVisible(0);
        Gizmo_SetVisibleBit(p1, 0);
    }
}

void DarkShop_PlayUpdate(WorldInfo* world)
{
    GizmoPullChain* p1 = gDarkShop.chains[0];
    if (!p1)
        return;
    // The first chain is drawn here, through the display object, not by its manager.
    p1->SetVisible(1);
    // Cleared after SetVisible, so the bit ends at 0 whatever that call does to it.
    Gizmo_SetVisibleBit(p1, 0);
    auto* manager = dynamic_cast<GizmoPullChainManager*>(p1->manager);
    Game_SetSpecialMatrix(world, p1->position, p1->angleY, p1->angleX, 1.0f, 1.0f,
                          manager ? manager->objects[kChainBase] : nullptr, 0);
    GizmoPullChain* p2 = gDarkShop.chains[1];
    if (!p2)
        return;
    p2->SetActive((p1->flags & kGizmoActive) ? 1 : 0);
    // Assigned, not added as in the start, so the offset cannot grow from frame to frame.
    p2->displayOffset = kDarkShopChainOffset;
    // Bits outside the mask stay the second chain's own: 0x80F there and 0x014 on the first chain
    // give 0x81C.
    p2->chainFlags = (p2->chainFlags & ~kDarkShopMirroredBits) | (p1->chainFlags & kDarkShopMirroredBits);
    // While the first chain has its hold bit, the second keeps the amount it last had.
    if (!(p1->chainFlags & kChainHold))
        p2->amount = p1->amount;
}

const char* const kGhostGirl = "GhostGirl";
int32_t gGhostGirlAction = -1;
CharacterInstance* gGhostGirl = nullptr;

namespace {

// Points into the type's shared parameters, not into the character, so a flag set here holds for
// every character of that type.
uint32_t* GhostTypeFlags(CharacterInstance* c)
{
    CharacterParams* type = c && c->entry ? c->entry->params : nullptr;
    return type ? &type->flagWords[kFlagWordB] : nullptr;
}

} // namespace

void GhostGirl_BeginPlay(WorldInfo*)
{
    gGhostGirl = GameHook_Call(gLevelAISystem, kGhostGirl);
    if (uint32_t* flags = GhostTypeFlags(gGhostGirl))
        *flags |= kGhostGirlTypeFlag;
}

void GhostGirl_PlayUpdate(WorldInfo*)
{
    if (!gGhostGirl)
        gGhostGirl = GameHook_Call(gLevelAISystem, kGhostGirl);
    if (!gGhostGirl)
        return;
    CharActionBlock& action = gGhostGirl->typeBlock.action;
    // Rewritten on each frame that meets all four conditions, so a value set elsewhere in between
    // does not last.
    if (gGhostGirlAction >= 0 && action.id == gGhostGirlAction && action.subState == 2 && action.object)
        action.value = 0.5f;
    if (uint32_t* flags = GhostTypeFlags(gGhostGirl))
        *flags |= kGhostGirlTypeFlag;
}

void GhostGirl_Exit(WorldInfo*)
{
    // Undoes the change to the shared type; if she was never found, there is no flag to take back.
    if (uint32_t* flags = GhostTypeFlags(gGhostGirl))
        *flags &= ~kGhostGirlTypeFlag;
}
