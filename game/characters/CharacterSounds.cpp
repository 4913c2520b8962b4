/*
 * Picks and starts the sounds of one character. Most functions look for the type's own sample
 * first, through OwnSample where the voice must match or SetSample where it need not, and fall
 * back on a numbered game sound chosen from the type's kind bits, the ground or the level. Cries
 * start at the centre and go unheard for computer characters; jumps, landings and steps go through
 * PlayAtFeet. Hurt cries, swings and movement loops keep a voice handle in the character, so a
 * repeat stays on the live voice. Idle chatter shares one cooldown, which IdleChatter_Update must
 * run down.
 */
#include "game/characters/CharacterSounds.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"

#include <cmath>

namespace {

constexpr uint32_t kKindBeast = 1u << 30;
// Mechanical, vehicle and the third voiceless kind make no default cries.
constexpr uint32_t kKindVoiceless = (1u << 4) | (1u << 13) | (1u << 26);
// Marks an empty 16-bit entry; the set lookups turn it into -1, so 0 stays a usable sample index.
constexpr uint16_t kNoSample = 0xFFFF;

bool Female(const CharacterInstance* c) { return (c->sched & kCharFemaleVoice) != 0; }

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }
bool MetalLevel()
{
    const LevelRecord* level = CurrentLevel();
    return level && (level->flags & kLevelMetal);
}
uint16_t LevelLandSound() { return CurrentLevel() ? CurrentLevel()->landSound : 0xFFFF; }
uint16_t LevelFootstepSound() { return CurrentLevel() ? CurrentLevel()->footstepSound : 0xFFFF; }

// The type's own sample of the entry, when the sound set's voice is the character's.
int32_t OwnSample(const CharacterInstance* c, const CharacterParams* p, int32_t entry)
{
    if (!p || !p->sounds || p->sounds[entry] == kNoSample)
        return -1;
    // A filled entry still counts as missing when the voices differ: a girl on a boy's set gets -1
    // and so the default cry.
    return ((p->traits & kTypeGirl) != 0) == Female(c) ? p->sounds[entry] : -1;
}

} // namespace

uint32_t Character_PlayerBit(const CharacterInstance* c)
{
    // The upper bound keeps the shift inside 32 bits. Index 1 gives mask 2, and a computer
    // character gives 0 even with a valid index.
    if (!c || !Character_IsPlayerControlled(c) || c->playerIndex < 0 || c->playerIndex >= 32)
        return 0;
    return 1u << c->playerIndex;
}

namespace {

// A cry of the character's voice: the type's own entry when its voice is the
// character's; else a beast's, nothing for the voiceless kinds, a girl's or a
// boy's. Only players are heard; a voice of its own (null: the shared one) holds one cry at a time.
void PlayVoiceCry(const CharacterInstance* c, int32_t entry, int32_t beast, int32_t girl, int32_t boy,
                  uint32_t* voice = nullptr)
{
    if (!c || !Character_IsPlayerControlled(c))
        return;
    const CharListEntry* e = CharList_Entry(c->typeId);
    const uint32_t mask = Character_PlayerBit(c);
    const int32_t own = OwnSample(c, e ? e->params : nullptr, entry);
    // A set's entry is already a sample index, while the fallbacks below are game sound ids, so
    // the two go to different play calls.
    if (own >= 0) {
        if (voice)
            GameSfx_PlaySound(own, c->centre, voice, mask);
        else
            GameSfx_PlaySoundDefault(own, c->centre, mask);
        return;
    }
    const uint32_t kind = e ? e->kindFlags : 0;
    // In this order a beast that also carries a voiceless bit still cries as a beast; -1 stands
    // for silence.
    const int32_t id = (kind & kKindBeast) ? beast : (kind & kKindVoiceless) ? -1 : Female(c) ? girl : boy;
    if (id < 0)
        return;
    if (voice)
        GameSfx_PlayEx(id, c->centre, voice, mask);
    else
        GameSfx_Play(id, c->centre, mask);
}

} // namespace

void (*gCharacterHurtSfxHook)(CharacterInstance* character) = nullptr;

void Character_PlayActionSfx(CharacterInstance* c)
{
    PlayVoiceCry(c, kCharSoundGrunt, kGameSfxBeastGrunt, kGameSfxGirlGrunt, kGameSfxBoyGrunt);
}

void Character_PlayHurtSfx(CharacterInstance* c)
{
    PlayVoiceCry(c, kCharSoundHurt, kGameSfxBeastHurt, kGameSfxGirlHurt, kGameSfxBoyHurt,
                 c ? &c->hurtVoice : nullptr);
    // The hook stands outside the player test in PlayVoiceCry, so it also runs for computer
    // characters and for silent kinds.
    if (c && gCharacterHurtSfxHook)
        gCharacterHurtSfxHook(c);
}

int32_t Character_PlayGreetSfx(CharacterInstance* c)
{
    if (!c || !Character_IsPlayerControlled(c))
        return 0;
    const CharListEntry* e = CharList_Entry(c->typeId);
    const int32_t own = OwnSample(c, e ? e->params : nullptr, kCharSoundGreet);
    if (own < 0)
        return 0;
    GameSfx_PlaySoundDefault(own, c->centre, Character_PlayerBit(c));
    return 1;
}

void Character_PlayGreetByVoice(CharacterInstance* c)
{
    if (c && Character_IsPlayerControlled(c))
        GameSfx_Play(Female(c) ? kGameSfxGirlGreet : kGameSfxBoyGreet, c->centre, Character_PlayerBit(c));
}

void (*gCharacterDeathSfxHook)(CharacterInstance* character) = nullptr;
CharacterSoundLevel gCharacterSoundLevel;
IdleChatter gIdleChatter;

namespace {

constexpr uint32_t kKindMechanical = 1u << 4;
constexpr uint32_t kKindVehicle = 1u << 13;
constexpr uint32_t kKindThirdVoiceless = 1u << 26;
constexpr uint32_t kKindHopper = 1u << 3;  // own jump and landing defaults
constexpr uint32_t kKindLeaper = 1u << 6;  // one jump default

const CharListEntry* EntryOf(const CharacterInstance* c) { return CharList_Entry(c->typeId); }
uint32_t KindOf(const CharacterInstance* c)
{
    const CharListEntry* e = EntryOf(c);
    return e ? e->kindFlags : 0;
}
const CharacterParams* ParamsOf(const CharacterInstance* c)
{
    const CharListEntry* e = EntryOf(c);
    return e ? e->params : nullptr;
}
// An entry of the sound set that has no voice.
int32_t SetSample(const CharacterInstance* c, int32_t entry)
{
    // Unlike OwnSample this leaves the type's girl trait out, so both voices share the entry.
    const CharacterParams* p = ParamsOf(c);
    return p && p->sounds && p->sounds[entry] != kNoSample ? p->sounds[entry] : -1;
}

// Steps and landings: players heard in full at the feet, others at half.
void PlayAtFeet(const CharacterInstance* c, int32_t sample, int32_t id)
{
    // A sample of 0 or more wins and the id is then ignored, so callers pass -1 for the one they
    // don't use. Players' sounds carry their bit; the half-volume calls take no mask.
    if (Character_IsPlayerControlled(c)) {
        if (sample >= 0)
            GameSfx_PlaySoundDefault(sample, c->position, Character_PlayerBit(c));
        else
            GameSfx_Play(id, c->position, Character_PlayerBit(c));
        return;
    }
    if (sample >= 0)
        GameSfx_PlaySampleVolume(sample, c->position, 0.5f);
    else
        GameSfx_PlayVolume(id, c->position, 0.5f);
}
void PlaySampleAtFeet(const CharacterInstance* c, int32_t sample) { PlayAtFeet(c, sample, -1); }
void PlayIdAtFeet(const CharacterInstance* c, int32_t id) { PlayAtFeet(c, -1, id); }

int32_t DeathDefault(const CharacterInstance* c)
{
    const uint32_t kind = KindOf(c);
    const CharacterParams* p = ParamsOf(c);
    const uint32_t traits = p ? p->traits : 0;
    if (kind & kKindVehicle)
        return traits & kTypeFlyingVehicle ? 40 : traits & kTypeWaterVehicle ? 41 : 39;
    // A vehicle by trait alone gets 39 even with a flying or water trait, since those are read
    // under the kind bit.
    if (traits & kTypeVehicle)
        return 39;
    if (kind & kKindThirdVoiceless)
        return 42;
    if (kind & kKindMechanical)
        return 43;
    if (kind & kKindBeast)
        return 44;
    return Female(c) ? 45 : 46;
}

} // namespace

void Character_PlayDeathSfx(CharacterInstance* c)
{
    if (!c)
        return;
    if (Character_IsPlayerControlled(c)) {
        const int32_t own = OwnSample(c, ParamsOf(c), kCharSoundDeath);
        if (own >= 0)
            GameSfx_PlaySoundDefault(own, c->centre, Character_PlayerBit(c));
        else
            GameSfx_Play(DeathDefault(c), c->centre, Character_PlayerBit(c));
    }
    if (gCharacterDeathSfxHook)
        gCharacterDeathSfxHook(c);
}

void Character_PlayJumpSfx(CharacterInstance* c, int32_t kind)
{
    if (!c)
        return;
    const int32_t own = SetSample(c, kCharSoundJump);
    if (own >= 0) {
        PlaySampleAtFeet(c, own);
        return;
    }
    const uint32_t kinds = KindOf(c);
    if (kinds & kKindLeaper) {
        PlayIdAtFeet(c, 1);
    } else if (kinds & kKindHopper) {
        // Indexed by jump kind and not in numeric order: kind 2 plays 6. A kind outside 0 to 4 is
        // silent for a hopper.
        static const int32_t kByKind[5] = {2, 3, 6, 4, 5};
        if (kind >= 0 && kind < 5)
            PlayIdAtFeet(c, kByKind[kind]);
    } else {
        PlayIdAtFeet(c, 0);
    }
}

void Character_PlayLandingSfx(CharacterInstance* c, int32_t kind)
{
    if (!c || kind == -1)
        return;
    switch (kind) {
    case 1: {
        // Items carry no landing sound of their own: a held one is silent.
        if (Character_IsHoldingItem(c))
            return;
        const int32_t own = SetSample(c, kCharSoundLanding1);
        if (own >= 0)
            PlaySampleAtFeet(c, own);
        else if (KindOf(c) & kKindHopper)
            PlayIdAtFeet(c, 11);
        return;
    }
    case 2: {
        const int32_t own = SetSample(c, kCharSoundLanding2);
        if (own >= 0)
            PlaySampleAtFeet(c, own);
        return;
    }
    case 3:
        PlayIdAtFeet(c, 13);
        return;
    case 4: {
        const int32_t own = SetSample(c, kCharSoundLanding4);
        if (own >= 0)
            PlaySampleAtFeet(c, own);
        else
            PlayIdAtFeet(c, 14);
        return;
    }
    default:
        break;
    }
    // Water silences the plain landing alone; kinds 1 to 4 have returned by now.
    if (c->waterSurface)
        return;
    const bool metal = MetalLevel();
    // Mechanical types and metal levels are settled before the type's own landing sample is read,
    // so that sample is not used for them.
    if (KindOf(c) & kKindMechanical) {
        PlayIdAtFeet(c, metal ? 10 : 9);
        return;
    }
    if (metal) {
        PlayIdAtFeet(c, 8);
        return;
    }
    // From here the first sample found wins: the type's, the surface's, the level's, then game
    // sound 7. The range test must come before the table read, as a surface number may lie beyond
    // the table.
    int32_t sample = SetSample(c, kCharSoundLanding);
    if (sample < 0 && c->surface < kTerrainCount && gTerrain[c->surface].landSound != kNoSample)
        sample = gTerrain[c->surface].landSound;
    if (sample < 0 && LevelLandSound() != kNoSample)
        sample = LevelLandSound();
    if (sample >= 0)
        PlaySampleAtFeet(c, sample);
    else
        PlayIdAtFeet(c, 7);
}

uint32_t Character_CurrentAnimFlags(const CharacterInstance* c)
{
    CharAnimInfo info;
    if (!c || !c->record || c->animation.current < 0 ||
        !CharDef_GetAnimInfo(c->record->definition, c->animation.current, &info))
        return 0;
    return info.runtimeFlags;
}


namespace {

constexpr int32_t kGameSfxClimbRumble = 25, kGameSfxClimb = 27, kGameSfxSwim = 28, kGameSfxMud = 26;
constexpr int32_t kGameSfxWater = 19;
constexpr int32_t kGameSfxMechanicalMetal = 18, kGameSfxMechanical = 17, kGameSfxBeastStep = 21;
constexpr int32_t kGameSfxMetalStep = 16, kGameSfxStep = 15;
constexpr int32_t kGameSfxSpinAttack = 116, kGameSfxAttack = 112;
constexpr int32_t kGameSfxBroomImpact = 288, kGameSfxImpact = 196;
constexpr uint32_t kAttackHearers = 0x3; // players 0 and 1

// A sample on a voice at a volume and pitch: a live voice only takes the new values.
void PlayOnVoice(int32_t sample, const float* position, uint32_t* voice, float volume, float pitch, uint32_t mask)
{
    if (sample >= 0)
        Sfx_Play(gSoundSystem, sample, position, voice, volume, pitch, -1, mask, 8);
}

bool Climbing(const CharacterInstance* c)
{
    const int16_t action = c->typeBlock.action.id;
    return action == kCharClimbActions[0] || action == kCharClimbActions[1];
}

// The footstep as a sample or a game id, first match wins.
void ChooseFootstep(const CharacterInstance* c, int32_t* sample, int32_t* id)
{
    *sample = -1;
    *id = -1;
    // Each way out leaves just one of sample and id at 0 or more, which PlayAtFeet relies on.
    if (Climbing(c)) {
        if (c->typeBlock.action.subState == kCharClimbRumbleState) {
            *id = kGameSfxClimbRumble;
            // Choosing the sound has a side effect here: the call rumbles the player's pad, so it
            // must run once a step.
            if (Character_IsPlayerControlled(c) && c->typeBlock.control)
                GamePad_RumbleFrames(c->typeBlock.control->engineRecord, 2);
        } else {
            *id = kGameSfxClimb;
        }
        return;
    }
    if (c->typeBlock.action.id == kCharSwimAction) {
        *id = kGameSfxSwim;
        return;
    }
    // Mud counts when the table has a sample for it; otherwise the step falls through to the
    // type's own and the ground's.
    if (c->swimState == kCharSwimStateMud && GameSfx_GetSoundId(kGameSfxMud) >= 0) {
        *id = kGameSfxMud;
        return;
    }
    if ((*sample = SetSample(c, kCharSoundFootstep)) >= 0)
        return;
    // The game gives no footstep sample of its own beyond the character's set.
    *sample = -1;
    // Water hides the kind, and the kind hides the metal level: a beast on metal keeps 21, while a
    // mechanical type goes from 17 to 18.
    const bool metal = MetalLevel();
    const uint32_t kind = KindOf(c);
    // No routine says which ground is magnetic: a step there takes the plain sounds below.
    if (c->waterSurface)
        *id = kGameSfxWater;
    else if (kind & kKindMechanical)
        *id = metal ? kGameSfxMechanicalMetal : kGameSfxMechanical;
    else if (kind & kKindBeast)
        *id = kGameSfxBeastStep;
    else if (metal)
        *id = kGameSfxMetalStep;
    // An id chosen above ends the search, or a surface sample set beside it would win in
    // PlayAtFeet.
    if (*id >= 0)
        return;
    if (c->surface < kTerrainCount && gTerrain[c->surface].footstepSound != kNoSample)
        *sample = gTerrain[c->surface].footstepSound;
    else if (LevelFootstepSound() != kNoSample)
        *sample = LevelFootstepSound();
    else
        *id = kGameSfxStep;
}

} // namespace

void Character_PlayFootstepSfx(CharacterInstance* c)
{
    if (!c)
        return;
    int32_t sample, id;
    ChooseFootstep(c, &sample, &id);
    PlayAtFeet(c, sample, id);
}

void Character_PlayAttackSfx(CharacterInstance* c)
{
    if (!c)
        return;
    // An override of 0 or more wins. The spin sound needs both the action and the running
    // animation's spin flag; action 37 without the flag takes the type's own swing.
    int32_t sample = c->attackSoundOverride;
    if (sample < 0 && c->typeBlock.action.id == kCharSpinAttackAction &&
        (Character_CurrentAnimFlags(c) & kAnimFlagSpin))
        sample = GameSfx_GetSoundId(kGameSfxSpinAttack);
    else if (sample < 0 && (sample = SetSample(c, kCharSoundAttack)) < 0)
        sample = GameSfx_GetSoundId(kGameSfxAttack);
    GameSfx_PlaySound(sample, c->centre, &c->attackVoice, kAttackHearers);
}

int32_t Character_PlayImpactSfxId(const CharacterInstance* c)
{
    if (!c)
        return -1;
    // Nothing plays here: the caller gets a sample index, already looked up in the game table
    // where the type has no entry.
    const int32_t own = SetSample(c, kCharSoundImpact);
    if (own >= 0)
        return own;
    // Both fields can be -1, so the test for 0 or more keeps a rider of type -1 from matching an
    // unset broom.
    const int16_t broom = gSpellServices.broomType;
    return GameSfx_GetSoundId(broom >= 0 && broom == c->rideType ? kGameSfxBroomImpact : kGameSfxImpact);
}

void Character_PlayMoveLoop(CharacterInstance* c, int32_t moving, float speed)
{
    if (!c || Character_TestStateBit20(c) || gCharacterSoundLevel.notPlaying)
        return;
    const int32_t loop = SetSample(c, kCharSoundMoveLoop);
    if (loop < 0)
        return;
    const CharListEntry* e = EntryOf(c);
    const bool fast = e && e->params && e->params->fastMoveSound;
    // Fast types sweep from silence to full at twice the rate; others run between half and full
    // volume.
    const float rate = fast ? 2.0f : 1.0f, scale = fast ? 1.0f : 0.5f, base = fast ? 0.0f : 0.5f;
    const bool boosted = gCharacterSoundLevel.boost && !c->boostExempt;
    const float target = boosted ? 1.0f : std::fmin(1.0f, speed);
    // The step is limited by frame time: at rate 1 and a 0.25 s frame, 0 moves to 0.25 towards a
    // target of 1.
    c->moveIntensity = Math_Approach(c->moveIntensity, target, rate * Game_FrameTime);
    const bool player = Character_IsPlayerControlled(c) != 0;
    const float intensity = c->moveIntensity;
    const float volume = (scale * intensity + base) * (player ? 1.0f : 0.6f);
    const float r = static_cast<float>(Game_Random() & 0xFFFF);
    // voicePitch 0 to 63 shifts the pitch by -0.025 to 0.025, and the draw scales it by 0.985 to
    // 1.015 so repeats differ slightly. At intensity 0.25 and voicePitch 63 the base is 0.725.
    float pitch = (0.6f + 0.4f * intensity + (static_cast<float>(c->voicePitch) / 63.0f * 0.05f - 0.025f)) *
                  (0.985f + 0.03f * r / 65535.0f);
    if (c->typeBlock.action.id == kCharBoostAction || boosted)
        pitch *= 1.25f;
    const uint32_t mask = Character_PlayerBit(c);
    PlayOnVoice(loop, c->centre, &c->moveVoice, volume, pitch, mask);
    const int32_t start = SetSample(c, kCharSoundMoveStart);
    // The start sound goes to the loop's own handle, so while that voice lives it takes volume and
    // pitch 1 in place of the values just set.
    if (!moving && start >= 0 && gCharacterSoundLevel.moveStartLevel != 0.0f)
        PlayOnVoice(start, c->centre, &c->moveVoice, 1.0f, 1.0f, mask);
}

void Character_PlaySfx(int32_t sample, CharacterInstance* c, const float* position)
{
    if (!c || (c->playerIndex < 0 && !c->soundEnabled))
        return;
    const uint32_t mask = Character_PlayerBit(c);
    if (sample == -1) {
        const int32_t own = SetSample(c, kCharSoundGeneric);
        if (own >= 0)
            GameSfx_PlaySoundDefault(own, c->centre, mask);
        else
            GameSfx_Play(kGameSfxCharacterGeneric, c->centre, mask);
        return;
    }
    GameSfx_PlaySoundDefault(sample, position ? position : c->centre, mask);
}

void IdleChatter_Update(float frameTime)
{
    if (gIdleChatter.cooldown > 0.0f)
        gIdleChatter.cooldown -= frameTime;
}

void Character_PlayIdleSfx(CharacterInstance* c, int32_t sample, float pause)
{
    // The cooldown is tested before the random draw, so waiting frames make no draw. An action id
    // of 0 or more means the character is acting.
    if (!c || gIdleChatter.cooldown > 0.0f || Rand_RateCount(2.0f, Game_FrameTime) < 1 || c->chatterBlock ||
        c->typeBlock.action.id >= 0)
        return;
    // A repeat with a pause trades the sound for silence; clearing lastSample lets the same sample
    // play once the pause is over.
    if (sample == gIdleChatter.lastSample && pause > 0.0f) {
        gIdleChatter.cooldown = pause;
        gIdleChatter.lastSample = -1;
        return;
    }
    GameSfx_PlaySoundDefault(sample, c->centre, Character_PlayerBit(c));
    // The draw spreads the wait over 3 to 5 seconds, and as the timer is shared it holds back
    // other characters too.
    gIdleChatter.cooldown = 3.0f + 2.0f * float(Game_Random() & 0xFFFF) / 65535.0f;
    gIdleChatter.lastSample = sample;
}
