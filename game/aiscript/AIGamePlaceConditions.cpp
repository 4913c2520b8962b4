// Conditions on positions and distances: locators, locator sets, AI trigger
// areas, socks and the players' places.

#include "game/aiscript/AIGameConditions.h"

#include "game/camera/SockRules.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"

#include <initializer_list>

#include <cstdlib>

namespace {

// The conditions resolve a character, locator, set or area from their arguments and answer with a
// float: AIGame_Truth for yes or no, otherwise a distance, angle or coordinate. Many range rows
// return kAIGameNoDistance when one end is missing. The setup argument holds a pointer in some
// rows and a number in others; AIGame_SetupSceneObject and AIGame_SetupSock make such numbers,
// with -1 for a name not found. PL_ARGS only silences unused-parameter warnings, so a row may
// still read those arguments; creature is not in it and is cast separately where unused.
#define PL_ARGS (void)system, (void)instance, (void)word, (void)setup

void LocatorPosition(AIConvexLocator* l, float* out) { l->GetPosition(out); }

AIConvexLocatorSet* SetOf(const AIScriptInstance* instance)
{
    return instance ? static_cast<AIConvexLocatorSet*>(instance->locatorSet) : nullptr;
}

// The nearest member of a set to a point (squared horizontal-and-vertical distance), or null.
AIConvexLocator* NearestMember(AIConvexLocatorSet* set, const float* point, float* d2Out)
{
    // The null pointer, not the distance, marks "none yet", so the first usable member is taken
    // however far it is. On a tie the earlier member stays.
    AIConvexLocator* best = nullptr;
    float bestD2 = 0.0f;
    for (const AIConvexLocatorSet::Member& m : set->members) {
        // A set may hold entries without a locator.
        if (!m.locator)
            continue;
        float p[3];
        LocatorPosition(m.locator, p);
        float dx = p[0] - point[0], dy = p[1] - point[1], dz = p[2] - point[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        if (!best || d2 < bestD2) {
            best = m.locator;
            bestD2 = d2;
        }
    }
    // With no usable member this writes 0, which looks like a perfect hit, so callers must test
    // the returned pointer first.
    if (d2Out)
        *d2Out = bestD2;
    return best;
}

// atan2(dx, dz) about a locator in 65536 units a turn.
int32_t HeadingAbout(const float* locator, const float* point)
{
    // The factor is 65536 / (2 * pi). A point straight along +z gives 0, one along +x about 16384,
    // a quarter turn, and one along -x about -16384.
    return int32_t(std::atan2(point[0] - locator[0], point[2] - locator[2]) * 10430.378f);
}

// The creature's character when the level has AI areas and the instance a
// current locator, whose position goes to out; else null.
const CharacterInstance* CharacterAndLocator(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                             float* out)
{
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The output is written only once all of these hold, so callers must check for null before
    // reading it. A non-null result also assures them of system->levelData, which they walk
    // without a further check.
    if (!c || !system || !system->levelData || !instance || !instance->locator)
        return nullptr;
    LocatorPosition(instance->locator, out);
    return c;
}

const CharacterInstance* NearerPlayer(const float* point)
{
    const CharacterInstance* a = AIGame_Player1();
    const CharacterInstance* b = AIGame_Player2();
    // With one player present that one is returned, with none the result is null.
    if (!a || !b)
        return a ? a : b;
    // Height is left out, and player 1 wins a tie.
    return AIGame_DistanceXZ(a->position, point) <= AIGame_DistanceXZ(b->position, point) ? a : b;
}

} // namespace

float AICond_LocatorExist(RY_AICOND_ARGS) { PL_ARGS; (void)creature; return AIGame_Truth(AIGame_FindLocator(system, word)); }
float AICond_LocatorSetExist(RY_AICOND_ARGS) { PL_ARGS; (void)creature; return AIGame_Truth(AIGame_FindLocatorSet(system, word)); }
float AICond_LocatorSetRangeXZ(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    auto* set = reinterpret_cast<AIConvexLocatorSet*>(setup);
    float d2 = 0.0f;
    // The pointer is tested here because d2 stays 0 when the set has no usable member.
    if (!c || !set || !NearestMember(set, c->position, &d2))
        return kAIGameNoDistance;
    // NearestMember works in squares: an offset of (3, 0, 4) gives 25 and a range of 5.
    return std::sqrt(d2);
}
float AICond_LocatorSetRangeDP(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    auto* set = reinterpret_cast<AIConvexLocatorSet*>(setup);
    AIConvexLocator* l = c && set ? NearestMember(set, c->position, nullptr) : nullptr;
    if (!l)
        return kAIGameNoDistance;
    float p[3];
    LocatorPosition(l, p);
    float hx = c->facing[0], hz = c->facing[2];
    float hl = std::sqrt(hx * hx + hz * hz);
    // A facing with no horizontal part has no direction to measure along, and the division below
    // would be by zero.
    if (hl <= 0.0f)
        return 0.0f;
    // The locator's offset is projected on the horizontal facing; dividing by hl removes the
    // facing's length. With a facing of (0, 0, 2) and a locator 4 further along z this is 4 * 2 /
    // 2 = 4. A locator behind gives a negative value.
    float d = ((p[0] - c->position[0]) * hx + (p[2] - c->position[2]) * hz) / hl;
    return d > 0.0f ? std::sqrt(d) : 0.0f;
}
float AICond_OnSameObjectAsPlayer(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const CharacterInstance* p = AIGame_Player1();
    // Without the test against -1, two characters that both carry that id would count as sharing
    // an object. The last ids must agree as well as the current ones.
    return AIGame_Truth(c && p && c->onGround && p->onGround && c->groundObjectId != -1 &&
                        c->groundObjectId == p->groundObjectId && c->lastGroundObjectId == p->lastGroundObjectId);
}
// On screen: inside the current view, or inside any player's view when the screen is split.
float AICond_LocatorOnScreen(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    // A locator given in setup comes before the instance's current one.
    AIConvexLocator* l = setup ? reinterpret_cast<AIConvexLocator*>(setup) : instance ? instance->locator : nullptr;
    if (!l)
        return 0.0f;
    float p[3];
    LocatorPosition(l, p);
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    // The radius of 0 makes this a test of the locator's point alone, so an object around it may
    // still be partly in view.
    const bool off = split ? VirtualSplitScreen_IsSphereOffScreen(split, -1, p, 0.0f, nullptr) != 0
                           : RyViewCullSphere(&ryFrameState.currentCamera, p, 0.0f, nullptr) != 0;
    return AIGame_Truth(!off);
}
float AICond_EitherPlayerLocatorRangeXZ(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    AIConvexLocator* l = setup ? reinterpret_cast<AIConvexLocator*>(setup) : instance ? instance->locator : nullptr;
    if (!l)
        return kAIGameNoDistance;
    float p[3];
    LocatorPosition(l, p);
    // This start value is what the row returns when neither player exists.
    float best = kAIGameNoDistance;
    for (const CharacterInstance* player : {AIGame_Player1(), AIGame_Player2()})
        if (player)
            best = std::fmin(best, AIGame_DistanceXZ(player->position, p));
    return best;
}
// The three position rows return 0 without a character, which a script cannot tell from a real
// coordinate of 0.
float AICond_XPos(RY_AICOND_ARGS) { PL_ARGS; const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup); return c ? c->centre[0] : 0.0f; }
float AICond_YPos(RY_AICOND_ARGS) { PL_ARGS; const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup); return c ? c->centre[1] : 0.0f; }
float AICond_ZPos(RY_AICOND_ARGS) { PL_ARGS; const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup); return c ? c->centre[2] : 0.0f; }
namespace {
// The character's place across its sock: x of its offset from the sock's
// origin, turned by minus the sock's yaw.
float SockX(const CharacterInstance* c)
{
    // The yaw has 65536 units a turn. At yaw 0 the result is just dx; at 16384 the turn is -pi/2,
    // so an offset of 3 along z gives -3.
    const double turn = -double(c->sockYaw) * 6.283185307179586 / 65536.0;
    const float dx = c->position[0] - c->sockOrigin[0];
    const float dz = c->position[2] - c->sockOrigin[2];
    return float(dx * std::cos(turn) + dz * std::sin(turn));
}

// Standing on the ground or an object whose current and last ids are the object's.
bool OnObject(const CharacterInstance* c, uintptr_t setup)
{
    // A name that was not found arrives as -1 and must be refused, or it would match a
    // groundObjectId of -1.
    const intptr_t id = intptr_t(setup);
    return c && id >= 0 && c->onGround && c->groundObjectId == id && c->lastGroundObjectId == id;
}
} // namespace

// The place of the level scene's special of that name among its specials; -1 when none.
uintptr_t AIGame_SetupSceneObject(AISystem*, const char* word)
{
    // Without a current world the scene is null and the lookup ends in -1.
    RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    RyHSpecial special{};
    if (!word || !scene || !RySpecialFind(scene, &special, word))
        return uintptr_t(intptr_t(-1));
    // The pointer difference is the index in the scene's array of specials. Index 0 is a real
    // object, which is why "none" is -1 and not 0.
    return uintptr_t(special.special - scene->displayRecord->specials);
}
float AICond_OnObject(RY_AICOND_ARGS) { PL_ARGS; return AIGame_Truth(OnObject(AIGame_CreatureCharacter(creature), setup)); }
float AICond_PlayerOnObject(RY_AICOND_ARGS) { PL_ARGS; (void)creature; return AIGame_Truth(OnObject(AIGame_Player1(), setup)); }
float AICond_EitherPlayerOnObject(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    return AIGame_Truth(OnObject(AIGame_Player1(), setup) || OnObject(AIGame_Player2(), setup));
}
float AICond_SockXDistanceToPlayer(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const CharacterInstance* p = AIGame_Player1();
    // Index 255 counts as being in no sock; without that test two characters outside the socks
    // would seem to share one.
    if (!c || !p || c->sockIndex == 255 || c->sockIndex != p->sockIndex)
        return 0.0f;
    // Positive when the player has the greater x across the sock, and 0 also when the two are
    // level.
    return SockX(p) - SockX(c);
}
// -1 without a character; 0 while it follows a path that has not run out.
float AICond_FinishedSpline(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return -1.0f;
    // A character without a path counts as finished.
    return c->path && !c->pathFinished ? 0.0f : 1.0f;
}
float AICond_SockDistanceToPlayer(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const CharacterInstance* p = AIGame_Player1();
    // The two distances are compared only when both characters are in the same sock.
    if (!c || !p || c->sockIndex == 255 || c->sockIndex != p->sockIndex)
        return 0.0f;
    // Signed: a player at 12 and a character at 9 give 3, and the other way round -3.
    return p->sockDistance - c->sockDistance;
}
// The sock's index in the level's sock table; -1 when none has the name.
uintptr_t AIGame_SetupSock(AISystem*, const char* word)
{
    // A missing table or word gives a null record, and so -1 below.
    SockRecord* sock = gGameSocks && word ? Socks_FindByName(gGameSocks, word) : nullptr;
    return uintptr_t(intptr_t(sock ? sock - gGameSocks : -1));
}
float AICond_PlayerInSock(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    const CharacterInstance* p = AIGame_Player1();
    const intptr_t sock = intptr_t(setup);
    // The upper bound keeps out 255, the index the other sock rows treat as no sock, and the lower
    // one the -1 of an unknown name.
    return AIGame_Truth(p && sock >= 0 && sock < 255 && p->sockIndex == sock);
}
float AICond_PlayerDistanceAlongSock(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    return AIGame_Player1() ? AIGame_Player1()->sockDistance : 0.0f;
}
float AICond_FurthestPlayerDistanceAlongSock(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    const CharacterInstance* a = AIGame_Player1();
    const CharacterInstance* b = AIGame_Player2();
    if (!a)
        return 0.0f;
    return b ? std::fmax(a->sockDistance, b->sockDistance) : a->sockDistance;
}
float AICond_RespawnLocatorIs(RY_AICOND_ARGS)
{
    PL_ARGS;
    // A zero setup is refused, or it would match a creature whose respawn locator is null.
    return AIGame_Truth(creature && setup && reinterpret_cast<uintptr_t>(creature->respawnLocator) == setup);
}
float AICond_CharacterRange(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = reinterpret_cast<const CharacterInstance*>(setup);
    // The other character comes as a pointer in setup; when either side is missing the range is
    // kAIGameNoDistance.
    return c && other ? AIGame_Distance(c->position, other->position) : kAIGameNoDistance;
}
float AICond_CannotReachDestination(RY_AICOND_ARGS) { PL_ARGS; return AIGame_Truth(creature && (creature->pathStatus & 4u)); }
float AICond_GotLocatorInSet(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    auto* set = reinterpret_cast<AIConvexLocatorSet*>(setup);
    // A null current locator has to be refused here, since it would equal an empty member in the
    // loop below.
    if (!set || !instance || !instance->locator)
        return 0.0f;
    for (const AIConvexLocatorSet::Member& m : set->members)
        if (m.locator == instance->locator)
            return 1.0f;
    return 0.0f;
}
float AICond_LocatorIsFirstInSet(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    AIConvexLocatorSet* set = SetOf(instance);
    // The test for an empty set must come before members[0] is read, and the locator test keeps a
    // null current locator from matching an empty first member.
    return AIGame_Truth(set && instance->locator && !set->members.empty() && set->members[0].locator == instance->locator);
}
float AICond_LocatorSetIs(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    // With setup at zero an instance that has no set would otherwise match.
    return AIGame_Truth(system && setup && instance && reinterpret_cast<uintptr_t>(instance->locatorSet) == setup);
}
float AICond_EitherPlayerInMyTriggerArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    int32_t bit = AIGame_TriggerAreaBit(instance);
    return AIGame_Truth(AIGame_HasAreaBit(AIGame_Player1(), bit) || AIGame_HasAreaBit(AIGame_Player2(), bit));
}
float AICond_InMultiTriggerArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !word)
        return 0.0f;
    // Tries the word with the numbers 0 to 7, so at most eight areas are looked at. With areas 0,
    // 1 and 3 present, number 3 is not reached.
    for (int32_t i = 0; i < 8; ++i) {
        // The 16 extra characters leave room for the number after the word.
        char name[kAIGameWordMax + 16];
        if (!AIGame_NameNumber(name, int32_t(sizeof name), word, i))
            return 0.0f;
        AIConvexArea* area = AIGame_FindArea(system, name);
        if (!area)
            return 0.0f; // the numbering stops at the first missing area
        if (AIGame_HasAreaBit(c, AIGame_AreaBit(system, area)))
            return 1.0f;
    }
    return 0.0f;
}
float AICond_NearestVehicleRange(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return kAIGameNoDistance;
    float best = kAIGameNoDistance;
    // The table pointer is part of the loop condition, so a missing table gives no passes and the
    // row returns kAIGameNoDistance.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* o = &gCharacterInstances[i];
        // The character itself is left out, or the nearest range could be its own 0. Height does
        // not count in the distance.
        if (o != c && AIGame_IsAlive(o) && Character_TestStateBit20(o))
            best = std::fmin(best, AIGame_DistanceXZ(c->position, o->position));
    }
    return best;
}
float AICond_AngleAboutMyLocatorToPlayer(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance || !instance->locator)
        return 0.0f;
    float l[3];
    LocatorPosition(instance->locator, l);
    const CharacterInstance* p = nullptr;
    // Here setup is a plain choice and not a pointer: 0 and 1 name a player slot, 2 the player
    // nearer to the character, and other values player 1.
    switch (intptr_t(setup)) {
    case 0: p = AIGame_Slot(0); break;
    case 1: p = AIGame_Slot(1); break;
    case 2: p = NearerPlayer(c->position); break;
    default: p = AIGame_Player1(); break;
    }
    if (!p)
        return 0.0f;
    // The last factor is 360 / 65536, which turns heading units into degrees: 16384 becomes 90.
    return float(RyAngleDelta16(HeadingAbout(l, p->position), HeadingAbout(l, c->position))) * 0.005493164f;
}
float AICond_InSameTriggerAreaAsNearestPlayer(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const CharacterInstance* p = c ? NearerPlayer(c->position) : nullptr;
    // One shared bit is enough, whatever other areas either of them is in. A non-null p implies a
    // non-null c, as p is only looked up with one.
    return AIGame_Truth(p && (p->areaMask & c->areaMask));
}
float AICond_AnyPartyInTriggerArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    int32_t bit = AIGame_AreaBitOrCurrent(system, instance, setup);
    if (!system)
        return 0.0f;
    // Unlike the "all" row below, this one does not ask whether the slot's character is active.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (AIGame_HasAreaBit(AIGame_Slot(i), bit))
            return 1.0f;
    return 0.0f;
}
float AICond_AllPartyInTriggerArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    int32_t bit = AIGame_AreaBitOrCurrent(system, instance, setup);
    // An unknown area must answer no here, because the loop below can fall through to yes.
    if (!system || bit < 0)
        return 0.0f;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const CharacterInstance* p = AIGame_Slot(i);
        // Empty slots and inactive characters do not count against the party, so with no active
        // character at all the answer is 1.
        if (p && (p->stateFlags & kCharActive) && !AIGame_HasAreaBit(p, bit))
            return 0.0f;
    }
    return 1.0f;
}
float AICond_NeutralInTriggerArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    (void)creature;
    int32_t bit = AIGame_AreaBitOrCurrent(system, instance, setup);
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* o = &gCharacterInstances[i];
        // The mask asks for bits 0 and 1 set and for bit 9 and the top eight bits clear; other
        // bits are ignored. A value of 0x103 passes, 0x203 does not.
        if ((o->stateFlags & 0xFF000203u) == 3u && (o->sideFlags & kCharSideNeutral) && AIGame_HasAreaBit(o, bit))
            return 1.0f;
    }
    return 0.0f;
}
float AICond_LocatorInSameArea(RY_AICOND_ARGS)
{
    PL_ARGS;
    float l[3];
    const CharacterInstance* c = CharacterAndLocator(system, instance, creature, l);
    if (!c)
        return 0.0f;
    // An area's place in the list is its bit number, so the counter must advance with every step
    // of the walk.
    int32_t bit = 0;
    for (AIConvexArea* a = system->levelData->areas.First(); a && bit < 64;
         a = CSListHeader<AIConvexArea>::Next(a), ++bit)
        if (AIGame_HasAreaBit(c, bit) && AIGame_InAreaBox(a, l))
            return 1.0f;
    return 0.0f;
}
// 1.0 when the character's "mainland" areas and its locator's disagree.
float AICond_HalderHubNeedsToCrossSea(RY_AICOND_ARGS)
{
    PL_ARGS;
    float l[3];
    const CharacterInstance* c = CharacterAndLocator(system, instance, creature, l);
    if (!c)
        return 0.0f;
    // Both flags gather over the whole list, so being in one matching area is enough for either
    // side. There is no early exit, since a later area can still change the result.
    bool characterOn = false, locatorOn = false;
    int32_t bit = 0;
    for (AIConvexArea* a = system->levelData->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a), ++bit) {
        const char* name = a->name ? ShortString_Text(a->name) : nullptr;
        // Areas with other names are skipped, but the loop header still advances bit; moving that
        // step into the body would shift the numbers of the later areas.
        if (!name || !RyStrIStr(name, "mainland"))
            continue;
        characterOn = characterOn || AIGame_HasAreaBit(c, bit);
        locatorOn = locatorOn || AIGame_InAreaBox(a, l);
    }
    // A character in one mainland area and a locator in another give 0, as both are on; only one
    // of them on gives 1.
    return AIGame_Truth(characterOn != locatorOn);
}
float AICond_NeedToTurn(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c)
        return 0.0f;
    // A character moving faster than 0.2 gets a yes without the probe. The later exits, for
    // missing level data or a missing manager, also answer yes.
    if (c->speed > 0.2f)
        return 1.0f;
    if (!system || !system->levelData)
        return 1.0f;
    // Converts 65536 units a turn to radians; yaw 0 looks along +z, since x takes the sine and z
    // the cosine.
    double yaw = double(c->yaw) * 6.283185307179586 / 65536.0;
    // The probe stands 0.1 beyond the character's half width. It starts 0.3 above the position and
    // the ray goes down 0.5, so it reaches 0.2 below the character's own height.
    float ahead = c->halfWidth + 0.1f;
    float probe[3] = {c->position[0] + float(std::sin(yaw)) * ahead, c->position[1] + 0.3f,
                      c->position[2] + float(std::cos(yaw)) * ahead};
    float ray[3] = {0.0f, -0.5f, 0.0f};
    AIManager* manager = AISystem_Manager(system);
    if (!manager)
        return 1.0f;
    // Finding no graph node ahead means there is a need to turn.
    return AIGame_Truth(!ConvexGraph_FindNodeAt(manager, probe, ray, -1, 0));
}
// Without a creature character the destination is out of reach.
float AICond_DestPosRange(RY_AICOND_ARGS)
{
    PL_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The creature's destination is read only once its character has been found.
    return c ? AIGame_Distance(c->position, creature->destination) : kAIGameNoDistance;
}
