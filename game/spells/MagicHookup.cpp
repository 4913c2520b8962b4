// The game's own answers to what the magic targets and the spells ask:
// sounds, the player pads and the game camera, the spell characters' beams,
// sparks and body points from the effect slot table.
#include "game/actions/ActionAsks.h"

#include "game/actions/Bolts.h"
#include "game/actions/CharAction.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoUse.h"
#include "game/spells/MagicCasting.h"
#include "game/spells/SpellCharacters.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/chartypes/CharDefAnims.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"

#include <cmath>
#include <cstring>

namespace {

// All 32 bits are set, so the sound calls below pass it where a player selection goes and do not
// single out one player.
constexpr uint32_t kEveryPlayer = 0xFFFFFFFFu;
// Index into gEffectSlots; the query and the emitter for mind control sparks both use it, so they
// must keep naming the same slot.
constexpr int32_t kSlotMindControlSpark = 112;

// Gives null for an index outside 0 to kMaxPlayers - 1, so the array is not read out of bounds; a
// slot inside the range may itself hold null.
CharacterInstance* PlayerCharacter(int32_t player)
{
    return player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
}

void EmitSlot(int32_t slot, const float* at, int32_t count)
{
    // The slot is used as an index before any test, so callers must pass one within the table.
    const EffectRef ref = gEffectSlots[slot];
    // A placed-effect entry has no particles to emit.
    if (at && count > 0 && ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Effect_EmitBurst(ref.index, at, count, nullptr);
}

// Clamps to 0..1, then adds a half so the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and
// 1.0 gives 255.5, cut to 255.
uint8_t ColourByte(float v) { return static_cast<uint8_t>(std::fmax(0.0f, std::fmin(1.0f, v)) * 255.0f + 0.5f); }

} // namespace

// The controller's beam model drawn scaled at the point, its colour added.
void SpellCharacter_ShowBeam(SpellCharacter* controller, float scale, const float* at, const float* colour)
{
    SceneObject* model = controller ? controller->beamModel : nullptr;
    if (!model || !at)
        return;
    // Uniform scale on the diagonal and the point in the last four elements; there is no rotation,
    // so the model keeps its own axes.
    const float m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, at[0], at[1], at[2], 1.0f};
    // The tint and flags belong to the model itself, so they are kept here and put back after the
    // draw; otherwise this beam's colour would stay on it.
    const uint32_t tint = model->drawn.tint, zoneWord = model->drawn.zoneWord;
    // Packs the first component into the lowest byte: {1, 0.5, 0} becomes 255 | 128 << 8 = 0x80FF.
    // The top byte stays 0, and a null colour gives a tint of 0.
    model->drawn.tint = colour ? uint32_t(ColourByte(colour[0])) | uint32_t(ColourByte(colour[1])) << 8 |
                                     uint32_t(ColourByte(colour[2])) << 16
                               : 0u;
    // The multiply bit is cleared as the add bit is set, so the two modes are not both on; the
    // other bits of the word are kept.
    model->drawn.zoneWord = (zoneWord & ~RY_INSTANCE_TINT_MULTIPLY) | RY_INSTANCE_TINT_ADD;
    model->Draw(m, 0);
    model->drawn.tint = tint;
    model->drawn.zoneWord = zoneWord;
}

// The controlled body is marked so its release and tags know the link's kind.
// The link is made at once: the controller stands where it is.
void SpellCharacter_TakeOverBegin(SpellCharacter* controller, SpellCharacter* controlled)
{
    if (!controller || !controlled || !controller->character || !controlled->character)
        return;
    // Set before the link is made, so the mark is already there while TakeOver_Begin runs.
    controlled->character->mindController = 1;
    TakeOver_Begin(controller->character, controlled->character, 1, 1);
}

void SpellCharacter_ReleaseTakeOver(SpellCharacter* controller)
{
    if (controller && controller->character)
        TakeOver_Release(controller->character, nullptr);
}

bool SpellCharacter_CastRay(const float* from, const float* to, float* hit)
{
    // An offset from the start, not an end point. It is read again after the cast to build the
    // hit, so it cannot be const.
    float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // On a miss the caller's hit is left untouched, so it may be read only when the result is
    // true.
    if (!Collision_CastRay(from, along, 0.0f, 1.0f, 0, 0, 0xFFFF))
        return false;
    // Start plus the offset as the cast left it: from 2 with an offset of 3 gives a hit at 5 on
    // that axis.
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + along[i];
    return true;
}

bool MindControl_SparkEffect() { return gEffectSlots[kSlotMindControlSpark].index != kEffectNone; }

void MindControl_EmitSparks(const float* at, int32_t count) { EmitSlot(kSlotMindControlSpark, at, count); }

// The head locator's point, else the eye point.
bool SpellCharacter_HeadPoint(SpellCharacter* s, float* out)
{
    CharacterInstance* c = s ? s->character : nullptr;
    if (!c || !out)
        return false;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // A missing entry, missing params or a failed locator query all end in the copy of topPoint,
    // so once the null checks pass the function returns true with out filled.
    if (!p || !Character_LocatorOrEyePoint(c, p->namedLocators[kNamedLocatorHead], out))
        std::memcpy(out, c->topPoint, sizeof c->topPoint);
    return true;
}
void SpellCharacter_HeadEffect(SpellCharacter* s, const char* effect, int32_t count)
{
    float head[3];
    // The key lookup's result is range-checked before EmitSlot indexes the table with it, and head
    // is read only after SpellCharacter_HeadPoint has filled it.
    const int32_t slot = EffectSlot_FindByKey(effect);
    if (slot >= 0 && slot < kEffectSlots && SpellCharacter_HeadPoint(s, head))
        EmitSlot(slot, head, count);
}

bool SpellCharacter_HandPoint(SpellCharacter* c, float* out) { return c && Character_GetHandPoint(c->character, out); }

void SpellCharacter_ClearUse(SpellCharacter* c)
{
    // Current and requested links are cleared together, object and info alike, so a pending
    // request does not outlast the current use.
    UseLinkRecord* r = c ? Character_UseLink(c->character) : nullptr;
    if (r) {
        r->currentObject = r->requestedObject = nullptr;
        r->currentInfo = r->requestedInfo = 0;
    }
}

void MagicCast_CameraJolt(float strength)
{
    if (gGameCamDefault)
        GameCam_Jolt(gGameCamDefault, strength, 0, nullptr);
}

void MagicCast_CameraShake(float amount) { GameCam_SetShake(gGameCamDefault, amount, 1.0f, 1.0f, 0); }

// An out-of-range player reaches the rumble call as a null character.
void GizmoMagic_Rumble(int32_t player, float amount) { Character_RumblePattern(PlayerCharacter(player), amount, 0); }

void GizmoMagic_PlaySample(uint16_t sample, const float* at) { GameSfx_PlaySoundDefault(sample, at, kEveryPlayer); }

void GizmoMagic_PlayGameSound(int32_t sound, const float* at) { GameSfx_Play(sound, at, kEveryPlayer); }
