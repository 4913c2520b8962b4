// Script rows on pickups: whether one is switched on, switching one on or
// off, showing a named pickup or an uncollected group, and studs and
// torpedoes spilled at a character.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>

namespace {

// The rows look a pickup up by name in the current world and then change or test its shown state.
// The visibility action takes a name before an id: a name picks one pickup, an id walks the
// manager's list for a group. AnyWordHolds looks for text inside the words, so "FALSE" also counts
// as part of a longer word such as "visible=FALSE". The spill action has a separate path, which
// ends in Pickups_SpawnValue at a character's centre.
bool AnyWordHolds(char** words, int32_t count, const char* text)
{
    for (int32_t i = 0; i < count; ++i)
        if (words[i] && RyStrIStr(words[i], text))
            return true;
    return false;
}

// The three states change together, so a pickup hidden here is also inactive.
void Show(GizmoPickup* p, bool on)
{
    p->SetVisible(on ? 1 : 0);
    p->SetActive(on ? 1 : 0);
    p->SetState(kPickupAppeared, on);
}

} // namespace

float AICond_PickupBeenTurnedOn(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)setup;
    // Once shown the pickup stays "turned on", after it is collected or
    // switched off again.
    return AIGame_Truth(Pickups_HasAppeared(Pickups_FindByName(gCurrentWorld, word)) != 0);
}

int32_t AIAct_TurnOnPickup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    // The switch happens on the first call only; later calls report done at once.
    if (!first)
        return 1;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    Pickups_SetShown(Pickups_FindByName(gCurrentWorld, name), AIGame_FlowHasWord(words, count, "OFF") ? 0 : 1);
    return 1;
}

void FlowAct_SetPickupVisibility(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const bool on = !AnyWordHolds(words, count, "FALSE");
    if (const char* name = AIGame_FlowKeyValue(words, count, "name")) {
        if (GizmoPickup* p = Pickups_FindByName(gCurrentWorld, name))
            Show(p, on);
        // A given name settles the action: the id is not looked at, even when no pickup has that
        // name.
        return;
    }
    const char* id = AIGame_FlowKeyValue(words, count, "id");
    // Without an id the group is -1 and refused below, while 0 is a valid group. Text that is not
    // a number also reads as 0.
    const int32_t group = id ? std::atoi(id) : -1;
    GizmoPickupManager* m = Pickups_GetManager(gCurrentWorld);
    if (group < 0 || !m)
        return;
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        GizmoPickup* p = Pickup_InList(g);
        // Collected members are passed over, so showing a group does not bring back what was
        // taken.
        if (p->group == group && !p->Has(kPickupCollected))
            Show(p, on);
    }
}

int32_t AIAct_AddMiscPickups(RY_AIACT_ARGS)
{
    (void)instance, (void)first;
    const char* value = AIGame_FindKeyValue(words, count, "value=");
    const char* torpedoes = AIGame_FindKeyValue(words, count, "torpedo=");
    const int32_t v = value ? std::atoi(value) : 0;
    const int32_t t = torpedoes ? std::atoi(torpedoes) : 0;
    CharacterInstance* c = AIGame_OwnOrNamed(system, creature, words, count);
    if (!c || (v == 0 && t == 0))
        return 1;
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    // A negative value is cut to 0 first, because the cast to an unsigned type would turn -5 into
    // a huge amount.
    Pickups_SpawnValue(v > 0 ? static_cast<uint64_t>(v) : 0, 0, t, c->centre, kUp, -1, 1.0f, kPickupNoGround, nullptr,
                       0, 0);
    return 1;
}
