// The fighting routines' neighbours pointed at the game's own: the
// character's loaded animations and its controller, its pad and facing, its
// voice and its type's sounds, the held item's type, the breakables, the
// ground, its rumble and the game's melee target search. Tests replace single
// entries with recorders.

#include "game/combat/CombatWiring.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/CharFacing.h"
#include "game/actions/Combo.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/pickups/StudValues.h"
#include "game/characters/CharacterCombat.h"
#include "game/extras/Extras.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameFlow.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/MeleeContact.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rysceneupdate.h"

#include <array>
#include <cstring>

namespace {

// Tested in the controller's state, while the exit bit below is tested in its events, so the two
// values belong to separate flag words.
constexpr uint8_t kControllerBlending = 0x10;
constexpr uint8_t kControllerReachedExit = 0x1;

// Null when the character has no type record.
const CharAnimEntry* Entry(const CharacterInstance* c, int32_t animation)
{
    return c->record ? CharDef_AnimEntry(c->record->definition, animation) : nullptr;
}

// The controller's frame of the action's animation, -1 while it plays another.
float ActionFrame(const CharacterInstance* c)
{
    // The cast is there because the getter takes a mutable controller; the frame is only read
    // here. -1 cannot be mistaken for frame 0, the start of an animation.
    const float* f = CharAnim_GetFramePtr(const_cast<CharAnimController*>(&c->animation),
                                          c->typeBlock.action.animation, 1, 0);
    return f ? *f : -1.0f;
}

// Null for empty hands, for a slot without an item and for an item without a type, so callers need
// only this one check.
const ItemType* HeldType(const CharacterInstance* c)
{
    const ItemSlot* held = Character_GetHeldItem(const_cast<CharacterInstance*>(c));
    return held && held->item ? held->item->type : nullptr;
}

const CharacterParams* ParamsOf(const CharacterInstance* c)
{
    return c->entry ? c->entry->params : nullptr;
}

// The type's own sample of a sound-block entry, -1 for none.
int32_t TypeSample(const CharacterInstance* c, int32_t entry)
{
    // 0xFFFF marks an entry with no sample. It becomes -1 here, the same answer as for missing
    // params or a missing sound block, so callers just test for >= 0. The entry is not range
    // checked and must be a valid index into the type's sound block.
    const CharacterParams* p = ParamsOf(c);
    return p && p->sounds && p->sounds[entry] != 0xFFFF ? p->sounds[entry] : -1;
}
constexpr int32_t kTypeSoundPunchHit = 14; // "sfx_punch_hit"
constexpr int32_t kItemSoundNone = 0xFFFF;

constexpr uint32_t kAnimComboFlag = 0x80000; // the name table's item-combo animations
constexpr int32_t kMoveSoundJump = 2;

// The name table's flags by row, as the attack-animation list reads them.
const uint32_t* ComboAnimRows()
{
    // Filled on the first call and kept for the rest of the run, so flags that change in the name
    // table after that call are not seen here.
    static const std::array<uint32_t, kAnimationNameCount> rows = [] {
        std::array<uint32_t, kAnimationNameCount> r{};
        for (int32_t i = 0; i < kAnimationNameCount; ++i)
            r[size_t(i)] = AnimationNames_Flags(i);
        return r;
    }();
    return rows.data();
}

constexpr uint64_t kItemMelee = 0x10;
// 0x11 is 1 + 16. Its bit 4 has the same value as kItemMelee, but this mask is tested against the
// character's ability mask and kItemMelee against the held item type's.
constexpr uint64_t kAbilitiesEndingCombo = 0x11; // ability bits 0 and 4
constexpr float kComboItemTimerLimit = 0.25f;
constexpr uint32_t kStateWieldingCombo = 1u << 18;

// Resolves the record through the current level's breakables instead of casting the pointer;
// callers take null to mean that it is no breakable.
const BlowUp* Breakable(const void* record)
{
    return BlowUp_FromRecord(BlowUp_ManagerOf(GizmoWorld_CurrentLevel()), record);
}

} // namespace

bool Combat_TargetRecordPoint(const void* record, float* point, float* radius)
{
    // On false neither output is written, so the caller must not read them. A breakable without
    // type data still gives its centre, with a radius of 0.
    const BlowUp* b = Breakable(record);
    if (!b)
        return false;
    for (int32_t i = 0; i < 3; ++i)
        point[i] = b->centre[i];
    *radius = b->data ? b->data->radius : 0.0f;
    return true;
}

void Combat_CharacterSound(CharacterInstance* c, int32_t slot)
{
    // A type with no sample for the slot stays silent.
    const int32_t sample = TypeSample(c, slot);
    if (sample >= 0)
        GameSfx_PlaySoundDefault(sample, c->centre, Character_PlayerBit(c));
}

int32_t Combat_HeldItemStrength(const CharacterInstance* c)
{
    const ItemType* t = HeldType(c);
    return t ? int32_t(t->damage) : 0;
}

uint64_t Combat_HeldItemMask(const CharacterInstance* c)
{
    const ItemType* t = HeldType(c);
    return t ? t->abilities : uint64_t(0);
}

// The combo's weapon each frame: the melee item taken out when the hands hold
// none, its slot kept from being put away this frame; 1 when the item timer
// rule ends the combo (an item slot, ability bit 0 or 4, attack held 0.25 s).
int32_t Combo_PrepareWeapon(CharacterInstance* c)
{
    const ItemType* held = HeldType(c);
    // Selection can change what is in the hands, so the slot is fetched only after it; the type
    // read above may be out of date by then.
    if (!held || !(held->abilities & kItemMelee))
        Character_SelectBestItem(c, uint32_t(kItemMelee), 0, 0, 0, 0, 1);
    ItemSlot* slot = Character_GetHeldItem(c);
    // Without a slot the timer never ends the combo. With one and either ability bit, 0.24 s on
    // the timer lets it go on and exactly 0.25 s ends it.
    const int32_t ends = slot && (Character_GetAbilityMask(c) & kAbilitiesEndingCombo) &&
                         c->tapTimers[0] >= kComboItemTimerLimit;
    if (slot)
        slot->flags |= kSlotTakenOutThisFrame;
    // Set on every call, even when the answer is that the combo ends or nothing is in hand.
    c->flags4548 |= kStateWieldingCombo;
    return ends;
}

float Combo_BlendOutTime(const CharacterInstance* c)
{
    return CharDef_GetAnimBlendOutTime(c->record, c->typeBlock.action.animation);
}

void Combo_RestartAnim(CharacterInstance* c)
{
    // During a blend the call does nothing; the controller is left to carry on with it.
    if (!(c->animation.state & kControllerBlending))
        CharAnim_SetNow(&c->animation, c->typeBlock.action.animation);
}

int32_t Combo_BreakoutState(const CharacterInstance* c)
{
    return Character_GetBreakoutState(const_cast<CharacterInstance*>(c), nullptr);
}

int32_t Combo_YawLocked(const CharacterInstance* c) { return int32_t(Character_YawLocked(c)); }

void Combo_ClashSound(CharacterInstance* c) { Character_PlayClashSounds(c, c->typeBlock.action.target); }

void Combo_JumpSound(CharacterInstance* c) { Character_PlayJumpSfx(c, kMoveSoundJump); }

// Returns the breakable found ahead within range, or null. distSq may be null and is written only
// on a find, so check the result before reading it.
void* Combo_FindObject(CharacterInstance* c, float range, float* distSq)
{
    GizmoManager* m = BlowUp_ManagerOf(GizmoWorld_CurrentLevel());
    BlowUp* b = m ? BlowUp_FindAttackTarget(m, c->position, c->yaw, range, 0.0f, 0.0f, kBlowUpTargetAhead) : nullptr;
    if (b && distSq) {
        // Squared distance over all three axes, from the character's position to the breakable's
        // centre: an offset of 3, 0, 4 gives 25. Compare it with a squared range.
        float d = 0.0f;
        for (int32_t i = 0; i < 3; ++i)
            d += (b->centre[i] - c->position[i]) * (b->centre[i] - c->position[i]);
        *distSq = d;
    }
    return b;
}

float Combo_Radius(const CharacterInstance* c) { return c->scaledRadius; }

int32_t Combo_Playing(const CharacterInstance* c, int16_t anim)
{
    const CharAnimController& k = c->animation;
    // A matching current animation does not count while the controller blends: with state 0x10 the
    // answer is 0.
    return int32_t(k.current == anim && !(k.state & kControllerBlending));
}

int32_t Combo_AnimFinished(const CharacterInstance* c) { return int32_t(c->animation.events & kControllerReachedExit); }

float Combo_AnimFrame(const CharacterInstance* c) { return ActionFrame(c); }

void Combo_KeyFrames(const CharacterInstance* c, int16_t anim, float out[4]) { CharDef_GetAnimKeyFrames(c->record, anim, out); }

// Seconds left from the current frame to the exit frame: at frame 10 with the exit at 16 and 30
// frames a second, 6 / 30 = 0.2.
float Combo_TimeToExit(const CharacterInstance* c)
{
    return CharDef_EntryTime(Entry(c, c->typeBlock.action.animation), ActionFrame(c), 0.0f, 0);
}

int32_t Combo_HasAnim(const CharacterInstance* c, int16_t anim) { return CharDef_HasAnim(c->record, anim); }

// Starts from frame 0 instead of the controller's frame, so it gives the full length whether or
// not the animation is playing.
float Combo_AnimTime(const CharacterInstance* c, int16_t anim) { return CharDef_EntryTime(Entry(c, anim), 0.0f, 0.0f, 0); }

int32_t Combo_StickPushed(const CharacterInstance* c)
{
    // A character without a pad counts as not pushing, and no dead zone is applied here: the
    // smallest magnitude above 0 counts.
    return int32_t(c->typeBlock.control && c->typeBlock.control->stickMagnitude > 0.0f);
}

uint16_t Combo_StickYaw(const CharacterInstance* c) { return Character_GetControlYaw(c, c->typeBlock.control); }

int32_t Combo_ListAnims(CharacterInstance* c, int16_t* out, int32_t exclude)
{
    // out must have room for kMaxItemComboAnims entries, since all that were found may be kept.
    int16_t found[kMaxItemComboAnims];
    const int32_t n = Character_ChooseAttackAnims(c, exclude, ComboAnimRows(), kAnimationNameCount, found,
                                                  kMaxItemComboAnims, kAnimComboFlag);
    int32_t kept = 0;
    // Drops the excluded animation from the choices; a negative exclude keeps them all. With 4, 7
    // and 9 found and 7 excluded, out gets 4 and 9 and the result is 2. It can be 0, so check the
    // count before picking.
    for (int32_t i = 0; i < n; ++i)
        if (found[i] != exclude || exclude < 0)
            out[kept++] = found[i];
    return kept;
}

int32_t Combo_StunnedIdle(const CharacterInstance* c)
{
    // Only sub-state 0 of the stunned action counts; its other sub-states answer 0.
    return int32_t(c->typeBlock.action.id == kActionStunned && c->typeBlock.action.subState == 0);
}

void Combo_MeleeStrike(CharacterInstance* c, CharacterInstance* target)
{
    // Read at each strike, so a change to the combat settings applies from the next one. The same
    // value fills both reach arguments.
    const float reach = gCombatSettings.tuningFloats[1];
    Character_MeleeStrike(c, target, reach, reach);
}

// Hands out the breakable's own centre, not a copy, so don't keep the pointer beyond the
// breakable's life.
const float* Combat_BreakableCentre(const void* record)
{
    const BlowUp* b = Breakable(record);
    return b ? b->centre : nullptr;
}

void Combat_PlayPunchHit(const CharacterInstance* a, const float* at)
{
    // The sample comes from the type of character a, but it sounds at the given point and not at
    // that character's centre.
    const int32_t sample = TypeSample(a, kTypeSoundPunchHit);
    if (sample >= 0)
        GameSfx_PlaySoundDefault(sample, at, Character_PlayerBit(a));
}

