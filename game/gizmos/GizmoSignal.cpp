/*
 * Runs signals: lamps whose beam draws in a player character of a set type and changes it into
 * gSignalSettings.targetCharacterType. The manager's Update raises each signal's approach to 1,
 * Character_UpdateSignal lowers it for characters near the beam that can't use it, and PostUpdate
 * moves fade toward the result, so character updates must fall between the two. Reset derives
 * tilt, beam point, draw things and character type from gSignalSettings and the last ground probe,
 * so the settings must be filled first. Once a character starts the signal action, its own action
 * fields carry the state until the change is made.
 */
#include "game/gizmos/GizmoSignal.h"
#include "game/basics/GameAngles.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "game/gizmos/GizmoSignalStep.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterTilt.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameServices.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelLights.h"
#include "game/levels/Terrain.h"
#include "game/basics/GameRandom.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/LevelKindObjects.h"
#include "game/sound/GameSfx.h"
#include "ry2api/ry3d/ryframestate.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

GizmoSignalSettings gSignalSettings;
// Stays -1 until GizmoSignal_Register runs; GizmoSignal_Manager returns null while it is negative.
int32_t GizmoSignal_TypeId = -1;

namespace {
constexpr float kNearestStart = 1e9f;
// These limits are squared distances, so no square root is needed: 0.49 is a distance of 0.7 and
// 0.1225 is 0.35.
constexpr float kReachSquared = 0.49f;
constexpr float kCloseSquared = 0.1225f;
// Must equal kReachSquared - kCloseSquared (0.49 - 0.1225), so that closeness reaches exactly 1 at
// the edge of reach. Change all three together.
constexpr float kCloseSpan = 0.3675f;
constexpr float kMinFadeToUse = 0.25f;
constexpr float kFadeRate = 3.0f;
constexpr float kMaxGroundRise = 1.8f;
constexpr float kChangeRumbleSeconds = 0.1f;
constexpr float kChangeRumbleStrength = 0.4f;
constexpr int32_t kSignalSound = 132;
constexpr uint32_t kRowBlocksSignal = 0x800;
constexpr int32_t kFileNameBytes = 16;

// Visits signals in list order and skips gizmos of other types; a null manager gives no visits.
// The next link is read after f returns, so f must not unlink or delete the signal it is given.
template <typename F>
void ForEachSignal(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* s = dynamic_cast<GizmoSignal*>(g))
            f(s);
}

bool On(const GizmoBase* g) { return (g->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible); }

float Dist2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The game's last ground probe: its normal and height; false without one.
bool LastGroundProbe(float* normal, float* height)
{
    // On a false return neither output is written, so callers must preset both, as Reset does with
    // an upright normal.
    const GroundSlot* ground = Collision_GetGroundSlot(0);
    if (!ground || ground->height == kSignalNoGround)
        return false;
    std::memcpy(normal, ground->normal, 3 * sizeof(float));
    *height = ground->height;
    return true;
}

// Keeps 16 bits, so dividing by 65535 gives a value from 0 to 1 with both ends included.
uint32_t Random() { return Game_Random() & 0xFFFFu; }

void DrawThingFaded(WorldInfo* level, int16_t thing, const float* matrix, float opacity)
{
    const RyHSpecial* special = Game_ThingObject(level, thing);
    // Written as a negated comparison so that a NaN opacity is rejected along with zero and
    // negative ones.
    if (!special || !(opacity > 0.0f))
        return;
    // The draw call gets a 16-byte aligned copy, since the caller's matrix carries no such
    // promise.
    alignas(16) float m[16];
    std::memcpy(m, matrix, sizeof m);
    RySpecialDrawFaded(special, m, opacity, nullptr);
}

bool ThingLoaded(WorldInfo* level, int16_t thing)
{
    // The lamp's base, moon and beam are things of the level's shared object table.
    return thing >= 0 && Game_ThingLoaded(level, thing);
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoSignalsManager(); }

// A short name (s8 length, then its characters) read and dropped.
void SkipShortName()
{
    char unused[32];
    GizmoFile_ReadShortName(unused);
}

void WriteShortName(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    // The length is stored in a signed byte, so longer text is cut to its first 127 characters.
    // Null text is written as length 0 with no characters after it.
    const int8_t length = static_cast<int8_t>(n > 127 ? 127 : n);
    GizmoFile_WriteS8(length);
    if (length > 0)
        GizmoFile_WriteBytes(text, length);
}
} // namespace

uint32_t GizmoSignal::GetOutput(int32_t, int32_t) { return On(this) ? 1 : 0; }

const char* GizmoSignal::GetOutputName(int32_t index) { return index == 0 ? "Active" : nullptr; }

uint32_t GizmoSignal::Switch(int32_t value, int32_t mode) { return Gizmo_DisableSwitch(this, value, mode); }

void GizmoSignal::CreateLevelObject()
{
    // An existing object makes this a no-op, so repeated calls don't create a second one. A
    // levelObjectKind of -1 means signals get no level object.
    if (levelObject != -1 || gSignalSettings.levelObjectKind == -1)
        return;
    levelObject = LevelObjects_CreateKindObject(matrix, gSignalSettings.levelObjectKind);
}

void GizmoSignal::SetVisible(int32_t on)
{
    // The old state is taken before the flag changes, because the level object is created or
    // released only on a real transition; setting the same state twice leaves it alone.
    const bool was = (flags & kGizmoVisible) != 0;
    SetFlag(kGizmoVisible, on);
    if (was && !on) {
        if (levelObject != -1)
            LevelObject_Release(levelObject);
        // Back to -1, or CreateLevelObject would refuse to make a new object the next time the
        // signal is shown.
        levelObject = -1;
    } else if (!was && on) {
        CreateLevelObject();
    }
}

// Updates position and the matrix translation together, since lighting reads the first and drawing
// the second. The rotation part of the matrix is kept.
void GizmoSignal::SetPosition(const float* at)
{
    if (!at)
        return;
    std::memcpy(position, at, sizeof position);
    matrix[12] = at[0];
    matrix[13] = at[1];
    matrix[14] = at[2];
}

void GizmoSignal::Reset(WorldInfo*)
{
    groundRatio = 1.0f;
    // A signal tied to a special keeps its position and tilt and gets the full beam; only a
    // free-standing one is fitted to the ground.
    if (!linkedSpecial) {
        // The signal stands on the ground the game probed last.
        position[1] = 0.0005f;
        float normal[3] = {0.0f, 1.0f, 0.0f};
        float height = kSignalNoGround;
        if (LastGroundProbe(normal, &height)) {
            Math_VecToAngles16Pitch(normal, &tilt[0], &tilt[1]);
            // The beam is shortened when the probed ground lies above the signal by less than 1.8.
            // A height of 0.9005 gives a rise of 0.9 and a ratio of 0.5; at a rise of 0 or less,
            // or 1.8 and up, the ratio stays 1.
            const float rise = height - position[1];
            if (height != kSignalNoGround && rise > 0.0f && rise < kMaxGroundRise)
                groundRatio = rise / kMaxGroundRise;
        } else {
            tilt[0] = tilt[1] = 0;
        }
    }
    flicker = 0.85f;
    fade = 1.0f;
    // Tilts the up vector by Z and then X, the same order the matrix below uses, so the beam
    // points where the model does. angleY is left out because turning about Y doesn't move an
    // upright vector.
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float turned[3];
    RyVecRotateZ(turned, up, tilt[1]);
    RyVecRotateX(beamDirection, turned, tilt[0]);
    for (int32_t i = 0; i < 3; ++i)
        beamPoint[i] = position[i] + kSignalBeamReach * beamDirection[i];

    // A theme replaces the variant read from the file, so this must come before variant[0] selects
    // the row.
    theme = gSignalSettings.theme;
    if (theme)
        std::memcpy(variant, theme->variant, sizeof variant);
    // Entries 0 to 2 of the row are the unlit moon, the lit moon and the beam, as Draw indexes
    // them; entry 3 is the character type that may use the signal.
    const int16_t* row = gSignalSettings.rows[variant[0] == 'r' ? 1 : 0];
    std::memcpy(moonThings, row, sizeof moonThings);
    characterType = row[3];

    // The flags are set directly, without the level object SetVisible would create;
    // Signals_SetupLevel creates that itself.
    flags |= kGizmoActive | kGizmoVisible;
    signalFlags &= ~kSignalBaseDrawn;

    // The matrix is rebuilt from scratch, with translation last so that the rotations don't swing
    // the position around the origin.
    RyMtxSetRotationY(matrix, angleY);
    RyMtxRotateZ(matrix, tilt[1]);
    RyMtxRotateX(matrix, tilt[0]);
    RyMtxTranslate(matrix, position);
    Lighting_EvaluateAt(position, &light);
}

// Reads one signal in the layout of version v. The branches must consume exactly the bytes that
// version stored, in this order, or everything read afterwards is misaligned.
bool GizmoSignal::LoadData(WorldInfo* level, int32_t v)
{
    if (v <= 8) {
        std::memset(name, 0, sizeof name);
        GizmoFile_ReadBytes(name, kFileNameBytes);
        // Forces a terminator, so a name that fills all 16 bytes is cut to 15 characters.
        name[kFileNameBytes - 1] = 0;
        GizmoFile_ReadVec3(position);
    }
    variant[0] = static_cast<char>(GizmoFile_ReadS8());
    if (v <= 1) {
        variant[1] = 'b';
        angleY = 0;
    } else {
        variant[1] = static_cast<char>(GizmoFile_ReadS8());
        angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    }
    if (v >= 4) {
        targetFlags = GizmoFile_ReadU16();
        GizmoFile_ReadVec3(targetPoint);
        // Versions 4 and 5 may hold a target point without its flag; the signal's own position
        // then takes its place and counts as given. From version 6 on, the stored flag and point
        // are kept as read.
        if (v <= 5 && !(targetFlags & kSignalTargetGiven)) {
            std::memcpy(targetPoint, position, sizeof targetPoint);
            targetFlags |= kSignalTargetGiven;
        }
    } else {
        targetFlags = 0;
        std::memcpy(targetPoint, position, sizeof targetPoint);
    }
    linkedSpecial = nullptr;
    if (v >= 5) {
        char special[32];
        GizmoFile_ReadShortName(special);
        if (special[0])
            linkedSpecial = GizmoWorld_FindLevelSpecial(level, special);
    }
    // These names are unused but must be read past to reach the next data. The overrun test ends
    // the loop early when the count claims more than the file holds.
    if (v >= 7)
        for (int32_t n = GizmoFile_ReadU8(); n > 0 && !GizmoFile_Overrun(); --n)
            SkipShortName();
    // Has to come last, since it depends on the position, variant, angle and linked special read
    // above.
    Reset(level);
    return v >= 8;
}

// Writes the fields in the order LoadData reads them for versions above 8, so name and position
// are absent. The closing zero is the count of short names that LoadData skips.
bool GizmoSignal::SaveData(WorldInfo*)
{
    GizmoFile_WriteS8(static_cast<int8_t>(variant[0]));
    GizmoFile_WriteS8(static_cast<int8_t>(variant[1]));
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    GizmoFile_WriteU16(targetFlags);
    GizmoFile_WriteVec3(targetPoint);
    WriteShortName(linkedSpecial ? linkedSpecial->Name() : nullptr);
    GizmoFile_WriteU8(0);
    return true;
}

// Returns how much of the beam to show for a camera position: 0 inside the beam, 1 well away from
// it. Here a is the distance along the beam and p2 the squared distance from its axis, which
// relies on beamDirection having unit length.
float GizmoSignal_CameraFactor(const GizmoSignal* s, const float* camera)
{
    const float v[3] = {camera[0] - s->position[0], camera[1] - s->position[1], camera[2] - s->position[2]};
    const float a = v[0] * s->beamDirection[0] + v[1] * s->beamDirection[1] + v[2] * s->beamDirection[2];
    const float p2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - a * a;
    if (p2 >= 2.25f)
        return 1.0f;
    // Ramps from 0 at 0.75 off the axis to 1 at 1.5; a camera 1.125 away gets (1.125 - 0.75) /
    // 0.75 = 0.5.
    float factor = p2 <= 0.5625f ? 0.0f : (std::sqrt(p2) - 0.75f) / 0.75f;
    // Past either end of the 0 to 2 stretch, the factor is blended toward 1 over another 0.75. On
    // the axis at a = 2.375, e is 0.375 and the factor goes from 0 to 0.5.
    if (a < 0.0f || a > 2.0f) {
        const float e = a < 0.0f ? -a : a - 2.0f;
        factor = e >= 0.75f ? 1.0f : factor + (1.0f - factor) * e / 0.75f;
    }
    return factor;
}

void GizmoSignalsManager::Update(WorldInfo*, float)
{
    ForEachSignal(this, [](GizmoSignal* s) { s->approach = 1.0f; });
}

void GizmoSignalsManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachSignal(this, [&](GizmoSignal* s) {
        const uint32_t r = Random();
        // Gives a new value between 0.8 and 0.9 on each call; Reset's 0.85 is the middle of that
        // range.
        s->flicker = 0.8f + 0.1f * (static_cast<float>(r) / 65535.0f);
        if (s->linkedSpecial)
            s->SetPosition(&s->linkedSpecial->GetMatrix()[12]);
        if (!On(s)) {
            // A signal that is off drops to zero at once, so it fades in from nothing when it is
            // turned on again.
            s->fade = 0.0f;
            return;
        }
        s->fade = Math_Approach(s->fade, s->approach, dt * kFadeRate);
        Lighting_EvaluateAt(s->position, &s->light);
    });
}

void GizmoSignalsManager::Draw(WorldInfo* level, float)
{
    ForEachSignal(this, [&](GizmoSignal* s) {
        Lighting_ApplyScaled(&s->light, 1.0f);
        if (!(s->flags & kGizmoVisible))
            return;
        // A special's state query: what a gizmo's link to it reads.
        if (s->linkedSpecial && s->linkedSpecial->QueryState(0) == 0)
            return;
        const int16_t base = gSignalSettings.moonBaseThing;
        const bool baseDrawn =
            ThingLoaded(level, base) && Game_DrawThing(level, base, s->matrix);
        // Recorded on every draw that gets this far, so the flag tells whether the latest attempt
        // drew the base. The moon depends on it too, but the beam does not.
        s->signalFlags = baseDrawn ? (s->signalFlags | kSignalBaseDrawn) : (s->signalFlags & ~kSignalBaseDrawn);
        const bool lit = (s->flags & kGizmoActive) != 0;
        const int16_t moon = s->moonThings[lit ? 1 : 0];
        if (baseDrawn && ThingLoaded(level, moon))
            Game_DrawThing(level, moon, s->matrix);
        const int16_t beam = s->moonThings[2];
        if (!lit || !ThingLoaded(level, beam))
            return;
        const float* view = ryFrameState.currentCamera.world;
        const float camera[3] = {view[12], view[13], view[14]};
        const float factor = GizmoSignal_CameraFactor(s, camera);
        const float opacity = s->flicker * s->fade * factor;
        if (opacity <= 0.0f)
            return;
        // Exact comparison works because Reset assigns 1.0 itself whenever the beam isn't
        // shortened.
        if (s->groundRatio == 1.0f) {
            DrawThingFaded(level, beam, s->matrix, opacity);
            return;
        }
        // Scales a copy, because s->matrix is reused on later frames and the shortening would
        // otherwise build up.
        float m[16];
        std::memcpy(m, s->matrix, sizeof m);
        const float scale[3] = {1.0f, s->groundRatio, 1.0f};
        RyMtxScale(m, scale);
        DrawThingFaded(level, beam, m, opacity);
    });
}

GizmoProgress* GizmoSignalsManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachSignal(this, [&](GizmoSignal*) { ++n; });
    return GizmoProgress_CreateActiveVisibleBytes(n);
}

void GizmoSignalsManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    // Defaults go in first, so entries the steps below don't reach still hold defined values.
    GizmoSignal_SetProgressDefaults(level, progress);
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachSignal(this, f); });
    if (!progress || progress->count < 3 || !progress->items[2])
        return;
    int32_t i = 0;
    // Bytes are matched to signals only by their place in the manager's list; a signal without a
    // theme stores 0.
    ForEachSignal(this, [&](GizmoSignal* s) {
        progress->items[2]->SetByte(i++, s->theme ? static_cast<uint8_t>(s->theme->variant[1]) : 0);
    });
}

void GizmoSignalsManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachSignal(this, f); });
}

GizmoBase* GizmoSignalsManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    auto* s = new (std::nothrow) GizmoSignal();
    if (s)
        s->flags |= kGizmoActive | kGizmoVisible;
    return s;
}

void GizmoSignal_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_DefaultActiveVisibleBytes(progress);
}

void GizmoSignal_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "signal", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoSignal_SetProgressDefaults;
    descriptor->hooks.flags = 0x82;
    GizmoSignal_TypeId = static_cast<int32_t>(typeIndex);
}

void Signal_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoSignal_Register(typeIndex, descriptor); }

GizmoSignalsManager* GizmoSignal_Manager(WorldInfo* level)
{
    if (GizmoSignal_TypeId < 0)
        return nullptr;
    return dynamic_cast<GizmoSignalsManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoSignal_TypeId));
}

// Can be run again without harm to the level objects, since CreateLevelObject skips signals that
// have one. Without a registered type the manager is null and nothing happens.
void Signals_SetupLevel(WorldInfo* world)
{
    ForEachSignal(GizmoSignal_Manager(world), [&](GizmoSignal* s) {
        s->CreateLevelObject();
        s->Reset(world);
    });
}

// ---- the character's side

namespace {
// An id of -1 means the action isn't set up. Without that test, a character with no action, also
// -1, would match it.
bool Is(int32_t action, int32_t id) { return id != -1 && action == id; }

void Change(SignalCharacter* c)
{
    SignalCharacter_ChangeType(c, gSignalSettings.targetCharacterType, c->charTypeId);
    SignalCharacter_Rumble(c, kChangeRumbleSeconds, kChangeRumbleStrength);
    // Once changed, the rest of the action neither changes nor rumbles again.
    c->actionFlags |= kSignalNoChange;
}

void UpdateInAction(SignalCharacter* c, float dt)
{
    // The clock stands still while the action's animation exists but isn't playing, so neither the
    // change nor the end can come early.
    if (SignalCharacter_HasAnim(c, c->actionAnim) && !SignalCharacter_AnimPlaying(c))
        return;
    c->actionTime += dt;
    // Taken before the action ends below, so a change already made at the key frame isn't made a
    // second time.
    const bool changing = !(c->actionFlags & kSignalNoChange);
    if (c->actionTime >= c->actionAnimLength) {
        SignalCharacter_SetAction(c, -1);
        SignalCharacter_StartFall(c);
        if (changing)
            Change(c);
        return;
    }
    if (!changing)
        return;
    const uint32_t r = Random();
    // Rumbles for just this frame at a random strength from 0 to 0.4, renewed each frame until the
    // change.
    SignalCharacter_Rumble(c, dt, kChangeRumbleStrength * static_cast<float>(r) / 65535.0f);
    const float key = SignalCharacter_AnimKeyFrame(c, c->actionAnim, 0);
    // The change comes when the animation reaches its key frame. With a key below 1 it waits for
    // the end of the action, where the branch above makes it.
    if (key >= 1.0f && SignalCharacter_AnimFrame(c) >= key)
        Change(c);
}

void Start(SignalCharacter* c, GizmoSignal* s)
{
    SignalCharacter_SetAction(c, gSignalSettings.signalAction);
    c->action = gSignalSettings.signalAction;
    c->actionObject = s;
    c->actionTime = 0.0f;
    const int32_t change = gSignalSettings.changeAnim;
    if (change != -1 && SignalCharacter_HasAnim(c, change)) {
        c->actionAnim = change;
        c->actionAnimLength = SignalCharacter_AnimTime(c, change);
    } else {
        // Without a usable change animation the action runs for a fixed 1.0 on the fall animation
        // instead.
        c->actionAnim = gSignalSettings.fallAnim;
        c->actionAnimLength = 1.0f;
    }
    // Change leaves this flag set, so it must be cleared or a later signal action would never
    // change the character.
    c->actionFlags &= ~kSignalNoChange;
    c->savedYaw = c->yaw;
    GameSfx_Play(kSignalSound, c->centrePoint, 0);
}
} // namespace

void Character_UpdateSignal(WorldInfo* world, SignalCharacter* c, float dt)
{
    const GizmoSignalSettings& g = gSignalSettings;
    if (!c || g.signalAction == -1)
        return;
    // While the action runs, the search below is skipped, so a nearer signal can't take over from
    // the one in actionObject.
    if (c->action == g.signalAction && c->actionObject) {
        UpdateInAction(c, dt);
        return;
    }
    // No signal draws anyone in while the builder plays the level.
    if (gBuilderPlayMode != 0)
        return;
    GizmoSignal* nearest = nullptr;
    float best = kNearestStart;
    ForEachSignal(GizmoSignal_Manager(world), [&](GizmoSignal* s) {
        if (!On(s))
            return;
        const float d2 = Dist2(s->beamPoint, c->centrePoint);
        if (d2 < best) {
            best = d2;
            nearest = s;
        }
    });
    if (!nearest || best > kReachSquared)
        return;
    // Characters that can't use the signal dim it instead, as does the right one while fade is
    // under 0.25. A squared distance of 0.3 gives (0.3 - 0.1225) / 0.3675, about 0.48.
    if (!c->playerControlled || c->charTypeId != nearest->characterType || nearest->fade < kMinFadeToUse) {
        const float closeness = best < kCloseSquared ? 0.0f : (best - kCloseSquared) / kCloseSpan;
        // Keeps the lowest value, so with several characters nearby the closest decides, whatever
        // order they update in.
        if (closeness < nearest->approach)
            nearest->approach = closeness;
        return;
    }
    // A character already using this signal as its object skips the checks on its current action,
    // which could otherwise stop it from starting.
    const bool waiting = SignalCharacter_IsUsingObject(c, g.signalAction, nearest);
    if (!waiting) {
        for (int32_t blocked : {g.signalAction, g.bigJumpAction, g.doomedAction, g.floatAction})
            if (Is(c->action, blocked))
                return;
        if (c->action != -1 && (ActionType_Get(c->action)->flags & kRowBlocksSignal))
            return;
    }
    Start(c, nearest);
}

int32_t SignalAction_Move(SignalCharacter* c)
{
    // The action's object is the signal that started it.
    auto* signal = c ? static_cast<GizmoSignal*>(c->actionObject) : nullptr;
    if (signal) {
        // Speed is five times the remaining offset, so the pull weakens near the beam: 0.2 away
        // gives 1.0. Height is left alone, and centrePoint is measured against the same beamPoint
        // that the reach test uses.
        c->moveVelocity[0] = (signal->beamPoint[0] - c->centrePoint[0]) * 5.0f;
        c->moveVelocity[2] = (signal->beamPoint[2] - c->centrePoint[2]) * 5.0f;
    }
    return 3;
}
