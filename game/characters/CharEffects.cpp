#include "game/characters/CharEffects.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/BoltFiring.h"

#include "game/characters/BladeSweep.h"
#include "game/actions/BoltSupport.h"
#include "game/actions/HomingPart.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlots.h"
#include "game/extras/Extras.h"
#include "game/characters/Streaks.h"
#include "game/app/GameHooks.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"

#include <cmath>
#include <cstring>
#include "game/hud/WorldText.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"

const char* const kComicWords[kComicWordCount] = {"Pow!",  "Smack!", "Bing!", "KaPow!", "Krakt!", "Zowie!", "Clank!",
                                                  "Crunch!", "Zap!", "Slap!", "Zoink!", "Splat!", "Biff!",  "Crack!"};

namespace {

constexpr uint32_t kBladeCastCategories = 0xFF1F;
constexpr uint64_t kComboAbility = 1ull << 4; // the items' "combo" ability

const CharacterParams* Params(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// A locator's position: the translation of its posed world matrix, when the model has it.
int32_t LocatorPosition(const CharacterInstance* c, int32_t locator, float* out)
{
    if (locator < 0 || locator >= 64 || !c->record || !CharDef_HasLocator(c->record->definition, locator))
        return 0;
    std::memcpy(out, &c->typeBlock.locators[locator][12], 3 * sizeof(float));
    return 1;
}

// The type's colour index (255 none) and width byte of a trail pair; unchanged without a type.
void TrailStyle(const CharacterInstance* c, int32_t pair, uint8_t* colour, uint8_t* width)
{
    const CharacterParams* p = Params(c);
    if (!p || pair < 0 || pair >= 4)
        return;
    *colour = p->streakColours[pair];
    *width = p->streakTimes[pair];
}

// The pad's requested speed over the type's top (run) speed.
float StickSpeedRatio(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    const GamePadState* pad = c->typeBlock.control;
    return p && pad && p->runSpeed > 0.0f ? pad->stickMagnitude / p->runSpeed : 0.0f;
}

// The positions of a trail pair's two locators, when the type names both and the model has them.
int32_t BladePair(const CharacterInstance* c, int32_t pair, float* start, float* end)
{
    const CharacterParams* p = Params(c);
    if (!p || pair < 0 || pair >= 4)
        return 0;
    const uint8_t* ids = p->streakLocators[pair];
    return ids[0] != 255 && ids[1] != 255 && LocatorPosition(c, ids[0], start) && LocatorPosition(c, ids[1], end);
}

// The punch trail locator of the game data of the action's animation.
int32_t AnimTrailLocator(const CharacterInstance* c, float* at)
{
    const GameAnimData* data = c->record ? CharDef_GetAnimGameData(c->record, c->typeBlock.action.animation) : nullptr;
    return data && data->punchStreakLocator != 255 ? LocatorPosition(c, data->punchStreakLocator, at) : int32_t(0);
}

// An effect id is a particle type of the level's table when that slot is loaded.
int32_t ParticleType(int32_t effect) { return effect >= 0 && Particles_TypeAt(effect) ? effect : int32_t(-1); }


} // namespace

CharEffectsServices gCharEffectsServices;
float gBladeClankTimer = 0.0f;

int32_t Blade_CastLevelRay(const float* from, const float* to, float* hit)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, d, 0.0f, 1.0f, 0, kBladeCastCategories, 0xFFFFu))
        return 0;
    for (int32_t k = 0; k < 3; ++k)
        hit[k] = from[k] + d[k];
    return 1;
}

namespace {
// Each pool character's ribbon trails 1 to 4 (null none).
StreakTrail* gCharacterTrails[kCharacterPoolSize][4] = {};
} // namespace

StreakTrail** Character_TrailHandle(const CharacterInstance* c, int32_t trail)
{
    if (!c || !gCharacterInstances || trail < 1 || trail > 4 || c < gCharacterInstances)
        return nullptr;
    const ptrdiff_t slot = c - gCharacterInstances;
    return slot < gCharacterCount && slot < kCharacterPoolSize ? &gCharacterTrails[slot][trail - 1] : nullptr;
}

void Trail_AddSegment(const float* a, const float* b, float width, uint32_t colour, int32_t trail, uint32_t,
                      CharacterInstance* owner)
{
    StreakTrail** handle = Character_TrailHandle(owner, trail);
    if (!a || !b || !handle)
        return;
    const float edges[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    Streak_AddPoint(edges, width, colour, handle, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner)));
}

uint32_t Trail_Colour(uint8_t index, uint8_t alpha)
{
    if (index >= 4)
        return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
    const BladeColour& row = gBladeColours[index];
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(row.blue) << 16 |
           static_cast<uint32_t>(row.green) << 8 | row.red;
}

namespace {

using bolt::Ask;

float Random01()
{
    return static_cast<float>(bolt::Random16()) / 65535.0f;
}

void FrameBolts(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    if (s.characterHook) {
        s.characterHook(c);
        return;
    }
    if (c->fireBoltType >= 0)
        Character_ShootBolts(c, c->fireBoltType, 0); // no routine sets a gun mode: every gun fires
}

// The hit effect where a player's blow landed (or missed), and its comic word.
void StrikeEffects(CharacterInstance* c)
{
    float at[3] = {};
    if (c->hitLocator < 0 || !bolt::PlayerControlled(c) ||
        !LocatorPosition(c, c->hitLocator, at))
        return;
    // The hit effects are always on: the game has no setting that turns them off.
    Effect_Spawn(c->strikeHit ? kEffectStrikeHit : kEffectStrikeMiss, at, 1);
    if (c->strikeHit && Extras_IsOn("CHEAT_HITBUBBLES")) {
        // 65535 / 4682 is 13: the last word comes up slightly less often.
        const uint32_t word = bolt::Random16() / 4682u;
        const char* text = kComicWords[word < kComicWordCount ? word : kComicWordCount - 1];
        // White, growing from nothing to twice its size over 0.2 s.
        WorldText_AddSimple(text, at, 0.0f, nullptr, 2.0f, 255, 255, 255, 0x47, 0.2f);
    }
}

bool InAction(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

// Ribbons behind the weapon's locator pairs, or the blade pass for types
// without them.
void WeaponTrails(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    const CharacterInstance* cc = c;
    // Nothing in the game turns a character's trails off.
    if (Ask(s.bladeTrails, cc)) {
        if (InAction(c, gFixedActions.deactivated))
            return;
        for (int32_t pair = 0; pair < 4; ++pair) {
            float a[3], b[3];
            uint8_t colour = kBladeNoColour, width = 0;
            if (!BladePair(cc, pair, a, b))
                continue;
            TrailStyle(cc, pair, &colour, &width);
            Trail_AddSegment(a, b, width / 128.0f, Trail_Colour(colour, 0xFF), pair + 1, 0, c);
        }
        return;
    }
    // The blade pass is for a character holding an item it can fight combos with.
    if (!(Character_GetAltAbilityMask(c) & kComboAbility))
        return;
    // Nothing reads a blade-jump mark, so a jump in state 3 sets none.
    // The first pair's colour of the frame: the type's, or for a player with
    // super blades the fourth row.
    const CharacterParams* p = Params(cc);
    const uint8_t own = p ? p->streakColours[0] : kBladeNoColour;
    const uint8_t choice = c->playerIndex >= 0 && Character_HasSuperBlade(cc) ? uint8_t(3) : own;
    Character_BladeUpdate(c, 0, choice < 4 ? gBladeColours[choice].effects[0] : -1);
}

// A short upright ribbon at the punching hand.
void PunchTrail(CharacterInstance* c)
{
    const CharacterInstance* cc = c;
    const bool punch = InAction(c, gFixedActions.punch);
    if (!bolt::PlayerControlled(c) || (!punch && !InAction(c, gFixedActions.specialMoveAttacker)))
        return;
    if ((c->typeBlock.action.flags & 0x40u) && c->hitLocator < 0)
        return;
    float at[3];
    if (!AnimTrailLocator(cc, at))
        return;
    const float span = 0.1f * c->scaledRadius; // the character's size
    const float a[3] = {at[0], at[1] - span, at[2]};
    const float b[3] = {at[0], at[1] + span, at[2]};
    uint8_t colour = kBladeNoColour, width = 0;
    TrailStyle(cc, 0, &colour, &width);
    const uint8_t alpha = punch ? 0xBF : 0xFF;
    // Without a colour the ribbon is plain white.
    const uint32_t packed = colour < 4 ? Trail_Colour(colour, alpha) : 0xFFFFFFu;
    Trail_AddSegment(a, b, punch ? 0.15f : 0.25f, packed, 1, 0, c);
}

void Beam(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    float from[3], to[3];
    if (!s.beamEnds || !s.beamEnds(c, from, to))
        return;
    Effect_DrawBolt(from, to, BeamLook{}.colour);
}

// A homing projectile thrown from the projectile locator, or from the
// centre tipped up 30 degrees and facing back along the yaw.
void Projectile(CharacterInstance* c)
{
    if (!c->throwsProjectile)
        return;
    ProjectileLaunch launch;
    // No type's projectile locator is given: it leaves the centre tipped up, facing back along the yaw.
    Bolt_PitchYawMatrix(launch.matrix, 0x1555, static_cast<uint16_t>(c->yaw + 0x8000));
    std::memcpy(launch.position, c->centre, sizeof launch.position);
    const bool player = bolt::PlayerControlled(c) != 0;
    launch.flags = player ? 0xC11Bu : 0xC31Bu;
    launch.speed = player ? 4.0f + 2.0f * Random01() : 10.0f;
    launch.range = launch.speed * 1.2f;
    launch.rangeSq = launch.range * launch.range;
    HomingPart_Launch(c, launch);
}

// Dust kicked up on the ground, heavier the faster the character turns.
void Dust(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    const CharacterInstance* cc = c;
    float points[2][3];
    const int32_t n = c->onGround && Ask(s.dusty, cc) && s.groundPoints ? s.groundPoints(cc, points) : 0;
    if (n < 1 || !s.emitDust)
        return;
    float rate = 50.0f;
    if (!InAction(c, gFixedActions.wheelie)) {
        const float dt = Game_FrameTime > 0.0f ? Game_FrameTime : 1.0f;
        const float turning = std::fabs(float(Angle_Diff16(c->previousYaw, c->yaw))) / (dt * 32768.0f) * 50.0f;
        rate = std::fmax(turning, 10.0f) * StickSpeedRatio(cc);
        if (n == 2)
            rate *= 0.5f;
    }
    if (rate <= 0.0f)
        return;
    for (int32_t i = 0; i < (n == 2 ? 2 : 1); ++i)
        s.emitDust(c, points[i], rate);
}

// Sparks along a blade that is cutting in a combo swing.
void SwingSparks(CharacterInstance* c, int32_t pair, const float* a, const float* b)
{
    const uint8_t colour = pair < 2 ? c->bladeColour[pair] : kBladeNoColour;
    if (colour >= 4 || !InAction(c, gFixedActions.combo) || (c->typeBlock.action.flags & 0x1Cu))
        return;
    // The combo's step: its well-timed second hit (2) and strong last hit (6) pick the sparks.
    const uint8_t swing = c->comboStep;
    const int32_t effect = swing == 2 ? gBladeColours[colour].effects[1] : swing == 6 ? gBladeColours[colour].effects[0] : -1;
    const int32_t type = ParticleType(effect);
    if (type < 0)
        return;
    const float t = Random01();
    const float at[3] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    Particles_EmitAt(type, at, Rand_RateCount(100.0f, Game_FrameTime), 0, 0);
}

void BladeContact(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    const CharacterInstance* cc = c;
    if (!Ask(s.hasBlade, cc) || c->bladeIntensity != 1.0f)
        return;
    for (int32_t pair = 0; pair < 4; ++pair) {
        float a[3], b[3];
        if (!BladePair(cc, pair, a, b))
            continue;
        SwingSparks(c, pair, a, b);
        if (!bolt::PlayerControlled(c))
            continue;
        float hit[3];
        bool touched = false;
        float at[3] = {};
        for (int dir = 0; dir < 2; ++dir) {
            if (!Blade_CastLevelRay(dir ? b : a, dir ? a : b, hit))
                continue;
            if (s.contactSparks)
                s.contactSparks(c, hit);
            if (!touched)
                at[0] = hit[0], at[1] = hit[1], at[2] = hit[2];
            touched = true;
        }
        // The clank's refusals are not given: every touch outside the clank's delay clanks.
        if (!touched || gBladeClankTimer > 0.0f)
            continue;
        Character_PlaySfx(kSfxBladeClank, c, at);
        gBladeClankTimer = 0.3f + 0.3f * Random01();
        if (Area_GetCurrentId() == -1)
            Character_RumbleStrength(c, 0.2f + 0.2f * Random01());
    }
}

} // namespace

void Characters_UpdateEffects()
{
    const CharEffectsServices& s = gCharEffectsServices;
    for (int32_t i = 0;; ++i) {
        CharacterInstance* c = ActionAsk_Character(i);
        if (!c)
            break;
        if ((c->stateFlags & 0xFF000003u) != 3u || !c->visible) // not drawn this frame
            continue;
        // The pose pass posed its model in this frame (no type keeps an always-effects bit).
        const bool posed = gGameFramework && c->posedFrame == gGameFramework->frame.frameCount + 1u;
        if (posed)
            FrameBolts(c);
        if (posed)
            WeaponTrails(c);
        StrikeEffects(c);
        PunchTrail(c);
        Projectile(c);
        Beam(c);
        if (posed)
            BladeContact(c);
        Dust(c);
        // The second hit, throw, shove, swing trail, aura, splash, lightning and glow steps are not given.
    }
    if (s.vehicleLights)
        s.vehicleLights();
}
