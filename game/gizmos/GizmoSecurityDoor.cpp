// Security doors: registration, placement data, outputs, progress and the
#include "game/basics/GameAngles.h"
// per-frame state machine of a door.
#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/hud/WorldText.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelSets.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterTilt.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharAnimStates.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Runs doors that a character asks to pass: a hatch opens, an optional guard answers, entry is
// granted or refused, and the doors then open. LoadData picks a door's type and linked special,
// and Reset works out its stand point, finds its guard and puts it at rest. Update clears the
// marks of a character at each door and PostUpdate reads them, so they have to be set between the
// two calls in each frame. PostUpdate steps the state machine and sends the resulting animation
// frames to SecurityDoor_PlaceParts, whose matrices Draw uses. The progress methods, the clone and
// the access check work on the same door flags.
int32_t securityDoorPromptMaterial = 0;
float securityDoorLabelScale = kSecurityDoorLabelScale;

namespace {
// How far above the stand point the ground is looked for.
constexpr float kSecurityDoorGroundReach = 1.0f;
} // namespace
// Stays -1 until SecurityDoor_Register stores the index given to this gizmo type.
int32_t GizmoSecurityDoor_TypeId = -1;
// Stays -1, which means no sound, until PreloadSounds looks the sample up.
int32_t securityDoorKnockSound = -1;

// Gives null for a null door, a table without records or an index outside the table, so callers
// need to test the result alone.
const SecurityDoorType* SecurityDoor_TypeOf(const GizmoSecurityDoor* d)
{
    if (!d || !securityDoorTypes.records || d->typeIndex < 0 || d->typeIndex >= securityDoorTypes.count)
        return nullptr;
    return &securityDoorTypes.records[d->typeIndex];
}

namespace {
const SecurityDoorType* TypeOf(const GizmoSecurityDoor* d) { return SecurityDoor_TypeOf(d); }

// A door without a type counts as having none of the flags.
bool Has(const SecurityDoorType* t, uint32_t flag) { return t && (t->flags & flag); }

// Visits the doors in list order. The saved progress has one bit per door in this order, so a
// change of order would give doors each other's bits. The callback must not delete the door it is
// given, since the loop reads its link afterwards.
template <typename F>
void ForEachSecurityDoor(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* d = dynamic_cast<GizmoSecurityDoor*>(g))
            f(d);
}

void PlayAt(int32_t sample, const float* position)
{
    // A negative sample index stands for no sound.
    if (sample >= 0)
        SecurityDoor_PlaySound(sample, position);
}

} // namespace

int32_t SecurityDoor_GuardAnim(SecurityGuardAnim which)
{
    // The names are indexed by SecurityGuardAnim and have to keep its order. The array is sized by
    // kSecGuardAnimCount, so a new enum value without a name here would leave a null pointer to be
    // looked up.
    static const char* const kNames[kSecGuardAnimCount] = {"access_yes", "access_open", "access_openidle",
                                                           "access_close", "access_no", "idle",
                                                           "idle2", "in", "out", "security3"};
    return which >= 0 && which < kSecGuardAnimCount ? CharAnim_FindActionByName(kNames[which]) : -1;
}

const CharRecord* SecurityDoor_GuardRecord(const GizmoSecurityDoor* d)
{
    return d && d->guardCharacterId >= 0 ? CharTable_FindRecord(nullptr, nullptr, d->guardCharacterId) : nullptr;
}

bool SecurityDoor_GuardFinished(const GizmoSecurityDoor* d)
{
    // A door without a guard has no animation to wait for.
    if (!d->guard.instance || d->guardCharacterId < 0)
        return true;
    // Bit 0 of the controller's events is read as the end of the guard's animation.
    return (d->guard.events & 1) != 0;
}

// Queues the action as the controller's next one, while CharAnim_SetNow is used where the guard
// has to change at once. Without a guard instance it does nothing.
void SecurityDoor_SetGuardNext(GizmoSecurityDoor* d, int32_t action)
{
    if (d && d->guard.instance)
        d->guard.next = static_cast<int16_t>(action);
}

// Clears the pointer after freeing, so a second call finds nothing to do. OnGizmoDeleted and the
// destructor both come here for the same door.
void SecurityDoor_ReleaseGuard(GizmoSecurityDoor* d)
{
    if (!d || !d->guard.instance)
        return;
    CharAnimState_Release(d->guard.instance);
    delete d->guard.instance;
    d->guard.instance = nullptr;
}

// Callback of the character table search in Reset, with the door as its argument. It returns 0 for
// a record that does not fit the door and 1 once the record has been taken as the guard.
int SecurityDoor_SetupGuard(CharRecord* record, CharListEntry* entry, void* argument)
{
    auto* d = static_cast<GizmoSecurityDoor*>(argument);
    // The door's type index picks one bit of the character's securityType. A door of type 3 takes
    // a character whose value has bit 3 set, such as 8 or 12, and turns down one with 4. An index
    // of 16 or more fits nobody.
    if (!record || !d || !entry || !entry->params || d->typeIndex < 0 || d->typeIndex >= 16 ||
        !((entry->params->securityType >> d->typeIndex) & 1))
        return 0;
    auto has = [&](SecurityGuardAnim a) { return CharDef_HasAnim(record, SecurityDoor_GuardAnim(a)) != 0; };
    uint32_t& f = d->doorFlags;
    // One flag covers all three animations, because the state machine goes from one to the next
    // without asking again. A character that lacks one of them is handled as having no opening
    // animations.
    if (has(kSecGuardAccessOpen) && has(kSecGuardAccessOpenIdle) && has(kSecGuardAccessClose))
        f |= kSecDoorGuardOpenAnims;
    const std::pair<SecurityGuardAnim, uint32_t> kSingles[] = {{kSecGuardIdle, kSecDoorGuardIdle},
                                                               {kSecGuardIdle2, kSecDoorGuardIdle2},
                                                               {kSecGuardAccessNo, kSecDoorGuardAccessNo},
                                                               {kSecGuardIn, kSecDoorGuardIn},
                                                               {kSecGuardOut, kSecDoorGuardOut}};
    for (const auto& [anim, bit] : kSingles)
        if (has(anim))
            f |= bit;
    d->guardCharacterId = record->id;
    // Reset can run many times on a door, so the instance from an earlier run is freed before a
    // new one replaces it.
    SecurityDoor_ReleaseGuard(d);
    // The id is stored even if no instance can be made. The door then works as one without a
    // guard, since the state machine asks for both.
    if (CharDefinition* definition = record->definition) {
        auto* state = new (std::nothrow) CharInst;
        if (state) {
            CharAnimState_Init(state, definition, record->context, 0);
            d->guard.instance = state;
        }
    }
    return 1;
}

// Puts the guard in its waiting pose. A type that draws its character all the time prefers the
// "in" animation, then "idle"; otherwise "access_yes" is used. It reads the flags and the instance
// that SecurityDoor_SetupGuard leaves, so it has to run after it.
void SecurityDoor_SetGuardResting(GizmoSecurityDoor* d)
{
    const SecurityDoorType* t = TypeOf(d);
    int32_t anim = SecurityDoor_GuardAnim(kSecGuardAccessYes);
    if (Has(t, kSecurityAlwaysDrawCharacter)) {
        if (d->doorFlags & kSecDoorGuardIn)
            anim = SecurityDoor_GuardAnim(kSecGuardIn);
        else if (d->doorFlags & kSecDoorGuardIdle)
            anim = SecurityDoor_GuardAnim(kSecGuardIdle);
    }
    if (!d->guard.instance)
        return;
    CharAnim_SetNow(&d->guard, anim);
    // Starts at the animation's exit frame, so the guard stands in the final pose and does not
    // play its way there.
    if (anim >= 0)
        d->guard.frame = CharDef_GetAnimExitFrame(SecurityDoor_GuardRecord(d), anim);
}

// The frame special is not touched here: at the level's end the world's specials are deleted
// before its gizmos.
GizmoSecurityDoor::~GizmoSecurityDoor() { SecurityDoor_ReleaseGuard(this); }

void GizmoSecurityDoorManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    auto* d = dynamic_cast<GizmoSecurityDoor*>(gizmo);
    if (!d)
        return;
    // The frame's instance is given back here and not in the destructor, so a door deleted during
    // play has to pass through this method.
    SecurityDoor_ReleaseGuard(d);
    if (d->frameSpecial) {
        d->frameSpecial->ReleaseInstance();
        d->frameSpecial = nullptr;
        // -1 marks a door without a frame object, which the entry-granted state tests.
        d->engineObjects[0] = -1;
    }
}

uint32_t GizmoSecurityDoor::GetOutput(int32_t index, int32_t)
{
    // The flag stays set after the grant, so output 2 comes on before output 0. While the doors
    // are still opening the outputs read 0, 0, 1, and once the state is finished they read 1, 0,
    // 1.
    const bool granted = doorFlags & kSecDoorGranted;
    switch (index) {
    case 0: return state == kSecFinished && granted ? 1 : 0;
    case 1: return state == kSecEntryFailed ? 1 : 0;
    case 2: return granted ? 1 : 0;
    default: return 0;
    }
}

const char* GizmoSecurityDoor::GetOutputName(int32_t index)
{
    // Same order as the cases of GetOutput.
    static const char* const kNames[] = {"Finished", "Failed Entry", "Entry Granted"};
    return index >= 0 && index < 3 ? kNames[index] : nullptr;
}

// Switching on restarts the door: Reset closes it and takes back a grant. Switching off clears the
// flag and leaves the state as it was.
void GizmoSecurityDoor::SetActive(int32_t on)
{
    if (on) {
        SetFlag(kGizmoActive, 1);
        Reset(manager ? static_cast<GizmoSecurityDoorManager*>(manager)->world : nullptr);
    } else {
        SetFlag(kGizmoActive, 0);
    }
}

void GizmoSecurityDoor::Reset(WorldInfo* level)
{
    const SecurityDoorType* t = TypeOf(this);
    // The stand point lies standDistance along the door's own z axis, turned with the door. At
    // angle 0, position (2, 0, 3) and distance 0.5 it is (2, 0, 3.5) before the ground search.
    // Without a type it is the door's position.
    const float local[3] = {0.0f, 0.0f, t ? t->standDistance : 0.0f};
    RyVecRotateY(standPoint, local, angleY);
    for (int32_t i = 0; i < 3; ++i)
        standPoint[i] += position[i];
    // The stand point sits on the ground below it; with none found its height is 0.
    Collision_SetHitFlag();
    const float ground = Collision_FindGround(standPoint, 0, kSecurityDoorGroundReach, kSecurityDoorGroundReach, 0);
    if (ground != kCollisionNoGround) {
        // The floor marker is drawn at this point, and the small lift keeps it from lying in the
        // ground surface.
        standPoint[1] = ground + 0.005f;
        // The normal belongs to the search just made, so it has to be read before another
        // collision query. The angles tilt the floor marker to the slope.
        Math_VecToAngles16Pitch(Collision_GetGroundSlot(0)->normal, &groundTilt[0], &groundTilt[1]);
    } else {
        standPoint[1] = 0.0f;
    }
    // Makes the door active and visible whatever it was before. LoadProgress therefore puts the
    // saved flags back after its call of Reset.
    SetFlag(kGizmoActive, 1);
    SetFlag(kGizmoVisible, 1);
    doorFlags &= ~kSecDoorGranted;
    state = kSecClosed;
    guardAlpha = 0.0f;
    // Frame 1 is the closed end of the hatch and door animations; their lengths are the open end.
    partTime = 1.0f;
    SecurityDoor_PlaceParts(this, level, 1.0f, 1.0f);
    guardCharacterId = -1;
    // SecurityDoor_SetupGuard adds flags and never removes them, so those of an earlier guard have
    // to go first. With no fitting character the id stays -1 and the door has no guard.
    doorFlags &= ~kSecDoorGuardAnimFlags;
    if (t)
        CharTable_FindFirstRecord(nullptr, nullptr, SecurityDoor_SetupGuard, this);
    if (frameSpecial)
        frameSpecial->SetMatrix(frameMatrix);
    SecurityDoor_SetGuardResting(this);
}

void GizmoSecurityDoor::SetVisible(int32_t on)
{
    // Draw leaves the frame to the special system, so hiding the door has to hide the frame
    // special as well.
    SetFlag(kGizmoVisible, on);
    if (frameSpecial)
        frameSpecial->SetVisible(on);
}

// Reads the fields in file order, and each version test has to match what was written. Name and
// position come from here below version 6, the type name from version 2 on and the linked name
// from version 3 on.
bool GizmoSecurityDoor::LoadData(WorldInfo* level, int32_t version)
{
    if (version < 6) {
        GizmoFile_ReadBytes(name, 16);
        // The 16 bytes may fill the whole field without a terminator, so the last one is forced to
        // zero.
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    char typeName[32] = {};
    if (version >= 2)
        GizmoFile_ReadString(typeName);
    // A door saved without a type name gets type 0.
    typeIndex = static_cast<int8_t>(typeName[0] ? SecurityDoorType_FindByName(typeName) : 0);
    linkedName[0] = 0;
    if (version >= 3)
        GizmoFile_ReadString(linkedName);
    SpecialSystem* specials = level ? level->specialSystem : nullptr;
    // The special may be missing, yet linkedName is kept, so SaveData writes the name back
    // unchanged.
    linkedSpecial = specials && linkedName[0] ? SpecialSystem_FindSpecial(specials, linkedName, 1) : nullptr;
    for (int32_t& id : engineObjects)
        id = -1;
    // The frame model is an instance of the level's special named like the type's frame thing.
    const SecurityDoorType* t = TypeOf(this);
    const char* frameName = t && t->frame >= 0 ? SpecialNames_GetName(t->frame) : nullptr;
    KuboSpecial* frame =
        specials && frameName && frameName[0] ? KuboSpecial_FindByName(level->setList, level, frameName) : nullptr;
    // The instance is made once, so loading the data again does not create a second frame.
    if (frame && !frameSpecial) {
        frameSpecial = SpecialSystem_GetInstance(specials, frame, frameMatrix, 0);
        if (frameSpecial) {
            engineObjects[0] = 0; // the frame special stands for the engine object
            frameSpecial->SetPosition(position);
        }
    }
    return version >= 5;
}

// Writes the angle, the type name and the linked name in the order in which LoadData reads them,
// without the name and position of the older layouts. The type is stored by name, so the type
// table may be reordered without breaking saved doors.
bool GizmoSecurityDoor::SaveData(WorldInfo*)
{
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    const SecurityDoorType* t = TypeOf(this);
    GizmoFile_WriteString(t ? t->name : "");
    GizmoFile_WriteString(linkedName);
    return true;
}

void GizmoSecurityDoorManager::Update(WorldInfo*, float)
{
    ForEachSecurityDoor(this, [](GizmoSecurityDoor* d) { d->doorFlags &= ~(kSecDoorCharacterHere | kSecDoorCharacterAccess); });
}

// Steps each door that has a type by one frame. The states choose the hatch and door frames and
// queue guard animations; the parts are placed once after the switch, then the guard is animated
// and the marker faded.
void GizmoSecurityDoorManager::PostUpdate(WorldInfo* level, float dt)
{
    if (!level)
        return;
    // Looked up by name once per call and shared by all doors.
    const int32_t accessOpenIdle = SecurityDoor_GuardAnim(kSecGuardAccessOpenIdle);
    const int32_t accessClose = SecurityDoor_GuardAnim(kSecGuardAccessClose);
    const int32_t in = SecurityDoor_GuardAnim(kSecGuardIn);
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        const SecurityDoorType* t = TypeOf(d);
        if (!t)
            return;
        uint32_t& f = d->doorFlags;
        // This is the grant as it stood when the frame began, while f refers to the live flags.
        // Code that follows a grant made in this same frame has to test f.
        const bool granted = f & kSecDoorGranted;
        const bool openAnims = f & kSecDoorGuardOpenAnims;
        CharAnimController& g = d->guard;
        // Needs both the instance and the id, since Reset can set the id to -1 while an older
        // instance is still there.
        const bool hasGuard = g.instance && d->guardCharacterId >= 0;
        const bool guardFinished = SecurityDoor_GuardFinished(d);
        auto next = [&](int32_t action) { SecurityDoor_SetGuardNext(d, action); };
        auto playing = [&](int32_t action) { return hasGuard && action >= 0 && CharAnim_GetCurrentAction(&g) == action; };
        // The guard's next animation plays past the controller's frame and has finished.
        auto playedThrough = [&](int32_t action) {
            if (!hasGuard)
                return true;
            const float* frame = action >= 0 ? CharAnim_GetFramePtr(&g, action, 1, 1) : nullptr;
            // A frame of 0 on either side counts as not played yet. With the animation at 12, the
            // controller at 10 and the end event set the result is true; with the controller at 0
            // it is false.
            return frame && *frame != 0.0f && g.frame != 0.0f && *frame >= g.frame && (g.events & 1);
        };
        auto setShown = [&](bool on) { f = on ? (f | kSecDoorGuardShown) : (f & ~kSecDoorGuardShown); };
        // Set afresh in each frame. The states that need the guard turn it on below, so in the
        // closed or finished state it shows for types that draw it all the time and for no others.
        setShown(Has(t, kSecurityAlwaysDrawCharacter));
        // A guard that walks out pushes the other characters out of the doorway.
        if ((f & kSecDoorGuardShown) && (f & kSecDoorGuardOut) && (d->flags & kGizmoVisible) &&
            (d->flags & kGizmoActive))
            SecurityDoor_PushOut(d->position, granted ? 0.18f : 0.6f, d->user, 2.0f);
        auto guardLeaving = [&](bool playSound) {
            // The part time starts from the open end, because the closing state counts it down
            // from hatchLength to 1.
            d->state = kSecGuardLeaving;
            d->partTime = t->hatchLength;
            if (openAnims)
                next(accessClose);
            if (playSound)
                PlayAt(t->closeSound, d->position);
        };
        // The parts move in states 1, 5 and 7; a linked special's door follows it every frame.
        float hatchFrame = -1.0f, doorFrame = -1.0f;
        switch (d->state) {
        case kSecClosed:
            if (f & kSecDoorCharacterHere) {
                // A granted door that keeps its hatch open has nothing left to ask, so it goes
                // straight to finished.
                if (Has(t, kSecurityDontCloseHatch) && granted) {
                    d->state = kSecFinished;
                } else if (Has(t, kSecurityKnockFirst)) {
                    // For a knock-first type the approach starts the guard's opening animation but
                    // leaves the state closed; this switch does not open the hatch for it.
                    if (d->user && g.instance)
                        CharAnim_SetNow(&g, SecurityDoor_GuardAnim(kSecGuardAccessOpen));
                } else {
                    d->state = kSecHatchOpening;
                }
            }
            break;
        case kSecHatchOpening:
            // The latch belongs to the manager and is shared by all its doors. It lets the opening
            // sound play in the first frame of the movement and is set again once a hatch is open.
            if (openSoundLatch) {
                openSoundLatch = 0;
                if (t->leftHatch >= 0 || t->rightHatch >= 0)
                    PlayAt(t->openSound, d->position);
            }
            setShown(true);
            // Animation frames at 60 per second times the type's rate. With a rate of 0.5 and a
            // step of 1/60 s, a hatch of length 20 goes from frame 1 to its end in 38 steps.
            d->partTime += dt * 60.0f * t->hatchRate;
            if (d->partTime >= t->hatchLength) {
                d->partTime = t->hatchLength;
                bool open = true;
                if (openAnims) {
                    // The part time is held at its end until the guard has finished opening, so
                    // the hatch does not count as open before then.
                    open = guardFinished;
                    if (open)
                        next(accessOpenIdle);
                } else if ((f & kSecDoorGuardOut) && in >= 0 && g.next == in) {
                    next(SecurityDoor_GuardAnim(kSecGuardOut));
                }
                if (open) {
                    // Set before the entry request below, so that the request finds the hatch open
                    // and this line cannot overwrite a state it chooses.
                    d->state = kSecHatchOpen;
                    // The knock is answered: the character asks for entry at the open hatch.
                    if (Has(t, kSecurityKnockFirst) && !(f & kSecDoorGranted) && d->user)
                        SecurityDoor_TryEnter(d->user, d);
                }
            }
            hatchFrame = d->partTime;
            doorFrame = 1.0f;
            break;
        case kSecHatchOpen:
            openSoundLatch = 1;
            setShown(true);
            // The conditional binds more loosely than the "or". A knock-first door closes when the
            // queued animation is not the one playing or the guard has finished; other doors close
            // once no character is at them.
            if (Has(t, kSecurityKnockFirst) ? !playing(g.next) || guardFinished : !(f & kSecDoorCharacterHere))
                guardLeaving(true);
            break;
        case kSecEntryGranted: {
            setShown(true);
            if (!granted) {
                if (d->user && d->engineObjects[0] != -1) {
                    // Most types are granted at once here. The two named types wait for the
                    // guard's animation, or pass straight on if there is no guard.
                    if (guardFinished || !Has(t, kSecurityRedbrick | kSecurityDontCloseHatch))
                        f |= kSecDoorGranted;
                    // Runs in the frame that makes the grant and not again, because this block is
                    // skipped once the flag was set at the start of a frame.
                    if ((f & kSecDoorGranted) && Has(t, kSecurityRedbrick))
                        Menu_Push(18, -1);
                } else if (Has(t, kSecurityDontCloseHatch) ? guardFinished
                                                            : d->user == nullptr || d->user->statusBit0) {
                    f |= kSecDoorGranted;
                }
                // Without a grant the door stays in this state and tries again in the next frame.
                if (!(f & kSecDoorGranted))
                    break;
            }
            // The mask takes two flag bits, and the test passes when the reward is due and the
            // other bit is clear. The given flag is set after a successful spawn, so a failed one
            // can be tried again while the door is in this state.
            if ((f & 0xC) == kSecDoorRewardDue) {
                const float ahead[3] = {0.0f, 0.0f, 1.0f};
                float tilted[3], direction[3];
                // Angles have 65536 units to the turn, so -10922 tilts the direction by about 60
                // degrees before it is turned with the door.
                RyVecRotateX(tilted, ahead, -10922);
                RyVecRotateY(direction, tilted, d->angleY);
                const float from[3] = {d->position[0], d->position[1] + 0.21f, d->position[2]};
                if (SecurityDoor_SpawnRewardStuds(from, direction, 2.0f))
                    f |= kSecDoorRewardGiven;
            }
            // A knock-first door waits for its guard. One that keeps its hatch open stays while
            // bit 0x20 is set without bit 0x01: a masked value of 0x20 waits, while 0, 0x01 and
            // 0x21 leave. Other doors leave at once.
            const bool leave = Has(t, kSecurityKnockFirst)        ? guardFinished
                               : Has(t, kSecurityDontCloseHatch) ? (f & 0x21) != 0x20
                                                                 : true;
            // The closing sound is asked for when the guard's animation did not move since the
            // previous frame.
            if (leave)
                guardLeaving(g.frame == g.previousFrame);
            break;
        }
        case kSecEntryFailed:
            setShown(true);
            if (Has(t, kSecurityStickOnFail)) {
                // Here partTime is a countdown in seconds and not an animation frame: 2.0 lasts 40
                // steps of 0.05 s. The character is let go from the first frame on.
                d->partTime -= dt;
                if (d->partTime <= 0.0f) {
                    d->state = kSecClosed;
                    d->partTime = 0.0f;
                }
                d->user = nullptr;
                break;
            }
            if (openAnims && hasGuard && guardFinished) {
                d->state = kSecHatchOpen;
                next(accessOpenIdle);
            }
            // The state is tested again because the block above may already have gone back to the
            // open hatch.
            if (d->state == kSecEntryFailed && Has(t, kSecurityAddOutPhase) && d->user &&
                d->user->actionAnimLength <= 0.0f) {
                // Set before the new entry request, so a state chosen by the request would stand.
                d->state = kSecSecondPhase;
                SecurityDoor_TryEnter(d->user, d);
            }
            if (d->state == kSecEntryFailed) {
                SecurityDoorCharacter* u = d->user;
                // The refusal lasts while the character still plays its security action. Once it
                // does something else, or is disabled or gone, the hatch counts as open again and
                // the character is forgotten.
                const bool keep = u && u->enabled && gSecurityDoorIds.actionSecurity >= 0 &&
                                  u->action == gSecurityDoorIds.actionSecurity;
                if (!keep) {
                    d->state = kSecHatchOpen;
                    d->user = nullptr;
                }
            }
            break;
        case kSecDoorsOpening:
            setShown(true);
            d->partTime += dt * 60.0f * t->doorRate;
            if (d->partTime >= t->doorLength) {
                d->partTime = t->doorLength;
                // The fade takes precedence. A door that keeps its hatch open, has no grant and
                // has a finished guard closes its hatch again; all others are finished.
                d->state = Has(t, kSecurityFadeAtEnd) ? kSecFadeOut
                           : Has(t, kSecurityDontCloseHatch) && guardFinished && !granted ? kSecHatchClosing
                                                                                          : kSecFinished;
            }
            // The hatch stays at its closed frame while the doors move. A hatch set in a door is
            // still carried along, because it is placed with that door's matrix.
            hatchFrame = 1.0f;
            doorFrame = d->partTime;
            break;
        case kSecGuardLeaving: {
            setShown(true);
            if ((f & kSecDoorGuardIn) && !granted)
                next(in);
            bool close;
            // The closing animation needs to have started, so guard and hatch move together, while
            // the "in" animation has to be played through first. With neither queued, the hatch
            // closes at once unless the type keeps it open, which then needs a grant and a
            // finished animation.
            if (hasGuard && accessClose >= 0 && g.next == accessClose)
                close = playing(accessClose);
            else if (hasGuard && in >= 0 && g.next == in)
                close = playing(in) && playedThrough(in);
            else
                close = !Has(t, kSecurityDontCloseHatch) || (granted && playedThrough(g.next));
            if (!close)
                break;
            // Falls into the next case, so the hatch already moves in this frame.
            d->state = kSecHatchClosing;
            [[fallthrough]];
        }
        case kSecHatchClosing:
            setShown(true);
            d->partTime -= dt * 60.0f * t->hatchRate;
            if (d->partTime <= 1.0f) {
                // Held at the closed frame while a guard with opening animations finishes; without
                // them the door is closed at once.
                d->partTime = 1.0f;
                if (!openAnims) {
                    if (Has(t, kSecurityAlwaysDrawCharacter) && !(f & kSecDoorGuardIn))
                        next(SecurityDoor_GuardAnim(kSecGuardIdle));
                    d->state = kSecClosed;
                } else if (guardFinished) {
                    d->state = kSecClosed;
                }
                // A granted door goes on to open its doors in place of resting closed. The part
                // time is 1 at this point, which is also the first frame of the door movement.
                if ((f & kSecDoorGranted) && d->state == kSecClosed)
                    d->state = kSecDoorsOpening;
            }
            hatchFrame = d->partTime;
            doorFrame = 1.0f;
            break;
        case kSecFinished:
            // Repeated in each frame of this state, so a character that attaches itself to a
            // finished door is let go again.
            if (d->user) {
                SecurityDoor_SetCharacterAction(d->user, -1);
                d->user->action = -1;
            }
            d->user = nullptr;
            break;
        case kSecSecondPhase:
            if (d->user) {
                d->user->stateBits &= ~0x30000u;
                d->user = nullptr;
                d->state = kSecClosed;
            }
            next(SecurityDoor_GuardAnim(kSecGuardSecurity3));
            break;
        case kSecFadeOut:
            if (Has(t, kSecurityFadeAtEnd)) {
                d->state = kSecFinished;
                // The screen starts fully covered (transition kind 0).
                ScreenFade_StartKind(0, 1, 1.0f);
            }
            break;
        default: break;
        }
        // A negative hatch frame means that the state moved no parts. They keep their matrices
        // then, except that a door with a linked special is placed again at its closed frames to
        // follow it.
        if (hatchFrame >= 0.0f)
            SecurityDoor_PlaceParts(d, level, hatchFrame, doorFrame);
        else if (d->linkedSpecial)
            SecurityDoor_PlaceParts(d, level, 1.0f, 1.0f);
        // The guard's animation runs while it is shown.
        if ((f & kSecDoorGuardShown) && hasGuard)
            if (const CharRecord* record = SecurityDoor_GuardRecord(d)) {
                // Kept before the update, which may change the current animation. The guard runs
                // at 30 frames per second, half the base rate of the parts, and stands still while
                // it is not shown.
                g.previous = g.current;
                CharAnim_Update(record, &g, dt * 30.0f, 1.0f);
            }
        const bool open = (d->flags & kGizmoActive) && (d->flags & kGizmoVisible) && !(f & kSecDoorGranted);
        // The comparison relies on the enum order: closed, hatch opening and hatch open have to
        // come before the other states.
        const bool shownState = d->state <= kSecHatchOpen || d->state == kSecGuardLeaving || d->state == kSecHatchClosing;
        const float target = gSecurityDoorIds.alwaysShowMarkers || (open && shownState) ? 1.0f : 0.0f;
        // Despite its name, this value is the opacity of the floor marker in Draw. At 4 per second
        // a full fade takes a quarter of a second.
        d->guardAlpha = Math_Approach(d->guardAlpha, target, dt * 4.0f);
        if (d->frameSpecial)
            d->frameSpecial->SetMatrix(d->frameMatrix);
    });
}

namespace {
float Wobble(float clock, float period)
{
    // Runs between -1 and 1. With a period of 3.1, a clock of 0.775 is a quarter of the way and
    // gives 1. The remainder keeps the sine's argument small however long the clock has run.
    return std::sin(2.0f * static_cast<float>(M_PI) * std::fmod(clock, period) / period);
}

// The nearest player-controlled character within 2 units of the stand point: 1 at it, 0 at 2 units.
float PromptCloseness(const GizmoSecurityDoor* d)
{
    // Stays 0 when no player is near, which makes Draw leave the prompt out.
    float best = 0.0f;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* c = &gCharacterInstances[i];
        if ((c->stateFlags & kCharStateMask) == 0 || !Character_IsPlayerControlled(c))
            continue;
        best = std::max(best, SecurityDoor_PromptCloseness(d, c->position));
    }
    return best;
}
} // namespace

void GizmoSecurityDoorManager::Draw(WorldInfo* level, float frameTime)
{
    // Drives the drift and pulse of the prompts, shared by all doors.
    clock += frameTime;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* d = dynamic_cast<GizmoSecurityDoor*>(g);
        if (!d)
            continue;
        if (d->typeIndex < 0)
            break;
        const SecurityDoorType* t = TypeOf(d);
        if (!t || !(d->flags & kGizmoVisible))
            continue;
        // The frame is the frame special: the special system draws it.
        const int16_t things[4] = {t->leftHatch, t->rightHatch, t->leftDoor, t->rightDoor};
        // Each thing takes the matrix of the same index, so the list above has to keep the order
        // of the kSecPart values.
        for (int32_t i = 0; i < 4; ++i)
            if (things[i] >= 0)
                Game_DrawThing(level, things[i], d->partMatrices[i]);
        const bool granted = d->doorFlags & kSecDoorGranted;
        CharRecord* guard = const_cast<CharRecord*>(SecurityDoor_GuardRecord(d));
        if (guard && d->guard.instance && (d->doorFlags & kSecDoorGuardShown) &&
            !(granted && Has(t, kSecurityKillGuardAtEnd))) {
            float p[3];
            uint16_t a = 0;
            SecurityDoor_GetFramePlacement(d, p, &a);
            float m[16];
            std::memcpy(m, RyMtxIdentity, sizeof m);
            // The offset comes before the turn, so it turns with the guard. The guard faces
            // opposite to the door's angle: at angle 0 an offset of z 1 puts it at z -1 from the
            // door.
            RyMtxTranslate(m, t->guardOffset);
            RyMtxRotateY(m, static_cast<uint16_t>(a + 0x8000));
            RyMtxTranslate(m, p);
            CharInst_PoseAt(d->guard.instance, m, nullptr, 0);
            Character_DrawModel(guard, d->guard.instance, m, nullptr, nullptr, nullptr, nullptr, ~0u, 0, nullptr);
        }
        if (!(d->guardAlpha > 0.0f))
            continue;
        // For this type the marker is shown while a player carries the letter, and the prompt
        // below is left out with it.
        if (Has(t, kSecurityRedbrick) && !SecurityDoor_PlayerCarriesLetter())
            continue;
        SecurityDoor_DrawFloorMarker(level, t->floorMarker, d->standPoint, d->groundTilt, d->guardAlpha);
        // The floating prompt is for a bare door that nobody is using: no frame special, no guard,
        // no grant and no refusal in progress.
        if (d->frameSpecial || d->user || guard || granted || d->state == kSecEntryFailed)
            continue;
        const float closeness = PromptCloseness(d);
        if (!(closeness > 0.0f) || !gSecurityDoorIds.promptGlyph)
            continue;
        // Three different periods keep the drift from looking like a plain loop; on each axis it
        // stays within 0.0125 of its centre.
        const float at[3] = {d->standPoint[0] + 0.0125f * Wobble(clock, 3.1f),
                             d->standPoint[1] + 0.35f + 0.0125f * Wobble(clock, 2.7f),
                             d->standPoint[2] + 0.0125f * Wobble(clock, 2.3f)};
        WorldTextEntry* e = WorldText_AddSimple(gSecurityDoorIds.promptGlyph, at, 1.0f, nullptr, 1.0f, 255, 255, 255,
                                                0x87u, 0.0f);
        if (e) {
            // At the stand point the opacity pulses between 76.8 and 96 out of 255, and at half
            // closeness between 38.4 and 48.
            const float alpha = closeness * 96.0f * (0.9f + 0.1f * Wobble(clock, 0.5f));
            e->alpha = e->baseAlpha = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
            e->style = 4;
            e->user1 = static_cast<uint32_t>(securityDoorPromptMaterial);
        }
    }
}

uint32_t GizmoSecurityDoorManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t, int32_t angleY,
                                               int32_t, float, int32_t colour, int32_t, int32_t)
{
    auto* d = dynamic_cast<GizmoSecurityDoor*>(gizmo);
    if (!d || !d->frameSpecial || !position)
        return 0;
    // Rebuilds the door's own frame matrix at the preview's placement, so the change outlasts this
    // call until the parts are placed again.
    std::memcpy(d->frameMatrix, RyMtxIdentity, sizeof d->frameMatrix);
    RyMtxRotateY(d->frameMatrix, angleY);
    RyMtxTranslate(d->frameMatrix, position);
    // The opacity is the top byte of the colour. The cast to unsigned comes first because a value
    // such as 0xFF000000 is negative as a signed number, and shifting it would bring in sign bits.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    if (d->frameSpecial->object) {
        // A copy, so that the frame's own draw keeps its opacity.
        RySceneInstance ghost = d->frameSpecial->object->drawn;
        ghost.opacity = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
        SceneInstance_DrawLit(&ghost, d->frameMatrix, RY_DRAWLIT_NO_PREVIOUS, nullptr, nullptr);
    }
    return 1;
}

// Makes three bit lists with one bit per door, for active, visible and granted, in that order. A
// level without doors needs none and gets null.
GizmoProgress* GizmoSecurityDoorManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor*) { ++n; });
    if (n == 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(3);
    if (progress)
        for (int32_t i = 0; i < 3; ++i)
            if (progress->items[i])
                progress->items[i]->AllocBits(n);
    return progress;
}

void GizmoSecurityDoor_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    // Active and visible start as 1 and granted as 0, the same state that Reset gives a door.
    for (int32_t i = 0; i < 3; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void GizmoSecurityDoorManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 3 || !progress->items[0] || !progress->items[1] || !progress->items[2])
        return;
    // Fills all the bits first, so any beyond the present doors hold the defaults.
    GizmoSecurityDoor_SetProgressDefaults(level, progress);
    int32_t i = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        progress->items[0]->SetBit(i, (d->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (d->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, (d->doorFlags & kSecDoorGranted) != 0);
        ++i;
    });
}

void GizmoSecurityDoorManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!level)
        return;
    // Done before the doors are reset, because Reset reads values from their types.
    SecurityDoorTypes_UpdateLevelValues();
    const bool have = progress && progress->count >= 3 && progress->items[0] && progress->items[1] && progress->items[2];
    int32_t i = 0;
    ForEachSecurityDoor(this, [&](GizmoSecurityDoor* d) {
        // Resets the door even when there is no progress to load. It has to come before the saved
        // bits, since it clears the grant and turns both flags on.
        d->Reset(level);
        if (have) {
            d->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            d->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            if (progress->items[2]->GetBit(i)) {
                // A granted door shows open; the state machine closes the hatch and runs the doors open again.
                d->doorFlags |= kSecDoorGranted;
                // With the part time at 1 the next PostUpdate finds the hatch at its closed end
                // and goes on to the door opening, once a guard with opening animations has
                // finished.
                d->state = kSecHatchClosing;
                d->user = nullptr;
                d->partTime = 1.0f;
                if (const SecurityDoorType* t = TypeOf(d))
                    SecurityDoor_PlaceParts(d, level, t->hatchLength, t->doorLength);
            }
        }
        // The flag was changed without SetVisible, so the frame special has to be told separately.
        if (d->frameSpecial)
            d->frameSpecial->SetVisible((d->flags & kGizmoVisible) != 0);
        ++i;
    });
}

GizmoBase* GizmoSecurityDoorManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    auto* d = new (std::nothrow) GizmoSecurityDoor();
    if (!d)
        return nullptr;
    d->flags |= kGizmoActive | kGizmoVisible;
    // Gives the frame and parts usable matrices until the first placement.
    std::memcpy(d->frameMatrix, RyMtxIdentity, sizeof d->frameMatrix);
    for (float* m : d->partMatrices)
        std::memcpy(m, RyMtxIdentity, sizeof d->frameMatrix);
    return d;
}

// Gives the placement of the linked special if there is one with a matrix, and otherwise the
// door's own.
void SecurityDoor_GetFramePlacement(const GizmoSecurityDoor* d, float* position, uint16_t* angleY)
{
    std::memcpy(position, d->position, 3 * sizeof(float));
    *angleY = d->angleY;
    if (!d->linkedSpecial)
        return;
    const float* m = d->linkedSpecial->GetMatrix();
    if (!m)
        return;
    // Elements 8 to 10 are the matrix's z axis and 12 to 14 its translation. An axis of (1, 0, 0)
    // gives 16384, a quarter turn, and (-1, 0, 0) gives -16384, which wraps to 49152 in 16 bits.
    const float fx = m[8], fz = m[10];
    if (fx == 0.0f)
        *angleY = fz >= 0.0f ? 0 : 0x8000;
    else
        *angleY = static_cast<uint16_t>(static_cast<int32_t>(std::lround(std::atan2(fx, fz) * (65536.0 / (2.0 * M_PI)))));
    std::memcpy(position, m + 12, 3 * sizeof(float));
}

namespace {
// local x T(offset) x R(y angle) x T(position), local being the thing's animated matrix at the frame.
void PlacePart(WorldInfo* level, int32_t thing, float frame, const float* offset, uint16_t angle,
               const float* position, const float* parent, float* out)
{
    // A thing without an animation matrix stands at its offset without movement of its own.
    if (!SecurityDoor_ThingAnimMatrix(level, thing, frame, out))
        std::memcpy(out, RyMtxIdentity, 16 * sizeof(float));
    RyMtxTranslate(out, offset);
    if (parent) {
        // The parent's matrix already holds the door's angle and position, so they must not be
        // applied a second time.
        RyMtxMul(out, out, parent);
        return;
    }
    RyMtxRotateY(out, angle);
    RyMtxTranslate(out, position);
}
} // namespace

// Builds the matrices of the frame and parts for the given frames. The doors have to come before
// the hatches, which may use a door's fresh matrix as their parent.
void SecurityDoor_PlaceParts(GizmoSecurityDoor* d, WorldInfo* level, float hatchFrame, float doorFrame)
{
    const SecurityDoorType* t = d ? TypeOf(d) : nullptr;
    if (!t)
        return;
    float p[3];
    uint16_t a = 0;
    SecurityDoor_GetFramePlacement(d, p, &a);
    if (t->frame >= 0) {
        std::memcpy(d->frameMatrix, RyMtxIdentity, sizeof d->frameMatrix);
        RyMtxRotateY(d->frameMatrix, a);
        RyMtxTranslate(d->frameMatrix, p);
    }
    const float* h = t->hatchOffset;
    const float* o = t->doorOffset;
    float(*m)[16] = d->partMatrices;
    const bool leftDoor = t->leftDoor >= 0, rightDoor = t->rightDoor >= 0;
    if (leftDoor) {
        const float off[3] = {o[0], o[1], o[2]};
        PlacePart(level, t->leftDoor, doorFrame, off, a, p, nullptr, m[kSecPartLeftDoor]);
    }
    if (rightDoor) {
        // The right side mirrors the left by negating x, so a type stores one offset for both.
        const float off[3] = {-o[0], o[1], o[2]};
        PlacePart(level, t->rightDoor, doorFrame, off, a, p, nullptr, m[kSecPartRightDoor]);
    }
    if (t->leftHatch >= 0) {
        // A hatch in a door moves with it.
        const float alone[3] = {h[0], h[1], h[2]};
        // The hatch offset is measured from the door centre, so the door's share is taken out.
        // With hatch x 0.5 and door x 0.3 it is 0.2 here and -0.2 on the right, where -0.3 - 0.2
        // gives the mirrored -0.5.
        const float inDoor[3] = {h[0] - o[0], h[1] - o[1], h[2] - o[2]};
        PlacePart(level, t->leftHatch, hatchFrame, leftDoor ? inDoor : alone, a, p,
                  leftDoor ? m[kSecPartLeftDoor] : nullptr, m[kSecPartLeftHatch]);
    }
    if (t->rightHatch >= 0) {
        const float alone[3] = {-h[0], h[1], h[2]};
        const float inDoor[3] = {o[0] - h[0], h[1] - o[1], h[2] - o[2]};
        PlacePart(level, t->rightHatch, hatchFrame, rightDoor ? inDoor : alone, a, p,
                  rightDoor ? m[kSecPartRightDoor] : nullptr, m[kSecPartRightHatch]);
    }
}

void SecurityDoor_SetPromptMaterial(int32_t value) { securityDoorPromptMaterial = value; }
void SecurityDoor_SetLabelScale(float value) { securityDoorLabelScale = value; }

void GizmoSecurityDoorManager::PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t)
{
    // An empty name gives -1 without a search, which PlayAt treats as silence.
    auto find = [](const char* n) { return n[0] ? SecurityDoor_SampleIndex(n) : -1; };
    // The samples are resolved for the whole type table, but the loop over the doors below adds
    // sounds only for types that the level uses.
    for (int32_t i = 0; securityDoorTypes.records && i < securityDoorTypes.count; ++i) {
        SecurityDoorType& t = securityDoorTypes.records[i];
        t.openSound = static_cast<int16_t>(find(t.openSoundName));
        t.closeSound = static_cast<int16_t>(find(t.closeSoundName));
    }
    securityDoorKnockSound = find("knock_panel_single");
    ForEachSecurityDoor(this, [](GizmoSecurityDoor* d) {
        const SecurityDoorType* t = TypeOf(d);
        if (!t)
            return;
        if (t->openSound >= 0)
            SecurityDoor_AddSound(t->openSound);
        if (t->closeSound >= 0)
            SecurityDoor_AddSound(t->closeSound);
        if (std::strcmp(t->name, "Enemy") == 0 && securityDoorKnockSound >= 0)
            SecurityDoor_AddSound(securityDoorKnockSound);
    });
}

GizmoBase* GizmoSecurityDoorManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                                uint16_t angleY, uint16_t, int32_t owner)
{
    auto* source = dynamic_cast<GizmoSecurityDoor*>(from);
    if (!level || !source)
        return nullptr;
    // Creates a fresh door first and then copies fields one by one, so the list links and other
    // framework data of the template are not carried over.
    auto* d = dynamic_cast<GizmoSecurityDoor*>(CreateGizmo(this, level, position, angleY, 0));
    if (!d)
        return nullptr;
    // The placement and state are the template's; the framework's identity fields stay the clone's.
    d->user = source->user;
    std::memcpy(d->engineObjects, source->engineObjects, sizeof d->engineObjects);
    d->doorFlags = source->doorFlags;
    d->state = source->state;
    std::memcpy(d->standPoint, source->standPoint, sizeof d->standPoint);
    d->partTime = source->partTime;
    d->guardCharacterId = source->guardCharacterId;
    d->typeIndex = source->typeIndex;
    d->guardAlpha = source->guardAlpha;
    std::memcpy(d->linkedName, source->linkedName, sizeof d->linkedName);
    std::memcpy(d->groundTilt, source->groundTilt, sizeof d->groundTilt);
    d->linkedSpecial = source->linkedSpecial;
    // The clone's guard plays the template's animations on an instance of its own: a shared one
    // would be released twice.
    SecurityDoor_ReleaseGuard(d);
    // The copy includes the template's instance pointer, so it is cleared at once. If no instance
    // can be made, the clone has no guard to animate.
    d->guard = source->guard;
    d->guard.instance = nullptr;
    if (source->guard.instance && source->guard.instance->charDef) {
        if (auto* state = new (std::nothrow) CharInst) {
            CharAnimState_Init(state, source->guard.instance->charDef, nullptr, 0);
            d->guard.instance = state;
            CharAnim_CopyController(&d->guard, &source->guard);
        }
    }
    d->SetFlag(kGizmoActive, (source->flags & kGizmoActive) != 0);
    d->SetFlag(kGizmoVisible, (source->flags & kGizmoVisible) != 0);
    if (position)
        d->SetPosition(position);
    d->angleY = angleY;
    std::memcpy(d->frameMatrix, RyMtxIdentity, sizeof d->frameMatrix);
    RyMtxRotateY(d->frameMatrix, angleY);
    RyMtxTranslate(d->frameMatrix, d->position);
    // The value copied above spoke for the template's frame. The clone has none until its own
    // instance is made below.
    d->engineObjects[0] = -1;
    if (source->frameSpecial && level->specialSystem) {
        // If the template's frame is itself an instance, the special behind it is used, so a
        // clone's frame does not depend on another door's instance.
        KuboSpecial* frame = source->frameSpecial->templateSpecial ? source->frameSpecial->templateSpecial
                                                                   : source->frameSpecial;
        d->frameSpecial = SpecialSystem_GetInstance(level->specialSystem, frame, d->frameMatrix,
                                                    static_cast<uintptr_t>(owner));
        if (d->frameSpecial) {
            d->engineObjects[0] = 0;
            d->frameSpecial->SetMatrix(d->frameMatrix);
        }
    }
    SecurityDoor_PlaceParts(d, level, 1.0f, 1.0f);
    return d;
}

GizmoManager* GizmoSecurityDoorManager_Create(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoSecurityDoorManager();
    if (manager) {
        manager->world = level;
        // Starts set, so the first hatch to open plays its sound.
        manager->openSoundLatch = 1;
    }
    return manager;
}

// Tests run from the widest permission to the narrowest: a type that does not check, the letter
// door, a character with access to everything, and last the bit for the door's type.
bool SecurityDoor_HasAccess(const SecurityDoorAccessView& c, const GizmoSecurityDoor* door)
{
    const SecurityDoorType* t = door ? TypeOf(door) : nullptr;
    if (!t || !(t->flags & kSecurityCheckAccess))
        return true;
    // A door whose object is the letter lets everyone in.
    if (const ItemType* letter = t->mobj >= 0 ? ItemType_FindByName(gCurrentWorld, kSecurityLetterItem) : nullptr) {
        const char* object = SpecialNames_GetName(t->mobj);
        if (object && RyStrICmp(object, letter->name) == 0)
            return true;
    }
    if (c.allAccess)
        return true;
    const int32_t n = door->typeIndex;
    // The masks are used for types 0 to 15, the same limit as in the search for a guard.
    if (n < 0 || n >= 16)
        return false;
    // For type 2 a mask of 4 opens the door and a mask of 3 does not. The second mask counts when
    // the character has an alternate.
    return ((c.accessMask >> n) & 1) || (c.hasAlt && ((c.altAccessMask >> n) & 1));
}

void SecurityDoor_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "SecurityDoor", "", GizmoSecurityDoorManager_Create);
    // Set after the descriptor has been described, so that call cannot overwrite the hook.
    descriptor->hooks.resetProgress = GizmoSecurityDoor_SetProgressDefaults;
    descriptor->hooks.flags = 0x1C0;
    GizmoSecurityDoor_TypeId = static_cast<int32_t>(typeIndex);
}
