// The workshop's pot, carried and thrown: the workshop played again, the
// walker goes to the pot lying in the store room, picks it up with the action
// button, carries it into the camera's view, where a frame read back shows it
// at the hand, goes back along the store, throws it with the action button
// and watches it land, lie, go home and come back there, to be offered again.
#include "sample/testdata/probe/Probe.h"

#include "game/actions/SuperCarry.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "sample/SampleCharacter.h"
#include "sample/SampleWorkshopStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace probe {
namespace {

enum class ThrowStep {
    Request, Loading, ToPot, Offered, PickUp, Carry, Carried, Back, East, Aim, Throw, Flight, Lying, Away, ToPotAgain
};
ThrowStep gThrowStep = ThrowStep::Request;
uint32_t gThrowFrom = 0;
int32_t gThrowLevel = -1;
float gHandAtPress[3] = {};
// Where the walker shows the pot it carries: in the room before the wall, in the camera's view.
constexpr float kShowAt[2] = {-1.5f, -6.5f};
// How far east of that it goes first, to come back facing west.
constexpr float kShowPast = 1.5f;
// Where it goes back to before it turns east and throws.
constexpr float kThrowFrom[2] = {-4.6f, -8.1f};
float gHighest = -1.0e9f;
uint32_t gFlightFrames = 0;
// The frames read back while the thrown pot lay: how many, how many showed it, the first that did.
int gLyingShots = 0, gLyingShown = 0;
std::string gLyingSeen;
bool gShotPending = false;
bool gGoneSeen = false;
float gLyingAt[3] = {};

GizItem* Pot()
{
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* m = sys && gGizItemType >= 0 ? GizmoSys_GetManager(sys, gGizItemType) : nullptr;
    return dynamic_cast<GizItem*>(GizmoManager::FindGizmo(m, sample::kWorkshopPotName));
}

// The walker's hand: the translation of its locator's matrix this frame.
const float* Hand(const CharacterInstance* c) { return &c->typeBlock.locators[sample::kWalkerHandLocator][12]; }

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::string Vec(const float* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", p[0], p[1], p[2]);
    return text;
}

// The pot's teal, lit or in shade: green and blue both above red, close to each other.
bool PotTeal(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return g > r + 20 && b > r + 20 && std::abs(g - b) < 40;
}

// The pot lying on the lit floor: its teal, or all but black where it turns a face from the lamp.
bool PotLying(uint32_t rgb)
{
    return PotTeal(rgb) || ((rgb >> 16 & 0xFF) < 40 && (rgb >> 8 & 0xFF) < 40 && (rgb & 0xFF) < 40);
}

// The matching pixels within a square about the point's pixel in the last shot:
// "at x y <name> n nearest d", or why there is none.
std::string PixelsNear(const float* point, int reach, bool (*is)(uint32_t), const char* name)
{
    UINT x = 0, y = 0;
    if (!gShotHasView || gShot.empty())
        return "no shot";
    if (!PixelOf(gShotViewProjection, point, gShotWidth, gShotHeight, &x, &y))
        return "off the picture";
    int count = 0, nearest = -1;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            if (px < 0 || py < 0 || px >= int(gShotWidth) || py >= int(gShotHeight) ||
                !is(gShot[size_t(py) * gShotWidth + size_t(px)]))
                continue;
            ++count;
            const int d = std::max(std::abs(dx), std::abs(dy));
            nearest = nearest < 0 ? d : std::min(nearest, d);
        }
    char text[96];
    std::snprintf(text, sizeof text, "at %u %u %s %d nearest %d", x, y, name, count, nearest);
    return text;
}

// The colour of the point's pixel in the last shot, for the record.
std::string ColourAt(const float* point)
{
    UINT x = 0, y = 0;
    if (!gShotHasView || gShot.empty() || !PixelOf(gShotViewProjection, point, gShotWidth, gShotHeight, &x, &y))
        return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%06x", gShot[size_t(y) * gShotWidth + size_t(x)] & 0xFFFFFFu);
    return text;
}

std::string TealNear(const float* point, int reach) { return PixelsNear(point, reach, PotTeal, "teal"); }

ItemSlot* SlotOf(CharacterInstance* c, const GizItem* item)
{
    CharItemArea* a = Character_ItemArea(c);
    for (ItemSlot* s = a ? a->itemList.first : nullptr; s; s = s->next)
        if (s->item == item)
            return s;
    return nullptr;
}

// Whether the level's own model of the pot is drawn where the pot is.
bool Shown(const GizItem* pot) { return pot->special && pot->special->object && pot->special->object->IsVisible(); }

// The kind of the walker's current use; a record without object keeps its last kind and means none.
int UseKind(CharacterInstance* c)
{
    const UseLinkRecord* link = Character_UseLink(c);
    return link && link->currentObject ? UseInfo_Kind(link->currentInfo) : -1;
}

// Where the pot is against its home, whether its model is shown, and its state bits.
std::string Fate(const GizItem* pot)
{
    char text[200];
    std::snprintf(text, sizeof text, "at %s home %s off %.2f shown %d free %d respawn %d carried %d thrown %d",
                  Vec(pot->current).c_str(), Vec(pot->home).c_str(), Distance(pot->current, pot->home),
                  Shown(pot) ? 1 : 0, (pot->itemFlags & kGizItemAvailable) ? 1 : 0,
                  (pot->itemFlags & kGizItemRespawnPending) ? 1 : 0, (pot->itemFlags & kGizItemCarried) ? 1 : 0,
                  (pot->itemFlags & kGizItemThrown) ? 1 : 0);
    return text;
}

} // namespace

bool WorkshopThrowWalk(uint32_t in)
{
    const uint32_t at = in - gThrowFrom;
    const auto step = [&](ThrowStep next) {
        gThrowStep = next;
        gThrowFrom = in;
    };
    const auto stop = [](const char* what, const std::string& why) {
        Pad(0.0f, 0.0f, false);
        PadB(false);
        Saw(what, "never, " + why);
        return true;
    };
    CharacterInstance* c = PlayerSlots[0];
    if (gThrowStep == ThrowStep::Request) {
        gThrowLevel = LevelIndex("workshop");
        if (gThrowLevel < 0)
            return stop("store pot picked up", "no workshop in the level list");
        RequestLevel(gThrowLevel);
        step(ThrowStep::Loading);
        return false;
    }
    if (gThrowStep == ThrowStep::Loading) {
        if (LevelPlaying(gThrowLevel) && at > 2)
            step(ThrowStep::ToPot);
        else if (at > 1500)
            return stop("store pot picked up", "the workshop never played again");
        return false;
    }
    GizItem* pot = Pot();
    if (!c || !pot)
        return stop("store pot picked up", pot ? "no player" : "no pot in the level");
    ItemSlot* slot = SlotOf(c, pot);
    switch (gThrowStep) {
    case ThrowStep::ToPot: {
        // Along the room to a point east of the pot, then at it, stopping in reach.
        static bool east = false;
        if (!StickKnown(c))
            return false;
        if (!east) {
            east = WalkTowards(c, pot->current[0] + 1.2f, pot->current[2], 0.2f, 0.8f);
        } else if (WalkTowards(c, pot->current[0], pot->current[2], 0.6f, 0.4f)) {
            step(ThrowStep::Offered);
        }
        if (at > 900)
            return stop("store pot picked up", "not at the pot, " + StateText(c));
        return false;
    }
    case ThrowStep::Offered:
        // Standing still until the pot is the walker's use target.
        Pad(0.0f, 0.0f, false);
        if (UseKind(c) == GLOW_PICKUP_ITEM && Character_UseLink(c)->currentObject == pot) {
            PadB(true);
            step(ThrowStep::PickUp);
        } else if (at > 300) {
            return stop("store pot picked up", "not offered, use kind " + std::to_string(UseKind(c)) + " " + StateText(c));
        }
        return false;
    case ThrowStep::PickUp:
        PadB(false);
        // Done once the pot is in the walker's hand and the pick-up has ended.
        if (slot && slot->state == kSlotHeld && Character_GetHeldItem(c) == slot &&
            c->typeBlock.action.id != gSuperCarryIds.gizItem) {
            char text[200];
            std::snprintf(text, sizeof text, "slot state %d current %s carried %d hidden in the level %d hand %s",
                          int(slot->state), Character_GetHeldItem(c) == slot ? "yes" : "no",
                          (pot->itemFlags & kGizItemCarried) ? 1 : 0,
                          Shown(pot) ? 0 : 1, Vec(Hand(c)).c_str());
            Saw("store pot picked up", text);
            step(ThrowStep::Carry);
        } else if (at > 300) {
            return stop("store pot picked up", std::string(slot ? "slot state " + std::to_string(slot->state) : "no slot") +
                                             " " + StateText(c));
        }
        return false;
    case ThrowStep::Carry: {
        // Carried past the room's middle, then back west to it, where the camera sees it: walking
        // west the walker's hand is on the camera's side of its body, not hidden behind it.
        static bool past = false;
        if (!past)
            past = WalkTowards(c, kShowAt[0] + kShowPast, kShowAt[1], 0.2f, 0.6f);
        else if (WalkTowards(c, kShowAt[0], kShowAt[1], 0.2f, 0.6f))
            step(ThrowStep::Carried);
        if (gThrowStep != ThrowStep::Carried && at > 900)
            return stop("store pot carried", "not carried to the middle, " + StateText(c));
        return false;
    }
    case ThrowStep::Carried:
        // A frame read back: the pot's teal at the hand, none where it lay.
        if (PlayerViewShotReady()) {
            Saw("store pot carried", "hand " + TealNear(Hand(c), 48) + " where it lay " + TealNear(pot->home, 12) +
                                         " hand at " + Vec(Hand(c)) + " body " + Vec(c->centre) + " type model " +
                                         (pot->type && pot->type->sceneObject.special ? "yes" : "none") +
                                         " teal in all " + ShotPixels(PotTeal));
            step(ThrowStep::Back);
        } else if (at > 300) {
            return stop("store pot carried", "no frame read back");
        }
        return false;
    case ThrowStep::Back:
        // Back west, facing the store's open end, away from the crate and the other character.
        if (WalkTowards(c, kThrowFrom[0], kThrowFrom[1], 0.2f, 0.6f)) {
            step(ThrowStep::East);
        } else if (at > 900) {
            return stop("store pot thrown", "not back in the store, " + StateText(c));
        }
        return false;
    case ThrowStep::East:
        // A step east turns the walker towards the open room.
        if (WalkTowards(c, kThrowFrom[0] + 1.0f, kThrowFrom[1], 0.3f, 0.6f)) {
            step(ThrowStep::Aim);
        } else if (at > 300) {
            return stop("store pot thrown", "not turned east, " + StateText(c));
        }
        return false;
    case ThrowStep::Aim:
        // Standing with the pot in hand until a throw is the walker's use target.
        Pad(0.0f, 0.0f, false);
        if (UseKind(c) == GLOW_THROW_NO_TGT || UseKind(c) == GLOW_THROW_OBJ || UseKind(c) == GLOW_THROW_BLOWUP) {
            PadB(true);
            std::copy(Hand(c), Hand(c) + 3, gHandAtPress);
            step(ThrowStep::Throw);
        } else if (at > 300) {
            return stop("store pot thrown", "no throw offered, use kind " + std::to_string(UseKind(c)) + " " + StateText(c));
        }
        return false;
    case ThrowStep::Throw:
        PadB(false);
        // The pot leaves when its flight starts: where it starts against the hand and the body.
        if (pot->flight) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "from %s hand %s off %.2f body %s off %.2f thrown %d owner %s slot %s action %d",
                          Vec(pot->current).c_str(), Vec(Hand(c)).c_str(), Distance(pot->current, Hand(c)),
                          Vec(c->centre).c_str(), Distance(pot->current, c->centre),
                          (pot->itemFlags & kGizItemThrown) ? 1 : 0, pot->owner == c ? "walker" : "none",
                          slot ? "kept" : "none", int(c->typeBlock.action.id));
            Saw("store pot thrown", text);
            step(ThrowStep::Flight);
        } else if (at > 300) {
            return stop("store pot thrown", std::string(slot ? "slot state " + std::to_string(slot->state) : "no slot") +
                                          " " + StateText(c));
        }
        return false;
    case ThrowStep::Flight:
        // Landed once its flight has come to rest: it lies where it fell, free to be picked up again.
        ++gFlightFrames;
        gHighest = std::max(gHighest, pot->current[1]);
        if (pot->itemFlags & kGizItemAtRest) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "at %s from the hand %.2f highest %.2f frames %u flying %d free %d carried %d slot %s",
                          Vec(pot->current).c_str(), Distance(pot->current, gHandAtPress), gHighest, gFlightFrames,
                          pot->flight ? 1 : 0, (pot->itemFlags & kGizItemAvailable) ? 1 : 0,
                          (pot->itemFlags & kGizItemCarried) ? 1 : 0, slot ? "kept" : "none");
            Saw("store pot landed", text);
            step(ThrowStep::Lying);
            return false;
        }
        if (!pot->flight)
            return stop("store pot landed", "its flight ended in the air at " + Vec(pot->current));
        if (at > 900)
            return stop("store pot landed", "still flying at " + Vec(pot->current));
        return false;
    case ThrowStep::Lying:
        // Lying where it fell until its flight ends and it goes home. It blinks through its last
        // second, so frames are read back all the while: the first that shows it, and how many
        // showed it and how many did not.
        if (pot->flight) {
            gShotPending = !PlayerViewShotReady();
            if (!gShotPending) {
                if (!gLyingShots)
                    std::copy(pot->current, pot->current + 3, gLyingAt);
                ++gLyingShots;
                const std::string near = PixelsNear(gLyingAt, 16, PotLying, "pot");
                int count = 0;
                if (std::sscanf(near.c_str(), "at %*u %*u pot %d", &count) == 1 && count > 0) {
                    if (!gLyingShown++)
                        gLyingSeen = near + " lying at " + Vec(gLyingAt) + " colour " + ColourAt(gLyingAt);
                }
            }
            if (at > 900)
                return stop("store pot went home", "still lying at " + Vec(pot->current));
            return false;
        }
        Saw("store pot lying", (gLyingShown ? gLyingSeen : std::string("never shown")) + " shots " +
                                   std::to_string(gLyingShots) + " shown " + std::to_string(gLyingShown));
        Saw("store pot went home", Fate(pot) + " frames " + std::to_string(at));
        step(ThrowStep::Away);
        return false;
    case ThrowStep::Away:
        // Away until its respawn time has passed: back at home, shown and free. A frame read
        // back meanwhile, asked for once it had gone, shows nothing where it lay.
        if (gLyingShots && !gGoneSeen && !(pot->itemFlags & kGizItemAvailable) && PlayerViewShotReady()) {
            if (gShotPending) {
                gShotPending = false; // asked for while it lay
            } else {
                gGoneSeen = true;
                Saw("store pot gone", PixelsNear(gLyingAt, 16, PotLying, "pot") + " where it lay " + Vec(gLyingAt) +
                                          " colour " + ColourAt(gLyingAt));
            }
        }
        if (pot->itemFlags & kGizItemAvailable) {
            if (!gGoneSeen)
                Saw("store pot gone", "never, no frame read back while it was away");
            Saw("store pot back", Fate(pot) + " frames " + std::to_string(at));
            step(ThrowStep::ToPotAgain);
        } else if (at > 900) {
            return stop("store pot back", "not back, " + Fate(pot));
        }
        return false;
    case ThrowStep::ToPotAgain:
        // At it again: the pot back at home is the walker's pick-up target.
        if (UseKind(c) == GLOW_PICKUP_ITEM && Character_UseLink(c)->currentObject == pot) {
            Pad(0.0f, 0.0f, false);
            Saw("store pot offered again", "at " + Vec(pot->current) + " walker " + Vec(c->centre));
            return true;
        }
        if (StickKnown(c))
            WalkTowards(c, pot->current[0], pot->current[2], 0.6f, 0.4f);
        if (at > 900)
            return stop("store pot offered again", "not offered, use kind " + std::to_string(UseKind(c)) + " " +
                                                       StateText(c));
        return false;
    case ThrowStep::Request:
    case ThrowStep::Loading:
        break;
    }
    return true;
}

} // namespace probe


