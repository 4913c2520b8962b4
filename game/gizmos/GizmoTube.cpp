/*
 * Runs tubes that characters ride, upright or horizontal, from loading and saving to movement and
 * AI links. GizmoTube_UpdateCharacter puts a rider into a tube and ends the ride, with
 * GizmoTube_Contains as the shared test of position. GizmoTube_TubeActionUpdate then sets the
 * rider's velocity in tubes that lift. The manager's PostUpdate moves tubes with their special,
 * runs down the sound cooldown and clears the mask of caught riders. For the AI graph, splines are
 * made first and links later, both for upright tubes only.
 */
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoAIGraph.h"

#include "game/characters/CharacterPool.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/sound/GameSfx.h"
#include "game/specials/KuboSpecial.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <new>

GizmoTubeHooks gGizmoTube{};
// While this is -1, TubesOf gives null and the search for a tube finds nothing.
int32_t gGizmoTubeType = -1;
// Becomes 1 when an exiting rider is handed an upright tube without a new action, and goes back to
// 0 when a tube is next found for a rider.
uint16_t gTubeSwitch = 0;

namespace {
constexpr int32_t kEntrySound = 6;
constexpr int32_t kSuctionSound = 67;
// Angles are 16-bit with 65536 to the full turn, so 16384 is a quarter turn, about 1.5708 radians.
constexpr float kTurnsPerUnit = 6.2831853f / 65536.0f;

// The next link is read after the visit, so the visitor must not free or unlink its tube. A return
// inside a visitor only moves on to the next tube.
template <typename Visit>
void ForEachTube(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoTube*>(g))
            visit(t);
}

bool BuilderPlaying() { return gBuilderMode == 1; }

GizmoManager* TubesOf(WorldInfo* level)
{
    return gGizmoTubeType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTubeType) : nullptr;
}

// The character code applies the rider's action after the test.
void SetAction(TubeRider* r, int32_t action) { r->action = action; }

// Lets the character go of other gizmos; the release may change its action.
void DetachFromGizmos(TubeRider* r)
{
    auto* c = static_cast<CharacterInstance*>(r->character);
    if (!c)
        return;
    Character_DetachFromGizmos(c, 0);
    r->action = c->typeBlock.action.id;
}

// An attacker of a pair move runs the pair action; a victim ends its attacker's move.
void PairMoves(TubeRider* r)
{
    auto* c = static_cast<CharacterInstance*>(r->character);
    const SpecialMoveActionIds& ids = gSpecialMoveActions;
    if (!c || r->action == -1)
        return;
    if (r->action == ids.attacker) {
        SpecialMove_TryPairAction(c, 0);
    } else if (r->action == ids.victim) {
        CharacterInstance* partner = SpecialMove_Partner(c);
        // The partner's move is ended only while the partner is still in the attacker action.
        if (partner && partner->typeBlock.action.id == ids.attacker)
            SpecialMove_End(partner);
    }
}

bool Flag() { return GizmoFile_ReadS8() != 0; }
} // namespace

uint32_t GizmoTube::GetOutput(int32_t, int32_t) { return this->IsOn() ? 1 : 0; }

void GizmoTube::SetActive(int32_t on)
{
    // The node group bears the tube's own name; OnGraphEvent103 puts the tube's spline into that
    // group, so the two names have to match.
    GizmoTube_EnableNodeGroup(manager ? manager->context : nullptr, name, on != 0);
    SetFlag(kGizmoActive, on);
}

// With bit 0 of mode set this only asks whether the value would change anything: 1 on a tube
// already switched off returns 0. Otherwise 1 switches the tube off, 0 switches it on, and other
// values change nothing but still return 1.
uint32_t GizmoTube::Switch(int32_t value, int32_t mode)
{
    if (mode & 1)
        return (value != 0) != ((tubeFlags & kTubeSwitchedOff) != 0) ? 1 : 0;
    if (value == 1) {
        flags &= ~kGizmoActive;
        tubeFlags |= kTubeSwitchedOff;
    } else if (value == 0) {
        flags |= kGizmoActive;
        tubeFlags &= ~kTubeSwitchedOff;
    }
    return 1;
}

// Derives topY and radiusSq, so it has to run after the position, height and radius are set; the
// height test in GizmoTube_Contains reads topY.
void GizmoTube::Reset(WorldInfo*)
{
    topY = position[1] + height;
    radiusSq = radius * radius;
    flags |= kGizmoActive | kGizmoVisible;
}

// The data has no field tags, so the reads must stay in this order and under these version checks.
// Fields that an older version lacks get defaults, such as a speed of 1.25 before version 12.
bool GizmoTube::LoadData(WorldInfo* level, int32_t v)
{
    if (v <= 6) {
        char old[16];
        GizmoFile_ReadBytes(old, sizeof old);
        std::memcpy(name, old, sizeof old);
        // The 16 stored bytes need not end in a zero, so the last one is overwritten.
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    if (v >= 10)
        angleY = GizmoFile_ReadU16();
    height = GizmoFile_ReadFloat();
    radius = GizmoFile_ReadFloat();
    hoverFraction = v >= 11 ? GizmoFile_ReadFloat() : 0.0f;
    tubeFlags = 0;
    if (v >= 2 && Flag())
        tubeFlags |= kTubeSuction;
    special = nullptr;
    if (v >= 3) {
        char specialName[32];
        GizmoFile_ReadShortName(specialName);
        if (specialName[0])
            special = GizmoWorld_FindLevelSpecial(level, specialName);
    }
    if (v >= 4 && Flag())
        tubeFlags |= kTubeOverrideOnly;
    if (v >= 5 && Flag())
        tubeFlags |= kTubeHorizontal;
    // The value still has to be consumed, or the later fields would be read from the wrong place.
    if (v >= 5 && v <= 8)
        GizmoFile_ReadFloat(); // not used
    if (v >= 8 && Flag())
        tubeFlags |= kTubeLifts;
    if (v >= 11 && Flag())
        tubeFlags |= kTubeHovering;
    speed = v >= 12 ? GizmoFile_ReadFloat() : 1.25f;
    if (v >= 13 && (GizmoFile_ReadS8() & 1))
        tubeFlags |= kTubeRiderBit;
    return v >= 6;
}

// Writes the fields in the order LoadData reads them for version 13 and up. A new field has to be
// added to both, behind a new version check in the loader.
bool GizmoTube::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteFloat(height);
    GizmoFile_WriteFloat(radius);
    GizmoFile_WriteFloat(hoverFraction);
    auto flag = [&](uint32_t bit) { GizmoFile_WriteS8((tubeFlags & bit) ? 1 : 0); };
    flag(kTubeSuction);
    const char* specialName = special ? GizmoWorld_SpecialName(special) : "";
    const size_t n = specialName ? std::strlen(specialName) : 0;
    // A length byte precedes the characters. The limit of 31 leaves room for the terminator in the
    // loader's 32-byte buffer, so a name of 40 characters is cut to 31.
    GizmoFile_WriteS8(static_cast<int8_t>(n < 31 ? n : 31));
    GizmoFile_WriteBytes(specialName, static_cast<int32_t>(n < 31 ? n : 31));
    flag(kTubeOverrideOnly);
    flag(kTubeHorizontal);
    flag(kTubeLifts);
    flag(kTubeHovering);
    GizmoFile_WriteFloat(speed);
    flag(kTubeRiderBit);
    return true;
}

GizmoTube* GizmoTube_FindByName(GizmoManager* m, const char* name)
{
    GizmoTube* found = nullptr;
    ForEachTube(m, [&](GizmoTube* t) {
        // The walk goes on after a hit, but the first match in list order is kept. Case is
        // ignored, and a null name finds nothing.
        if (!found && name && RyStrICmp(t->name, name) == 0)
            found = t;
    });
    return found;
}

// An inactive tube contains nobody, so turning a tube off also ends the rides in it. The squared
// distance from the axis goes to out for upright tubes only; for a horizontal one it keeps the
// caller's value.
bool GizmoTube_Contains(const TubeRider* r, GizmoTube* t, float* out, bool ignoreHeight)
{
    if (BuilderPlaying() || !r || !t || (r->charFlags & 0x4) || !(t->flags & kGizmoActive))
        return false;
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = r->centre[i] - t->position[i];
    if (t->tubeFlags & kTubeHorizontal) {
        const float a = static_cast<float>(t->angleY) * kTurnsPerUnit;
        const float d[3] = {std::sin(a), 0.0f, std::cos(a)};
        // The offset is split into a part along the axis and the rest. At angle 0 the axis is +z,
        // so with height 5 and radius 1.5 an offset of (1, 0, 3) lies 3 along and 1 off the axis,
        // which is inside.
        const float along = v[0] * d[0] + v[2] * d[2];
        if (along < 0.0f || along > t->height)
            return false;
        float off = 0.0f;
        for (int i = 0; i < 3; ++i)
            off += (v[i] - along * d[i]) * (v[i] - along * d[i]);
        return std::sqrt(off) <= t->radius;
    }
    if (r->noTubeType)
        return false;
    // The rider's box only has to overlap the span from the base to topY; touching either end
    // counts.
    if (!ignoreHeight && !(r->bboxMaxY >= t->position[1] && r->bboxMinY <= t->topY))
        return false;
    const float d2 = v[0] * v[0] + v[2] * v[2];
    // The body radius widens an upright tube: radius 1 and body 0.5 accept squared distances up to
    // 2.25.
    if (d2 > (t->radius + r->bodyRadius) * (t->radius + r->bodyRadius))
        return false;
    if (out)
        *out = d2;
    return true;
}

bool Character_IsInTube(const TubeRider* r)
{
    if (!r || !r->actionObject)
        return false;
    // The checks against -1 keep an unset hook from matching a rider whose action is -1.
    if (gGizmoTube.tubeAction != -1 && r->action == gGizmoTube.tubeAction)
        return !(r->actionObject->tubeFlags & kTubeOverrideOnly);
    return gGizmoTube.tubeExitAction != -1 && r->action == gGizmoTube.tubeExitAction;
}

void GizmoTube_UpdateCharacter(TubeRider* r, WorldInfo* level)
{
    if (!r || (r->touchFlags & 0x8))
        return;
    const bool exiting = gGizmoTube.tubeExitAction != -1 && r->action == gGizmoTube.tubeExitAction;
    // An exiting rider keeps the old tube until clear of it, and no other tube is looked for in
    // that time.
    if (exiting && r->actionObject) {
        if (!GizmoTube_Contains(r, r->actionObject, nullptr, false))
            r->actionObject = nullptr;
        return;
    }
    if (gGizmoTube.tubeAction == -1)
        return;
    if (r->action == gGizmoTube.tubeAction) {
        // This is also how a ride ends when the tube is switched off or the rider has no tube,
        // since the test fails for both.
        if (!GizmoTube_Contains(r, r->actionObject, nullptr, false)) {
            SetAction(r, -1);
            r->moveFlags &= ~kRiderInTube;
        }
        return;
    }
    if (r->actionRowFlags & 0x400000)
        return;
    GizmoTube* tube = nullptr;
    const bool targeted = r->targetKind == 5 && r->hasTarget;
    ForEachTube(TubesOf(level), [&](GizmoTube* t) {
        // The first suitable tube in list order wins; distances are not compared. Suction tubes
        // are never ridden.
        if (!tube && t->IsOn() && !(t->tubeFlags & kTubeSuction) && (targeted || GizmoTube_Contains(r, t, nullptr, false)))
            tube = t;
    });
    if (!tube)
        return;
    gTubeSwitch = 0;
    // A rider still in the exit action takes on the new tube but keeps that action.
    if (exiting && !(tube->tubeFlags & kTubeHorizontal)) {
        r->actionObject = tube;
        gTubeSwitch = 1;
        return;
    }
    // Has to come before the test below, because the release can change the action that is
    // compared with noTubeAction.
    DetachFromGizmos(r);
    if (!gTubeSwitch && ((tube->tubeFlags & kTubeOverrideOnly) ||
                         (gGizmoTube.noTubeAction != -1 && r->action == gGizmoTube.noTubeAction)))
        return;
    // Needs the rider's old action to recognise a pair move, so it runs before the tube action
    // replaces it.
    PairMoves(r);
    SetAction(r, gGizmoTube.tubeAction);
    r->actionObject = tube;
    r->rideMode = 0;
    if (tube->tubeFlags & kTubeRiderBit)
        r->moveFlags |= kRiderInTube;
    // The cooldown belongs to the tube, so a second player entering within it makes no sound.
    // Comparing with exactly 0 works because PostUpdate clamps the value there.
    if (r->playerControlled && tube->soundCooldown == 0.0f) {
        tube->soundCooldown = 4.0f;
        GameSfx_Play(kEntrySound, r->centre, 0);
    }
}

int32_t GizmoTube_TubeActionUpdate(TubeRider* r)
{
    GizmoTube* t = r ? r->actionObject : nullptr;
    if (!t || (t->tubeFlags & kTubeHorizontal) || !(t->tubeFlags & kTubeLifts))
        return 1;
    r->velocity[0] = r->velocity[2] = 0.0f;
    r->moveVelocity[0] = r->moveVelocity[2] = 0.0f;
    // With the base at 0, height 10 and fraction 0.5, a rider at 5 or higher is moved down and a
    // lower one up, which holds the rider around 5. Without the hovering flag the movement is
    // always by plus speed.
    const bool above = (t->tubeFlags & kTubeHovering) && r->position[1] >= t->position[1] + t->height * t->hoverFraction;
    r->moveVelocity[1] = above ? -t->speed : t->speed;
    return 1;
}

void GizmoTube_Suck(GizmoTube* t, TubeRider* r)
{
    float d = 0.0f;
    if (!t || !r || (r->charFlags & 0xFF000000u) || (r->charFlags & 3) != 3 || !r->suctionAbility ||
        !GizmoTube_Contains(r, t, &d, false))
        return;
    const float dx = t->position[0] - r->centre[0], dz = t->position[2] - r->centre[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    // A rider exactly on the axis gets a zero direction instead of a division by zero.
    r->suctionDirection[0] = len > 0.0f ? dx / len : 0.0f;
    r->suctionDirection[1] = 0.0f;
    r->suctionDirection[2] = len > 0.0f ? dz / len : 0.0f;
    std::memcpy(r->suctionPoint, t->position, sizeof r->suctionPoint);
    // The mask has 64 bits, so a rider with a list index outside 0 to 63 gets no bit and cannot be
    // caught.
    const uint64_t bit = r->listIndex >= 0 && r->listIndex < 64 ? 1ull << r->listIndex : 0;
    // d is a squared distance, so 0.1225 means 0.35 from the axis. Refusing d <= 0 protects the
    // division by its root below, and also stops horizontal tubes, which leave d at 0.
    if (!bit || (t->caughtMask & bit) || !r->onGround || !(d < 0.1225f) || d <= 0.0f ||
        !(std::fabs(r->moveDirection[1]) < 0.17370063f))
        return;
    // Moving straight away from the axis: caught.
    const float toward = (r->moveDirection[0] * dx + r->moveDirection[2] * dz) / std::sqrt(d);
    // For a move direction of unit length this is the cosine of the angle to the axis, so the
    // rider must be heading within about ten degrees of directly away.
    if (toward < -0.9848152f) {
        GameSfx_Play(kSuctionSound, r->centre, GizmoTube_PlayerMask(r));
        t->caughtMask |= bit;
    }
}

void GizmoTubeManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachTube(this, [&](GizmoTube* t) {
        // The three floats from element 12 of the matrix are its translation, so the tube follows
        // its special.
        if (t->special)
            std::memcpy(t->position, t->special->GetMatrix() + 12, sizeof t->position);
        t->soundCooldown = std::fmax(0.0f, t->soundCooldown - dt);
        // Characters keep no suction ability or suction fields, so no rider is drawn in: the tube only hums.
        if ((t->tubeFlags & kTubeSuction) && t->IsOn())
            GameSfx_Play(kSuctionSound, t->position, 0);
        // Clearing the mask here lets a rider be caught again after the next update.
        t->caughtMask = 0;
    });
}

GizmoProgress* GizmoTubeManager::CreateProgress(WorldInfo*)
{
    return GizmoProgress_CreateActiveVisible(static_cast<int32_t>(gizmos.count));
}

void GizmoTube_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    // All bits on means active and visible, the same state that Reset gives a tube.
    for (int32_t i = 0; progress && i < progress->count && i < 2; ++i)
        progress->items[i]->SetAll(1);
}

void GizmoTubeManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    // The tube walk is handed over as a callback; loading uses the same walk, so bits and tubes
    // pair up by list order.
    GizmoProgress_SaveActiveVisible(progress, [&](auto&& f) { ForEachTube(this, f); });
}

void GizmoTubeManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [&](auto&& f) { ForEachTube(this, f); });
}

uint32_t GizmoTubeManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t, int32_t angleY, int32_t,
                                       float, int32_t, int32_t, int32_t skip)
{
    auto* t = dynamic_cast<GizmoTube*>(gizmo);
    if (skip)
        return 1;
    if (!t || !position)
        return 0;
    float to[3] = {position[0], position[1] + t->height, position[2]};
    if (t->tubeFlags & kTubeHorizontal) {
        // The cast wraps negative angles into the 16-bit circle: -16384 becomes 49152, the same
        // direction.
        const float a = static_cast<float>(static_cast<uint16_t>(angleY)) * kTurnsPerUnit;
        to[0] = position[0] + std::sin(a) * t->height;
        to[1] = position[1];
        to[2] = position[2] + std::cos(a) * t->height;
    }
    RyDrawLine3D(position[0], position[1], position[2], to[0], to[1], to[2],
                 (t->tubeFlags & kTubeSuction) ? 0xFFFFFF00u : 0xFFFF00FFu);
    return 1;
}

// The graph's reset (0x103), before its links: a ring spline round each
// column's top, for the AI to find the tubes.
void GizmoTubeManager::OnGraphEvent103(uint32_t graph)
{
    GizmoManager::OnGraphEvent103(graph);
    if (!GizmoAIGraph_Manager(graph))
        return;
    ForEachTube(this, [&](GizmoTube* t) {
        if (t->tubeFlags & kTubeHorizontal)
            return;
        float points[8 * 3];
        const float r = t->radius + 0.1f;
        for (int32_t k = 7, i = 0; k >= 0; --k, ++i) {
            // Eight points stand 45 degrees apart, taken from the highest angle down while the
            // array fills upwards.
            const float a = static_cast<float>(k) * 3.141579f / 4.0f;
            points[i * 3 + 0] = t->position[0] + std::cos(a) * r;
            points[i * 3 + 1] = t->position[1] + t->height;
            points[i * 3 + 2] = t->position[2] + std::sin(a) * r;
        }
        void* spline =
            GizmoAIGraph_CreateSpline(graph, reinterpret_cast<const float (*)[3]>(points), 8, "TubeTop", t);
        if (spline) {
            // One group gathers the splines of all upright tubes; the other bears the tube's name,
            // so that SetActive can switch this tube alone.
            GizmoAIGraph_AddToNodeGroup(graph, "AllTubeNodes", spline);
            GizmoAIGraph_AddToNodeGroup(graph, t->name, spline);
        }
    });
}

// The links (0x101), once the splines stand: the top's node joined both
// ways to the nodes round it.
void GizmoTubeManager::OnGraphBuilt(uint32_t graph)
{
    GizmoManager::OnGraphBuilt(graph);
    if (!GizmoAIGraph_Manager(graph))
        return;
    ForEachTube(this, [&](GizmoTube* t) {
        if (t->tubeFlags & kTubeHorizontal)
            return;
        const float top[3] = {t->position[0], t->position[1] + t->height, t->position[2]};
        void* topNode = GizmoAIGraph_NodeBelow(graph, top, 150.0f, nullptr);
        if (!topNode)
            return;
        const float r = t->radius + 0.2f;
        // One point on each side along x and z: a radius of 0.9 puts them 1.1 from the axis.
        const float offsets[4][2] = {{r, 0}, {-r, 0}, {0, r}, {0, -r}};
        for (const auto& o : offsets) {
            const float p[3] = {top[0] + o[0], top[1], top[2] + o[1]};
            void* ring = GizmoAIGraph_NodeBelow(graph, p, 150.0f, nullptr);
            // A missing node costs only this side its links; the other sides are still tried.
            if (!ring)
                continue;
            // The node that was found is moved to the exact point before it is linked.
            GizmoAIGraph_SetNodePosition(ring, p);
            GizmoAIGraph_NavLink(graph, topNode, ring, 0.1f, 0.1f, t, 0);
            // Only the way from the ring to the top carries the tube's link flags; the way back
            // has none.
            GizmoAIGraph_NavLink(graph, ring, topNode, 0.1f, 0.1f, t, gGizmoTube.tubeLinkFlags);
        }
    });
}

GizmoBase* GizmoTubeManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoTube(); }

GizmoBase* GizmoTubeManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                        uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoTube*>(from);
    if (!level || !source)
        return nullptr;
    auto* t = dynamic_cast<GizmoTube*>(CreateGizmo(this, level, position, angleY, 0));
    if (t) {
        t->height = source->height;
        t->radius = source->radius;
        t->hoverFraction = source->hoverFraction;
        t->speed = source->speed;
        // The override-only and switched-off bits are left out, and the special is not copied
        // either, so a clone does not follow the source's special.
        t->tubeFlags = source->tubeFlags & (kTubeSuction | kTubeHorizontal | kTubeLifts | kTubeHovering | kTubeRiderBit);
    }
    return t;
}

GizmoManager* GizmoTubeManager_Create(WorldInfo*) { return new (std::nothrow) GizmoTubeManager(); }

void Tube_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Tube", "", GizmoTubeManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizmoTube_SetProgressDefaults;
    descriptor->hooks.flags = 0x1C2;
    // TubesOf depends on this index to find the manager, so no character can enter a tube before
    // registration.
    gGizmoTubeType = static_cast<int32_t>(typeIndex);
}
