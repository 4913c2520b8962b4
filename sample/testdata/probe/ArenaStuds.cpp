#include "sample/testdata/probe/ArenaStuds.h"

#include "sample/testdata/probe/Probe.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/pickups/StudValues.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace probe {
namespace {

// The frames the walker has, from the prowler's death, to see and take them.
constexpr uint32_t kBound = 900;
// The frames the walker stands, from the first stud's rest, while frames of
// the studs are read back (well inside the 5 s a rested stud lies).
constexpr uint32_t kStandForPicture = 60;
// The frame of that stand from which the walker steps aside while no stud has shown.
constexpr uint32_t kStepAsideFrom = 20;
// A stud counts as drawn when a pixel of its colour lies this near where its middle projects.
constexpr int kDrawnWithin = 4;

// The prowler's centre until the studs are out, then the drop as it left.
float gCentre[3] = {};
bool gCentreKnown = false;
int gDropCount = -1;
uint64_t gDropValue = 0;
float gApart = 0.0f;
// The walker's studs just before the drop, and once the taking is over.
uint64_t gStudsBefore = 0, gStudsAfter = 0;
// 0 waiting for the first stud to rest, 1 walking over them, 2 over.
int gLeg = 0;
uint32_t gLegOneAt = 0;
int gShots = 0;
// The studs that came to rest, and their worth; those at rest last frame.
int gRested = 0;
uint64_t gRestValue = 0;
std::vector<const GizmoPickup*> gLastResting;
uint32_t gOverAt = 0;
std::string gPicture = "never read back", gTaken;

// The stud kind a pickup model id shows, -1 for another model.
int StudKindOf(int32_t model)
{
    for (int32_t kind : kPickupStudKinds)
        if (const PickupKind* k = Pickups_Kind(kind); k && model >= k->modelId && model <= k->modelId + 3)
            return kind;
    return -1;
}

// Below this a stud has flown off the level's floor and falls for good.
constexpr float kFallen = -1.0f;

// The live stud parts still flying or settling over the level (lost: only
// those fallen off it).
std::vector<const EffectPart*> StudParts(bool lost = false)
{
    std::vector<const EffectPart*> out;
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i) {
        const EffectPart& p = effectParts.parts[i];
        if ((p.flags & PART_STATE_LIVE) && StudKindOf(Pickups_PartModel(&p)) >= 0 &&
            (p.position[1] < kFallen) == lost)
            out.push_back(&p);
    }
    return out;
}

// The studs at rest: the level's runtime stud pickups not yet taken.
std::vector<GizmoPickup*> RestingStuds()
{
    std::vector<GizmoPickup*> out;
    GizmoPickupManager* m = gCurrentWorld ? Pickups_GetManager(gCurrentWorld) : nullptr;
    if (!m)
        return out;
    for (GizmoBase* g = m->runtimePickups.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        GizmoPickup* p = Pickup_InList(g);
        if (p->Has(kPickupLive) && !p->Has(kPickupCollected) && p->kind <= kPickupPurple)
            out.push_back(p);
    }
    return out;
}

uint64_t StudsOf(const CharacterInstance* c)
{
    const PlayerStudRecord* r = c ? Pickups_StudRecordOf(c) : nullptr;
    return r ? r->studs : 0;
}

// Where a resting stud's middle lands in the shot (false outside it), and
// whether its colour is there.
bool InShot(const GizmoPickup* p, UINT* x, UINT* y)
{
    const float middle[3] = {p->position[0], p->position[1] + 0.25f * gPickupScale, p->position[2]};
    return gShotHasView && PixelOf(gShotViewProjection, middle, gShotWidth, gShotHeight, x, y);
}

bool DrawnInShot(const GizmoPickup* p, UINT* x, UINT* y)
{
    if (!InShot(p, x, y))
        return false;
    for (int dy = -kDrawnWithin; dy <= kDrawnWithin; ++dy)
        for (int dx = -kDrawnWithin; dx <= kDrawnWithin; ++dx) {
            const int px = int(*x) + dx, py = int(*y) + dy;
            if (px >= 0 && py >= 0 && px < int(gShotWidth) && py < int(gShotHeight) &&
                CoinCyan(gShot[size_t(py) * gShotWidth + size_t(px)]))
                return true;
        }
    return false;
}

// Frames read back while the studs lie, until one shows a stud drawn where
// its middle projects (one may lie outside the picture or behind the walker):
// true once one has.
bool gPictureDone = false;
bool Picture(const std::vector<GizmoPickup*>& resting)
{
    if (gPictureDone || resting.empty() || !PlayerViewShotReady())
        return gPictureDone;
    // The first frame read back may have been built before the asking.
    if (++gShots < 2)
        return false;
    // Each resting stud where its middle projects; the first drawn, its
    // pixel and the stud colour's pixels about it.
    int inView = 0, drawn = 0, about = 0;
    UINT fx = 0, fy = 0;
    uint32_t pixel = 0;
    for (const GizmoPickup* p : resting) {
        UINT x = 0, y = 0;
        inView += InShot(p, &x, &y) ? 1 : 0;
        if (!DrawnInShot(p, &x, &y))
            continue;
        if (drawn++ == 0) {
            fx = x, fy = y;
            pixel = gShot[size_t(y) * gShotWidth + x];
            for (UINT row = y > 20 ? y - 20 : 0; row <= y + 20 && row < gShotHeight; ++row)
                for (UINT column = x > 20 ? x - 20 : 0; column <= x + 20 && column < gShotWidth; ++column)
                    about += CoinCyan(gShot[size_t(row) * gShotWidth + column]) ? 1 : 0;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text, "studs %zu in view %d drawn %d at %u %u pixel %06x cyan about %d in all ",
                  resting.size(), inView, drawn, fx, fy, pixel, about);
    gPicture = text + ShotPixels(CoinCyan);
    gPictureDone = drawn > 0;
    gShots = 0;
    return gPictureDone;
}

} // namespace

void ArenaStudsWatch(const CharacterInstance* walker, const CharacterInstance* prowler)
{
    if (gDropCount >= 0)
        return;
    const std::vector<const EffectPart*> parts = StudParts();
    if (parts.empty()) {
        if (prowler) {
            for (int i = 0; i < 3; ++i)
                gCentre[i] = prowler->centre[i];
            gCentreKnown = true;
        }
        if (walker) {
            gStudsBefore = StudsOf(walker);
        }
        return;
    }
    gDropCount = int(parts.size());
    for (const EffectPart* p : parts) {
        GizmoPickup probe;
        Pickups_KindFromModel(Pickups_PartModel(p), &probe);
        gDropValue += uint64_t(Pickups_Kind(probe.kind)->value);
        const float dx = p->startPosition[0] - gCentre[0], dy = p->startPosition[1] - gCentre[1],
                    dz = p->startPosition[2] - gCentre[2];
        gApart = std::max(gApart, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
}

bool ArenaStudsCollect(uint32_t at, CharacterInstance* c)
{
    if (gLeg == 2)
        return true;
    const auto over = [&](const std::string& taken) {
        Pad(0.0f, 0.0f, false);
        gStudsAfter = StudsOf(c);
        gTaken = taken;
        gLeg = 2;
        gOverAt = at;
        return true;
    };
    if (!c)
        return over("the walker is gone");
    if (at > kBound)
        return over("stopped by the frame bound");
    const std::vector<GizmoPickup*> resting = RestingStuds();
    const size_t flying = StudParts().size();
    // Each stud as it comes to rest (a rested stud lies 5 s, then goes).
    for (const GizmoPickup* p : resting)
        if (std::find(gLastResting.begin(), gLastResting.end(), p) == gLastResting.end()) {
            ++gRested;
            gRestValue += uint64_t(Pickups_Kind(p->kind)->value);
        }
    gLastResting.assign(resting.begin(), resting.end());
    switch (gLeg) {
    case 0:
        // The walker stands while they fly, until the first comes to rest.
        Pad(0.0f, 0.0f, false);
        if (gDropCount < 0 && at > 240)
            return over("nothing dropped");
        if (gDropCount >= 0 && !resting.empty()) {
            gLeg = 1;
            gLegOneAt = at;
        }
        else if (gDropCount >= 0 && flying == 0 && at > 240)
            return over("none came to rest");
        return false;
    case 1: {
        // The walker stands while frames of the studs are read back (walking
        // off at once, it could take a lone stud before any frame showed it),
        // then goes over each in turn as it rests, nearest first; done once all
        // are down and taken and their worth counted.
        if (!Picture(resting) && at - gLegOneAt < kStandForPicture) {
            // A stud hidden behind the walker shows once the walker steps aside,
            // across its line to the stud, keeping its distance.
            if (at - gLegOneAt >= kStepAsideFrom && !resting.empty() && StickKnown(c)) {
                const float dx = resting[0]->position[0] - c->position[0], dz = resting[0]->position[2] - c->position[2];
                SteerTowards(c, -dz, dx, 0.5f, false);
            } else {
                Pad(0.0f, 0.0f, false);
            }
            return false;
        }
        const GizmoPickup* nearest = nullptr;
        float best = 1e9f;
        for (const GizmoPickup* p : resting) {
            const float dx = p->position[0] - c->position[0], dz = p->position[2] - c->position[2];
            if (dx * dx + dz * dz < best) {
                best = dx * dx + dz * dz;
                nearest = p;
            }
        }
        if (nearest) {
            if (StickKnown(c))
                WalkTowards(c, nearest->position[0], nearest->position[2], 0.1f, 1.0f);
            return false;
        }
        Pad(0.0f, 0.0f, false);
        if (flying == 0 && gRested > 0 && StudsOf(c) >= gStudsBefore + gRestValue)
            return over("all");
        return false;
    }
    }
    return true;
}

void ArenaStudsReport()
{
    char text[200];
    if (gDropCount < 0) {
        Saw("prowler drop", std::string("none, prowler centre ") + (gCentreKnown ? PositionText(gCentre) : "unknown"));
    } else {
        std::snprintf(text, sizeof text, "studs %d worth %llu from the centre %.2f at %s", gDropCount,
                      static_cast<unsigned long long>(gDropValue), gApart, PositionText(gCentre).c_str());
        Saw("prowler drop", text);
    }
    Saw("prowler drop picture", gPicture);
    const std::vector<GizmoPickup*> resting = RestingStuds();
    std::snprintf(text, sizeof text,
                  "%s studs %llu to %llu rested %d worth %llu resting %zu flying %zu fallen %zu after %u frames",
                  gTaken.empty() ? "never over" : gTaken.c_str(), static_cast<unsigned long long>(gStudsBefore),
                  static_cast<unsigned long long>(gStudsAfter), gRested, static_cast<unsigned long long>(gRestValue),
                  resting.size(), StudParts().size(), StudParts(true).size(), gOverAt);
    Saw("prowler drop taken", text);
}

} // namespace probe
