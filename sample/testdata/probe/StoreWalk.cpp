// The workshop's store room, walked after the gate: the walker goes back
// through the gap, takes the gold coin, goes to the crate and punches it
// until it breaks, then takes the studs it spilled once they lie at rest.
#include "sample/testdata/probe/Probe.h"

#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/pickups/StudValues.h"
#include "sample/SampleWorkshop.h"
#include "sample/SampleWorkshopStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class StoreStep {
    Back, Coin, ToCrate, FaceCrate, Punch, Studs
};
StoreStep gStoreStep = StoreStep::Back;
uint32_t gStoreFrom = 0;
int gPunches = 0;
std::string gHitsLeft;
uint64_t gStudsBefore = 0;
uint32_t gCountedBefore = 0;
int gStudsSeen = 0, gStudsFlown = 0;

GizmoManager* Manager(int32_t type)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    return sys && type >= 0 ? GizmoSys_GetManager(sys, type) : nullptr;
}

BlowUp* Crate() { return dynamic_cast<BlowUp*>(GizmoManager::FindGizmo(Manager(gBlowUpTypeId), sample::kWorkshopCrateName)); }

std::string Vec(const float* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", p[0], p[1], p[2]);
    return text;
}

float DistanceXZ(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// The studs the crate spilled that have come to rest: the runtime pickups of the level.
template <class Visit> void ForEachSpilledStud(Visit visit)
{
    GizmoPickupManager* m = Pickups_GetManager(gCurrentWorld);
    for (GizmoBase* g = m ? m->runtimePickups.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* p = dynamic_cast<GizmoPickup*>(g);
        if (p && p->kind != kPickupHeart)
            visit(p);
    }
}

// The stud parts still in flight.
int FlyingStuds()
{
    int flying = 0;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        const EffectPart& part = effectParts.parts[i];
        const int32_t model = Pickups_PartModel(&part);
        if (!(part.flags & PART_STATE_LIVE) || model < 0)
            continue;
        for (int32_t kind : kPickupStudKinds) {
            const PickupKind* k = Pickups_Kind(kind);
            if (k && model >= k->modelId && model < k->modelId + 4)
                ++flying;
        }
    }
    return flying;
}

// The studs a value of the crate's spills.
int SpilledCount()
{
    int32_t counts[4] = {};
    Pickups_SplitValue(uint64_t(sample::kWorkshopCrateStuds), 0, counts);
    return counts[0] + counts[1] + counts[2] + counts[3];
}


} // namespace

bool WorkshopStoreWalk(uint32_t in)
{
    static bool started = false;
    if (!started) {
        started = true;
        gStoreFrom = in;
    }
    const uint32_t at = in - gStoreFrom;
    const auto step = [&](StoreStep next) {
        gStoreStep = next;
        gStoreFrom = in;
    };
    const auto stop = [](const char* what, const std::string& why) {
        Pad(0.0f, 0.0f, false);
        Saw(what, "never, " + why);
        return true;
    };
    CharacterInstance* c = PlayerSlots[0];
    BlowUp* crate = Crate();
    if (!crate) {
        Saw("store", "no crate");
        return true;
    }
    switch (gStoreStep) {
    case StoreStep::Back:
        // Back through the gap, then to the coin.
        if (!StickKnown(c))
            return false;
        if (WalkTowards(c, 0.0f, sample::kWorkshopWallZ - 2.0f, 0.3f, 1.0f)) {
            gStudsBefore = Pickups_StudRecordOf(c) ? Pickups_StudRecordOf(c)->studs : 0;
            step(StoreStep::Coin);
        } else if (at > 600) {
            return stop("at the crate", StateText(c));
        }
        return false;
    case StoreStep::ToCrate: {
        // To a point east of the crate, then straight at it, stopping within
        // punching reach: the walker faces it with the camera behind.
        static bool east = false;
        if (!east) {
            east = WalkTowards(c, crate->centre[0] + 3.0f, crate->centre[2], 0.3f, 1.0f);
            return false;
        }
        if (WalkTowards(c, crate->centre[0], crate->centre[2], 0.85f, 0.6f)) {
            Saw("at the crate", PositionText(c->position) + " crate " + Vec(crate->centre) + " state " +
                                    std::to_string(crate->state) + " hits " + std::to_string(int(crate->hitsLeft)));
            step(StoreStep::FaceCrate);
        } else if (at > 900) {
            return stop("at the crate", StateText(c));
        }
        return false;
    }
    case StoreStep::FaceCrate: {
        // A touch of the stick towards the crate turns the walker to it.
        const float dx = crate->centre[0] - c->position[0], dz = crate->centre[2] - c->position[2];
        const int off = std::abs(int(int16_t(uint16_t(Action_YawTowards(dx, dz) - c->yaw))));
        if (off < 1500 && at > 5) {
            Pad(0.0f, 0.0f, false);
            step(StoreStep::Punch);
        } else if (at > 300) {
            return stop("crate broken", "not facing it, off " + std::to_string(off));
        } else {
            SteerTowards(c, dx, dz, 0.3f, false);
        }
        return false;
    }
    case StoreStep::Punch: {
        static int lastHits = -1;
        if (int(crate->hitsLeft) != lastHits) {
            lastHits = int(crate->hitsLeft);
            gHitsLeft += (gHitsLeft.empty() ? "" : " ") + std::to_string(lastHits);
        }
        if (crate->state & kBlowUpBroken) {
            PadButton(SDL_CONTROLLER_BUTTON_X, false);
            char text[160];
            std::snprintf(text, sizeof text, "state %u active %d visible %d hits %s presses %d", crate->state,
                          (crate->flags & kGizmoActive) ? 1 : 0, (crate->flags & kGizmoVisible) ? 1 : 0,
                          gHitsLeft.c_str(), gPunches);
            Saw("crate broken", text);
            gStudsBefore = Pickups_StudRecordOf(c) ? Pickups_StudRecordOf(c)->studs : 0;
            gCountedBefore = gPickupGame.pickupCounter;
            step(StoreStep::Studs);
        } else if (at > 900) {
            PadButton(SDL_CONTROLLER_BUTTON_X, false);
            return stop("crate broken", "hits " + gHitsLeft + " state " + std::to_string(crate->state) + " " + StateText(c));
        } else {
            const bool down = at % 20 < 2;
            if (down && at % 20 == 0)
                ++gPunches;
            PadButton(SDL_CONTROLLER_BUTTON_X, down);
        }
        return false;
    }
    case StoreStep::Studs: {
        // The spilled studs fly out and float to rest about the crate's place,
        // where each becomes a pickup of the level that lies for a while; one
        // that touches the walker in flight is taken there. The walker stands
        // back east of them until none is in flight, then runs over each lying one.
        static bool settled = false;
        int lying = 0, left = 0;
        GizmoPickup* nearest = nullptr;
        float best = 1e9f;
        ForEachSpilledStud([&](GizmoPickup* p) {
            ++lying;
            if (p->stateBits & kPickupCollected)
                return;
            ++left;
            const float d = DistanceXZ(p->position, c->position);
            if (d < best) {
                best = d;
                nearest = p;
            }
        });
        const int flying = FlyingStuds();
        gStudsFlown = std::max(gStudsFlown, flying);
        gStudsSeen = std::max(gStudsSeen, lying);
        const PlayerStudRecord* studs = Pickups_StudRecordOf(c);
        const uint64_t now = studs ? studs->studs : 0;
        if (!settled) {
            WalkTowards(c, crate->centre[0] + 2.5f, crate->centre[2], 0.15f, 0.8f);
            settled = at > 10 && flying == 0;
            if (settled) {
                Pad(0.0f, 0.0f, false);
                char text[120];
                std::snprintf(text, sizeof text, "flew %d lay %d left %d studs %llu to %llu", gStudsFlown, lying, left,
                              static_cast<unsigned long long>(gStudsBefore), static_cast<unsigned long long>(now));
                Saw("studs at rest", text);
            } else if (at > 900) {
                return stop("studs at rest", "in flight " + std::to_string(flying) + " " + StateText(c));
            }
            return false;
        }
        // Done once each has been taken, in flight or where it lay, and its icon
        // has reached the counter.
        const uint32_t counted = gPickupGame.pickupCounter - gCountedBefore;
        if (left == 0 && counted >= uint32_t(SpilledCount())) {
            Pad(0.0f, 0.0f, false);
            char text[160];
            std::snprintf(text, sizeof text, "spilled %d flew %d lay %d counted %u studs %llu to %llu", SpilledCount(),
                          gStudsFlown, gStudsSeen, counted, static_cast<unsigned long long>(gStudsBefore),
                          static_cast<unsigned long long>(now));
            Saw("store studs", text);
            return true;
        } else if (at > 1800) {
            return stop("store studs", "lying " + std::to_string(lying) + " left " + std::to_string(left) + " studs " +
                                     std::to_string(now - gStudsBefore) + " " + StateText(c));
        } else if (nearest) {
            WalkTowards(c, nearest->position[0], nearest->position[2], 0.05f, 1.0f);
        } else {
            Pad(0.0f, 0.0f, false); // the last icons fly to the counter
        }
        return false;
    }
    case StoreStep::Coin: {
        // The coin counts once its icon has flown to the counter.
        GizmoPickup* coin = Pickups_FindByName(gCurrentWorld, sample::kWorkshopCoinName);
        const PlayerStudRecord* studs = Pickups_StudRecordOf(c);
        if (!coin || !studs)
            return stop("store coin", coin ? "no stud record" : "no coin in the level");
        if ((coin->stateBits & kPickupCollected) && studs->studs > gStudsBefore) {
            Pad(0.0f, 0.0f, false);
            Saw("store coin", "collected studs " + std::to_string(studs->studs - gStudsBefore));
            step(StoreStep::ToCrate);
            return false;
        }
        if (at > 900)
            return stop("store coin", std::string((coin->stateBits & kPickupCollected) ? "collected" : "left") + " studs " +
                                    std::to_string(studs->studs - gStudsBefore) + " " + StateText(c));
        if (!(coin->stateBits & kPickupCollected))
            WalkTowards(c, coin->position[0], coin->position[2], 0.05f, 0.6f);
        else
            Pad(0.0f, 0.0f, false);
        return false;
    }
    }
    return true;
}

} // namespace probe
