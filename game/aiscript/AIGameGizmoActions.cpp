// Script actions that switch and show gizmos, by name or the caller's own;
// security-door hacks, plugs, gizmo poses, flock antinodes and part switches.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoAngles.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hub/HubState.h"
#include "game/items/ItemTypes.h"
#include "game/levels/Flocks.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using aigame::After;
using aigame::Holds;
using aigame::Whole;

namespace {

// "name=" (any type) or "my_gizmo"; *on is false with a whole "FALSE".
GizmoHandle NamedOrMine(AICreature* creature, char** words, int32_t count, bool* on)
{
    // The words are taken in order and the last one that names a gizmo wins. Type -1 searches all
    // types, and at + 5 skips the key, so "name=vault" looks for "vault".
    GizmoHandle g = nullptr;
    *on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (RyStrICmp(w, "FALSE") == 0) {
            *on = false;
        } else if (RyStrICmp(w, "my_gizmo") == 0) {
            // Without a character, "my_gizmo" leaves the result of the earlier words.
            if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
                g = c->myGizmo;
        } else if (const char* at = RyStrIStr(w, "name=")) {
            g = GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, at + 5);
        }
    }
    return g;
}

} // namespace

// Acts on the first call and reports itself finished in any case, so a script does not hang on a
// gizmo that isn't there.
int32_t AIAct_GizmoActivate(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    bool on = true;
    if (first)
        if (GizmoHandle g = NamedOrMine(creature, words, count, &on))
            Gizmo_SetActive(gCurrentWorld, g, on ? 1 : 0);
    return 1;
}

int32_t AIAct_GizmoSetVisibility(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    bool on = true;
    if (first)
        if (GizmoHandle g = NamedOrMine(creature, words, count, &on))
            Gizmo_SetVisible(gCurrentWorld, g, on ? 1 : 0);
    return 1;
}

// ---- security doors, plugs, poses, antinodes and part switches ------------

namespace {

// Holds 0 or 1 per switch, written by AIAct_PartSwitch and read through AIGame_PartSwitch. Entry 0
// is unused, because 0 is also what a missing number turns into.
int32_t gPartSwitches[kAIGamePartSwitches] = {};

// Takes a null name, so callers can pass on the result of a key search unchecked. Type -1 matches
// any type.
GizmoHandle GizmoOfType(int32_t type, const char* name)
{
    return name && gCurrentWorld ? GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), type, name) : nullptr;
}

bool HasWhole(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Whole(words[i], word))
            return true;
    return false;
}

// The looser partner of HasWhole, matching with Holds; AIAct_PartSwitch reads its FALSE this way,
// while the door and antinode rows want the whole word.
bool Contains(char** words, int32_t count, const char* word)
{
    for (int32_t i = 0; words && i < count; ++i)
        if (Holds(words[i], word))
            return true;
    return false;
}

} // namespace

// Numbers outside the table read as off, so callers need no range check.
int32_t AIGame_PartSwitch(int32_t n) { return n > 0 && n < kAIGamePartSwitches ? gPartSwitches[n] : 0; }

int32_t AIAct_SecDoorButtonHack(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    // A negative type id leaves no type to search. It must be ruled out here, because -1 would
    // match gizmos of any type and the cast below expects a door.
    if (!first || GizmoSecurityDoor_TypeId < 0)
        return 1;
    auto* door = static_cast<GizmoSecurityDoor*>(
        Gizmo_AsBase(GizmoOfType(GizmoSecurityDoor_TypeId, AIGame_FindKeyValue(words, count, "name="))));
    if (door)
        door->doorFlags = HasWhole(words, count, "FALSE") ? door->doorFlags & ~kSecDoorButtonHack
                                                          : door->doorFlags | kSecDoorButtonHack;
    return 1;
}

int32_t AIAct_PlugPlug(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first || gGizmoPlugType < 0)
        return 1;
    auto* plug = static_cast<GizmoPlug*>(
        Gizmo_AsBase(GizmoOfType(gGizmoPlugType, AIGame_FindKeyValue(words, count, "name="))));
    const char* typeName = AIGame_FindKeyValue(words, count, "itemtype=");
    ItemType* type = typeName ? ItemType_FindByName(gCurrentWorld, typeName) : nullptr;
    const char* id = nullptr;
    // Takes the first "plugid" word with something behind it, and at + 1 skips the separator:
    // "plugid=3" gives "3".
    for (int32_t i = 0; words && i < count && !id; ++i)
        if (const char* at = After(words[i], "plugid"))
            id = *at ? at + 1 : nullptr;
    // A missing number becomes 0 and fails the range check below. Socket 3 becomes the bit 1 << 2,
    // or 0x4.
    const int32_t n = id ? AIGame_ToInt(AIScript_WordValue(instance, id)) : 0;
    // Sockets 1 to 16 of the plug's 16-bit mask.
    if (plug && type && n >= 1 && n <= 16)
        GizmoPlug_Plug(plug, nullptr, uint16_t(1u << (n - 1)), nullptr, type, 0);
    return 1;
}

int32_t AIAct_SnapGizmoToCharacterPOI(RY_AIACT_ARGS)
{
    (void)creature;
    if (!first)
        return 1;
    GizmoBase* g = Gizmo_AsBase(GizmoOfType(-1, AIGame_FindKeyValue(words, count, "GizmoName=")));
    const char* who = AIGame_FindKeyValue(words, count, "character=");
    CharacterInstance* c = who ? GameHook_Call(system, who) : nullptr;
    const char* index = AIGame_FindKeyValue(words, count, "POIIndex=");
    const int32_t n = index ? AIGame_ToInt(AIScript_WordValue(instance, index)) : 0;
    // Usable locators are 1 to 15; a missing POIIndex counts as 0 and is refused with the rest. An
    // inactive gizmo is left alone.
    if (!g || !(g->flags & kGizmoActive) || !c || n <= 0 || n >= 16)
        return 1;
    float m[16];
    std::memcpy(m, c->typeBlock.locators[n], sizeof m);
    const float at[3] = {m[12], m[13], m[14]};
    uint16_t ax = 0, ay = 0, az = 0;
    // The gizmo takes its turn as three 16-bit angles, so they are worked out from the locator's
    // matrix; the position comes from elements 12 to 14.
    Gizmo_AnglesFromMatrix(m, &ax, &ay, &az);
    g->SetAngleX(ax);
    g->SetAngleY(ay);
    g->SetAngleZ(az);
    g->SetPosition(at);
    // Called after the angles and the position are set, so the gizmo reacts to the finished pose
    // and not to a half-changed one.
    g->PlacementChanged(1);
    return 1;
}

// Unlike the door and plug rows, this one doesn't look at first and sets the state on any call.
int32_t AIAct_SetFlockAntinodeActive(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    if (FlockAntinode* node = name ? FlockAntinode_FindByName(name) : nullptr)
        FlockAntinode_SetActive(node, HasWhole(words, count, "FALSE") ? 0 : 1);
    return 1;
}

int32_t AIAct_PartSwitch(RY_AIACT_ARGS)
{
    (void)system, (void)creature, (void)first;
    const char* num = AIGame_FindKeyValue(words, count, "Num=");
    const int32_t n = num ? AIGame_ToInt(AIScript_WordValue(instance, num)) : 0;
    if (n <= 0 || n >= kAIGamePartSwitches)
        return 1;
    gPartSwitches[n] = Contains(words, count, "FALSE") ? 0 : 1;
    // The hub gets the same value, so its parts and AIGame_PartSwitch agree.
    HubParts_SetSwitch(&gHub, n, gPartSwitches[n]);
    return 1;
}
