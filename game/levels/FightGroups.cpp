/*
 * Turns the words of fight group definitions into group records, and keeps those records together
 * with two opponent teams and a short cue of characters. Words go through FightGroup_Command one
 * at a time: GroupName selects or creates a group, later words fill it, and
 * FightGroup_FinishDefinition then resolves names and puts limits in order. Event lists are stored
 * as text and go back through the same command path when FightGroup_RunEvent fires them. Records
 * sit in an array inside the manager, so clearing the used flag frees one. Characters belong to a
 * group through a byte equal to its number + 1.
 */
#include "game/levels/FightGroups.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/characters/CharacterInstance.h"
#include "ry2api/rycore/rystring.h"

FightGroupManager* gFightGroupManager = nullptr;

namespace {

bool LevelLoaded() { return FightGroupLevel_Loaded(); }
uint16_t CurrentArea() { return FightGroupLevel_CurrentArea(); }

// The value of "Key=value" or "Key"; false when text is not that key.
bool MatchKey(const char* text, const char* key, const char** value)
{
    const size_t n = std::strlen(key);
    // The key must be followed by '=' or the end of the text, so KillAllWithParts does not match
    // KillAll. A bare key gives a null value, which differs from the empty string after "Key=".
    if (RyStrNICmp(text, key, n) != 0 || (text[n] != '=' && text[n] != '\0'))
        return false;
    *value = text[n] == '=' ? text + n + 1 : nullptr;
    return true;
}

// A bare key means on, and so does any value but FALSE: HUB=0 switches the flag on.
bool FlagValue(const char* value) { return !value || RyStrICmp(value, "FALSE") != 0; }
int32_t IntValue(const char* value) { return value ? std::atoi(value) : 0; }
float FloatValue(const char* value) { return value ? float(std::atof(value)) : 0.0f; }

void CopyName(char (&to)[kFightGroupNameLength + 1], const char* value)
{
    std::memset(to, 0, sizeof to);
    if (value)
        RyStrNCpy(to, value, int32_t(sizeof to));
}

void SetBit32(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
void SetBit8(uint8_t& word, uint8_t bit, bool on) { word = uint8_t(on ? (word | bit) : (word & ~bit)); }

uint16_t Resolve(const char* name, bool player)
{
    if (!name || !*name)
        return kFightGroupNone;
    return FightGroupLevel_ResolveCharacter(name, player);
}

// Puts a group back to idle while keeping its definition. A hub group keeps its kills, completion
// and active flag; any other starts from zero and inactive. Clearing the was-active flag makes a
// hub that is still on run OnActivate again in its next update.
void Rearm(FightGroup* g)
{
    g->pendingSpawns = 0;
    g->state = 0;
    g->enterIndex = g->exitIndex = 0;
    g->playerIndex = 0;
    g->spawnTimer = g->iconFade = g->iconFadeDuration = 0.0f;
    g->flags2 &= uint8_t(~kFightGroup2IconsRequested);
    g->aliveSnapshot = uint8_t(FightGroup_LiveMembers(uint8_t(g->number + 1)));
    g->flags &= ~kFightGroupWasActive;
    if (g->flags & kFightGroupHub) {
        // Members alive now are added again when the next wave is set up, which counts killed plus
        // living.
        g->spawned = g->killed;
    } else {
        g->flags &= ~(kFightGroupActive | kFightGroupWasActive);
        g->flags2 &= uint8_t(~kFightGroup2Complete);
        g->spawned = g->killed = 0;
    }
}

FightGroup* FindUsed(FightGroupManager* m, const char* name)
{
    if (!m || !name || !LevelLoaded())
        return nullptr;
    const uint16_t area = CurrentArea();
    for (FightGroup& g : m->groups)
        if ((g.flags & kFightGroupUsed) && g.area == area && RyStrICmp(g.name, name) == 0)
            return &g;
    return nullptr;
}

FightGroup* SelectGroup(FightGroupManager* m, FightGroup* current, const char* name, int32_t mode)
{
    if (current)
        FightGroup_FinishDefinition(current);
    // Cut to the stored length before the search; a longer name would otherwise not match its own
    // record, and each defining selection would take another slot.
    char cut[kFightGroupNameLength + 1];
    CopyName(cut, name);
    FightGroup* found = FindUsed(m, cut);
    if (!(mode & 1))
        return found;
    if (found) {
        // Rearm counts the living under the old number, so it comes before the new one is given.
        // Members still carrying the old byte stop counting toward the group once the number
        // differs.
        Rearm(found);
        found->number = m->nextNumber++;
        return found;
    }
    const uint16_t area = CurrentArea();
    for (FightGroup& g : m->groups) {
        // A slot held by another area can be taken over unless its group is a hub, which has to
        // outlast the change of area.
        const bool free = !(g.flags & kFightGroupUsed) || (g.area != area && !(g.flags & kFightGroupHub));
        if (!free)
            continue;
        g = FightGroup{};
        g.area = area;
        g.flags = kFightGroupUsed;
        g.number = m->nextNumber++;
        CopyName(g.name, cut);
        return &g;
    }
    return nullptr;
}

struct KillContext {
    int32_t mode;
};

void KillMembers(FightGroup* g, int32_t mode)
{
    KillContext k{mode};
    FightGroupLevel_ForEachMember(
        uint8_t(g->number + 1),
        [](CharacterInstance* c, void* p) { FightGroupLevel_KillMember(c, static_cast<KillContext*>(p)->mode); }, &k);
}

// Indexed by FightGroupEvent, so the order must follow the enum.
const char* const kEventKeys[kFightGroupEventCount] = {"OnActivate", "OnDeactivate", "OnKillEvent", "OnCounterEvent"};

struct NameField {
    const char* key;
    char (FightGroup::*field)[kFightGroupNameLength + 1];
};
const NameField kNameFields[] = {
    {"CreatureName", &FightGroup::creatureName},
    {"ScriptName", &FightGroup::scriptName},
    {"TakeOverObjScriptName", &FightGroup::takeOverScriptName},
    {"CoupledTakeOverScriptName", &FightGroup::coupledTakeOverScriptName},
    {"ActivateMsg", &FightGroup::activateMessage},
};
struct IdField {
    const char* key;
    uint16_t FightGroup::*field;
};
const IdField kIdFields[] = {
    {"TakeOverObj", &FightGroup::takeOverObject},
    {"CoupledObj", &FightGroup::coupledObject},
    {"CoupledTakeOverObj", &FightGroup::coupledTakeOverObject},
};
const IdField kCountFields[] = {
    {"KillTarget", &FightGroup::killTarget},
    {"KillEventCount", &FightGroup::killEventCount},
    {"MaxSpawn", &FightGroup::maxSpawn},
};
struct FlagField {
    const char* key;
    uint32_t bit;
};
const FlagField kFlagFields[] = {
    {"HUB", kFightGroupHub},
    {"SpawnPlayer", kFightGroupSpawnPlayer},
    {"InstantSpawn", kFightGroupInstantSpawn},
    {"SpawnOffScreen", kFightGroupSpawnOffScreen},
    {"OnSpawnSetOffScreen", kFightGroupOnSpawnSetOffScreen},
    {"SpawnCloseToPlayer", kFightGroupSpawnCloseToPlayer},
    {"CoupleToCreature", kFightGroupCoupleToCreature},
    {"DelaySpawn", kFightGroupDelaySpawn},
    {"Activate", kFightGroupActive},
};
// Kept apart from kFlagFields because switching an icon on also requests its fade-in.
const FlagField kIconFields[] = {
    {"DrawIcon", kFightGroupDrawIcon},
    {"DrawTakeOverIcon", kFightGroupDrawTakeOverIcon},
};
const FlagField kFlag2Fields[] = {
    {"CheckLocatorRadius", kFightGroup2CheckLocatorRadius},
    {"CheckLocatorHeight", kFightGroup2CheckLocatorHeight},
    {"AllowManagerPause", kFightGroup2AllowManagerPause},
    {"CompleteIfPurchased", kFightGroup2CompleteIfPurchased},
};

// Applies one word to the group and returns whether the key was known. Numbers are cast to the
// field's width, so MaxActive=256 becomes 0. Some words act at once instead of only setting a
// field: Reset, DecEventCounter, MergeInTo and the kill words.
bool DefinitionKey(FightGroupManager* m, FightGroup* g, const char* text)
{
    const char* v = nullptr;
    for (const NameField& f : kNameFields)
        if (MatchKey(text, f.key, &v))
            return CopyName(g->*f.field, v), true;
    for (const IdField& f : kIdFields)
        if (MatchKey(text, f.key, &v))
            return g->*f.field = Resolve(v, false), true;
    for (const IdField& f : kCountFields)
        if (MatchKey(text, f.key, &v))
            return g->*f.field = uint16_t(IntValue(v)), true;
    for (const FlagField& f : kFlagFields)
        if (MatchKey(text, f.key, &v))
            return SetBit32(g->flags, f.bit, FlagValue(v)), true;
    for (const FlagField& f : kFlag2Fields)
        if (MatchKey(text, f.key, &v))
            return SetBit8(g->flags2, uint8_t(f.bit), FlagValue(v)), true;
    if (MatchKey(text, "EnterLocSet", &v))
        return CopyName(g->enterLocatorSet, v), g->enterIndex = 0, true;
    if (MatchKey(text, "ExitLocSet", &v))
        return CopyName(g->exitLocatorSet, v), g->exitIndex = 0, true;
    if (MatchKey(text, "AreaName", &v)) {
        // A bare AreaName lifts the area condition, as kFightGroupNone counts as a player being
        // inside.
        g->aiArea = v ? FightGroupLevel_FindAIArea(v) : kFightGroupNone;
        return true;
    }
    if (MatchKey(text, "MaxActive", &v))
        return g->maxActive = uint8_t(IntValue(v)), true;
    for (const FlagField& f : kIconFields)
        if (MatchKey(text, f.key, &v)) {
            const bool on = FlagValue(v);
            SetBit32(g->flags, f.bit, on);
            if (on)
                g->flags2 |= kFightGroup2IconsRequested;
            return true;
        }
    if (MatchKey(text, "LastGenActiveCap", &v))
        return g->lastGenActiveCap = uint8_t(IntValue(v)), true;
    if (MatchKey(text, "CoupledLocIndex", &v))
        return g->coupledLocatorIndex = int16_t(IntValue(v)), true;
    if (MatchKey(text, "MinTime", &v))
        return g->minTime = FloatValue(v), true;
    if (MatchKey(text, "MaxTime", &v))
        return g->maxTime = FloatValue(v), true;
    // FadeIconsDeactivate=2 starts both values at 2, so the alpha falls from 1 to 0 over two
    // seconds and the group then goes inactive.
    if (MatchKey(text, "FadeIconsDeactivate", &v))
        return g->iconFade = g->iconFadeDuration = FloatValue(v), g->flags |= kFightGroupFadeIconsDeactivate, true;
    if (MatchKey(text, "FadeIcons", &v))
        return g->iconFade = g->iconFadeDuration = FloatValue(v), true;
    if (MatchKey(text, "Reset", &v))
        return Rearm(g), true;
    if (MatchKey(text, "EventCounter", &v))
        return g->eventCounter = uint8_t(IntValue(v)), true;
    if (MatchKey(text, "DecEventCounter", &v)) {
        // Fires only on the step from 1 to 0: EventCounter=3 needs three of these words, and
        // further ones do nothing.
        if (g->eventCounter > 0 && --g->eventCounter == 0 && g->hasEvent[kFightGroupOnCounterEvent])
            FightGroup_RunEvent(m, g, kFightGroupOnCounterEvent);
        return true;
    }
    if (MatchKey(text, "MergeInTo", &v)) {
        if (FightGroup* into = FindUsed(m, v))
            FightGroup_Merge(into, g);
        return true;
    }
    if (MatchKey(text, "KillAllWithParts", &v))
        return KillMembers(g, 2), true;
    if (MatchKey(text, "KillAll", &v))
        return KillMembers(g, 1), true;
    return false; // "Set" and unknown keys
}

} // namespace

FightGroupManager* FightGroupManager_Create()
{
    if (!gFightGroupManager)
        gFightGroupManager = new FightGroupManager;
    return gFightGroupManager;
}

namespace {
void ClearTeams(FightGroupManager* m)
{
    for (FightGroup* g : m->opponentGroups)
        if (g)
            g->flags &= ~kFightGroupOpponentTeam;
    std::memset(m->opponentGroups, 0, sizeof m->opponentGroups);
    std::memset(m->opponentKills, 0, sizeof m->opponentKills);
    std::memset(m->teams, 0, sizeof m->teams);
    std::memset(m->cue, 0, sizeof m->cue);
    m->cueCount = 0;
}
} // namespace

void FightGroupManager_Reset(FightGroupManager* m)
{
    if (!m)
        return;
    ClearTeams(m);
    for (FightGroup& g : m->groups)
        g = FightGroup{};
}

void FightGroupManager_ResetKeepHub(FightGroupManager* m)
{
    if (!m)
        return;
    ClearTeams(m);
    for (FightGroup& g : m->groups) {
        if ((g.flags & kFightGroupUsed) && (g.flags & kFightGroupHub))
            Rearm(&g);
        else
            g = FightGroup{};
    }
    // Holds FightGroupManager_Update back until the next FightGroup_Command clears the bit.
    m->paused |= 1;
}

// Handles one word and returns the group that the following words apply to. Mode bit 1 means
// defining, which lets GroupName create a group; bit 2 means event lists are stored. Events run
// with mode 0, so they can only select groups that exist.
FightGroup* FightGroup_Command(FightGroupManager* m, FightGroup* current, const char* text, int32_t mode)
{
    if (!m)
        return current;
    m->paused &= uint8_t(~1u);
    if (!text || !LevelLoaded())
        return current;
    const char* v = nullptr;
    if (MatchKey(text, "GroupName", &v))
        return SelectGroup(m, current, v ? v : "", mode);
    // Comes before the check for a current group, because an event list may set messages without
    // selecting one.
    if (MatchKey(text, "SetAIMessage", &v) || MatchKey(text, "ClearAIMessage", &v)) {
        if (float* msg = v ? FightGroupLevel_Message(v) : nullptr)
            *msg = (text[0] == 'S' || text[0] == 's') ? 1.0f : 0.0f;
        return current;
    }
    if (!current)
        return nullptr;
    if (mode & 2) {
        for (int32_t e = 0; e < kFightGroupEventCount; ++e)
            if (MatchKey(text, kEventKeys[e], &v)) {
                // A bare key removes the event. Otherwise everything after '=' is kept as text and
                // split into words only when the event runs.
                current->hasEvent[e] = v != nullptr;
                current->events[e] = v ? v : "";
                return current;
            }
    }
    // A hub already defined keeps its settings when its definition is read again; event lists are
    // handled above and can still be replaced.
    if ((mode & 1) && (current->flags & kFightGroupHub) && (current->flags & kFightGroupDefined))
        return current;
    DefinitionKey(m, current, text);
    return current;
}

// Runs the stored list word by word with no group selected at first, so words before a GroupName
// have no effect unless they set or clear a message.
void FightGroup_RunEvent(FightGroupManager* m, FightGroup* g, FightGroupEvent event)
{
    if (!m || !g || event < 0 || event >= kFightGroupEventCount || !g->hasEvent[event])
        return;
    const uint8_t bit = uint8_t(1u << event);
    // One bit per event stops a list that triggers its own event from recursing; a different event
    // of the same group may still run inside it.
    if (g->runningEvents & bit)
        return;
    g->runningEvents |= bit;
    // A copy: the words may re-select this group and rewrite its lists.
    const std::string text = g->events[event];
    FightGroup* current = nullptr;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end > i) {
            const std::string word = text.substr(i, std::min<size_t>(end - i, kFightGroupWordLength));
            current = FightGroup_Command(m, current, word.c_str(), 0);
        }
        i = end;
    }
    if (current)
        FightGroup_FinishDefinition(current);
    g->runningEvents &= uint8_t(~bit);
}

// Turns the names into ids and pointers and brings the limits into order. It also runs at the end
// of an event list that selected the group, so a repeat must not restart anything by itself.
void FightGroup_FinishDefinition(FightGroup* g)
{
    if (!g)
        return;
    // Done here and not when the name is read, because SpawnPlayer may follow CreatureName and
    // decides the lookup.
    g->creature = Resolve(g->creatureName, (g->flags & kFightGroupSpawnPlayer) != 0);
    auto set = [](const char* name) {
        return *name ? FightGroupLevel_FindLocatorSet(name) : nullptr;
    };
    g->enterSet = set(g->enterLocatorSet);
    g->exitSet = set(g->exitLocatorSet);
    g->activateMsg =
        g->activateMessage[0] ? FightGroupLevel_Message(g->activateMessage) : nullptr;
    if (g->flags & kFightGroupSpawnPlayer)
        g->maxActive = 1;
    if (g->minTime < 0.0f)
        g->minTime = 0.0f;
    // MinTime=5 with MaxTime=2 gives 5 for both, so the random delay gets no negative range.
    if (g->maxTime < g->minTime)
        g->maxTime = g->minTime;
    // With MaxSpawn=4 a KillTarget of 10 could not be reached by spawning, so it becomes 4.
    if (g->maxSpawn && g->maxSpawn < g->killTarget)
        g->killTarget = g->maxSpawn;
    if (g->flags & kFightGroupDrawTakeOverIcon)
        g->flags &= ~kFightGroupDrawIcon;
    if (g->flags2 & kFightGroup2IconsRequested) {
        if (g->flags & (kFightGroupDrawIcon | kFightGroupDrawTakeOverIcon)) {
            g->iconFadeDuration = 0.0f;
            g->iconFade = 1.0f;
        }
        // Cleared so that finishing again does not restart the fade-in.
        g->flags2 &= uint8_t(~kFightGroup2IconsRequested);
    }
    g->flags |= kFightGroupDefined;
}

FightGroup* FightGroup_FindByName(FightGroupManager* m, const char* name) { return FindUsed(m, name); }

// groupByte is number + 1, so byte 1 finds number 0, and zero or below means no group. Unlike the
// search by name, this one needs the group to be active.
FightGroup* FightGroup_FindByNumber(FightGroupManager* m, int32_t groupByte)
{
    if (!m || groupByte <= 0 || !LevelLoaded())
        return nullptr;
    const uint16_t area = CurrentArea();
    for (FightGroup& g : m->groups)
        if ((g.flags & (kFightGroupUsed | kFightGroupActive)) == (kFightGroupUsed | kFightGroupActive) &&
            g.area == area && g.number + 1 == groupByte)
            return &g;
    return nullptr;
}

// Only changes the flag; the events run when the group's next update sees the difference.
void FightGroup_SetActive(FightGroup* g, bool on)
{
    if (g)
        SetBit32(g->flags, kFightGroupActive, on);
}

// n is the group byte wanted for the next group: 5 stores number 4, whose members carry byte 5.
// Zero and below behave like 1.
void FightGroupManager_SetStartNumber(FightGroupManager* m, int32_t n)
{
    if (m)
        m->nextNumber = uint8_t(n > 0 ? n - 1 : 0);
}

int32_t FightGroup_LiveMembers(uint8_t groupByte)
{
    return FightGroupLevel_ForEachMember(groupByte, [](CharacterInstance*, void*) {}, nullptr);
}

// Moves the living members over and frees the source. Raising spawned with each one keeps the
// target's kills: 3 spawned and 2 alive is 1 kill, and after taking 2 more it is 5 and 4, still 1.
void FightGroup_Merge(FightGroup* target, FightGroup* source)
{
    if (!target || !source || target == source)
        return;
    struct Ctx {
        FightGroup* target;
    } ctx{target};
    FightGroupLevel_ForEachMember(
        uint8_t(source->number + 1),
        [](CharacterInstance* c, void* p) {
            FightGroup* t = static_cast<Ctx*>(p)->target;
            FightGroupLevel_SetMemberGroup(c, uint8_t(t->number + 1));
            FightGroupLevel_ReassignScript(c, t->scriptName);
            ++t->spawned;
        },
        &ctx);
    source->flags &= ~kFightGroupUsed;
}

// A kill mode of 0 or below drops the group and leaves its members alive.
void FightGroupManager_Destroy(FightGroupManager* m, const char* name, int32_t killMode)
{
    if (FightGroup* g = FindUsed(m, name)) {
        if (killMode > 0)
            KillMembers(g, killMode);
        g->flags &= ~kFightGroupUsed;
    }
}

void FightGroupManager_DestroyAll(FightGroupManager* m, int32_t killMode)
{
    if (!m || !LevelLoaded())
        return;
    const uint16_t area = CurrentArea();
    for (FightGroup& g : m->groups)
        if ((g.flags & kFightGroupUsed) && g.area == area) {
            if (killMode > 0)
                KillMembers(&g, killMode);
            g.flags &= ~kFightGroupUsed;
        }
}

// Old flags are cleared before new ones are set, since a group may belong to both pairings.
// Passing null for either side ends the pairing, as adding opponents needs both.
void FightGroupManager_SetOpponentTeams(FightGroupManager* m, FightGroup* a, FightGroup* b)
{
    if (!m)
        return;
    for (FightGroup* g : m->opponentGroups)
        if (g)
            g->flags &= ~kFightGroupOpponentTeam;
    m->opponentGroups[0] = a;
    m->opponentGroups[1] = b;
    for (int32_t s = 0; s < 2; ++s)
        if (FightGroup* g = m->opponentGroups[s]) {
            g->flags |= kFightGroupOpponentTeam;
            // Kills made before the pairing are the base, so they do not start the search for dead
            // team members.
            m->opponentKills[s] = g->killed;
        }
}

namespace {
void Link(CharacterInstance* c, CharacterInstance* opponent)
{
    c->fightOpponent = opponent;
}
} // namespace

// Slot i of one team faces slot i of the other. A slot where an opponent already waits is
// preferred; otherwise the first empty pair is taken, and with none left the character stays
// unpaired.
void FightGroupManager_AddOpponent(FightGroupManager* m, FightGroup* g, CharacterInstance* c)
{
    if (!m || !g || !c || !m->opponentGroups[0] || !m->opponentGroups[1])
        return;
    if (c->fightOpponent)
        FightGroupManager_RemoveOpponent(m, c);
    const int32_t side = g == m->opponentGroups[0] ? 0 : g == m->opponentGroups[1] ? 1 : -1;
    if (side < 0)
        return;
    CharacterInstance** mine = m->teams[side];
    CharacterInstance** theirs = m->teams[1 - side];
    for (int32_t i = 0; i < 16; ++i)
        if (!mine[i] && theirs[i]) {
            mine[i] = c;
            Link(c, theirs[i]);
            Link(theirs[i], c);
            return;
        }
    for (int32_t i = 0; i < 16; ++i)
        if (!mine[i] && !theirs[i]) {
            mine[i] = c;
            return;
        }
}

// The side is found through the character's group byte, so call this before that byte changes.
void FightGroupManager_RemoveOpponent(FightGroupManager* m, CharacterInstance* c)
{
    if (!m || !c)
        return;
    for (int32_t side = 0; side < 2; ++side) {
        FightGroup* g = m->opponentGroups[side];
        if (!g || c->ai.spawnGroup != g->number + 1)
            continue;
        for (int32_t i = 0; i < 16; ++i)
            if (m->teams[side][i] == c) {
                m->teams[side][i] = nullptr;
                if (CharacterInstance* other = m->teams[1 - side][i])
                    Link(other, nullptr);
                Link(c, nullptr);
                return;
            }
    }
}

// Holds at most 8 characters, each once; an add to a full cue is dropped.
void FightGroupManager_CueAdd(FightGroupManager* m, CharacterInstance* c)
{
    if (!m || !c || m->cueCount >= 8)
        return;
    for (uint32_t i = 0; i < m->cueCount; ++i)
        if (m->cue[i] == c)
            return;
    m->cue[m->cueCount++] = c;
}

void FightGroupManager_CueRemove(FightGroupManager* m, CharacterInstance* c)
{
    if (!m || !c)
        return;
    for (uint32_t i = 0; i < m->cueCount; ++i)
        if (m->cue[i] == c) {
            // Shifts the later ones down to keep the order, because SpawnGroups_FrontOfQueue takes
            // entry 0.
            for (uint32_t j = i; j + 1 < m->cueCount; ++j)
                m->cue[j] = m->cue[j + 1];
            m->cue[--m->cueCount] = nullptr;
            return;
        }
}

// Goes round the exit set in turn without asking whether a locator is free.
void* FightGroup_NextExitLocator(FightGroup* g)
{
    if (!g || !g->exitSet || !LevelLoaded())
        return nullptr;
    const uint32_t count = FightGroupLevel_LocatorCount(g->exitSet);
    if (count == 0)
        return nullptr;
    if (g->exitIndex >= count)
        g->exitIndex = 0;
    void* at = FightGroupLevel_LocatorAt(g->exitSet, g->exitIndex);
    if (++g->exitIndex >= count)
        g->exitIndex = 0;
    return at;
}

FightGroup* SpawnGroups_FindBySet(int32_t set) { return FightGroup_FindByNumber(gFightGroupManager, set); }

FightGroup* SpawnGroups_FindByName(const char* name) { return FightGroup_FindByName(gFightGroupManager, name); }

CharacterInstance* SpawnGroups_FrontOfQueue()
{
    return gFightGroupManager && gFightGroupManager->cueCount ? gFightGroupManager->cue[0] : nullptr;
}
