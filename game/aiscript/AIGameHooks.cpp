// The game hooks the AI system calls, and the registration that installs them.

#include "game/aiscript/AIGameHooks.h"

#include "game/actions/ActionTypes.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIPathSources.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/LinkTraversal.h"
#include "game/characters/CharacterServices.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/items/ItemTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameFlow.h"
#include "game/gizmos/GizmoSys.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/app/KuboGame.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "physics/Entity.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// While this is null, LevelCharCount gives 0, so the level slot look-ups find no types.
const AIGameLevelCharEntry* gLevelCharacterList = nullptr;
AIGameExtraCharList gExtraCharacterList = {nullptr, 0};
// Room for three names and a closing null. ExcludedType stops at the first null, so the last entry
// must stay null and a gap would hide the names after it.
const char* gExcludedTypeNames[4] = {nullptr, nullptr, nullptr, nullptr};
// A spawner's name is its creature spawner's in the level's AI data.
const char* AIGame_SpawnerName(AISystem* system, uint8_t slot)
{
    // Both a missing system and a slot without a creature end as a null name.
    const AIConvexCreature* a = system ? AILevelData_GetCreature(system->levelData, slot) : nullptr;
    return a ? a->editorName : nullptr;
}
const char* (*gAIGameItemNameHook)(int32_t typeId, int32_t k) = nullptr;
int32_t (*gAIGameItemIndexHook)(int32_t typeId, const char* name) = nullptr;

namespace {

constexpr uint32_t kKindUntargetable = 1u << 19;
constexpr uint32_t kKindCannotBigJump = 1u << 21;
constexpr uint32_t kKindNoOffpathTeleport = 1u << 22;
constexpr uint32_t kFlagADontMove = 1u << 7;
// One past the last level slot: the list holds at most 64 entries, numbered 0 to 63, so this
// answer cannot be mistaken for one of them.
constexpr int32_t kEveryone = 64;

// Compares without regard to case. A null on either side is unequal, even to another null, so
// callers may pass names that are not set.
bool Equal(const char* a, const char* b) { return a && b && RyStrICmp(a, b) == 0; }

int16_t ActionId(const CharacterInstance* c) { return c->typeBlock.action.id; }

bool Alive(const CharacterInstance* c) { return CharAI_Alive(*c); }

// The range check for type ids. An id below 0 or at gCharListCount and above gives null, which the
// type look-ups below turn into their own "nothing" answer.
const CharListEntry* TypeEntry(int32_t typeId)
{
    return typeId >= 0 && typeId < gCharListCount ? &gCharList[typeId] : nullptr;
}

const CharacterParams* TypeParams(int32_t typeId)
{
    const CharListEntry* e = TypeEntry(typeId);
    return e ? e->params : nullptr;
}

uint32_t KindFlags(const CharacterInstance* c) { return CharAI_KindFlags(*c); }

// An id without an entry in gCharList is not excluded. Callers rely on this: a true answer means
// that TypeEntry gives an entry for the id.
bool ExcludedType(int32_t typeId)
{
    const CharListEntry* e = TypeEntry(typeId);
    if (!e)
        return false;
    for (const char* const* n = gExcludedTypeNames; *n; ++n)
        if (Equal(*n, e->name))
            return true;
    return false;
}

// The level character list's entries, at most 64, up to the end mark.
int32_t LevelCharCount()
{
    int32_t n = 0;
    // typeId is signed, so the end mark 0xFFFF is held as -1. Without the cast it would be
    // compared as -1 with 65535, and the loop would run past the mark.
    while (gLevelCharacterList && n < kAIGameLevelChars && uint16_t(gLevelCharacterList[n].typeId) != 0xFFFF)
        ++n;
    return n;
}

// Puts the character straight there (types that cannot big-jump) or walks it there.
void PutOrMove(CharacterInstance* c, const float* position)
{
    if (KindFlags(c) & kKindCannotBigJump) {
        // The previous position is set along with the current one, and the velocity is cleared, so
        // that the jump does not read as movement from the old place.
        std::memcpy(c->previousPosition, position, sizeof c->previousPosition);
        std::memcpy(c->position, position, sizeof c->position);
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        Character_ResetIdle(c);
        c->stillTime = 0.0f;
    } else {
        float to[3] = {position[0], position[1], position[2]};
        Character_StartMoveTo(c, to, 0, 0.5f, 1.0f, 0, 0);
    }
}

// The single result that AIGame_ParseGizmoArgs hands out. The next successful parse overwrites it,
// so a caller must copy it before parsing again.
AIGameGizmoOutput gParsedOutput;

// Gives the address of the character's AI pointer, not the pointer itself. It is null just when
// the name finds no character; the pointer it leads to may still be null.
AICreatureAI** FindCharacterRecord(AISystem* system, const char* name)
{
    CharacterInstance* c = AIGame_FindCharacterByName(system, name);
    return c ? &c->ai.creature.ai : nullptr;
}

} // namespace

float AIGame_GetCharacterHeight(const CharacterInstance* c)
{
    if (!c || !c->entry)
        return 0.0f;
    // A bottom below zero adds to the height, one above zero takes nothing off. Top 1.8 with
    // bottom -0.2 gives 2.0; top 1.8 with bottom 0.3 stays 1.8.
    return std::max(c->entry->top, c->entry->top - c->entry->bottom);
}

// Busy means standing in a flagged zone or playing the float action; either one is enough.
int32_t AIGame_IsCharacterBusy(const CharacterInstance* c)
{
    if (!c)
        return 0;
    if (Character_InFlaggedZone(c))
        return 1;
    return FixedAction_Is(ActionId(c), gFixedActions.floatAction) ? 1 : 0;
}

int32_t AIGame_TestStateBit20(const CharacterInstance* c) { return c ? Character_TestStateBit20(c) : 0; }

int32_t AIGame_IsDeactivated(const CharacterInstance* c)
{
    return c && FixedAction_Is(ActionId(c), gFixedActions.deactivated) ? 1 : 0;
}

int32_t AIGame_GetHeadPoint(const CharacterInstance* c, float* out)
{
    if (!c || !out)
        return 0;
    // Copies the whole of topPoint, so the caller's buffer must be at least that large. On a null
    // argument nothing is written and the answer is 0.
    std::memcpy(out, c->topPoint, sizeof c->topPoint);
    return 1;
}

// Asks the gizmo at the time of the call. The reference holds just the gizmo and an index, so a
// change in the output shows at the next call.
uint32_t AIGame_GetGizmoOutputValue(const AIGameGizmoOutput* ref)
{
    return ref && ref->gizmo ? Gizmo_GetOutput(ref->gizmo, ref->output, 1) : 0;
}

CharacterInstance* AIGame_GetRiddenController(const CharacterInstance* c)
{
    return c ? c->typeBlock.controller : nullptr;
}

void AIGame_StopAction(CharacterInstance* c)
{
    // A character in the air, deactivated or the victim of a special move keeps its action; for
    // these the call does nothing.
    if (!c || !c->onGround || FixedAction_Is(ActionId(c), gFixedActions.deactivated) ||
        FixedAction_Is(ActionId(c), gFixedActions.specialMoveVictim))
        return;
    Character_StartModeAction(c, 0, -1);
}

// Any one of three sources is enough: the character's own state bits, a flag on its current
// action, or the don't-move flag of its type. The first two can change during play, the last
// belongs to the type's parameters.
int32_t AIGame_IsUnmovable(const CharacterInstance* c)
{
    if (!c)
        return 0;
    if ((c->stateFlags & 0x4) || (c->sched & 0x80))
        return 1;
    if (const ActionType* a = Character_ActionType(c); a && (a->flags2 & 0x100))
        return 1;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordA] & kFlagADontMove) ? 1 : 0;
}

// A null character gives 0, the same answer as a set bit, so 0 alone does not show that the bit is
// set.
int32_t AIGame_IsBit29Clear(const CharacterInstance* c) { return c && !(c->pendingActionFlags & (1u << 29)) ? 1 : 0; }

// Turns a condition's words into a gizmo and an output index. The gizmo is looked for over all
// words first, so "gizmo_output=4" may stand before "gizmo=door". Null means another kind, no
// words or no such gizmo, and then the result of the last good parse is left untouched.
AIGameGizmoOutput* AIGame_ParseGizmoArgs(const char* kind, char** words, int32_t count)
{
    if (!Equal(kind, "Gizmo") || !words || count <= 0)
        return nullptr;
    const char* name = AIGame_FindKeyValue(words, count, "gizmo=");
    // Only the word's text counts, cut to the script word length.
    char bounded[kAIGameWordMax + 1];
    std::snprintf(bounded, sizeof bounded, "%s", name ? name : "");
    // A bare "gizmo=" leaves the text empty, and the search is skipped instead of looking for a
    // gizmo with an empty name.
    GizmoHead* gizmo = bounded[0] ? Game_FindNamedObject(nullptr, bounded, nullptr) : nullptr;
    if (!gizmo)
        return nullptr;
    int32_t output = 0;
    // Words are taken one by one so that the last output word wins: "gizmo_output=2" then
    // "gizmo_active" gives 10, the other way round gives 2. With neither word the output stays 0.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "gizmo_output=")) {
            const long n = std::strtol(v, nullptr, 10); // nothing after the sign: 0
            // Held to 0-10: 15 becomes 10 and -3 becomes 0. A number too large for long is cut to
            // the limit of long by strtol and so ends as 10 or 0 too.
            output = n < 0 ? 0 : n > 10 ? 10 : int32_t(n);
        } else if (AIGame_FindKeyValue(&words[i], 1, "gizmo_active")) {
            output = 10;
        }
    }
    gParsedOutput = {gizmo, output};
    return &gParsedOutput;
}

// The builder's terrain per grid cell is not given: every cell reads as plain ground.
int32_t AIGame_GetBuilderTerrain(float, float, int32_t*) { return 4; }

// The slot is the plain index in the level list, and the first entry with the name wins.
// "Everyone" is tested before the list, so it gives 64 even when no list is set.
int32_t AIGame_FindLevelSlotByName(const char* name)
{
    if (Equal(name, "Everyone"))
        return kEveryone;
    if (!name)
        return -1;
    const int32_t n = LevelCharCount();
    for (int32_t i = 0; i < n; ++i)
        if (const CharListEntry* e = TypeEntry(gLevelCharacterList[i].typeId); e && Equal(e->name, name))
            return i;
    return -1;
}

// Slots count the extra list first, then just the excluded types in level-list order. With two
// extras and a level list of type1, type2, type3, of which type2 and type3 are excluded, type2 is
// slot 2, type3 is slot 3 and type1 gives -1. AIGame_GetSlotName walks the same numbering
// backwards, so the two must change together.
int32_t AIGame_FindCharacterSlotByName(const char* name)
{
    if (Equal(name, "Everyone"))
        return kEveryone;
    if (!name)
        return -1;
    // With a count but no entries nothing matches here, yet the excluded types still start after
    // that count.
    for (int32_t i = 0; i < gExtraCharacterList.count; ++i)
        if (gExtraCharacterList.entries && Equal(gExtraCharacterList.entries[i].name, name))
            return i;
    const int32_t n = LevelCharCount();
    for (int32_t i = 0, rank = 0; i < n; ++i) {
        const int32_t id = gLevelCharacterList[i].typeId;
        if (!ExcludedType(id))
            continue;
        // The entry cannot be null here, because ExcludedType has just matched its name.
        if (Equal(TypeEntry(id)->name, name))
            return gExtraCharacterList.count + rank;
        ++rank;
    }
    return -1;
}

// The way back from AIGame_FindLevelSlotByName. The "Everyone" slot 64 has no name here, since
// LevelCharCount is at most 64.
const char* AIGame_GetSlotTypeName(int32_t slot)
{
    if (slot == 255 || slot < 0 || slot >= LevelCharCount())
        return nullptr;
    const CharListEntry* e = TypeEntry(gLevelCharacterList[slot].typeId);
    return e ? e->name : nullptr;
}

const char* AIGame_GetSlotName(int32_t slot)
{
    if (slot == 255 || slot < 0)
        return nullptr;
    if (slot < gExtraCharacterList.count)
        return gExtraCharacterList.entries ? gExtraCharacterList.entries[slot].name : nullptr;
    const int32_t n = LevelCharCount();
    // The rank starts at the extra count, so the first excluded type answers to the slot right
    // after the extras.
    for (int32_t i = 0, rank = gExtraCharacterList.count; i < n; ++i) {
        const int32_t id = gLevelCharacterList[i].typeId;
        if (!ExcludedType(id))
            continue;
        // The rank is compared before it goes up. Types that are not excluded were skipped above
        // and use up no number.
        if (rank++ == slot)
            return TypeEntry(id)->name;
    }
    return nullptr;
}

// The slot is an index in the level list itself, the numbering of AIGame_FindLevelSlotByName; the
// extra list does not shift it.
int32_t AIGame_GetSlotTypeId(int32_t slot)
{
    if (slot < 0 || slot >= LevelCharCount())
        return -1;
    return gLevelCharacterList[slot].typeId;
}

// A null name ends the loop before its first step and gives -1. Of two types with the same name
// the lower id wins.
int32_t AIGame_FindTypeIdByName(const char* name)
{
    for (int32_t i = 0; name && i < gCharListCount; ++i)
        if (Equal(gCharList[i].name, name))
            return i;
    return -1;
}

const char* AIGame_GetTypeName(int32_t typeId)
{
    const CharListEntry* e = TypeEntry(typeId);
    return e ? e->name : nullptr;
}

void* AIGame_GetCharDefOfType(int32_t typeId)
{
    // The range is checked first, so Character_LoadedRecord is not asked about an id outside the
    // list. A type with no loaded record gives null.
    CharRecord* r = TypeEntry(typeId) ? Character_LoadedRecord(typeId) : nullptr;
    return r ? r->definition : nullptr;
}

// The distance for one frame, not a raw speed: a run speed of 3 at a frame time of 0.02 gives
// 0.06. Without an AI block, an entry or parameters, or in another move mode, it is 0.
float AIGame_GetMoveSpeed(const CharacterInstance* c)
{
    const CharacterParams* p = c && c->aiBlock && c->entry ? c->entry->params : nullptr;
    if (!p)
        return 0.0f;
    switch (c->aiBlock->moveMode) {
    case 0: return p->runSpeed * Game_FrameTime;
    case 1: return p->walkSpeed * Game_FrameTime;
    case 2: return p->tiptoeSpeed * Game_FrameTime;
    default: return 0.0f;
    }
}

// Like the other three awareness look-ups below, this gives 0 for a type without parameters, so 0
// can also mean an unknown type.
float AIGame_GetTypeViewRange(int32_t typeId)
{
    const CharacterParams* p = TypeParams(typeId);
    return p ? float(p->viewRange) : 0.0f;
}

float AIGame_GetTypeHearDistance(int32_t typeId)
{
    const CharacterParams* p = TypeParams(typeId);
    return p ? float(p->hearDistance) : 0.0f;
}

float AIGame_GetTypeAwarenessTop(int32_t typeId)
{
    const CharacterParams* p = TypeParams(typeId);
    return p ? p->maxViewHeight : 0.0f;
}

float AIGame_GetTypeAwarenessBottom(int32_t typeId)
{
    const CharacterParams* p = TypeParams(typeId);
    return p ? p->minViewHeight : 0.0f;
}

// Writes the word's place in kModes, which must match the cases of AIGame_GetMoveSpeed: 0 run, 1
// walk, 2 tiptoe. On an unknown or null word the answer is 0 and out keeps its value.
int32_t AIGame_ParseMoveMode(const char* text, uint8_t* out)
{
    static const char* const kModes[] = {"RUN", "WALK", "TIPTOE"};
    for (uint8_t i = 0; i < 3; ++i)
        if (Equal(text, kModes[i])) {
            if (out)
                *out = i;
            return 1;
        }
    return 0;
}

// Sends a stuck character back to its checkpoint, if state bit 14 is set and its type allows it.
// The answer is 0 on every path, including the one that moves it, so a caller cannot tell from it
// whether anything happened.
int32_t AIGame_ReturnToStart(CharacterInstance* c)
{
    if (!c || !Alive(c) || !(c->stateFlags & (1u << 14)) || (KindFlags(c) & kKindNoOffpathTeleport))
        return 0;
    // A take-over under way on another character blocks the return; a character that controls
    // itself is not held back by this.
    if (c->controlling && c->controlling != c && c->controlling->takeOverState)
        return 0;
    if (FixedAction_Is(ActionId(c), gFixedActions.doomed) || FixedAction_Is(ActionId(c), gFixedActions.specialMoveVictim))
        return 0;
    // The character must have stood still for more than 2.0; exactly 2.0 is not enough. One that
    // has a controller is left alone as well.
    if ((c->typeBlock.flags3808 & 0x40) || c->typeBlock.controller || c->stillTime <= 2.0f)
        return 0;
    PutOrMove(c, c->checkpoint);
    return 0;
}

// Answers 1 whether or not the character could be moved. With a controller it is the controller
// that is placed, at once; otherwise PutOrMove chooses between placing and walking.
int32_t AIGame_MoveCharacterTo(CharacterInstance* c, const float* position)
{
    if (!c || !position || !Alive(c) || FixedAction_Is(ActionId(c), gFixedActions.doomed))
        return 1;
    if (CharacterInstance* ridden = c->typeBlock.controller)
        Character_PlaceAt(ridden, position, 0, 0);
    else
        PutOrMove(c, position);
    return 1;
}

int32_t AIGame_ProjectToPlayerView(const float* point, int32_t player)
{
    // On screen in that player's view: x and y of the projection within -1..1.
    VirtualSplitScreen* split = point ? Framework_GetSplitScreen() : nullptr;
    if (!split || !VirtualSplitScreen_GetSlotView(split, VirtualSplitScreen_GetPlayerSlot(split, player)))
        return 0;
    // Starts at 2, outside the -1..1 range, so a projection that writes nothing counts as off
    // screen.
    float out[4] = {2.0f, 2.0f, 0.0f, 0.0f};
    VirtualSplitScreen_ProjectToPlayerView(split, player, point, out);
    return std::fabs(out[0]) <= 1.0f && std::fabs(out[1]) <= 1.0f ? 1 : 0;
}

// Differs from AIGame_MoveCharacterTo in that nobody walks: the character, or its controller if it
// has one, is placed there whatever its type. This too answers 1 when nothing was done.
int32_t AIGame_TeleportCharacter(CharacterInstance* c, const float* position)
{
    if (!c || !position || !Alive(c) || FixedAction_Is(ActionId(c), gFixedActions.doomed))
        return 1;
    Character_PlaceAt(c->typeBlock.controller ? c->typeBlock.controller : c, position, 0, 1);
    return 1;
}

CharacterInstance* AIGame_GetLiveCharacter(uint8_t index)
{
    if (index >= gCharacterCount || !gCharacterInstances)
        return nullptr;
    CharacterInstance* c = &gCharacterInstances[index];
    if (!(c->stateFlags & kCharInUse))
        return nullptr;
    // An inactive character still counts while its AI state is 3.
    if (!(c->stateFlags & kCharActive) && c->ai.aiState != 3)
        return nullptr;
    // A dead character stays reachable as long as it has dead time left.
    return Alive(c) || c->deadTime > 0.0f ? c : nullptr;
}

// Tries the character instances first, in order, and the player words after them, so an instance
// whose spawner or type is called "player" would win over the focus player. Without a system the
// instances are skipped and just the player words are known.
CharacterInstance* AIGame_FindCharacterByName(AISystem* system, const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; system && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharInUse))
            continue;
        // Slot 255 means no spawner. An unnamed spawner is passed over too, so an empty name
        // cannot match it. When the spawner's name does not fit, the type name below is still
        // tried.
        if ((c->sideFlags & kCharAIControlled) && c->ai.spawnerSlot < 255) {
            const char* spawner = AIGame_SpawnerName(system, c->ai.spawnerSlot);
            if (spawner && spawner[0] && Equal(spawner, name))
                return c;
        }
        if (c->entry && Equal(c->entry->name, name))
            return c;
    }
    if (Equal(name, "player"))
        return PlayerFocus1;
    // The player who is not the focus: slot 1 when slot 0 holds the focus player, otherwise slot
    // 0. The result may be null if that slot is empty.
    if (Equal(name, "player_2"))
        return PlayerSlots[0] != PlayerFocus1 ? PlayerSlots[0] : PlayerSlots[1];
    for (int32_t s = 0; s < kMaxPlayers; ++s) {
        if (!PlayerSlots[s])
            continue;
        char text[24];
        // The number is the slot counted from 0, so "Player1" is PlayerSlots[1], while "player_2"
        // goes by the focus rule above.
        std::snprintf(text, sizeof text, "Player%d", s);
        if (Equal(text, name))
            return PlayerSlots[s];
    }
    return nullptr;
}

// The result points into the character's own record, so it is good just as long as that record is.
// Without a system, a character or a spawner slot below 255 nothing is marked.
void* AIGame_BindSpawnerData(AISystem* system, CharacterInstance* record)
{
    if (!system || !record || record->ai.spawnerSlot >= 255)
        return nullptr;
    // The spawner entry's data lives with the AI system's spawner records;
    // the record keeps the mark that it was bound.
    record->ai.aiFlags |= 1u << 19;
    return &record->ai.spawnGroup;
}

// The way from an index to a name: -1 is "NONE", 0 to 2 are the type's default items, and other
// indexes give null. The names come from the current world, so the same type can answer
// differently in another level.
const char* AIGame_GetDefaultItemName(int32_t typeId, int32_t k)
{
    if (k == -1)
        return "NONE";
    const CharacterParams* p = TypeParams(typeId);
    if (!p || k < 0 || k > 2)
        return nullptr;
    // The loaded level's item type names.
    const ItemType* t = ItemType_GetByIndex(gCurrentWorld, int32_t(p->defaultItems[k] & 0xFFFF));
    return t ? t->name : nullptr;
}

// The way back from AIGame_GetDefaultItemName. An unknown item, a null name or an unknown type
// gives 0, which is also the index of the first item, so 0 does not prove a match.
int32_t AIGame_FindDefaultItemIndex(int32_t typeId, const char* name)
{
    if (Equal(name, "NONE"))
        return -1;
    if (!TypeParams(typeId) || !name)
        return 0;
    for (int32_t k = 0; k < 3; ++k)
        if (Equal(AIGame_GetDefaultItemName(typeId, k), name))
            return k;
    return 0;
}

// ---- registration ----------------------------------------------------------

namespace {

// Drops the function's type so that hooks of different forms fit one kind of slot. Whoever calls a
// slot must cast it back to the exact form, as calling through another type is undefined.
template <class F>
AIHookFn Hook(F* f)
{
    return reinterpret_cast<AIHookFn>(f);
}

} // namespace

// Installs the tables and hooks in any case. The answer tells just whether the game object had an
// AI interface to register the link flags.
int32_t AIGame_Register()
{
    AIGame_RegisterTables();

    // In the order of the AI system's hook list; the second install of a
    // shared slot wins it.
    AIHooks_SetSlot35(Hook(AIGame_GetCharacterHeight));
    AIHooks_SetSlot36(Hook(AIGame_IsCharacterBusy));
    AIHooks_SetSlot37(Hook(AIGame_TestStateBit20));
    AIHooks_SetSlot38(Hook(AIGame_IsDeactivated));
    AIHooks_SetSlot39(Hook(AIGame_GetHeadPoint));
    AIHooks_SetSlot40(Hook(AIGame_GetGizmoOutputValue));
    AIHooks_SetSlot41(Hook(AIGame_GetRiddenController));
    AIHooks_SetSlot17(Hook(AIGame_StopAction));
    AIHooks_SetSlot28(Hook(AIGame_IsUnmovable));
    AIHooks_SetSlot29(Hook(AIGame_IsBit29Clear));
    AIHooks_SetSlot30(Hook(AIGame_ParseGizmoArgs));
    AIHooks_SetSlot31(Hook(AIGame_GetBuilderTerrain));
    // This setter fills slots 4 and 5, and the next line then replaces slot 5. In the opposite
    // order the level look-up would hold both slots. Slots 6 and 7 work the same way.
    AIHooks_SetSlots4And5(Hook(AIGame_FindLevelSlotByName));
    AIHooks_SetSlot5(Hook(AIGame_FindCharacterSlotByName));
    AIHooks_SetSlots6And7(Hook(AIGame_GetSlotTypeName));
    AIHooks_SetSlot7(Hook(AIGame_GetSlotName));
    AIHooks_SetSlot8(Hook(AIGame_GetSlotTypeId));
    AIHooks_SetSlot9(Hook(AIGame_FindTypeIdByName));
    AIHooks_SetSlot10(Hook(AIGame_GetTypeName));
    AIHooks_SetSlot12(Hook(AIGame_GetCharDefOfType));
    AIHooks_SetSlot20(Hook(AIGame_GetMoveSpeed));
    AIHooks_SetSlot21(Hook(AIGame_GetTypeViewRange));
    AIHooks_SetSlot22(Hook(AIGame_GetTypeHearDistance));
    AIHooks_SetSlot23(Hook(AIGame_GetTypeAwarenessTop));
    AIHooks_SetSlot24(Hook(AIGame_GetTypeAwarenessBottom));
    AIHooks_SetSlot14(Hook(AIGame_ParseMoveMode));
    AIHooks_SetSlot15(Hook(AIGame_ReturnToStart));
    AIHooks_SetSlot16(Hook(AIGame_MoveCharacterTo));
    AIHooks_SetSlot33(Hook(AIGame_ProjectToPlayerView));
    AIHooks_SetSlot32(Hook(AIGame_TeleportCharacter));
    AIHooks_SetSlot25(Hook(AIGame_GetLiveCharacter));
    AIHooks_SetSlot45(Hook(AIGame_FindCharacterByName));
    AIHooks_SetSlot46(Hook(AIGame_BindSpawnerData));

    gAIGameItemNameHook = AIGame_GetDefaultItemName;
    gAIGameItemIndexHook = AIGame_FindDefaultItemIndex;
    // The game's script rows and the AI library's own handlers find characters by name here.
    AIGame_SetCharacterLookup(AIGame_FindCharacterByName);
    AIHook_FindCharacter = FindCharacterRecord;

    AIGame_InstallPathSources();
    AIGame_InstallAIServices();
    // The free check, the begin hook and the update hook of the link traversal.
    LinkTraversal_InstallBrainHooks();

    gAIHooks.scale = 0.2f;
    AIHooks_SetMode(1);

    // The navigation abilities are registered afresh by the game's AI interface.
    AINavLinkFlags_Reset();
    // The flags are already reset at this point, so without the game object they stay empty and
    // the answer is 0.
    if (!gKuboGame || !gKuboGame->ai)
        return 0;
    gKuboGame->ai->RegisterLinkFlags();
    return 1;
}
