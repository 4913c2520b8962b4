/*
 * Gives a pooled effect part the behaviour of a thrown detonator. ThrownDetonator_Create hooks the
 * callbacks up; while the part flies, Update notes reflecting ground and water, OnBounce decides
 * whether it sticks, splashes, bounces on or ends, and OnEnd makes the explosion. The callbacks
 * share their state through the part's flag bits, its remaining life and one owner word that holds
 * the ground height for Draw's mirror image.
 */
#include "game/combat/ThrownDetonators.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharText.h"
#include "game/items/Ballistic.h"
#include "game/app/GameDrawing.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterBody.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/extras/Extras.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/combat/Blasts.h"
#include "game/characters/BreakUpPieces.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>

namespace {

// The engine samples of the beep, the attach to a sticky surface and the bounce.
constexpr const char* kThrownDetonatorSamples[3] = {"Detonator_Beep", "Detonator_Stick", "Detonator_Bounce"};
constexpr const char* kExtraSuperDetonators = "CHEAT_SUPERDETONATORS";
constexpr int32_t kNamedLocatorThrow = 7; // "throw_locator"
constexpr float kThrownGroundReach = 1.0f;
constexpr uint32_t kTerrainShiny = 0x2;    // "reflect"
constexpr uint32_t kTerrainSticky = 0x1000; // "detonator"
constexpr uint32_t kLayerWater = 0x8, kLayerDeep = 0x100000;
constexpr int32_t kLayerSwamp = 9;

// The things list's objects, the character's animations, the pad and the
// game sounds the thrown detonators reach.
bool ObjectLoaded(int32_t object) { return Game_ThingObject(nullptr, object) != nullptr; }
void DrawObject(int32_t object, const float matrix[16]) { Game_DrawThing(nullptr, object, matrix); }

} // namespace

bool ThrownDetonator_SuperOn() { return Extras_IsOn(kExtraSuperDetonators) != 0; }

bool ThrownDetonator_ThrowLocator(const CharacterInstance* c, float matrix[16])
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    // 255 stands for no locator, and a character without an entry or params gets the same value,
    // so one test covers both.
    const int32_t locator = p ? p->namedLocators[kNamedLocatorThrow] : 255;
    if (locator == 255 || !Character_HasLocator(c, locator))
        return false;
    std::memcpy(matrix, c->typeBlock.locators[locator], 16 * sizeof(float));
    return true;
}

float ThrownDetonator_Ground(const float at[3], bool* sticky, bool* shiny)
{
    *sticky = *shiny = false;
    if (!Physics_HasWorld())
        return kNoGroundHeight;
    Collision_SetHitFlag();
    const float height = Character_GetGroundHeight(nullptr, at, kThrownGroundReach, gGroundProbeSettings.levelSurfaceMask);
    // The surface getter takes no point and answers for the latest probe, so no other probe may
    // come between the two calls.
    const int32_t surface = Collision_GetGroundSurface();
    // Without ground or with a surface index out of range, both flags stay false. The index must
    // be checked before it is used on gTerrain.
    if (height >= kNoGroundHeight || surface < 0 || surface >= kTerrainCount)
        return height;
    *sticky = (gTerrain[surface].flags & kTerrainSticky) != 0;
    *shiny = surface < kLayerCount && (gTerrain[surface].flags & kTerrainShiny) != 0;
    return height;
}

float ThrownDetonator_Water(const float at[3])
{
    if (!Physics_HasWorld())
        return kNoGroundHeight;
    // The probe's third result holds the terrain volume under the point.
    Character_GetGroundHeight(nullptr, at, kThrownGroundReach, 0xFF);
    const GroundSlot* slot = Collision_GetGroundSlot(2);
    const int32_t layer = slot->surface;
    if (slot->height >= kNoGroundHeight || layer < 0 || layer >= kLayerCount)
        return kNoGroundHeight;
    // Layer 9 counts as water whatever its flags say; other layers need one of the two water bits.
    const bool water = layer == kLayerSwamp || (gLayers[layer].flags & (kLayerWater | kLayerDeep));
    return water ? slot->height : kNoGroundHeight;
}

namespace {

constexpr int32_t kSoundSplash = 100;
// Has to agree with kNoGroundHeight, because the probe results are compared with it.
constexpr float kNone = 2000000.0f;

void Kill(EffectPart* p) { Part_Kill(p, 0); }
// 0 beep, 1 attach, 2 bounce.
void PlaySample(int32_t which, const float at[3]) { Sfx_PlayNamed(kThrownDetonatorSamples[which], at); }

// The owner word that keeps the ground height under the part.
constexpr int32_t kGroundSlot = 8;
void SetGround(EffectPart* p, float h)
{
    // The float's bits are stored unconverted, so Ground gets back exactly the same height. The
    // word can be wider than a float, so it is zeroed first.
    uintptr_t bits = 0;
    std::memcpy(&bits, &h, sizeof h);
    p->ownerWords[kGroundSlot] = bits;
}
float Ground(const EffectPart* p)
{
    float h = 0.0f;
    const uintptr_t bits = p->ownerWords[kGroundSlot];
    std::memcpy(&h, &bits, sizeof h);
    return h;
}

} // namespace

EffectPart* ThrownDetonator_Create(CharacterInstance* c, const float m[16], const float v[3], float gravity,
                                   uint32_t options)
{
    // Starting from the module's defaults gives every field not set below a valid value.
    PartDesc d = partModule.defaults;
    d.matrix = m;
    d.velocity = v;
    d.owner = reinterpret_cast<uintptr_t>(c);
    d.gravity = gravity;
    d.flags = options;
    // This is the limit for a detonator that never comes to rest; OnRest replaces it.
    d.life = 10.0f;
    d.callbacks.onHit = ThrownDetonator_OnBounce;
    d.callbacks.onEnd = ThrownDetonator_OnEnd;
    d.callbacks.onDrawFilter = ThrownDetonator_Draw;
    d.callbacks.onRest = ThrownDetonator_OnRest;
    d.callbacks.onUpdate = ThrownDetonator_Update;
    d.callbacks.onPostUpdate = Piece_Update;
    EffectPart* p = Part_Create(&d, -1);
    if (!p)
        return nullptr;
    p->ownerWord = Character_GetTargetFlags(c);
    // No ground is known yet, and Draw makes no mirror image while the height is kNone.
    SetGround(p, kNone);
    p->kind = kThrownDetonatorKind;
    p->flags &= ~(kThrownUnderWater | 0x10000u | kThrownShiny);
    return p;
}


void ThrownDetonator_OnRest(EffectPart* p)
{
    // The life is replaced, not capped: a part with 9 left drops to 5, and one with 2 left gains
    // 3.
    if (p)
        p->lifeLeft = kThrownDetonatorRestLife;
}

void ThrownDetonator_Update(EffectPart* p)
{
    if (!p)
        return;
    // Returning here keeps the shiny flag and ground height of the last flying update, so a
    // resting part keeps its mirror image. The beeped flag limits the sound to one frame of the
    // last second.
    if (p->flags & kThrownAtRest) {
        if (!(p->flags & kThrownBeeped) && p->lifeLeft > 0.0f && p->lifeLeft < 1.0f) {
            PlaySample(0, p->position);
            p->flags |= kThrownBeeped;
        }
        return;
    }
    // Shininess is worked out anew each frame in flight, so the mirror image ends once the part
    // leaves the reflecting ground.
    p->flags &= ~kThrownShiny;
    bool sticky = false, shiny = false;
    const float g = ThrownDetonator_Ground(p->position, &sticky, &shiny);
    if (g < kNone && g < p->position[1] && shiny) {
        p->flags |= kThrownShiny;
        SetGround(p, g);
    }
    const float w = ThrownDetonator_Water(p->position);
    // The whole part must be below the surface: at height 0.2 with radius 0.1, its top at 0.3 is
    // under water reaching 0.6. Update never clears the flag, so the next bounce ends the part.
    if (w < kNone && !(p->flags & kThrownUnderWater) && p->position[1] + p->radius < w)
        p->flags |= kThrownUnderWater;
}

void ThrownDetonator_OnBounce(EffectPart* p)
{
    if (!p)
        return;
    // Killing the part leads to OnEnd, so it still explodes. The return keeps the dead part from
    // being put to rest or playing a sample.
    if ((p->flags & kThrownUnderWater) || p->hitSurface == 28) {
        Kill(p);
        return;
    }
    bool sticky = false, shiny = false;
    ThrownDetonator_Ground(p->position, &sticky, &shiny);
    bool stuck = false, splash = false;
    if (sticky) {
        PlaySample(1, p->position);
        stuck = true;
    } else {
        // Only the part's centre is compared here, unlike in Update. At height 0.55 with radius
        // 0.1 under water at 0.6, the part is not yet flagged as under water but does splash.
        const float w = ThrownDetonator_Water(p->position);
        if (w < kNone && w > p->position[1]) {
            GameSfx_Play(kSoundSplash, p->position, 0);
            splash = true;
        }
    }
    if (stuck || splash) {
        // The rest callback only sets the life, so the flag that switches Update to its resting
        // branch is set here.
        p->flags |= kThrownAtRest;
        if (p->callbacks.onRest)
            p->callbacks.onRest(p);
    }
    // No debris bounce effect is given: a bounce off anything but a sticky surface only plays its sample.
    if (!stuck)
        PlaySample(2, p->position);
}

void ThrownDetonator_OnEnd(EffectPart* p, int32_t)
{
    if (!p)
        return;
    auto* owner = reinterpret_cast<CharacterInstance*>(p->owner);
    // The extra is read when the part ends, not when it is thrown, and counts only for an owner
    // under player control at that moment.
    const bool big = owner && (owner->stateFlags & kCharPlayerControlled) && ThrownDetonator_SuperOn();
    Blast* b = Game_Explosion(p->position, big ? 0x1227u : 0x227u, 0.75f);
    // Only player indices 0 and 1 are credited; for other owners the blast keeps the index it was
    // made with.
    if (b && owner && (owner->playerIndex == 0 || owner->playerIndex == 1))
        b->playerIndex = static_cast<uint8_t>(owner->playerIndex);
}

int32_t ThrownDetonator_Draw(EffectPart* p)
{
    if (!p)
        return 0;
    const uint32_t frame = RyFrameCounter.load();
    // In the last 2 seconds the lamp shows three frames on, three off: frame 102 leaves 0 and is
    // on, frame 100 leaves 4 and is off.
    const bool on = !(frame % 6u >= 3u && p->lifeLeft < 2.0f);
    const int32_t lamp = on ? 252 : 253;
    // Both lamp objects must be loaded, or a blinking lamp would be drawn in only one of its two
    // states.
    if (ObjectLoaded(252) && ObjectLoaded(253))
        DrawObject(lamp, p->matrix);
    if ((p->flags & kThrownShiny) && Ground(p) < kNone) {
        float mirror[16];
        // Axis 1 is the height, so the copy lies as far below the stored ground as the part is
        // above it.
        Matrix_MirrorAxis(p->matrix, 1, Ground(p), Ground(p), mirror);
        DrawObject(kThrownDetonatorBody, mirror);
        DrawObject(lamp, mirror);
    }
    return 1;
}
