/*
 * Runs the hatches of a level: loads and saves them, picks where a crawl comes out, and animates
 * and draws their flaps and markers. Destination names stay plain text until EndLoad turns them
 * into pointers; hatches without names get a partner in LoadProgress, and OnGraphBuilt needs both
 * results to find the AI links. Each frame Update closes the flap targets, the crawl code opens
 * them again, and PostUpdate swings the flaps. The occupied bit in options ties it together: it
 * takes a hatch out of the search and the choice, fades its marker and drives its outputs.
 */
#include "game/gizmos/GizmoTeleport.h"
#include "game/specials/SpecialHookup.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/basics/GameRandom.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoLitDraw.h"
#include "game/gizmos/GizmoTeleportCrawl.h"

#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Stays negative until Teleport_Register stores the index; the crawl code takes a negative value
// to mean there are no hatches.
int32_t gGizmoTeleportType = -1;

namespace {
constexpr float kNoGround = 2000000.0f;
constexpr float kUnlimited = 1.0e18f; // squared, still a finite float

// The ground below a point (probe reach above it) and its slope angles; kNoGround for none.
float GroundHeight(const float* point, float probe, uint16_t* slopeX, uint16_t* slopeZ)
{
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float h = Gizmo_GroundBelow(point, probe, normal);
    Gizmo_NormalAngles(normal, slopeX, slopeZ);
    return h;
}

// Whether any character performs the Teleport action.
bool AnyoneTeleporting()
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        // Slots not in use are skipped, as an action id left in one would keep hatches occupied in
        // PostUpdate.
        if ((c.stateFlags & kCharInUse) && c.typeBlock.action.id == gTeleportCrawl.teleportAction)
            return true;
    }
    return false;
}

// Visits the hatches in list order and skips gizmos of other types; a null manager visits nothing.
// The next link is read after the visit, so a visitor must not remove the hatch it is given.
template <typename Visit>
void ForEachHatch(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoTeleport*>(g))
            visit(t);
}

// Null counts as not free, so unresolved destinations can be passed straight in. Visibility plays
// no part.
bool Free(const GizmoTeleport* t) { return t && (t->flags & kGizmoActive) && !(t->options & kTeleportOccupied); }

// Turns an offset along the hatch's own z axis into a world point. Negative z lies on the outer
// side, positive z on the inner side.
void FrontPoint(const GizmoTeleport* t, float z, float* out)
{
    const float v[3] = {0.0f, 0.0f, z};
    RyVecRotateY(out, v, t->angleY);
    for (int i = 0; i < 3; ++i)
        out[i] += t->position[i];
}

float DistanceSq(const float* a, const float* b)
{
    float d = 0.0f;
    for (int i = 0; i < 3; ++i)
        d += (a[i] - b[i]) * (a[i] - b[i]);
    return d;
}

void ReadNames(GizmoTeleport* t)
{
    t->destinations.clear();
    // The count is a signed byte, so a negative one gives an empty list. The overrun test ends the
    // loop when the data runs out early.
    const int32_t n = GizmoFile_ReadS8();
    for (int32_t i = 0; i < n && !GizmoFile_Overrun(); ++i) {
        TeleportDestination d{};
        if (!GizmoFile_ReadString(d.name))
            d.name[0] = 0;
        // An entry whose name could not be read is still added, so the hatch counts as one with
        // named destinations. Its pointer is null until EndLoad.
        t->destinations.push_back(d);
    }
}

void WriteNames(const GizmoTeleport* t)
{
    // Counts just the resolved destinations, capped at 127 to fit the signed byte. The second loop
    // applies the same test and limit, so the count always matches the names that follow.
    int32_t n = 0;
    for (const TeleportDestination& d : t->destinations)
        n += d.teleport && n < 127 ? 1 : 0;
    GizmoFile_WriteS8(static_cast<int8_t>(n));
    int32_t written = 0;
    for (const TeleportDestination& d : t->destinations)
        if (d.teleport && written++ < n)
            GizmoFile_WriteString(d.teleport->name);
}

} // namespace

uint32_t GizmoTeleport::GetOutput(int32_t index, int32_t)
{
    const bool occupied = (options & kTeleportOccupied) != 0;
    return index == 0 ? (occupied ? 1 : 0) : index == 1 ? (occupied ? 0 : 1) : 0;
}

const char* GizmoTeleport::GetOutputName(int32_t index)
{
    return index == 0 ? "Occupied" : index == 1 ? "Not Occupied" : nullptr;
}

void GizmoTeleport::SetActive(int32_t on)
{
    // Turning a hatch on also drops its occupied mark; turning it off leaves the mark alone.
    SetFlag(kGizmoActive, on);
    if (on)
        options &= ~kTeleportOccupied;
}

uint32_t GizmoTeleport::Switch(int32_t value, int32_t mode)
{
    const int32_t active = (flags & kGizmoActive) ? 1 : 0;
    // With mode bit 0 set, the call succeeds only if the present state equals value, and then
    // flips it. Switch(1, 1) on an active hatch turns it off and returns 1; the same call again
    // returns 0.
    if ((mode & 1) && active != value)
        return 0;
    SetFlag(kGizmoActive, value == 0);
    return 1;
}

void GizmoTeleport::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    if (flapBase)
        flapBase->SetVisible(on);
}

void GizmoTeleport::Reset(WorldInfo* level)
{
    flags |= kGizmoVisible | kGizmoActive;
    options &= ~kTeleportOccupied;
    markerFade = 0.0f;
    // Both points come first because the ground probe below starts from outerPoint.
    // OnPlacementChanged passes no level, so there the points are rebuilt without a probe and the
    // slopes keep their values.
    FrontPoint(this, -0.3f, outerPoint);
    FrontPoint(this, 0.3f, innerPoint);
    flapAngle = flapTarget = 0;
    if (level) {
        uint16_t sx = 0, sz = 0;
        const float ground =
            GroundHeight(outerPoint, 0.2f, &sx, &sz);
        // Ground more than 0.2 away from the point is ignored. With the point at height 1.0,
        // ground at 0.9 moves it to 0.905, while ground at 0.7 leaves it at 1.0 with flat slopes.
        if (ground != kNoGround && std::fabs(ground - outerPoint[1]) <= 0.2f) {
            outerPoint[1] = ground + 0.005f;
            slopeX = sx;
            slopeZ = sz;
        } else {
            slopeX = slopeZ = 0;
        }
    }
    if (flapBase) {
        alignas(16) float m[16];
        RyMtxSetIdentity(m);
        RyMtxPreRotateY(m, angleY);
        m[12] = position[0];
        m[13] = position[1];
        m[14] = position[2];
        flapBase->SetMatrix(m);
    }
}

bool GizmoTeleport::LoadData(WorldInfo*, int32_t v)
{
    if (v < 2) {
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
    }
    if (v <= 2) {
        // Sections up to version 2 hold two vectors and two 16-bit values here. They are read just
        // to move the stream on to the options byte.
        float dropped[3];
        GizmoFile_ReadVec3(dropped);
        GizmoFile_ReadVec3(dropped);
        GizmoFile_ReadU16();
        GizmoFile_ReadU16();
    }
    if (v >= 3)
        angleY = GizmoFile_ReadU16();
    // Only the low byte is stored in the section. The occupied bit, 0x100, lies above it and so is
    // never loaded or saved.
    options = (options & ~0xFFu) | GizmoFile_ReadU8();
    if (v >= 3)
        ReadNames(this);
    return true;
}

bool GizmoTeleport::SaveData(WorldInfo*)
{
    // The order must match the version 3 path of LoadData, the version GetSectionVersion reports:
    // angle, options byte, names.
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU8(static_cast<uint8_t>(options & 0xFF));
    WriteNames(this);
    return true;
}

// The extra block's names replace those of the data, so each destination is listed once.
void GizmoTeleport::LoadExtraData(WorldInfo*, int32_t version)
{
    if (version >= 3)
        ReadNames(this);
}

void GizmoTeleport::SaveExtraData(WorldInfo*) { WriteNames(this); }

GizmoTeleport* GizmoTeleport_PickDestination(GizmoTeleport* t)
{
    if (!t)
        return nullptr;
    if (!t->destinations.empty()) {
        std::vector<GizmoTeleport*> eligible;
        for (const TeleportDestination& d : t->destinations)
            if (Free(d.teleport))
                eligible.push_back(d.teleport);
        // When every named destination is busy, off or unresolved, the hatch itself is returned,
        // and the crawler comes back out where it went in.
        if (eligible.empty())
            return t;
        const auto n = static_cast<uint32_t>(eligible.size());
        const uint32_t r = Game_Random() & 0xFFFFu;
        // Splits the 16-bit roll into n equal ranges, with the width rounded up so the top roll
        // stays below n. For n = 3 the width is 21846, and a roll of 50000 gives index 2.
        return eligible[std::min<uint32_t>(r / (65535 / n + 1), n - 1)];
    }
    if (!t->partner)
        return t;
    // A partner that is busy or off gives null, which makes Start call the crawl off.
    return Free(t->partner) ? t->partner : nullptr;
}

GizmoTeleport* GizmoTeleport_FindAt(GizmoManager* m, const float* point, float reach, GizmoTeleport* only,
                                    GizmoTeleport* excluded)
{
    if (!point)
        return nullptr;
    // Distances are compared squared, so the default limit is 0.35 * 0.35 = 0.1225. The comparison
    // is strict: a hatch exactly at the limit is not found, and of two equally near the first
    // wins.
    const float limit = reach == 0.0f ? kTeleportReach * kTeleportReach : reach * reach;
    float best = limit;
    GizmoTeleport* found = nullptr;
    auto consider = [&](GizmoTeleport* t) {
        if (t == excluded || !Free(t))
            return;
        // A hatch with names but no free destination can't be entered, so it is passed over.
        // Hatches without names are not checked for a free partner here.
        if (!t->destinations.empty() &&
            std::none_of(t->destinations.begin(), t->destinations.end(),
                         [](const TeleportDestination& d) { return Free(d.teleport); }))
            return;
        const float d = DistanceSq(point, t->outerPoint);
        if (d < best) {
            best = d;
            found = t;
        }
    };
    if (only)
        consider(only);
    else
        ForEachHatch(m, consider);
    return found;
}

void GizmoTeleportManager::Update(WorldInfo*, float)
{
    ForEachHatch(this, [](GizmoTeleport* t) {
        // An AI link is open only while both of its ends are on; switching either hatch off closes
        // it at the next Update.
        for (const TeleportDestination& d : t->destinations)
            if (d.aiLink)
                GizmoAIGraph_SetTeleportLinkDisabled(d.aiLink, !(t->IsOn() && d.teleport && d.teleport->IsOn()));
        if (t->partnerLink)
            GizmoAIGraph_SetTeleportLinkDisabled(t->partnerLink, !(t->IsOn() && t->partner && t->partner->IsOn()));
        t->flapTarget = 0; // the crawl reopens it every frame
    });
}

void GizmoTeleportManager::PostUpdate(WorldInfo*, float dt)
{
    const bool anyone = AnyoneTeleporting();
    ForEachHatch(this, [&](GizmoTeleport* t) {
        // The flap swings a frame-scaled fifth of the way, by the shorter turn.
        const auto delta = static_cast<int16_t>(t->flapTarget - t->flapAngle);
        // The 16-bit difference wraps, so a target of 49152 from 0 is a turn of -16384. The factor
        // is capped at 1 so that a long frame can't swing past the target.
        const float step = static_cast<float>(delta) * std::fmin(1.0f, 5.0f * dt);
        t->flapAngle = static_cast<uint16_t>(t->flapAngle + static_cast<int32_t>(step));
        // Clears marks that no crawl released. EndCrawl frees just the entry hatch, so the
        // destination's mark lasts until this sweep finds no character teleporting.
        if (!anyone)
            t->options &= ~kTeleportOccupied;
        // The game never sets its override that keeps every marker lit.
        const bool shown = t->IsOn() && !(t->options & kTeleportOccupied);
        t->markerFade = Math_Approach(t->markerFade, shown ? 1.0f : 0.0f, 4.0f * dt);
    });
}

void GizmoTeleportManager::Draw(WorldInfo*, float)
{
    ForEachHatch(this, [&](GizmoTeleport* t) {
        if (!(t->flags & kGizmoVisible))
            return;
        float m[16];
        // A hatch with its own flapBase instance has that model placed by Reset, so the shared
        // frame is drawn just for hatches without one.
        if (!t->flapBase && frameTemplate) {
            RyMtxSetIdentity(m);
            RyMtxRotateY(m, t->angleY);
            std::memcpy(m + 12, t->position, sizeof t->position);
            Gizmo_DrawLit(frameTemplate, m);
        }
        if (flapTemplate) {
            RyMtxSetIdentity(m);
            // Swing first, then heading: rotations don't commute, so swapping these calls would
            // swing the flap of a turned hatch about a different axis.
            RyMtxRotateX(m, t->flapAngle);
            RyMtxRotateY(m, t->angleY);
            m[12] = t->position[0];
            m[13] = t->position[1] + 0.2515f;
            m[14] = t->position[2];
            Gizmo_DrawLit(flapTemplate, m);
        }
        if (t->markerFade > 0.0f)
            GizmoTeleport_DrawMarker(t->outerPoint, t->slopeX, t->slopeZ, t->markerFade);
    });
}

GizmoProgress* GizmoTeleportManager::CreateProgress(WorldInfo*)
{
    return GizmoProgress_CreateActiveVisible(static_cast<int32_t>(gizmos.count));
}

void GizmoTeleport_ResetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    // Sets at most the first two items; null progress does nothing.
    for (int32_t i = 0; progress && i < progress->count && i < 2; ++i)
        progress->items[i]->SetAll(1);
}

void GizmoTeleportManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [&](auto&& f) { ForEachHatch(this, f); });
}

void GizmoTeleportManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    // Hatches without names pair with the nearest other hatch.
    ForEachHatch(this, [&](GizmoTeleport* t) {
        if (t->destinations.empty())
            t->partner = GizmoTeleport_FindAt(this, t->position, kUnlimited, nullptr, t);
    });
    GizmoProgress_LoadActiveVisible(progress, level, [&](auto&& f) { ForEachHatch(this, f); });
}

void GizmoTeleportManager::EndLoad(WorldInfo* level)
{
    frameTemplate = SpecialSystem_FindSpecial(Specials_OfLevel(level), "FlapBase_01", 0);
    flapTemplate = SpecialSystem_FindSpecial(Specials_OfLevel(level), "Flap_01", 0);
    ForEachHatch(this, [&](GizmoTeleport* t) {
        // Done once all hatches are loaded, since a name may refer to one later in the list. A
        // name with no match leaves a null pointer but keeps its entry, so that hatch gets no
        // partner.
        for (TeleportDestination& d : t->destinations)
            d.teleport = dynamic_cast<GizmoTeleport*>(GizmoManager::FindGizmo(this, d.name));
    });
}

void GizmoTeleportManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    ForEachHatch(this, [&](GizmoTeleport* t) {
        auto& list = t->destinations;
        // Drops the entries before their pointers go stale. The AI link goes with its entry.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TeleportDestination& d) { return d.teleport == gizmo; }),
                   list.end());
        if (t->partner == gizmo) {
            t->partner = nullptr;
            t->partnerLink = nullptr;
        }
    });
}

void GizmoTeleportManager::OnGraphBuilt(uint32_t graph)
{
    GizmoManager::OnGraphBuilt(graph);
    ForEachHatch(this, [&](GizmoTeleport* t) {
        // Links belong to one graph, so all are looked up again for the new one. Unresolved
        // destinations get null, which Update skips.
        for (TeleportDestination& d : t->destinations)
            d.aiLink = d.teleport ? GizmoAIGraph_TeleportLink(graph, t, d.teleport) : nullptr;
        t->partnerLink =
            t->destinations.empty() && t->partner ? GizmoAIGraph_TeleportLink(graph, t, t->partner) : nullptr;
    });
}

GizmoBase* GizmoTeleportManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* t = new (std::nothrow) GizmoTeleport();
    // Until EndLoad has found frameTemplate, new hatches get no instance of their own and are
    // drawn from the shared model.
    if (t && frameTemplate && GizmoTeleport_OwnModels(level))
        t->flapBase = SpecialSystem_GetInstance(Specials_OfLevel(level), frameTemplate, nullptr, 0);
    return t;
}

GizmoBase* GizmoTeleportManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                            uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoTeleport*>(from);
    if (!source)
        return nullptr;
    auto* t = dynamic_cast<GizmoTeleport*>(CreateGizmo(this, level, position, angleY, 0));
    // Copies the saved option bits but not the occupied bit, so a clone of a hatch in use starts
    // out free. Destination names are not copied here.
    if (t)
        t->options = source->options & 0xFF;
    return t;
}

GizmoManager* GizmoTeleportManager_Create(WorldInfo*) { return new (std::nothrow) GizmoTeleportManager(); }

void Teleport_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Teleport", "", GizmoTeleportManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizmoTeleport_ResetProgressDefaults;
    descriptor->hooks.flags = 0x1C0;
    gGizmoTeleportType = static_cast<int32_t>(typeIndex);
}
