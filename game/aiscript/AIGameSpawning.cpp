// Script rows that put creatures into the running level: groups at AI
// locators, beside characters or on ledges, and creatures that travel along
// path splines, riders with their mounts and main bodies with their coupled
// trailers; and the move switch of the caller's formation.

#include "game/aiscript/AICharacterPass.h"
#include "game/actions/TakeOver.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderPieces.h"
#include "game/characters/Coupling.h"
#include "game/actions/CharFacing.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemTypes.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/hub/HubState.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/RideSeats.h"
#include "gameapi/sound/SfxPlayer.h"
#include "game/basics/GameRandom.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorSetPicks.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using aigame::Whole;

// Doubles as "not given" for the range, height and distance settings: they start at this value and
// count only when below it. It is also the start value of the nearest search and the reach of an
// unlimited ledge grab.
constexpr float kNoLimit = 1.0e9f;
// Sizes both the request's candidate list and ChooseLocator's list of fitting indexes, so the
// second can hold all of the first.
constexpr int32_t kMaxCandidates = 64;
constexpr int32_t kMaxItemTypes = 4;
constexpr int32_t kMaxSplines = 32;
constexpr int32_t kScriptNameMax = 63;
constexpr uint32_t kNoGunBit = 0x200;            // behaviour flags word 1
constexpr uint32_t kFormationMoveBit = 0x8;      // the formation's flags word
constexpr int32_t kMaxZipUps = 32;
constexpr int16_t kZipDownAction = 52;
constexpr int16_t kZipUpAction = 69;
constexpr uint8_t kLedgeRequest = 6;

// The value of a "contains" key: the text after the key.
const char* Key(char** word, const char* key) { return AIGame_FindKeyValue(word, 1, key); }
// The value one character after the key ("xspacing=1" -> "1").
const char* KeyPlusOne(char** word, const char* key)
{
    // Steps over the separator: for "xspacing=1" the key leaves "=1" and the result is "1". A word
    // that ends right after the key gives its empty string, not a pointer past the terminator.
    const char* v = Key(word, key);
    return v && *v ? v + 1 : v;
}

// A bounded copy of a script name.
struct ScriptName {
    // A creature gets the script "default" when no word names one; a longer name than 63
    // characters is cut to fit.
    char text[kScriptNameMax + 1] = "default";
    void Set(const char* v) { RyStrNCpy(text, v, sizeof text); }
};

// The group-size words ("mingroupsize", "maxgroupsize", "groupsize", in that
// order, the value one character after the key) and the set words
// ("addtoset=myset", "addtoset=" 1-32).
void GroupOrSetWord(const AIScriptInstance* instance, CharacterInstance* self, char** w, int32_t* lo, int32_t* hi,
                    int32_t* size, int32_t* set)
{
    // Keys match anywhere in a word and "mingroupsize" and "maxgroupsize" both contain
    // "groupsize", so the plain key has to come last. For the same reason "addtoset=myset" is
    // tried before the numbered form.
    const char* v = nullptr;
    if ((v = Key(w, "mingroupsize")))
        *lo = AIGame_ToInt(AIScript_WordValue(instance, *v ? v + 1 : v));
    else if ((v = Key(w, "maxgroupsize")))
        *hi = AIGame_ToInt(AIScript_WordValue(instance, *v ? v + 1 : v));
    else if ((v = Key(w, "groupsize")))
        *size = AIGame_ToInt(AIScript_WordValue(instance, *v ? v + 1 : v));
    else if (Key(w, "addtoset=myset"))
        *set = AIGame_CharacterSet(self);
    else if ((v = Key(w, "addtoset="))) {
        // A number outside 1 to 32 gives 0, the value the callers start with.
        const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
        *set = n >= 1 && n <= 32 ? n : 0;
    }
}

// The count a group-size triple gives (min < 0: the plain size).
int32_t GroupCount(int32_t lo, int32_t hi, int32_t size)
{
    // Without a minimum the maximum is not looked at. A minimum alone is the exact count.
    if (lo < 0)
        return size;
    if (hi < 0)
        return lo;
    // Both ends can come up: with 2 and 5 the remainder is taken by 4, so 0 to 3 is added to 2. A
    // maximum below the minimum falls through to the plain size.
    if (hi > lo)
        return lo + int32_t(RyRand() % uint32_t(hi + 1 - lo));
    return hi == lo ? hi : size;
}

// An index below n from the game's random generator, as the level code draws them.
int32_t RandomIndex(int32_t n) { return int32_t(Game_Random() / (0xFFFFu / uint32_t(n) + 1u)) % n; }

bool InView(const float* p, float radius)
{
    return !AILocatorSet_OutOfView(p, radius);
}

// The settings of one CreateCreatures call.
struct SpawnRequest {
    // A size of -1 means the word was not given; GroupCount turns the three into the number of
    // creatures.
    int32_t minSize = -1, maxSize = -1, size = 1;
    // Goes before the candidate list, and only the locator of its first member is used.
    AIConvexLocatorSet* startSet = nullptr;
    AIConvexLocatorSet* givenSet = nullptr; // the last of the three set words
    bool inheritSet = true, inheritLocator = true;
    // A chosen entry is set to null while candidateCount stays as it is, so readers must skip
    // nulls.
    AIConvexLocator* candidates[kMaxCandidates] = {};
    int32_t candidateCount = 0;
    const char* myGizmo = nullptr;
    // The two "afterspawn" settings replace what the new creature's script would inherit from its
    // spawn place; they do not move the creature.
    AIConvexLocator* afterLocator = nullptr;
    AIConvexLocatorSet* afterSet = nullptr;
    float range = kNoLimit, minDy = kNoLimit, maxDy = kNoLimit;
    GizmoBase* ledge = nullptr;
    bool ledgeGrabMax = false;
    ZipUpPoint* zipUps[kMaxZipUps] = {}; // taken ones leave the list
    int32_t zipUpCount = 0;
    bool zipDown = false, ballooning = false, cheap = false;
    float fallChance = 0.0f;
    GizmoObstacle* rideObject = nullptr;
    void* items[kMaxItemTypes] = {};
    int32_t itemCount = 0;
    aigame::TypeList types;
    // Points into the script's own word and is not copied, so it holds only as long as the words
    // do.
    const char* state = nullptr;
    ScriptName script;
    float xSpacing = 0.8f, zSpacing = 0.8f;
    float offset[3] = {};
    int32_t across = 2;
    int32_t set = 0;
    float crateHeight = 0.0f, crateDelay = 0.0f;
    bool grouped = true, placeOnGround = true, nearest = false, offScreen = false, onScreen = false;
    // -1 keeps the scale the creation gave.
    float scale = -1.0f;
    CharacterInstance* rider = nullptr;
    CharacterInstance* nextTo = nullptr;
    bool noGun = false;
    uint32_t addCapability = 0, loseCapability = 0;
};

// Also false while no world or level is set.
bool InHub() { return gCurrentWorld && gCurrentWorld->level && (gCurrentWorld->level->flags & kLevelHub); }

// The level's usable zip-up points whose names start with the given one.
void AddZipUps(SpawnRequest& r, const char* name)
{
    // An empty name gives length 0, which leaves the usable flags as the only filter; a bare
    // "zipup" word therefore takes every usable point up to the list's limit.
    const size_t n = name ? std::strlen(name) : 0;
    for (int32_t i = 0; gCurrentWorld && gCurrentWorld->zipUpPoints && i < gCurrentWorld->zipUpPointCount; ++i) {
        ZipUpPoint* p = &gCurrentWorld->zipUpPoints[i];
        // Every bit of kZipUpUsable has to be set, not just one of them. Points beyond the 32nd
        // are left out.
        if ((p->flags & kZipUpUsable) == kZipUpUsable && RyStrNICmp(p->name, name, n) == 0 &&
            r.zipUpCount < kMaxZipUps)
            r.zipUps[r.zipUpCount++] = p;
    }
}

// A hub level's type word: any type of the full list whose record is loaded.
bool ReadHubType(SpawnRequest& r, const char* w)
{
    // A word that contains "type" is used up here whether or not its type is known, so ReadWords
    // does not try it against the later keys.
    const char* at = w ? RyStrIStr(w, "type") : nullptr;
    if (!at)
        return false;
    // The name starts after "type" and one separator. "type=" alone is exactly 5 long and has no
    // name, hence the test for more than 5.
    const int32_t id = std::strlen(at) > 5 ? CharList_FindByName(at + 5) : -1;
    if (id >= 0 && CharTable_FindRecord(nullptr, nullptr, id) && r.types.count < aigame::TypeList::kMax)
        r.types.ids[r.types.count++] = id;
    return true;
}

// The item type of a name as the creation takes it; NONE gives no items.
void* ItemChoice(const char* name)
{
    if (RyStrICmp(name, "NONE") == 0)
        return kNoItems;
    return ItemType_FindByName(gCurrentWorld, name);
}

// Sorts each word into the request by the first key that fits. Keys match anywhere in a word, so
// the order of the chain matters: "start_locator_set=" must come before "locator_set=",
// "lose_capability=" before "capability=", and the forms that name the caller, such as
// "ridden_by=myself", before the general ones. A new key that contains another, or is contained in
// one, has to be placed by the same rule.
void ReadWords(AISystem* system, AIScriptInstance* instance, CharacterInstance* self, char** words, int32_t count,
               SpawnRequest& r)
{
    // Unknown locators arrive as null and are dropped, as is anything past the list's limit.
    auto addCandidate = [&r](AIConvexLocator* l) {
        if (l && r.candidateCount < kMaxCandidates)
            r.candidates[r.candidateCount++] = l;
    };
    // "myset" stands for the calling script's own locator set; without a calling script it is
    // looked up like any other name.
    auto set = [&](const char* v) {
        return Whole(v, "myset") && instance ? static_cast<AIConvexLocatorSet*>(instance->locatorSet) : AIGame_FindLocatorSet(system, v);
    };
    for (int32_t i = 0; words && i < count; ++i) {
        // The key search takes a list of words, so the address of one entry serves as a list of
        // one.
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        if ((v = Key(w, "scale=")))
            r.scale = AIScript_WordValue(instance, v);
        // Also catches the minimum and maximum words, which contain this key; GroupOrSetWord tells
        // the three apart.
        if (Key(w, "groupsize"))
            GroupOrSetWord(instance, self, w, &r.minSize, &r.maxSize, &r.size, &r.set);
        else if ((v = Key(w, "start_locator_set=")))
            r.startSet = r.givenSet = set(v);
        else if ((v = Key(w, "set_locatorset=")))
            r.givenSet = AIGame_FindLocatorSet(system, v);
        else if (Whole(*w, "dont_inherit_locator_set"))
            r.inheritSet = false;
        else if (Whole(*w, "dont_inherit_locator"))
            r.inheritLocator = false;
        else if ((v = Key(w, "locator_set="))) {
            AIConvexLocatorSet* s = set(v);
            r.givenSet = s;
            if (s) {
                // Done before the marks are read, so that members whose hold has lapsed count as
                // free. Only free members become candidates; MarkOwner is what takes them.
                AILocatorSet_ReleaseStale(system, s);
                for (const AIConvexLocatorSet::Member& m : s->members)
                    if (m.mark == kAILocatorFree)
                        addCandidate(m.locator);
            }
        } else if ((v = Key(w, "locator=")))
            addCandidate(Whole(v, "mylocator") && instance ? instance->locator : AIGame_FindLocator(system, v));
        else if ((v = Key(w, "mygizmo=")))
            r.myGizmo = v;
        else if ((v = Key(w, "setlocator_afterspawn=")))
            r.afterLocator = AIGame_FindLocator(system, v);
        else if ((v = Key(w, "setlocatorset_afterspawn=")))
            r.afterSet = AIGame_FindLocatorSet(system, v);
        else if ((v = Key(w, "max_range_to_player=")))
            r.range = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "mindy=")))
            r.minDy = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "maxdy=")))
            r.maxDy = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "zipup")))
            AddZipUps(r, *v == '=' ? v + 1 : v);
        else if ((v = Key(w, "ledge=")))
            r.ledge = Gizmo_AsBase(
                GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), GizmoLedge_TypeId, v));
        else if ((v = Key(w, "itemtype="))) {
            // An item type that is not found adds nothing, so the other item words still decide
            // the draw.
            void* item = ItemChoice(v);
            if (item && r.itemCount < kMaxItemTypes)
                r.items[r.itemCount++] = item;
        } else if (Key(w, "type=randommap")) {
            // Outside a hub, or with no free character, this word adds no type. If no other word
            // adds one, nothing is created.
            const int32_t free = InHub() ? Hub_FreeCharacter() : -1;
            if (free >= 0 && r.types.count < aigame::TypeList::kMax)
                r.types.ids[r.types.count++] = free;
        }
        else if (Key(w, "type=generic_goon")) {
            if (gAIGameGenericGoonType >= 0 && r.types.count < aigame::TypeList::kMax)
                r.types.ids[r.types.count++] = gAIGameGenericGoonType;
        } else if (InHub() ? ReadHubType(r, *w) : r.types.Read(system, *w))
            continue;
        else if ((v = Key(w, "state=")))
            r.state = v;
        else if ((v = Key(w, "script")))
            r.script.Set(*v ? v + 1 : v);
        else if ((v = KeyPlusOne(w, "xspacing")))
            r.xSpacing = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "zspacing")))
            r.zSpacing = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "xoffset")))
            r.offset[0] = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "yoffset")))
            r.offset[1] = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "zoffset")))
            r.offset[2] = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "nacross")))
            r.across = AIGame_ToInt(AIScript_WordValue(instance, v));
        else if (Key(w, "addtoset="))
            GroupOrSetWord(instance, self, w, &r.minSize, &r.maxSize, &r.size, &r.set);
        else if ((v = Key(w, "crate_height=")))
            r.crateHeight = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "crate_delay=")))
            r.crateDelay = AIScript_WordValue(instance, v);
        else if (Whole(*w, "not_grouped"))
            r.grouped = false;
        else if (Whole(*w, "dont_set_on_surface"))
            r.placeOnGround = false;
        else if (Whole(*w, "zipdown"))
            r.zipDown = true, r.placeOnGround = false;
        else if (Whole(*w, "nearest_player"))
            r.nearest = true;
        else if (Whole(*w, "off_screen") || Whole(*w, "offscreen"))
            r.offScreen = true;
        else if (Whole(*w, "on_screen"))
            r.onScreen = true;
        else if ((v = Key(w, "fall_chance=")))
            r.fallChance = AIScript_WordValue(instance, v);
        else if (Whole(*w, "CheapAsChips"))
            r.cheap = true;
        else if (Key(w, "ridden_by=myself"))
            r.rider = self;
        else if ((v = Key(w, "ridden_by=")))
            r.rider = GameHook_Call(system, v);
        else if (Key(w, "next_to_character=me"))
            r.nextTo = self;
        else if ((v = Key(w, "next_to_character=")))
            r.nextTo = GameHook_Call(system, v);
        else if (Whole(*w, "no_gun"))
            r.noGun = true;
        else if (Whole(*w, "ballooning"))
            r.ballooning = true, r.placeOnGround = false;
        else if ((v = Key(w, "lose_capability=")))
            r.loseCapability |= uint32_t(AIGame_SetupCapability(system, v));
        else if ((v = Key(w, "capability=")))
            r.addCapability |= uint32_t(AIGame_SetupCapability(system, v));
        else if (Key(w, "LedgeGrabFltMax"))
            r.ledgeGrabMax = true;
        // The cast gives null for a gizmo of another class, and FinishCreature then takes no seat.
        if ((v = Key(w, "rideobject=")))
            r.rideObject = dynamic_cast<GizmoObstacle*>(
                Gizmo_AsBase(GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), GizmoObstacle_TypeId, v)));
    }
}

// A candidate locator by the random or the nearest rule, taken off the list; null when none qualifies.
AIConvexLocator* ChooseLocator(SpawnRequest& r, float offScreenRadius)
{
    const CharacterInstance* lead = PlayerSlots[0];
    const bool limited = r.range < kNoLimit;
    // The nearest rule measures from the lead player's position, the random rule from the centre.
    // It stays null when no range is set or there is no lead player.
    const float* reference = lead && limited ? (r.nearest ? lead->position : lead->centre) : nullptr;
    // on_screen is tested in place of off_screen, so it wins when both are given. A radius of 0
    // turns the off-screen test off.
    auto fits = [&](const float* p) {
        if (r.onScreen ? !InView(p, 0.0f) : (offScreenRadius > 0.0f && InView(p, offScreenRadius)))
            return false;
        // The height limits are part of the range test: without max_range_to_player, mindy and
        // maxdy are not looked at.
        if (!limited)
            return true;
        // A range was asked for but there is no player to measure from, so no locator qualifies.
        if (!reference)
            return false;
        // Positive when the player is above the locator. With mindy=2, a player at height 5 and a
        // locator at 4 give 1, and the locator is refused.
        const float dy = reference[1] - p[1];
        if ((r.minDy < kNoLimit && dy < r.minDy) || (r.maxDy < kNoLimit && dy > r.maxDy))
            return false;
        return aigame::DistanceSq(reference, p) < r.range * r.range;
    };
    int32_t chosen = -1;
    if (r.nearest) {
        // Distances are compared squared, so the range is squared too and already serves as the
        // first best.
        float best = limited ? r.range * r.range : kNoLimit;
        for (int32_t i = 0; i < r.candidateCount; ++i) {
            float p[3];
            if (!r.candidates[i])
                continue;
            r.candidates[i]->GetPosition(p);
            const float d = reference ? aigame::DistanceSq(reference, p) : 0.0f;
            if (fits(p) && d < best)
                best = d, chosen = i;
        }
    } else {
        // Holds indexes into the candidate list rather than pointers, because the chosen entry
        // must be cleared there.
        int32_t fitting[kMaxCandidates];
        int32_t n = 0;
        for (int32_t i = 0; i < r.candidateCount; ++i) {
            float p[3];
            if (!r.candidates[i])
                continue;
            r.candidates[i]->GetPosition(p);
            if (fits(p))
                fitting[n++] = i;
        }
        // RandomIndex divides by its argument and must not be called with 0.
        if (n > 0)
            chosen = fitting[RandomIndex(n)];
    }
    if (chosen < 0)
        return nullptr;
    AIConvexLocator* l = r.candidates[chosen];
    // Clearing the entry keeps one call from using a locator twice. When all are used up the
    // search finds nothing, which ends the caller's loop.
    r.candidates[chosen] = nullptr;
    return l;
}

// Any of the three types of a player's entry, or a player's character.
bool PlayerUsesType(int32_t type)
{
    for (int32_t i = 0; gPlayerTable.records && i < gPlayerTable.count; ++i) {
        const PlayerInfo& p = gPlayerTable.records[i];
        if (p.currentType == type || p.rememberedA == type || p.rememberedB == type)
            return true;
    }
    for (CharacterInstance* p : PlayerSlots)
        if (p && p->typeId == type)
            return true;
    return false;
}

// Writes the character's index over the free mark, so a later "locator_set=" word passes this
// member by until the mark is free again. A locator outside the set changes nothing.
void MarkOwner(AIConvexLocatorSet* set, AIConvexLocator* locator, const CharacterInstance* c)
{
    if (!set || !locator)
        return;
    for (AIConvexLocatorSet::Member& m : set->members)
        if (m.locator == locator)
            m.mark = c->index;
}

// The id of the first of the named animations the character has, -1 for none.
int32_t FirstAnimOf(const CharacterInstance* c, std::initializer_list<const char*> names)
{
    // The order of the names is the order of preference. A name must be known and the character's
    // model must have the animation; either failure moves on to the next name.
    for (const char* name : names) {
        const int32_t id = CharAnim_FindActionByName(name);
        if (id >= 0 && Character_ModelHasAnim(c, id))
            return id;
    }
    return -1;
}

void StartZipDown(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kZipDownAction);
    int32_t anim = FirstAnimOf(c, {"grapple_down", "up", "ballooning"});
    // The last resort is not checked against the model: "fall" is taken if the name is known,
    // otherwise the fixed id.
    if (anim < 0) {
        const int32_t fall = CharAnim_FindActionByName("fall");
        anim = fall >= 0 ? fall : kAnimFall;
    }
    a.animation = int16_t(anim);
    std::memcpy(a.point, c->bottomPoint, sizeof a.point);
}

// Hangs the creature on the ledge when the grab search from where it stands finds a point.
void HangOnLedge(CharacterInstance* c, GizmoBase* ledgeBase, bool unlimited)
{
    auto* ledge = dynamic_cast<GizmoLedge*>(ledgeBase);
    // Made before the search, so the request stands even when no grab point is found. The last
    // argument is 1 unless the script lifted the limit.
    Character_SetSpecialRequest(c, nullptr, kLedgeRequest, 0, unlimited ? kNoLimit : 1.0f);
    float grab[3];
    uint16_t angle = 0;
    // Without a grab point the creature stays where it was created, with only the request made.
    if (!ledge || !Ledge_FindGrabFor(c, c->position, ledge, grab, &angle))
        return;
    Ledge_PlaceAtGrab(c, ledge, grab, angle); // the Ledge action, facing the ledge
    CharActionBlock& a = c->typeBlock.action;
    std::memcpy(a.point, grab, sizeof grab);
    const int32_t grabAnim = FirstAnimOf(c, {"ledge_grab"});
    // With a grab animation the action lasts as long as that animation, and the three yaws jump to
    // the target so the creature does not turn while grabbing. Without one it goes straight to
    // hanging idle.
    if (grabAnim >= 0) {
        a.animation = int16_t(grabAnim);
        a.timer = CharDef_GetAnimTime(c->typeId, grabAnim, 0.0f, 0.0f, 0);
        CharAnim_SetNow(&c->animation, grabAnim);
        c->yaw = c->facingYaw = c->bodyYaw = c->targetYaw;
    } else {
        a.animation = int16_t(CharAnim_FindActionByName("ledge_idle"));
    }
}

// The climb of a zip-up creature: up its point's line, facing along it.
void StartZipUp(CharacterInstance* c, ZipUpPoint* point)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kZipUpAction);
    a.targetRecord = point;
    // Set on the world's point itself, so the mark outlasts this call's list of points.
    point->flags |= kZipUpInUse;
    c->zipFlag = 1;
    a.animation = int16_t(CharAnim_FindActionByName("up"));
    // The facing uses only the horizontal part of the line from start to end.
    if (!Character_YawLocked(c))
        c->targetYaw = Action_YawTowards(point->end[0] - point->start[0], point->end[2] - point->start[2]);
    Sfx_PlayNamed("ZipUp", c->centre);
    const float rise = point->top[1] - point->start[1];
    const float run = std::hypot(point->top[0] - point->start[0], point->top[2] - point->start[2]);
    // The tilt away from vertical, in units of 65536 to a turn. A rise of 3 over a run of 3 is 45
    // degrees, about 0x2000, and leaves 0x4000 - 0x2000 = 0x2000; a vertical line leaves 0. A
    // falling line gives the same size with a minus sign, and a level one keeps 0x4000.
    int32_t climb = 0x4000;
    if (rise != 0.0f) {
        const int32_t elevation = int32_t(std::atan2(rise, run) * (32768.0f / 3.14159265f));
        climb = (rise > 0.0f ? 1 : -1) * (0x4000 - std::abs(elevation));
    }
    // The field is unsigned, so a negative tilt wraps: -0x2000 is stored as 0xE000.
    a.angles[0] = uint16_t(int16_t(climb));
}

// What the request asks of one new creature after its creation.
void FinishCreature(AISystem* system, const SpawnRequest& r, CharacterInstance* c, AIConvexLocator* spawnLocator,
                    ZipUpPoint* zipUp, AIFormation* formation, int32_t slot)
{
    // May be null, so each step that touches the script is guarded while the rest still applies to
    // the creature.
    AIScriptInstance* script = AIGame_CharacterScript(c);
    if (script && formation) {
        script->formation = formation;
        // The rank is the creature's number in its batch, counted from 0;
        // AIAct_SetFormationCommander compares it with the member count to find the last one.
        script->formationRank = uint8_t(slot);
    }
    if (r.state)
        AIGame_CharacterGotoState(c, r.state);
    if (r.myGizmo)
        c->myGizmo = Gizmo_Handle(GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, r.myGizmo));
    if (script) {
        // A locator given for after the spawn comes first and is not marked in the set. Only an
        // inherited spawn locator is marked as held by this creature.
        if (r.afterLocator) {
            script->locator = r.afterLocator;
        } else if (r.inheritLocator && spawnLocator) {
            script->locator = spawnLocator;
            MarkOwner(r.givenSet, spawnLocator, c);
        }
        if (r.afterSet)
            script->locatorSet = r.afterSet;
        else if (r.inheritSet && r.givenSet)
            script->locatorSet = r.givenSet;
    }
    if (r.noGun)
        c->behaviourFlags[0] &= ~kNoGunBit;
    // No crate model is given, so no crate drop starts: a spawned creature
    // arrives without a crate whatever its crate height.
    if (r.scale != -1.0f) {
        // The radius is worked out again from the type's unscaled one, so the two stay in step:
        // scale 2 with radius 0.4 gives 0.8. A character without a list entry gets 0.
        c->scale = r.scale;
        c->scaledRadius = r.scale * (c->entry ? c->entry->radius : 0.0f);
    }
    if (!zipUp) {
        // A roll below fall_chance leaves out the zip-down action. The test against 0 comes first,
        // so no random number is drawn when the word was not given.
        if (r.zipDown && !(r.fallChance > 0.0f && r.fallChance > RyRandFloat()))
            StartZipDown(c);
        else if (r.ledge)
            HangOnLedge(c, r.ledge, r.ledgeGrabMax);
    } else {
        StartZipUp(c, zipUp);
    }
    if (r.rideObject)
        Seats_TakeSeat(c, r.rideObject);
    if (r.cheap)
        c->cheapFlags |= kCharCheap;
    // A rider excludes the balloon: with both asked for, only the take-over begins.
    if (r.rider) {
        TakeOver_Begin(r.rider, c, 0, 1);
    } else if (r.ballooning) {
        Character_StartBalloon(c, 0);
        if (spawnLocator) {
            float at[3];
            spawnLocator->GetPosition(at);
            c->typeBlock.action.height = at[1]; // the balloon's height
        }
    }
    // Losing is applied after adding, so a capability named in both words ends up lost.
    AICreature_SetCapability(c->ai.creature, (c->ai.creature.capability | r.addCapability) & ~r.loseCapability);
    (void)system;
}

} // namespace

// Reads the words once, then loops until the wanted number is used up or no place or type is left.
// Each round draws a type, finds a place (start set or candidate locator, then zip-up point, then
// rider or neighbour), lets a ledge override it, and creates one batch there. A grouped call makes
// everything in a single round; with not_grouped or zip-up points each round makes one. The row
// always reports done, whatever was created.
int32_t AIAct_CreateCreatures(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* self = AIGame_CreatureCharacter(creature);
    SpawnRequest r;
    ReadWords(system, instance, self, words, count, r);
    float position[3] = {};
    uint16_t yaw = 0;
    // The caller's position is only a starting value: by itself it does not count as a source in
    // the loop below.
    if (self) {
        std::memcpy(position, self->position, sizeof position);
        yaw = self->yaw;
    }
    int32_t remaining = GroupCount(r.minSize, r.maxSize, r.size);
    const bool hub = InHub();
    // Fixed before the loop, because the count falls as points are taken and an emptied list must
    // still be known as a zip-up call.
    const bool fromZipUps = r.zipUpCount > 0;
    bool offsetApplied = false;
    auto applyOffset = [&] {
        // Turns the offset with the yaw, 65536 units to a full turn. At yaw 0x4000 the sine is 1
        // and the cosine 0, so a z offset of 2 moves the place by 2 along x and an x offset of 1
        // by -1 along z.
        const float a = float(yaw) * (6.28318531f / 65536.0f);
        const float s = std::sin(a), c = std::cos(a);
        position[0] += r.offset[0] * c + r.offset[2] * s;
        position[1] += r.offset[1];
        position[2] += r.offset[2] * c - r.offset[0] * s;
    };
    while (remaining > 0) {
        const bool anySource = r.zipUpCount > 0 || r.candidateCount > 0 || r.startSet || r.rider || r.nextTo ||
                               r.ledge || r.rideObject;
        if (!anySource || r.types.count == 0)
            break;
        // Drawn once a round: a grouped batch is all of one type, while ungrouped creatures are
        // drawn one by one. The count is known to be above 0 here.
        const int32_t type = r.types.ids[int32_t(RyRand() % uint32_t(r.types.count))];
        // Drawing a type that a player uses ends the call, so a hub gets no second character of
        // that type from this row.
        if (hub && PlayerUsesType(type))
            break;
        AIConvexLocator* spawnLocator = nullptr;
        ZipUpPoint* zipUp = nullptr;
        bool ground = r.placeOnGround;
        if (r.startSet || r.candidateCount > 0) {
            if (r.startSet)
                spawnLocator = r.startSet->members.empty() ? nullptr : r.startSet->members.front().locator;
            else {
                // The type's own radius plus 0.5 is the margin, so the whole body and not just its
                // centre must be out of view. An id outside the character list counts as radius 0.
                const float size = type >= 0 && type < gCharListCount ? gCharList[type].radius : 0.0f;
                spawnLocator = ChooseLocator(r, r.offScreen ? size + 0.5f : 0.0f);
            }
            // Ends the call early: five ungrouped creatures with three fitting locators give
            // three.
            if (!spawnLocator)
                break;
            spawnLocator->GetPosition(position);
            yaw = uint16_t(spawnLocator->heading);
            offsetApplied = false;
        } else if (!fromZipUps) {
            // The rider's place goes before that of the neighbour when both are given.
            if (CharacterInstance* at = r.rider ? r.rider : r.nextTo) {
                std::memcpy(position, at->position, sizeof position);
                yaw = at->yaw;
            }
        } else {
            // A point taken leaves the list, so no two creatures of the call share one.
            if (r.zipUpCount == 0)
                break;
            const int32_t k = RandomIndex(r.zipUpCount);
            zipUp = r.zipUps[k];
            // Closes the gap: taking entry 0 of 3 moves two pointers down, and taking the last one
            // moves none.
            std::memmove(&r.zipUps[k], &r.zipUps[k + 1], sizeof r.zipUps[0] * size_t(r.zipUpCount - k - 1));
            --r.zipUpCount;
            std::memcpy(position, zipUp->start, sizeof position);
            // The creature has to start on the line, so it is not dropped to the ground.
            ground = false;
        }
        // Overrides the place chosen above, its yaw included.
        if (r.ledge) {
            std::memcpy(position, r.ledge->position, sizeof position);
            yaw = r.ledge->angleY;
            ground = false;
        }
        if (!offsetApplied) {
            applyOffset();
            offsetApplied = true;
        }
        // A zip-up point takes one creature.
        const int32_t batch = r.grouped && !zipUp ? remaining : 1;
        // A grouped call uses up the whole count here, so the loop ends after this round.
        remaining -= batch;
        AIFormation* formation = nullptr;
        // A single creature gets no formation, and FinishCreature then leaves its script's
        // formation alone.
        if (batch > 1)
            formation = AIFormation_Create(r.across, r.xSpacing, r.zSpacing, 0u);
        for (int32_t k = 0; k < batch; ++k) {
            // Drawn for each creature, so members of one batch can carry different items.
            void* item = r.itemCount > 0 ? r.items[RandomIndex(r.itemCount)] : nullptr;
            CharacterInstance* c = Character_Create(uint32_t(type), position, yaw, r.script.text, nullptr,
                                                    ground ? 1 : 0, nullptr, nullptr, 0.0f, uint32_t(r.set), item, -1);
            // A failed creation is skipped, but its number stays used, so the later members keep
            // their own ranks.
            if (c)
                FinishCreature(system, r, c, spawnLocator, zipUp, formation, k);
        }
    }
    return 1;
}

// Creates a group that travels along a path spline. The words collect types and splines; then one
// type, one spline and one distance are drawn and shared by the whole group. With no type, no
// spline or a count below 1 nothing is made, and the row still reports done.
int32_t AIAct_CreateSplineCreatures(RY_AIACT_ARGS)
{
    if (!first || !words || count < 1)
        return 1;
    CharacterInstance* self = AIGame_CreatureCharacter(creature);
    int32_t lo = -1, hi = -1, size = 1, set = 0;
    aigame::TypeList types;
    ScriptName script;
    float minDistance = kNoLimit, maxDistance = kNoLimit, distance = 0.0f;
    float pathOffset[3] = {};
    bool useSelected = false;
    const RySpline* splines[kMaxSplines] = {};
    int32_t splineCount = 0;
    CharacterInstance* rider = nullptr;
    // A spline named twice is listed twice and so is twice as likely to be drawn.
    auto addSpline = [&](const RySpline* s) {
        if (s && splineCount < kMaxSplines)
            splines[splineCount++] = s;
    };
    for (int32_t i = 0; i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        if (Key(w, "groupsize"))
            GroupOrSetWord(instance, self, w, &lo, &hi, &size, &set);
        else if (types.Read(system, *w))
            continue;
        else if ((v = Key(w, "script")))
            script.Set(*v ? v + 1 : v);
        else if ((v = KeyPlusOne(w, "mindistance")))
            minDistance = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "maxdistance")))
            maxDistance = AIScript_WordValue(instance, v);
        else if ((v = KeyPlusOne(w, "distance")))
            distance = AIScript_WordValue(instance, v);
        else if (Whole(*w, "use_selected_spline") && gAIGameSelectedSpline)
            useSelected = true;
        else if ((v = Key(w, "splines="))) {
            const RySpline* found[kMaxSplines];
            const int32_t n = AIGame_FindSplines(v, found, kMaxSplines);
            for (int32_t k = 0; k < n; ++k)
                addSpline(found[k]);
        } else if (Key(w, "spline=myspline"))
            addSpline(instance ? instance->spline : nullptr);
        else if ((v = Key(w, "spline=")))
            addSpline(AIGame_FindSpline(v));
        else if ((v = Key(w, "x_offset=")))
            pathOffset[0] = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "y_offset=")))
            pathOffset[1] = AIScript_WordValue(instance, v);
        else if ((v = Key(w, "z_offset=")))
            pathOffset[2] = AIScript_WordValue(instance, v);
        else if (Whole(*w, "looping"))
            continue; // the creation's path follow has no looping switch
        else if (Key(w, "addtoset="))
            GroupOrSetWord(instance, self, w, &lo, &hi, &size, &set);
        else if (Key(w, "ridden_by=myself"))
            rider = self;
        else if ((v = Key(w, "ridden_by=")))
            rider = GameHook_Call(system, v);
    }
    // Only a minimum below the maximum is rolled, both ends included: 2 and 4 give 2, 3 or 4.
    // Anything else uses the plain group size.
    const int32_t n = lo >= 0 && lo < hi ? lo + int32_t(RyRand() % uint32_t(hi + 1 - lo)) : size;
    // Both limits together replace a plain distance. With 10 and 30, a roll of 0.25 gives 7.5 +
    // 7.5 = 15.
    if (minDistance < kNoLimit && maxDistance < kNoLimit) {
        const float f = RyRandFloat();
        distance = (1.0f - f) * minDistance + f * maxDistance;
    }
    // The selected spline goes before any named ones; the count is tested first because
    // RandomIndex cannot take 0.
    const RySpline* spline = useSelected ? gAIGameSelectedSpline
                                         : (splineCount > 0 ? splines[RandomIndex(splineCount)] : nullptr);
    if (types.count == 0 || !spline || n < 1)
        return 1;
    // One type and one spline for the whole group.
    const int32_t type = types.ids[int32_t(RyRand() % uint32_t(types.count))];
    for (int32_t k = 0; k < n; ++k) {
        // No position is passed: the spline, the offset from it and the distance along it take its
        // place.
        CharacterInstance* c = Character_Create(uint32_t(type), nullptr, 0, script.text, nullptr, 0, spline, pathOffset,
                                                distance, uint32_t(set), nullptr, -1);
        if (!c)
            continue;
        if (rider)
            TakeOver_Begin(rider, c, 0, 1);
    }
    return 1;
}

// Clears the move bit only; the formation and its members' ties to it stay. The bit sits in the
// shared formation, so one member's script switches it for all.
int32_t AIAct_BreakFormation(RY_AIACT_ARGS)
{
    (void)system, (void)creature, (void)words, (void)count;
    if (first && instance && instance->formation)
        instance->formation->flags &= ~kFormationMoveBit;
    return 1;
}

int32_t AIAct_FormationMove(RY_AIACT_ARGS)
{
    (void)system, (void)creature, (void)words, (void)count;
    if (first && instance && instance->formation)
        instance->formation->flags |= kFormationMoveBit;
    return 1;
}

// Puts a new rider on a mount. The mount is a new creature when TakeOverType names one, otherwise
// the caller itself. A mount created here stays in the level even if no rider follows.
int32_t AIAct_CreateRider(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* self = AIGame_CreatureCharacter(creature);
    AIConvexLocator* locator = nullptr;
    AIConvexLocator* afterLocator = nullptr;
    bool keepLast = false;
    int32_t mountType = -1, set = 0;
    ScriptName mountScript, riderScript;
    aigame::TypeList riderTypes;
    for (int32_t i = 0; words && i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        // Keys match anywhere in a word, and this one contains "locator", so it has to be tested
        // first.
        if ((v = KeyPlusOne(w, "setlocator_afterspawn")))
            afterLocator = AIGame_FindLocator(system, v);
        else if ((v = KeyPlusOne(w, "locator")))
            locator = AIGame_FindLocator(system, v);
        else if (Key(w, "keepLastTakeOver"))
            keepLast = true;
        else if ((v = KeyPlusOne(w, "TakeOverType")))
            mountType = AIGame_TypeIdByName(system, v);
        else if ((v = KeyPlusOne(w, "TakeOverScript")))
            mountScript.Set(v);
        else if (riderTypes.Read(system, *w))
            continue;
        else if ((v = KeyPlusOne(w, "script")))
            riderScript.Set(v);
        else if ((v = KeyPlusOne(w, "addtoset"))) {
            const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
            set = n >= 1 && n <= 32 ? n : 0;
        }
    }
    float position[3] = {};
    uint16_t yaw = 0;
    // Only a locator gives a yaw; at the caller's position the yaw stays 0.
    if (locator) {
        locator->GetPosition(position);
        yaw = uint16_t(locator->heading);
    } else if (self) {
        std::memcpy(position, self->position, sizeof position);
    }
    // What the scripts of mount and rider receive; the place itself still comes from the plain
    // locator.
    AIConvexLocator* current = afterLocator ? afterLocator : locator;
    auto takeLocator = [current](CharacterInstance* c) {
        if (AIScriptInstance* s = AIGame_CharacterScript(c))
            if (current)
                s->locator = current;
    };
    CharacterInstance* mount = self;
    if (mountType >= 0) {
        // The mount takes no player index, as every other creation here.
        mount = Character_Create(uint32_t(mountType), position, yaw, mountScript.text);
        if (!mount)
            return 1;
        takeLocator(mount);
    }
    // A mount that already has a controller takes no rider.
    if (riderTypes.count == 0 || !mount || mount->typeBlock.controller)
        return 1;
    // Only the first listed type is used. The rider starts at the mount's centre and is not set on
    // the ground.
    CharacterInstance* rider = Character_Create(uint32_t(riderTypes.ids[0]), mount->centre, yaw, riderScript.text,
                                                nullptr, 0, nullptr, nullptr, 0.0f, uint32_t(set));
    if (!rider)
        return 1;
    takeLocator(rider);
    if (keepLast)
        rider->behaviourFlags[7] |= 0x10; // keep the last take-over
    TakeOver_Begin(rider, mount, 0, 1);
    return 1;
}

// Joins a main body and a trailer. The body is a new creature when mainbody names a type,
// otherwise the caller; the trailer is made at the body's centre. Scaling comes before coupling,
// and the coupling needs both characters and a join locator.
int32_t AIAct_CreateCoupled(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CharacterInstance* self = AIGame_CreatureCharacter(creature);
    int32_t bodyType = -1, trailerType = -1, join = -1, couplePoint = -1, set = 0;
    // joinGiven is kept apart from the value, so any number a script writes counts as given.
    // Without it both characters are made but stay uncoupled.
    bool joinGiven = false, placeOnGround = true, dontRotate = false, tagMain = false;
    float scale = -1.0f;
    ScriptName bodyScript, trailerScript;
    AIConvexLocator* locator = nullptr;
    AIConvexLocatorSet* locatorSet = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        if ((v = KeyPlusOne(w, "mainbody"))) {
            bodyType = AIGame_TypeIdByName(system, v);
        } else if ((v = KeyPlusOne(w, "MBScript"))) {
            bodyScript.Set(v);
        } else if ((v = KeyPlusOne(w, "join_locator"))) {
            join = AIGame_ToInt(AIScript_WordValue(instance, v));
            joinGiven = true;
        } else if ((v = KeyPlusOne(w, "trailer"))) {
            // "frombuilderpiece" takes the trailer's type from the piece the caller was built from
            // and fixes the join at 1. Without such a piece the word is looked up as a type name.
            const BuilderPiece* piece = self && self->builderSource && Whole(v, "frombuilderpiece")
                                            ? Builder_PieceOfTemplate(gCurrentWorld, self->builderSource, true)
                                            : nullptr;
            if (piece) {
                trailerType = piece->coupleCharacter;
                join = 1, joinGiven = true;
            } else {
                trailerType = AIGame_TypeIdByName(system, v);
            }
        } else if ((v = KeyPlusOne(w, "TScript"))) {
            trailerScript.Set(v);
        } else if ((v = KeyPlusOne(w, "couple_point"))) {
            couplePoint = AIGame_ToInt(AIScript_WordValue(instance, v));
        } else if ((v = KeyPlusOne(w, "addtoset"))) {
            const int32_t n = AIGame_ToInt(AIScript_WordValue(instance, v));
            set = n >= 1 && n <= 32 ? n : 0;
        } else if ((v = Key(w, "locator="))) {
            locator = AIGame_FindLocator(system, v);
        } else if ((v = Key(w, "locator_set="))) {
            locatorSet = AIGame_FindLocatorSet(system, v);
            // The set also becomes the calling script's own, besides going to the new creatures
            // through takeSet.
            if (instance)
                instance->locatorSet = locatorSet;
        } else if ((v = KeyPlusOne(w, "scale"))) {
            scale = AIScript_WordValue(instance, v);
        } else if (Key(w, "dont_rotate_coupled")) {
            dontRotate = true;
        } else if (Whole(*w, "dont_set_on_surface")) {
            placeOnGround = false;
        } else if (Key(w, "always_tag_main")) {
            tagMain = true;
        }
    }
    float position[3] = {};
    // The first locator of a set goes before a single named locator.
    AIConvexLocator* from = locatorSet && !locatorSet->members.empty() ? locatorSet->members.front().locator : locator;
    if (from)
        from->GetPosition(position);
    else if (self)
        std::memcpy(position, self->position, sizeof position);
    auto takeSet = [locatorSet](CharacterInstance* c) {
        if (AIScriptInstance* s = AIGame_CharacterScript(c))
            if (locatorSet)
                s->locatorSet = locatorSet;
    };
    CharacterInstance* body = self;
    if (bodyType >= 0) {
        body = Character_Create(uint32_t(bodyType), position, 0, bodyScript.text, nullptr, placeOnGround);
        if (!body)
            return 1;
        takeSet(body);
    }
    CharacterInstance* trailer = nullptr;
    // As with a mount, a body that already has a controller takes no trailer.
    if (trailerType >= 0 && body && !body->typeBlock.controller) {
        trailer = Character_Create(uint32_t(trailerType), body->centre, 0, trailerScript.text, nullptr, placeOnGround,
                                   nullptr, nullptr, 0.0f, uint32_t(set));
        if (trailer) {
            takeSet(trailer);
            if (tagMain)
                trailer->couplingFlags |= kCoupleAlwaysTagMain;
        }
    }
    if (scale != -1.0f) {
        // Returning here skips no coupling, since that needs both characters as well.
        if (!trailer || !body)
            return 1;
        for (CharacterInstance* c : {body, trailer}) {
            c->scale = scale;
            c->scaledRadius = scale * (c->entry ? c->entry->radius : 0.0f);
        }
    }
    if (body && trailer && joinGiven)
        Character_Couple(body, trailer, join, couplePoint);
    if (dontRotate && trailer)
        trailer->couplingFlags |= kCoupleDontRotate;
    return 1;
}

// Flags the caller as commander when it is the last member and stands alone in the last row.
// Members are counted afresh from the pool on each first call, so the outcome depends on who is in
// the formation at that moment.
int32_t AIAct_SetFormationCommander(RY_AIACT_ARGS)
{
    (void)system, (void)words, (void)count;
    constexpr uint32_t kCommander = 0x100000; // the creature's AI flag word
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    AIFormation* f = instance ? instance->formation : nullptr;
    if (!first || !c || !c->record || !f)
        return 1;
    // The members are the characters whose scripts stand in this formation.
    int32_t members = 0;
    for (int32_t i = 0; i < aigame::PoolCount(); ++i) {
        AIScriptInstance* s = AIGame_CharacterScript(&gCharacterInstances[i]);
        if ((gCharacterInstances[i].stateFlags & kCharInUse) && s && s->formation == f)
            ++members;
    }
    // The last member, alone in its row, leads.
    const bool last = members > 0 && instance->formationRank == members - 1;
    // With 2 across, 5 members leave one in the last row (5 % 2 = 1) and 4 leave none alone. One
    // across needs its own test, because any count % 1 is 0; the check for across above 0 also
    // guards the division.
    const bool alone = f->across == 1 || (f->across > 0 && members % f->across == 1);
    if (last && alone)
        creature->aiFlags |= kCommander;
    return 1;
}
