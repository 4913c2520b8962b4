/*
 * Keeps global state that other modules set through small functions and read back through getters
 * or directly through the global structs. Many of the functions are plain stores; the rest clamp,
 * filter, relink or accumulate before they store. The focus mode links two parts: GuiFocus_Set
 * adjusts it and Pads_ResetPlayerTwo tests it. Screen_PrepareOverlay does its work once and then
 * waits for its done flag to be cleared. Nothing here takes a lock, and pointers are stored as
 * given, without taking ownership.
 */
#include "gameapi/framework/FrameworkModuleSettings.h"

#include "gameapi/charsys/CharAnimAccessors.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"

#include <cstring>

namespace {

// Hooks 4 to 6 at indices 0 to 2. Hooks 1 to 3 go into cutSceneHooks as typed function pointers.
void* s_cutSceneHooks[3] = {};
int32_t s_cutSceneHooksEnabled = 0;
LevelEntityData* s_levelData = nullptr;
uint8_t s_levelBytes[2] = {};
int32_t s_sharedWord = 0;
LevelMarker s_marker{};

} // namespace

void CutSceneHooks_Set1(void (*hook)(SpecialObject*, const float*)) { cutSceneHooks.setActorMatrix = hook; }
void CutSceneHooks_Set2(void (*hook)(SpecialObject*, int)) { cutSceneHooks.setActorVisible = hook; }
void CutSceneHooks_Set3(void (*hook)(CutScenePlayer*)) { cutSceneHooks.playerReset = hook; }
void CutSceneHooks_Set4(void* hook) { s_cutSceneHooks[0] = hook; }
void CutSceneHooks_Set5(void* hook) { s_cutSceneHooks[1] = hook; }
void CutSceneHooks_Set6(void* hook) { s_cutSceneHooks[2] = hook; }
void CutSceneHooks_SetEnabled(int32_t value) { s_cutSceneHooksEnabled = value; }
int32_t CutSceneHooks_GetEnabled() { return s_cutSceneHooksEnabled; }

void* CutSceneHooks_Get(int32_t n)
{
    // Hook 4 reads index 0 and hook 6 index 2. Numbers 1 to 3 give null even when those hooks are
    // set, because they are not kept in this array.
    return n >= 4 && n <= 6 ? s_cutSceneHooks[n - 4] : nullptr;
}

void LevelData_SetCurrent(LevelEntityData* data) { s_levelData = data; }
LevelEntityData* LevelData_GetCurrent() { return s_levelData; }

void LevelBytes_Set(uint8_t a, uint8_t b)
{
    s_levelBytes[0] = a;
    s_levelBytes[1] = b;
}

// An index outside the pair reads as 0, which a caller cannot tell from a stored 0.
uint8_t LevelBytes_Get(int32_t n) { return n == 0 || n == 1 ? s_levelBytes[n] : 0; }

int32_t Settings_SwapWord(int32_t value)
{
    const int32_t previous = s_sharedWord;
    s_sharedWord = value;
    return previous;
}

LevelMarker LevelMarker_Get() { return s_marker; }

void LevelMarker_Set(int32_t a, int32_t b, uint16_t mode) { s_marker = {a, b, mode}; }

void SlotList4_Add(uintptr_t* list, uintptr_t value)
{
    if (!list)
        return;
    // Zero marks a free entry, so a stored 0 leaves its entry free. Duplicates are not looked for:
    // adding 9 to {1, 0, 2, 0} gives {1, 9, 2, 0} whether or not 9 is already there.
    for (int i = 0; i < 4; ++i)
        if (list[i] == 0) {
            list[i] = value;
            return;
        }
}

// ---- the AI navigation graph's settings

AINavSettings aiNavSettings{};

void AINavSettings_SetFlagsA(int32_t value) { aiNavSettings.flagsA = value; }
void AINavSettings_SetFlagsB(int32_t value) { aiNavSettings.flagsB = value; }
void AINavSettings_SetPairA(int32_t word, float value)
{
    aiNavSettings.pairAWord = word;
    aiNavSettings.pairAValue = value;
}
void AINavSettings_SetPairB(int32_t word, float value)
{
    aiNavSettings.pairBWord = word;
    aiNavSettings.pairBValue = value;
}
void AINavSettings_SetValue(int32_t value) { aiNavSettings.value = value; }
void AINavSettings_SetLimitA(int32_t value) { aiNavSettings.limitA = value; }
void AINavSettings_SetLimitB(int32_t value) { aiNavSettings.limitB = value; }

// ---- level pending lists

LevelPendingLists levelPending{};

void LevelData_InitPending(const void* nameTable)
{
    // Only the list heads are dropped; the nodes are neither freed nor unlinked from each other.
    levelPending.pending = nullptr;
    levelPending.done = nullptr;
    levelPending.nameTable = nameTable;
    std::memcpy(levelPending.matrix, RyMtxIdentity, sizeof levelPending.matrix);
}

LevelPendingNode* LevelData_TakePending()
{
    while (LevelPendingNode* n = levelPending.pending) {
        // The rest of the pending list must be saved in the head before n->next is redirected, or
        // it would be lost. Pending c, b, a with done d ends as a, b, c, d. With nothing pending
        // the done list is returned unchanged.
        levelPending.pending = n->next;
        n->next = levelPending.done;
        levelPending.done = n;
    }
    return levelPending.done;
}

// ---- character contacts

CharacterContacts characterContacts{};

void CharacterContacts_Set(void* list, void* array, int32_t count)
{
    characterContacts.list = list;
    characterContacts.array = array;
    // Clamped to 0..128, so -4 is stored as 0 and 129 as 128. The two pointers are stored whatever
    // the count is.
    characterContacts.count = count < 0 ? 0 : (count > 128 ? 128 : count);
}
void CharacterContacts_SetMode(int32_t mode) { characterContacts.mode = mode; }
int32_t CharacterContacts_GetValue() { return characterContacts.value; }

// ---- particle, timed-effect and text words

ParticleSettings particleSettings{};

void Particles_SetPaused(int32_t value) { particleSettings.paused = value; }
void Particles_SetTime(float value) { particleSettings.time = value; }
void Particles_SetFlag(int32_t value) { particleSettings.flag = value; }
void Particles_SetWordA(int32_t value) { particleSettings.words[0] = value; }
void Particles_SetWordB(int32_t value) { particleSettings.words[1] = value; }
void Particles_SetWordC(int32_t value) { particleSettings.words[2] = value; }
void Particles_SetWordD(int32_t value) { particleSettings.words[3] = value; }
void Particles_SetWord(int32_t value) { particleSettings.word = value; }
void Particles_SetHandle(int32_t value) { particleSettings.handle = value; }

TimedEffectSettings timedEffectSettings{};

void TimedEffects_SetWordA(int32_t value) { timedEffectSettings.words[0] = value; }
void TimedEffects_SetWordB(int32_t value) { timedEffectSettings.words[1] = value; }
void TimedEffects_SetWordC(int32_t value) { timedEffectSettings.words[2] = value; }

void TimedEffects_SetGroupSlots(int32_t slot, int32_t value)
{
    // This takes the value, not the slot index, and does so even when the slot is outside the
    // table.
    timedEffectSettings.groupSlot = value;
    if (slot >= 0 && slot < TIMED_EFFECT_GROUP_SLOTS)
        timedEffectSettings.slots[slot] = value;
}

TextSettings textSettings;

void Text_SetFontScale(float value)
{
    // Only zero is filtered out; a negative scale is stored as it is.
    if (value != 0.0f)
        textSettings.fontScale = value;
}
void Text_SetWord(int32_t value) { textSettings.word = value; }

void* Text_SwapFont(void* font)
{
    void* previous = textSettings.font;
    textSettings.font = font;
    return previous;
}

// ---- framework words

namespace {
void* s_levelScene = nullptr;
uint8_t s_frameworkByte = 0;
int32_t s_menuMode = 0;
void* s_classHelpers[6] = {};
uint8_t* s_builderCursor = nullptr;
uint16_t s_levelObjectMode = 0;
} // namespace

void Framework_SetLevelScene(void* scene) { s_levelScene = scene; }
void* Framework_GetLevelScene() { return s_levelScene; }
void Framework_SetByte(uint8_t value) { s_frameworkByte = value; }
uint8_t Framework_GetStoredByte() { return s_frameworkByte; }
void Framework_SetMenuMode(int32_t mode) { s_menuMode = mode; }
int32_t Framework_GetMenuMode() { return s_menuMode; }
// Reads the framework object's own field, not s_frameworkByte, which Framework_GetStoredByte
// returns.
uint8_t Framework_GetByte(const GameFramework* framework) { return framework ? framework->movieEnded : 0; }

namespace {
void* s_collisionLevelData = nullptr;
int32_t* s_collisionDefault = nullptr;
} // namespace

void Collision_SetWorld(void* levelData, KineScene* world)
{
    s_collisionLevelData = levelData;
    // The one-argument overload from the collision queries, not a recursive call.
    Collision_SetWorld(world);
}
void* Collision_GetLevelData() { return s_collisionLevelData; }
void Collision_SetDefault(int32_t* value) { s_collisionDefault = value; }
int32_t* Collision_GetDefault() { return s_collisionDefault; }

CharAnimOverride* CharAnim_GetDefaultRecord() { return &charAnimDefaultOverride; }

void Pads_ResetPlayerTwo()
{
    if (!RyPadPorts[1].active)
        return;
    // Mode 12 does not count here, although GuiFocus_Set treats 11 to 13 as one range.
    if (guiFocus.mode != 11 && guiFocus.mode != 13)
        return;
    RyPadResetPorts(0);
    RyPadSetCurrentPort(0);
}

void ClassHelpers_SetCharDefHelper(void* helper) { s_classHelpers[0] = helper; }
void ClassHelpers_SetAnimDataHelper(void* helper) { s_classHelpers[1] = helper; }
void ClassHelpers_SetTriggerHelper(void* helper)
{
    for (int i = 2; i < 6; ++i)
        s_classHelpers[i] = helper;
}
void* ClassHelpers_Get(int32_t n) { return n >= 0 && n < 6 ? s_classHelpers[n] : nullptr; }

void Builder_SetCursor(uint8_t* cursor) { s_builderCursor = cursor; }
uint8_t* Builder_GetCursor() { return s_builderCursor; }

ClockSettings clockSettings;

void Clock_SetTicks(float value)
{
    // The fraction left by the last call is added in, so small steps are not lost. At rate 2, two
    // calls with 0.25 advance by 0.5 each: the first adds no tick, the second adds one.
    const float advance = value * clockSettings.rate + clockSettings.remainder;
    // The cast drops the fraction towards zero, and the advance must fit in an int32_t.
    const int32_t whole = int32_t(advance);
    clockSettings.remainder = advance - float(whole);
    // The engine timer keeps its own time and takes no clock word: nothing is told of the ticks.
    clockSettings.ticks = uint16_t(clockSettings.ticks + whole);
}

void LevelObjects_SetMode16(uint16_t value) { s_levelObjectMode = value; }
uint16_t LevelObjects_GetMode16() { return s_levelObjectMode; }

GuiFocusState guiFocus{};

void GuiFocus_Set(void* object, int32_t mode)
{
    guiFocus.focus = object;
    // A mode outside 11..13 is left alone. Inside it, 12 does not survive a call: it becomes 13 or
    // 11 depending on the argument.
    if (guiFocus.mode >= 11 && guiFocus.mode <= 13)
        guiFocus.mode = mode == 13 ? 13 : 11;
}

void GuiFocus_ClearIf(void* object)
{
    // The comparison keeps an object that has lost the focus from clearing it for the object that
    // holds it now.
    if (!object || guiFocus.focus == object)
        guiFocus.focus = nullptr;
}

ScreenOverlay screenOverlay{};

namespace {

uint32_t PowerOfTwoNotBelow(uint32_t n)
{
    uint32_t p = 1;
    // The second condition stops at the top bit; one more shift would make p 0 and the loop would
    // never end for larger n. Inputs 0 and 1 give 1, and 640 gives 1024.
    while (p < n && p < (1u << 31))
        p <<= 1;
    return p;
}

float ScreenScale(int32_t size)
{
    // Also keeps a negative size from turning into a huge unsigned number below.
    if (size <= 1)
        return 0.0f;
    return float(size - 1) / float(PowerOfTwoNotBelow(uint32_t(size)));
}

uint32_t WithField(uint32_t word, int shift, int bits, uint32_t value)
{
    // The mask cuts off value bits that do not fit the field. Shift 20 with 2 bits gives mask
    // 0x300000, so value 2 sets 0x200000 and clears bit 20. bits must stay below 32 for the shift
    // to be defined.
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

} // namespace

void Screen_PrepareOverlay()
{
    ScreenOverlay& o = screenOverlay;
    if (o.done)
        return;
    // Set before the material is made, so a failed creation is not tried again until the flag is
    // cleared.
    o.done = 1;
    o.scaleX = ScreenScale(ryScreenWidth);
    o.scaleY = ScreenScale(ryScreenHeight);
    // With a material already there, only the scales are refreshed; depth and word are written on
    // the creation path alone.
    if (o.material)
        return;
    RYMTL* m = RyMtlCreatePlain(1, 14);
    if (!m)
        return;
    o.material = m;
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    // Built in a local copy so that bits 0 to 7, 14, 15 and 27 to 31 keep what the new material
    // came with. The fields set below add up to 0x06E50000.
    uint32_t state = m->stateA;
    state = WithField(state, 8, 4, 0);
    state = WithField(state, 12, 2, 0);
    state = WithField(state, 16, 2, 1);
    state = WithField(state, 18, 2, 1);
    state = WithField(state, 20, 2, 2);
    state = WithField(state, 22, 2, 3);
    state = WithField(state, 24, 2, 2);
    state |= 1u << 26;
    m->stateA = state;
    o.depth = 0.999f;
    o.word = 1;
    // Comes last, once the colour and the state word are in place.
    RyMtlUpdate(m);
}
