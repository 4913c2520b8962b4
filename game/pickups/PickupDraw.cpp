// The pickup manager's per-frame update (spin, fade, expiry, sparkles,
// respawn, display lights) and its draw pass with distance and zone culling.

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupDisplayCharacters.h"
#include "game/pickups/PickupDraw.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupPointers.h"
#include "game/pickups/StudValues.h"
#include "game/pickups/CrestIcons.h"
#include "game/extras/Extras.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryframestate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Tested in the pickup's flags before anything else in Pickups_DrawOne, so a set bit stops the
// shadow as well as the model.
constexpr uint32_t kDrawSuppressed = 1u << 22;

// 65536 units make a full turn, so 16384 gives a quarter turn. The mask wraps larger values, and
// negative ones cast to unsigned: -1820 becomes 63716, the same angle.
float Angle(uint32_t units) { return static_cast<float>(units & 0xFFFF) * (kTwoPi / 65536.0f); }

// Overwrites all 16 floats and leaves the translation at zero, so scale and position have to be
// applied afterwards.
void RotateY(float* m, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    const float r[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

// m = m x rotation about X by a (row vectors: the tilt is applied first).
void TiltX(float* m, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // The product is built apart because later cells still read the old values of m.
    float out[16];
    const float r[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k)
                v += r[i * 4 + k] * m[k * 4 + j];
            out[i * 4 + j] = v;
        }
    std::memcpy(m, out, sizeof out);
}

// Takes the first of the two slots that is in play. When the low bit of riding is set and a
// controller exists, that controller is returned instead, so distances are measured from it. Null
// when neither slot qualifies.
CharacterInstance* FirstActivePlayer()
{
    for (int32_t i = 0; i < 2; ++i)
        if (CharacterInstance* c = PlayerSlots[i])
            if (Pickups_InPlay(c))
                return c->typeBlock.controller && (c->riding & 1) ? c->typeBlock.controller : c;
    return nullptr;
}

constexpr uint8_t kCrestColours[4][3] = {{192, 0, 0}, {0, 192, 0}, {0, 144, 192}, {192, 144, 0}};

// A detector extra's blinking pointer over a collectable not yet owned.
void DetectorHint(WorldInfo* level, const GizmoPickup* p, const PickupKind* k)
{
    // The mask is tested above bit 31 as well, hence the 1ull shifts. The first matching branch
    // wins, so a kind with several hint flags shows one pointer; a branch whose extra is off falls
    // through to the next.
    const uint64_t on = gExtras.mask;
    const uint32_t f = k->kindFlags;
    uint8_t c[3] = {255, 255, 255};
    float above = 0.0f;
    if ((f & kPickupDisplayLight) && (on & 0x400)) {
        above = 0.2f;
    } else if ((f & kPickupRedBrickHint) && (on & 0x80000) && !Pickups_RedBrickFound(level)) {
        c[1] = c[2] = 0;
        above = 0.2f;
    } else if ((f & kPickupCrest) && (on & (1ull << 36))) {
        const int32_t crest = p->kind - kPickupCrest1;
        // Without a level or area ownership can't be looked up, and the pointer still shows.
        if (level && level->area && Crest_IsOwned(level->area->index, crest))
            return;
        const bool known = crest >= 0 && crest < 4;
        for (int i = 0; i < 3; ++i)
            c[i] = known ? kCrestColours[crest][i] : (i == 0 ? 255 : i == 1 ? 223 : 0);
        above = 0.15f;
    } else if ((f & kPickupGoldBrickHint) && (on & (1ull << 37))) { // a gold brick is never recorded as owned
        c[1] = 223, c[2] = 0;
        above = 0.1f;
    } else if ((f & kPickupTokenHint) && (on & (1ull << 39)) && !Pickups_TokenOwned(p->characterId)) {
        above = 0.1f;
    } else {
        return;
    }
    const float at[3] = {p->position[0], p->position[1] + above, p->position[2]};
    Pickups_ShowPointer(at, c[0], c[1], c[2]);
}

// One pass over either the placed or the runtime list. Both spin, blink and expire alike, but only
// placed pickups get pointers and the detector sound, and only runtime ones are deleted on expiry;
// an expired placed pickup just loses its live bit and stays in the list.
void UpdateList(GizmoPickupManager* m, WorldInfo* level, float dt, bool placed)
{
    CharacterInstance* first = FirstActivePlayer();
    const uint32_t frame = Pickups_FrameCounter();
    GizmoBase* next = nullptr;
    for (GizmoBase* g = placed ? m->gizmos.First() : m->runtimePickups.First(); g; g = next) {
        // Fetched before the body runs, since the pickup may be deleted at the end of it.
        next = CSListHeader<GizmoBase>::Next(g);
        GizmoPickup* p = Pickup_InList(g);
        if (!p->Has(kPickupLive))
            continue;
        // A quarter turn per second: at 1/60 s this adds 273 units, and the 16-bit value wraps by
        // itself after a full turn.
        p->spin = static_cast<uint16_t>(p->spin + static_cast<int32_t>(16384.0f * dt));
        // Set afresh each frame, so the blink below hides the pickup for the current frame only.
        p->stateBits |= kPickupShown;
        const PickupKind* k = Pickups_Kind(Pickups_SubstituteKind(p));
        const bool enabled = k && !k->disabled;
        if (!p->Has(kPickupCollected) && enabled && (k->kindFlags & kPickupDetectorFlags)) {
            if (placed)
                DetectorHint(level, p, k);
            if (first) {
                p->drawFade = 1.0f;
                if (!Pickup_KindAllowed(nullptr, p->kind)) {
                    const float dx = p->position[0] - first->centre[0], dy = p->position[1] - first->centre[1],
                                dz = p->position[2] - first->centre[2];
                    // A kind that isn't allowed fades out as the player comes near. Squared
                    // distance is used: 1 unit away gives 0.33, and full opacity returns at about
                    // 1.73 units.
                    p->drawFade = std::fmin(1.0f, (dx * dx + dy * dy + dz * dz) / 3.0f);
                }
            }
            if (placed && p->IsOn())
                Pickups_PlaySound(57, p->position);
        }
        bool expired = false;
        // A lifetime that starts at zero or below never counts down. In the last two seconds the
        // pickup shows for three frames and hides for three.
        if (p->lifetime > 0.0f) {
            if (p->lifetime < 2.0f && frame % 6 > 2)
                p->stateBits &= static_cast<uint16_t>(~kPickupShown);
            // Either hold flag stops the countdown, but not the blinking.
            if (!gPickupGame.holdFlags[0] && !gPickupGame.holdFlags[1]) {
                p->lifetime -= dt;
                if (p->lifetime < 0.0f) {
                    p->stateBits &= static_cast<uint16_t>(~kPickupLive);
                    expired = true;
                }
            }
        }
        if (!expired && !p->Has(kPickupCollected) && p->IsOn() && enabled) {
            if (k->perFrame)
                k->perFrame(level, p);
            // The drawn bit comes from an earlier draw pass, while the shown bit is this frame's,
            // so sparkles pause in the hidden half of a blink.
            if (k->sparkleParticle >= 0 && p->Has(kPickupDrawn) && p->Has(kPickupShown)) {
                const bool bonus = Pickups_AreaFlag(level, kAreaBonus) && !Pickups_AreaFlag(level, kAreaSuperBonus);
                Pickups_EmitSparkles(k->sparkleParticle, p->position, bonus ? 2.5f : 5.0f);
            }
        }
        if (!placed && expired) {
            // The light is found through the pickup, so it must be switched off before the pickup
            // is deleted; its fade then runs down in PostUpdate.
            if (PickupDisplayLight* light = Pickups_FindDisplayLight(m, p))
                light->on = 0;
            Pickups_DeleteRuntime(m, p);
        }
    }
}

// Zone 255 belongs to no zone and always passes, as does everything when the level has no table.
// An index beyond the table is hidden: with a count of 8, zone 8 fails.
bool ZoneVisible(const WorldInfo* level, uint8_t zone)
{
    if (zone == 255)
        return true;
    if (!level || !level->zoneVisibility)
        return true;
    return zone < level->zoneVisibilityCount && level->zoneVisibility[zone] != 0;
}

} // namespace

void Pickups_ClearDrawnBits(GizmoPickupManager* m)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        Pickup_InList(g)->stateBits &= static_cast<uint16_t>(~kPickupDrawn);
}

void GizmoPickupManager::PostUpdate(WorldInfo* level, float frameTime)
{
    // The clock stays below 10 and runs even without a level.
    clock = std::fmod(clock + frameTime, 10.0f);
    if (!level)
        return;
    UpdateList(this, level, frameTime, true);
    UpdateList(this, level, frameTime, false);
    Pickups_UpdateRespawn(this, frameTime);
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        GizmoPickup* p = Pickup_InList(g);
        // A character that wasn't drawn keeps its pose and idle timer frozen.
        if (p->displayCharacter && p->Has(kPickupDrawn))
            Pickups_AnimateDisplayCharacter(p, frameTime);
    }
    for (PickupDisplayLight* r = displayLights; r; r = r->next) {
        // A full fade takes 0.4 seconds. This runs after both list updates, so a light switched
        // off there starts fading in the same frame, before the lights are applied.
        const float step = 2.5f * frameTime;
        r->fade = r->on ? std::fmin(1.0f, r->fade + step) : std::fmax(0.0f, r->fade - step);
    }
    Pickups_ApplyDisplayLights(this);
}

void GizmoPickupManager::Draw(WorldInfo* level, float)
{
    if (gPickupGame.alternateView && level && level->level && (level->level->flags & 0xE0))
        return;
    // Collection needs the bits of this frame's draw: cleared by the first view only.
    const uint32_t frame = Pickups_FrameCounter();
    // With two views in a frame, the second finds the number equal and only adds bits, so a pickup
    // seen by either view counts as drawn.
    if (frame != drawnFrame) {
        drawnFrame = frame;
        Pickups_ClearDrawnBits(this);
    }
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        Pickups_DrawOne(this, level, Pickup_InList(g), nullptr, nullptr);
    for (GizmoBase* g = runtimePickups.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        Pickups_DrawOne(this, level, Pickup_InList(g), nullptr, nullptr);
}

// The base distance is the manager's, or 10 without one, doubled for a gold brick. Vehicle areas
// raise anything under 100 to 100, with shadows to 50; elsewhere shadows reach half way.
void Pickups_DrawDistances(const GizmoPickupManager* m, const WorldInfo* level, const GizmoPickup* p, float* full,
                           float* shadow)
{
    float d = m ? m->drawDistance : 10.0f;
    if (p && p->kind == kPickupGoldBrick) // the kind its code gave at reset
        d *= 2.0f;
    if (Pickups_VehicleArea(level) && d < 100.0f) {
        *full = 100.0f;
        *shadow = 50.0f;
    } else {
        *full = d;
        *shadow = d / 2.0f;
    }
}

// A null at or angles falls back to the pickup's own values, and angles matters only in builder
// mode 1. The result tells whether a model or display character was drawn; the shadow doesn't
// affect it.
bool Pickups_DrawOne(GizmoPickupManager* m, WorldInfo* level, GizmoPickup* p, const float* at, const uint16_t* angles)
{
    if (!p || (p->flags & kDrawSuppressed))
        return false;
    float full = 0.0f, shadow = 0.0f;
    Pickups_DrawDistances(m, level, p, &full, &shadow);
    if (!p->Has(kPickupLive) || !(p->flags & kGizmoVisible) || p->Has(kPickupCollected) || !p->Has(kPickupShown))
        return false;
    if (!ZoneVisible(level, p->zone))
        return false;
    const int32_t kind = Pickups_SubstituteKind(p);
    const PickupKind* k = Pickups_Kind(kind);
    if (!k || k->disabled)
        return false;
    const float* position = at ? at : p->position;
    // The drawn camera's position.
    const float* camera = ryFrameState.currentCamera.world + 12;
    float flat2 = 0.0f;
    {
        const float dx = position[0] - camera[0], dz = position[2] - camera[2];
        // Height is left out, so the range is an upright cylinder around the camera. Comparing
        // squares avoids a root: with a range of 10, offsets of 8 and 7 give 113, over 100, and
        // the pickup is skipped.
        flat2 = dx * dx + dz * dz;
        if (flat2 > full * full)
            return false;
    }
    const int32_t model = k->modelId + p->variant;
    float matrix[16];
    if (gPickupGame.builderMode == 1) {
        RotateY(matrix, Angle(angles ? angles[1] : p->angleY));
    } else if (k->kindFlags & kPickupSpinTilt) {
        RotateY(matrix, Angle(p->spin));
        // The tilt swings about 10 degrees either way, twice per turn: at spin 8192, 45 degrees,
        // the sine is 1 and the tilt 1820 units. The signed cast comes first so that negative
        // tilts wrap correctly.
        TiltX(matrix, Angle(static_cast<uint32_t>(static_cast<int32_t>(1820.0f * std::sin(2.0f * Angle(p->spin))))));
    } else if (k->kindFlags & (kPickupSpin | kPickupSpinCentred)) {
        RotateY(matrix, Angle(p->spin));
    } else {
        RotateY(matrix, 0.0f);
    }
    // Only the three axis rows are scaled; the translation is written afterwards and stays in
    // world units.
    if (gPickupScale != 1.0f)
        for (int i = 0; i < 12; ++i)
            matrix[i] *= gPickupScale;
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    float opacity = p->drawFade;
    // The display character is tried only when the model isn't loaded, not when a loaded model
    // fails to draw.
    const bool loaded = Pickups_ModelLoaded(model);
    bool drawn = loaded && Pickups_DrawModel(model, matrix, opacity);
    if (drawn) {
        p->stateBits |= kPickupDrawn;
        // A collected character's pickup shows that character's icon.
        Pickup_DrawCharacterIcon(p, kind, matrix, opacity);
    } else if (!loaded && Pickups_DrawDisplayCharacter(p, matrix)) {
        p->stateBits |= kPickupDrawn;
        drawn = true;
    }
    const bool shadows = !(p->options & kPickupNoShadow) && !Pickups_VehicleArea(level) && p->groundHeight < kPickupNoGround;
    // The small lift below keeps the billboard from lying in the same plane as the ground and
    // flickering.
    if (shadows && flat2 <= shadow * shadow) {
        // The blob shadow is a billboard on the ground, fading out toward the shadow distance.
        const float ground[3] = {position[0], p->groundHeight + 0.005f, position[2]};
        const float alpha = level && level->level ? level->level->blobShadowAlpha / 255.0f : 0.5f;
        // The falloff is quadratic: half way to the shadow distance, three quarters of the level's
        // alpha remains, so 128 becomes about 96. The clamp keeps the value within 0 to 255 after
        // scaling.
        const float opacity = std::clamp(alpha * (1.0f - flat2 / (shadow * shadow)), 0.0f, 1.0f);
        RyBillboardAdd(ground, k->radius, static_cast<uint16_t>(opacity * 255.0f), p->groundAngleA, 0, p->groundAngleB);
    }
    return drawn;
}
