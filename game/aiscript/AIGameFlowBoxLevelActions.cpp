// Flow-box commands on the level's AI messages, take-over lock, belts,
// streaming and sounds.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Flow-box words are turned into level state here: most commands parse their words and leave the
// result in a global for other code to read. The take-over lock, the belt switch, the forced
// stream level and the preload list work this way, while AI messages are changed directly in the
// message system. Both sound commands look up their sample through SampleOf; one plays it through
// a hook, the other queues it for preloading.
int32_t gAIGameTakeOverReleaseLock = 0;
int32_t gAIGameBeltSwitch = 1;
AIGameSfxPreloadList gAIGameLevelSfxPreload;
float gAIGameDefaultSfxPosition[3] = {};
// While this is null, PlaySfx does nothing.
void (*gAIGameFlowPlaySample)(int32_t sample) = nullptr;

namespace {

// Gives -1 without a name or a sound system; both callers end up ignoring negative samples.
int32_t SampleOf(char** words, int32_t count)
{
    const char* name = AIGame_FlowKeyValue(words, count, "name");
    return name && gSoundSystem ? Sfx_FindSampleIndex(gSoundSystem, name) : -1;
}

} // namespace

// Returns true when the sample is in the list afterwards, whether new or repeated. A repeat raises
// the count and keeps the first position.
bool AIGame_SfxPreloadAdd(AIGameSfxPreloadList* list, int32_t sample, const float* position)
{
    // The entry stores the sample in 16 bits, so a larger index would be cut to a different one.
    if (!list || sample < 0 || sample > 0xFFFF)
        return false;
    for (int32_t i = 0; i < list->count; ++i) {
        AIGameSfxPreload& e = list->entries[i];
        if (e.sample == sample) {
            // The count stops at 255; further repeats still succeed.
            if (e.count < 255)
                ++e.count;
            return true;
        }
    }
    // Checked after the search, so a full list still accepts repeats of what it holds.
    if (list->count >= kAIGameSfxPreloadMax)
        return false;
    AIGameSfxPreload& e = list->entries[list->count++];
    std::memcpy(e.position, position ? position : gAIGameDefaultSfxPosition, sizeof e.position);
    e.sample = static_cast<uint16_t>(sample);
    e.count = 1;
    return true;
}

// Sets, raises or lowers a message, creating it when it does not exist yet.
void FlowAct_SetAIMessage(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    const char* name = AIGame_FlowKeyValue(words, count, "Name");
    if (!name)
        return;
    // The number words share one value, the last one read; an increment or
    // decrement word, the later of the two, makes it a change.
    float value = 0.0f;
    // With "increment=2" and then "Val=3", the change stays 1 and the value becomes 3, so the
    // message rises by 3.
    int32_t change = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w || RyStrIStr(w, "Name"))
            continue;
        if (const char* v = RyStrIStr(w, "increment=")) {
            // "increment=" and "decrement=" are both 10 characters long.
            value = RyStrToFloat(v + 10);
            change = 1;
        } else if (const char* d = RyStrIStr(w, "decrement=")) {
            value = RyStrToFloat(d + 10);
            change = -1;
        } else if (const char* f = RyStrIStr(w, "Val")) {
            // A bare "Val" ends at f[3], so reading from f + 4 would pass the end of the word; it
            // counts as 0.
            value = f[3] ? RyStrToFloat(f + 4) : 0.0f;
        }
    }
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    uintptr_t scope = 0;
    // Splits the scope from the name; the message is then looked up by the bare name within that
    // scope.
    const char* bare = KUBOMessageSys::ParseScope(sys, gCurrentWorld, name, &scope, 0, 0);
    KUBOMessage* m = bare ? KUBOMessageSys::FindOrCreateMessage(sys, gCurrentWorld, bare, scope, nullptr) : nullptr;
    if (!m)
        return;
    if (change > 0)
        m->value += value;
    else if (change < 0)
        m->value -= value;
    else
        m->value = value;
}

// The lock is the reverse of the word: "TRUE" clears it and "FALSE" sets it. The last such word
// wins, and without one the lock stays as it was.
void FlowAct_canReleaseTakeOver(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    for (int32_t i = 0; i < count; ++i) {
        if (!words[i])
            continue;
        if (RyStrICmp(words[i], "TRUE") == 0)
            gAIGameTakeOverReleaseLock = 0;
        else if (RyStrICmp(words[i], "FALSE") == 0)
            gAIGameTakeOverReleaseLock = 1;
    }
}

void FlowAct_ActivateBelt(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    // Unlike the take-over lock, the belts are switched on when neither word is given.
    int32_t on = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (words[i] && RyStrICmp(words[i], "TRUE") == 0)
            on = 1;
        else if (words[i] && RyStrICmp(words[i], "FALSE") == 0)
            on = 0;
    }
    gAIGameBeltSwitch = on;
}

void FlowAct_ActivateGrabber(RY_FLOWACT_ARGS)
{
    // Grabbers are switched by their own gizmo; the command stays for old flow texts.
    (void)flow;
    (void)box;
    (void)words;
    (void)count;
}

void FlowAct_StreamLevel(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    // -1 stands for no forced level, so an earlier request is dropped when streaming is off or
    // suspended.
    if (!gLevelStreaming || gStreamingSuspended) {
        gForcedStreamLevel = -1;
        return;
    }
    const char* name = AIGame_FindKeyValue(words, count, "level=");
    int32_t index = -1;
    // A missing or unknown name also clears an earlier request.
    if (!name || !Level_FindByName(name, &index))
        index = -1;
    gForcedStreamLevel = index;
}

void FlowAct_PlaySfx(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    const int32_t sample = SampleOf(words, count);
    if (sample >= 0 && gAIGameFlowPlaySample)
        gAIGameFlowPlaySample(sample);
}

void FlowAct_PlaySfx_Setup(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    // The null position stores the default one, and a sample of -1 is refused by the list.
    AIGame_SfxPreloadAdd(&gAIGameLevelSfxPreload, SampleOf(words, count), nullptr);
}
