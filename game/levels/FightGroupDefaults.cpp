// The fight groups' services as the running game answers them: the loaded
// world and its area, the level's AI locator sets, areas and messages, the
// character array and its live-member counts, the players' AI areas, the
// frame time and the engine's random numbers.

#include "game/levels/FightGroups.h"

#include "game/characters/Riders.h"
#include "game/actions/TakeOver.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/Panel.h"
#include "game/levels/GameWorld.h"
#include "game/chartypes/CharCollection.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/splitview/SplitViewRoutines.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

// Bit 27 lies in the top byte that IsMember and IsAlive need to be zero: 1 << 27 shifted right by
// 24 is 8. A character that still carries it is therefore not seen as alive by either test.
constexpr uint32_t kCharGroupBit27 = 1u << 27;
constexpr uint32_t kLivePlayerBits = kCharActive | kCharPlayerControlled;
// A spawn kept off screen must clear the view by this much beyond its radius.
constexpr float kOffScreenMargin = 0.5f;

AILevelData* AIData() { return gCurrentWorld ? gCurrentWorld->aiData : nullptr; }

bool LevelLoaded() { return gCurrentWorld && gCurrentWorld->level; }

// Without a world the answer is 0, which is also a valid area index, so only
// FightGroupLevel_Loaded tells the two apart.
uint16_t CurrentArea() { return gCurrentWorld ? uint16_t(gCurrentWorld->areaIndex) : 0; }

// A live member: alive, in the group, and not in a death state.
bool IsMember(const CharacterInstance& c, uint8_t groupByte)
{
    // A group byte is the group's number plus one, so 0 means no group and can never match a
    // member.
    return groupByte && c.ai.spawnGroup == groupByte && (c.stateFlags & kCharActive) && !(c.stateFlags >> 24);
}

// With player set the result is the index of a character in the player slots; otherwise it is a
// character type. The two are different numberings, and SpawnMember uses the first to index
// gCharacterInstances.
uint16_t ResolveCharacter(const char* name, bool player)
{
    if (player) {
        for (CharacterInstance* p : PlayerSlots)
            if (p && p->typeName && RyStrICmp(p->typeName, name) == 0)
                return p->index;
        return kFightGroupNone;
    }
    // Outside the hubs the level's own character list names the type.
    if (!(gCurrentWorld && gCurrentWorld->level && (gCurrentWorld->level->flags & kLevelHub))) {
        const int32_t type = AIGame_TypeIdByName(nullptr, name);
        // The type has to fit the 16-bit result before it is narrowed.
        if (type >= 0 && type < 0xFFFF)
            return uint16_t(type);
        // When type lookups are installed, the level's failure to find the name is final. Without
        // them the search goes on in the full character list, as it does in a hub.
        if (AIGame_HasCharTypeLookups())
            return kFightGroupNone;
    }
    const int32_t index = CharList_FindByName(name);
    return index < 0 || index >= gCharListCount ? kFightGroupNone : uint16_t(index);
}

void* FindLocatorSet(const char* name) { return AIData() ? AILevelData_FindLocatorSet(AIData(), name) : nullptr; }

uint32_t LocatorCount(void* set) { return set ? uint32_t(static_cast<AIConvexLocatorSet*>(set)->members.size()) : 0; }

// An index past the end gives null. LocatorIsFree accepts a null locator and refuses it, but
// SpawnAt and LocatorPosition dereference theirs, so callers must drop a null first.
void* LocatorAt(void* set, uint32_t index)
{
    auto* s = static_cast<AIConvexLocatorSet*>(set);
    return s && index < s->members.size() ? s->members[index].locator : nullptr;
}

// The area's name is matched after its first character (the editor's kind letter).
uint16_t FindAIArea(const char* name)
{
    AILevelData* data = AIData();
    if (!data || !name)
        return kFightGroupNone;
    // When the data has a world of its own, the areas are taken from that list instead.
    const AILevelData* lists = data->world ? static_cast<const AILevelData*>(data->world) : data;
    uint16_t i = 0;
    // The counter also advances over areas that have no name, because the result is the area's
    // place in the list and serves as the bit number in a character's areaMask. A stored "aYard"
    // is found as "Yard".
    for (AIConvexArea* a = lists->areas.First(); a; a = CSListHeader<AIConvexArea>::Next(a), ++i) {
        const char* text = a->name ? ShortString_Text(a->name) : nullptr;
        if (text && text[0] && RyStrICmp(text + 1, name) == 0)
            return i;
    }
    return kFightGroupNone;
}

// The message is created if it does not exist yet. The pointer leads to the message's own value,
// so writing through it changes the message itself.
float* Message(const char* name)
{
    KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), gCurrentWorld, name, 0, nullptr);
    return m ? &m->value : nullptr;
}

// A member is counted before fn runs, so one that fn kills is still part of the result. Membership
// is tested when the loop reaches each character, not beforehand.
int32_t ForEachMember(uint8_t groupByte, void (*fn)(CharacterInstance*, void*), void* context)
{
    int32_t n = 0;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (IsMember(gCharacterInstances[i], groupByte)) {
            ++n;
            fn(&gCharacterInstances[i], context);
        }
    return n;
}

// Keeps the live-member counts in step with the group byte.
void SetMemberGroup(CharacterInstance* c, uint8_t groupByte)
{
    // Group bytes run from 1 to kSpawnGroupCount and index the counts less one: moving a character
    // from 3 to 5 lowers entry 2 and raises entry 4. Byte 0 only takes it out of its old group,
    // and a count already at zero is not lowered.
    const uint8_t old = c->ai.spawnGroup;
    if (old >= 1 && old <= kSpawnGroupCount && gSpawnGroupCounts[old - 1])
        --gSpawnGroupCounts[old - 1];
    c->ai.spawnGroup = groupByte;
    if (groupByte >= 1 && groupByte <= kSpawnGroupCount)
        ++gSpawnGroupCounts[groupByte - 1];
}

void ReassignScript(CharacterInstance* c, const char* scriptName)
{
    // The state is reset first so that the new script does not take over the old one's.
    c->ai.scriptState = 0;
    Character_AssignScript(c, scriptName);
}

void KillMember(CharacterInstance* c, int32_t killMode)
{
    // A member that controls another character lets go of it, at the member's own position, before
    // it dies.
    if (c->controlling)
        TakeOver_Release(c, c->position);
    c->stateFlags &= ~kCharGroupBit27;
    // Mode 2 has its own set of arguments; every other value shares the second call.
    if (killMode == 2)
        Character_Killed(c, 3, nullptr, 1, 1, 0.0f, 0);
    else
        Character_Killed(c, 5, nullptr, 0, 0, 0.0f, 0);
}

bool IsAlive(CharacterInstance* c) { return (c->stateFlags & kCharActive) && !(c->stateFlags >> 24); }

bool PlayerInArea(uint16_t aiArea)
{
    // Both live-player bits have to be set, so a player character that nobody controls does not
    // count. The bound of 64 comes before the shift, which would be undefined for a larger area
    // number; such an area simply contains no player.
    for (CharacterInstance* p : PlayerSlots)
        if (p && (p->stateFlags & kLivePlayerBits) == kLivePlayerBits && aiArea < 64 && ((p->areaMask >> aiArea) & 1u))
            return true;
    return false;
}

// A type outside the character list is taken as 0.5 in radius and 1.0 in height.
float TypeRadius(uint16_t id) { return id < gCharListCount && gCharList ? gCharList[id].radius : 0.5f; }
float TypeHeight(uint16_t id) { return id < gCharListCount && gCharList ? gCharList[id].top - gCharList[id].bottom : 1.0f; }

// Tells whether a new member could stand at the locator now. Nothing is reserved: two checks
// without a spawn between them can both pass for the same place.
bool LocatorIsFree(FightGroup* g, void* locator)
{
    auto* at = static_cast<AIConvexLocator*>(locator);
    if (!at)
        return false;
    float p[3];
    at->GetPosition(p);
    float radius = TypeRadius(g->creature);
    float height = TypeHeight(g->creature);
    // A result of 0 from the cull test means the sphere is in view and refuses the locator. This
    // runs before the locator's own radius can replace the creature's, so the view test uses the
    // creature's size.
    if ((g->flags & kFightGroupSpawnOffScreen) &&
        !SplitView_CullSphere(Framework_GetSplitScreen(), p, radius + kOffScreenMargin, nullptr, -1))
        return false;
    if (g->flags2 & kFightGroup2CheckLocatorRadius)
        radius = at->radius;
    if (g->flags2 & kFightGroup2CheckLocatorHeight)
        height = at->height;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        // A dying character that is still active blocks the place too, although IsMember no longer
        // counts it.
        if ((c.stateFlags & (kCharInUse | kCharActive)) != (kCharInUse | kCharActive))
            continue;
        const float dx = c.position[0] - p[0], dy = c.position[1] - p[1], dz = c.position[2] - p[2];
        const float own = c.boxMax[1] - c.boxMin[1];
        // The vertical test is uneven: a character blocks from twice its own box height below the
        // locator up to the new member's height above it. With a box of 1.5 and a height of 2, dy
        // must lie between -3 and 2.
        if (dy < height && dy > -2.0f * own) {
            // The ground distance is compared in squares, which avoids a root. With radii of 0.5
            // and 0.5 the reach is 1; an offset of 0.6 on both axes gives 0.72, so the place is
            // taken. Exact contact also counts as taken.
            const float reach = radius + c.scaledRadius;
            if (reach * reach >= dx * dx + dz * dz)
                return false;
        }
    }
    return true;
}

uint16_t Heading(const AIConvexLocator* at) { return uint16_t(at->heading & 0xFFFF); }

// The group's take-over character, made beside a new member: with
// "CoupleToCreature" it takes the member over, otherwise the member takes it over.
CharacterInstance* SpawnTakeOver(FightGroup* g, CharacterInstance* member, const float* at, uint16_t heading)
{
    if (g->takeOverObject == kFightGroupNone)
        return nullptr;
    // No group byte is passed, so this character does not count as a member of the group.
    CharacterInstance* t = Character_Create(g->takeOverObject, at, heading, g->takeOverScriptName, nullptr, 0,
                                            nullptr, nullptr, 0.0f, 0);
    if (!t)
        return nullptr;
    if (g->flags & kFightGroupCoupleToCreature)
        TakeOver_Begin(t, member, 0, 1);
    else
        TakeOver_Begin(member, t, 0, 1);
    // In a player group the character keeps the bit as Character_Create left it.
    if (!(g->flags & kFightGroupSpawnPlayer))
        t->stateFlags &= ~kCharGroupBit27;
    return t;
}

// The group's coupled object, made at the origin with the "Default" script and
// carried by the member ("CoupleToCreature") or by its take-over character;
// its own take-over character, when the group names one, takes it over.
void SpawnCoupled(FightGroup* g, CharacterInstance* member, CharacterInstance* takeOver)
{
    const bool toMember = (g->flags & kFightGroupCoupleToCreature) != 0;
    // Without a carrier the object is not made at all, so none is left standing at the origin.
    if (g->coupledObject == kFightGroupNone || !(takeOver || toMember))
        return;
    const float origin[3] = {};
    CharacterInstance* o =
        Character_Create(g->coupledObject, origin, 0, "Default", nullptr, 0, nullptr, nullptr, 0.0f, 0);
    if (!o)
        return;
    Character_AttachRider(toMember ? member : takeOver, o, g->coupledLocatorIndex, -1);
    o->attachment.flags |= kAttachBySpawnGroup;
    if (g->coupledTakeOverObject == kFightGroupNone)
        return;
    // If this character cannot be made, the coupled object stays on its carrier.
    if (CharacterInstance* t = Character_Create(g->coupledTakeOverObject, origin, 0, g->coupledTakeOverScriptName,
                                                nullptr, 0, nullptr, nullptr, 0.0f, 0))
        TakeOver_Begin(t, o, 0, 1);
}

CharacterInstance* SpawnMember(FightGroup* g, void* locator);

// The order matters: the take-over character needs the member, and the coupled object needs one of
// the two as its carrier. The member is returned even when the extras fail.
CharacterInstance* SpawnAt(FightGroup* g, void* locator)
{
    CharacterInstance* c = SpawnMember(g, locator);
    if (c) {
        float p[3];
        static_cast<AIConvexLocator*>(locator)->GetPosition(p);
        CharacterInstance* t = SpawnTakeOver(g, c, p, Heading(static_cast<AIConvexLocator*>(locator)));
        SpawnCoupled(g, c, t);
    }
    return c;
}

CharacterInstance* SpawnMember(FightGroup* g, void* locator)
{
    auto* at = static_cast<AIConvexLocator*>(locator);
    float p[3];
    at->GetPosition(p);
    const uint8_t groupByte = uint8_t(g->number + 1);
    // A player group makes no character. Its creature is an index into gCharacterInstances, and
    // that existing character is enlisted in the group.
    if (g->flags & kFightGroupSpawnPlayer) {
        if (!gCharacterInstances || g->creature >= uint32_t(gCharacterCount))
            return nullptr;
        CharacterInstance* c = &gCharacterInstances[g->creature];
        ReassignScript(c, g->scriptName);
        c->ai.spawnGroup = groupByte;
        if (groupByte <= kSpawnGroupCount)
            ++gSpawnGroupCounts[groupByte - 1];
        // Only a character that is not alive is moved to the locator; a living one keeps its
        // place. The safe and saved positions are overwritten as well, so neither still points to
        // where it was before.
        if (!IsAlive(c)) {
            Character_ResetPhysicsBody(c, 1);
            Character_SetPosition(c, p);
            std::memcpy(c->safePosition, p, sizeof c->safePosition);
            std::memcpy(c->savedPosition, p, sizeof c->savedPosition);
            c->yaw = Heading(at);
        }
        return c;
    }
    // Here the group byte goes to Character_Create, and this function leaves gSpawnGroupCounts
    // alone.
    CharacterInstance* c = Character_Create(g->creature, p, Heading(at), g->scriptName, nullptr, 0, nullptr,
                                            nullptr, 0.0f, groupByte);
    if (c)
        c->stateFlags &= ~kCharGroupBit27;
    return c;
}

void LocatorPosition(void* locator, float* out) { static_cast<AIConvexLocator*>(locator)->GetPosition(out); }

// Fills out in slot order and stops at max. Being alive is not asked, so a dying player who is
// still controlled is included.
int32_t ControlledPlayers(CharacterInstance** out, int32_t max)
{
    int32_t n = 0;
    for (CharacterInstance* p : PlayerSlots)
        if (p && (p->stateFlags & kCharPlayerControlled) && n < max)
            out[n++] = p;
    return n;
}

void ShowIcons(const FightGroupIcon* icons, int32_t count)
{
    int32_t ids[kFightGroupIconRow];
    uint8_t done[kFightGroupIconRow];
    float alphas[kFightGroupIconRow];
    // The local arrays hold one row, so icons beyond kFightGroupIconRow are left out.
    const int32_t n = count < kFightGroupIconRow ? count : kFightGroupIconRow;
    for (int32_t i = 0; i < n; ++i) {
        ids[i] = icons[i].character;
        done[i] = icons[i].done ? 1 : 0;
        alphas[i] = icons[i].alpha;
    }
    Panel_DrawIconRow(ids, done, alphas, n, 0, -1, 1.0f, kFightGroupIconRow / 2, 0.0f, 0);
}

// A player character (its place in the character list) whose type is
// unlocked, as the character collection says.
bool CharacterAvailable(uint16_t id)
{
    if (!gCharacterInstances || id >= uint32_t(gCharacterCount))
        return false;
    // The collection works on types, so the character's index is first turned into its typeId.
    return CharType_IsAvailable(gCharacterInstances[id].typeId, -1, 0) != 0;
}

} // namespace

// The functions from here on give the helpers above external linkage and add no checks, so each
// helper's preconditions hold for its caller too.
bool FightGroupLevel_Loaded() { return LevelLoaded(); }
uint16_t FightGroupLevel_CurrentArea() { return CurrentArea(); }
uint16_t FightGroupLevel_ResolveCharacter(const char* name, bool player) { return ResolveCharacter(name, player); }
void* FightGroupLevel_FindLocatorSet(const char* name) { return FindLocatorSet(name); }
uint32_t FightGroupLevel_LocatorCount(void* set) { return LocatorCount(set); }
void* FightGroupLevel_LocatorAt(void* set, uint32_t index) { return LocatorAt(set, index); }
uint16_t FightGroupLevel_FindAIArea(const char* name) { return FindAIArea(name); }
float* FightGroupLevel_Message(const char* name) { return Message(name); }
int32_t FightGroupLevel_ForEachMember(uint8_t groupByte, void (*fn)(CharacterInstance*, void*), void* context)
{
    return ForEachMember(groupByte, fn, context);
}
void FightGroupLevel_SetMemberGroup(CharacterInstance* c, uint8_t groupByte) { SetMemberGroup(c, groupByte); }
void FightGroupLevel_ReassignScript(CharacterInstance* c, const char* scriptName) { ReassignScript(c, scriptName); }
void FightGroupLevel_KillMember(CharacterInstance* c, int32_t killMode) { KillMember(c, killMode); }
bool FightGroupLevel_IsAlive(CharacterInstance* c) { return IsAlive(c); }
bool FightGroupLevel_PlayerInArea(uint16_t aiArea) { return PlayerInArea(aiArea); }
bool FightGroupLevel_LocatorIsFree(FightGroup* g, void* locator) { return LocatorIsFree(g, locator); }
CharacterInstance* FightGroupLevel_SpawnAt(FightGroup* g, void* locator) { return SpawnAt(g, locator); }
bool FightGroupLevel_CharacterAvailable(uint16_t id) { return CharacterAvailable(id); }
void FightGroupLevel_LocatorPosition(void* locator, float* out) { LocatorPosition(locator, out); }
int32_t FightGroupLevel_ControlledPlayers(CharacterInstance** out, int32_t max) { return ControlledPlayers(out, max); }
void FightGroupLevel_ShowIcons(const FightGroupIcon* icons, int32_t count) { ShowIcons(icons, count); }
