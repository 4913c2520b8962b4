// The script rows' spawn-group services, served by the fight-group manager.

#include "game/aiscript/AIGameFightGroups.h"
#include "game/levels/FightGroups.h"

namespace {

// SpawnGroup is only a handle type here: both casts keep the same address, so a pointer given to G
// must be one that S handed out, or null.
FightGroup* G(SpawnGroup* g) { return reinterpret_cast<FightGroup*>(g); }
SpawnGroup* S(FightGroup* g) { return reinterpret_cast<SpawnGroup*>(g); }

} // namespace

// The lambdas capture nothing and read gFightGroupManager when they are called, so they follow the
// global if it changes. The pause timer is the exception: its address is taken from m now, so a
// different manager needs this call again.
void FightGroups_InstallScriptServices(FightGroupManager* m)
{
    gFightGroupManager = m;
    AIGameSpawnGroupServices s;
    s.exists = [] { return int32_t(gFightGroupManager != nullptr); };
    s.parseWord = [](SpawnGroup* g, const char* word, int32_t mode) {
        return S(FightGroup_Command(gFightGroupManager, G(g), word, mode));
    };
    s.finish = [](SpawnGroup* g) { FightGroup_FinishDefinition(G(g)); };
    s.destroy = [](const char* name, int32_t mode) { FightGroupManager_Destroy(gFightGroupManager, name, mode); };
    s.destroyLevel = [](int32_t mode) { FightGroupManager_DestroyAll(gFightGroupManager, mode); };
    s.findByName = [](const char* name) { return S(FightGroup_FindByName(gFightGroupManager, name)); };
    // The number is the group byte, number + 1, and only an active group of the current area is
    // found.
    s.findBySet = [](int32_t set) { return S(FightGroup_FindByNumber(gFightGroupManager, set)); };
    s.setActive = [](SpawnGroup* g, int32_t on) { FightGroup_SetActive(G(g), on != 0); };
    s.nextExitLocator = [](SpawnGroup* g) { return FightGroup_NextExitLocator(G(g)); };
    s.setNextSet = [](int32_t n) { FightGroupManager_SetStartNumber(gFightGroupManager, n); };
    s.merge = [](SpawnGroup* into, SpawnGroup* from) { FightGroup_Merge(G(into), G(from)); };
    s.setOpponentTeams = [](SpawnGroup* a, SpawnGroup* b) {
        FightGroupManager_SetOpponentTeams(gFightGroupManager, G(a), G(b));
    };
    s.addOpponent = [](SpawnGroup* g, CharacterInstance* c) {
        FightGroupManager_AddOpponent(gFightGroupManager, G(g), c);
    };
    s.removeOpponent = [](CharacterInstance* c) { FightGroupManager_RemoveOpponent(gFightGroupManager, c); };
    s.cueAdd = [](CharacterInstance* c) { FightGroupManager_CueAdd(gFightGroupManager, c); };
    s.cueRemove = [](CharacterInstance* c) { FightGroupManager_CueRemove(gFightGroupManager, c); };
    s.pauseTimer = m ? &m->pauseTimer : nullptr;
    // Assigned in one go, so services installed earlier are replaced as a whole.
    gAIGameSpawnGroups = s;
}
