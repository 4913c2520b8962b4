/*
 * Answers questions about a character's animation entries and keeps a controller's actions, frames
 * and events in step with the animation states of its instance. Lookups go from an action number
 * through the definition's index table to an entry; some need that entry to be loaded, others read
 * it regardless. CharAnim_Update writes the controller's frames into the states, advances the
 * instance, then reads actions and frames back and flags the key frames passed. Action names and
 * aliases are file-wide tables that must be set before a search by action name.
 */
#include "game/chartypes/CharDefAnims.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharTable.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>
#include <cstring>

#include <strings.h>

namespace {

// Borrowed, not copied: the caller's tables must stay alive while names are looked up.
const char* const* gActionNames = nullptr;
int32_t gActionNameCount = 0;
const CharActionAlias* gActionAliases = nullptr;

// While this bit of state is set, source and target with their frames describe the animation;
// otherwise current and frame do. The low four bits of state hold the key frames passed.
constexpr uint8_t kControllerBlending = 0x10;

const CharAnimEntry* EntryOf(const CharRecord* record, int32_t action)
{
    return record ? CharDef_AnimEntry(record->definition, action) : nullptr;
}

const CharAnimEntry* Available(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e && e->loaded ? e : nullptr;
}

// The entry's game values, when its "Game Data" is the game's class.
GameAnimData* GameDataOf(const CharAnimEntry* e)
{
    // The class record is compared before the cast, because static_cast checks nothing at run time
    // and another class would be read with the wrong layout.
    if (!e || !e->gameData.object || !gCharSysGlobals || !gCharSysGlobals->entryGameDataClass ||
        e->gameData.classRecord != gCharSysGlobals->entryGameDataClass)
        return nullptr;
    return static_cast<GameAnimData*>(e->gameData.object);
}

GameAnimData* AvailableGameData(const CharRecord* record, int32_t action)
{
    return GameDataOf(Available(record, action));
}

} // namespace

const CharAnimEntry* CharDef_AnimEntry(const CharDefinition* d, int32_t action)
{
    if (!d || action < 0 || size_t(action) >= d->firstEntry.size())
        return nullptr;
    // firstEntry maps an action to a place in entryTable, with 0xFFFF for an action without one.
    const uint16_t index = d->firstEntry[size_t(action)];
    if (index == 0xFFFF || index >= d->entryTable.size())
        return nullptr;
    return d->entryTable[index];
}

int32_t CharDef_HasAnim(const CharDefinition* d, int32_t action)
{
    const CharAnimEntry* e = CharDef_AnimEntry(d, action);
    return e && e->loaded ? 1 : 0;
}

int32_t CharDef_GetAnimInfo(const CharDefinition* d, int32_t action, CharAnimInfo* out)
{
    if (!out)
        return 0;
    *out = CharAnimInfo{};
    // The result is already reset, so a failure leaves defaults rather than the values of an
    // earlier call.
    const CharAnimEntry* e = CharDef_AnimEntry(d, action);
    if (!e || !e->loaded)
        return 0;
    out->time = CharDef_EntryTime(e, 0.0f, 0.0f, 0);
    out->fps = float(e->framesPerSecond);
    out->exitFrame = float(e->exitFrame);
    out->blendOut = RyHalfToFloat(e->blendOut);
    out->runtimeFlags = CharAnimEntry_GetFlagWord(e);
    if (const GameAnimData* g = GameDataOf(e)) {
        // Bits 0 to 7 and 16 to 23 are taken: flags 0x00120034 give variation 0x34 and stance
        // 0x12.
        out->variationFlags = uint8_t(uint32_t(g->flags) & 0xFFu);
        out->stanceFlags = uint8_t((uint32_t(g->flags) >> 16) & 0xFFu);
        out->minCycles = g->minCycles;
        out->maxCycles = g->maxCycles;
    }
    return 1;
}

int32_t CharDef_HasAnim(const CharRecord* record, int32_t action)
{
    return Available(record, action) ? 1 : 0;
}

int32_t CharDef_HasAnimEntry(const CharRecord* record, int32_t action)
{
    return EntryOf(record, action) ? 1 : 0;
}

int32_t CharDef_GetAnimFlag17(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e && e->cycle ? 1 : 0;
}

int32_t CharDef_GetAnimSpeedMultiply(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e && e->speedMultiply ? 1 : 0;
}

float CharDef_GetAnimExitFrame(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e ? float(e->exitFrame) : 0.0f;
}

float CharDef_GetAnimBlendOutTime(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e ? RyHalfToFloat(e->blendOut) : 0.0f;
}

float CharDef_GetAnimFrameRate(const CharRecord* record, int32_t action)
{
    const CharAnimEntry* e = EntryOf(record, action);
    return e ? float(e->framesPerSecond) : 0.0f;
}

GameAnimData* CharDef_GetAnimGameData(const CharRecord* record, int32_t action)
{
    // Works on an entry that is not loaded too, unlike the getters built on AvailableGameData.
    return GameDataOf(EntryOf(record, action));
}

int32_t CharDef_GetAnimGameFlags(const CharRecord* record, int32_t action)
{
    const GameAnimData* g = AvailableGameData(record, action);
    return g ? g->flags : 0;
}

float CharDef_GetAnimStopFrame(const CharRecord* record, int32_t action)
{
    const GameAnimData* g = AvailableGameData(record, action);
    return g ? float(g->stopFrame) : 0.0f;
}

float CharDef_GetAnimZSpeed(const CharRecord* record, int32_t action)
{
    const GameAnimData* g = AvailableGameData(record, action);
    return g ? g->zSpeed : 0.0f;
}

float CharDef_GetAnimKeyFrame(const CharRecord* record, int32_t action, int32_t k)
{
    const GameAnimData* g = k >= 0 && k < 4 ? AvailableGameData(record, action) : nullptr;
    return g ? float(g->keyFrames[k]) : 0.0f;
}

void CharDef_GetAnimKeyFrames(const CharRecord* record, int32_t action, float out[4])
{
    const GameAnimData* g = AvailableGameData(record, action);
    for (int k = 0; k < 4; ++k)
        out[k] = g ? float(g->keyFrames[k]) : 0.0f;
}

int32_t CharDef_GetAnimSpeeds(const CharRecord* record, int32_t action, float* x, float* z)
{
    const GameAnimData* g = GameDataOf(EntryOf(record, action));
    const bool moving = g && (g->xSpeed != 0.0f || g->zSpeed != 0.0f);
    if (x)
        *x = moving ? g->xSpeed : 0.0f;
    if (z)
        *z = moving ? g->zSpeed : 0.0f;
    return moving ? 1 : 0;
}

// Gives the seconds between two frames, counted from frame 1. With exit frame 31 at 30 frames per
// second, from 0 and to 0 give (31 - 1) / 30 = 1 second, and 11 to 21 gives 10 / 30. A from or to
// outside the range falls back to the first or exit frame.
float CharDef_EntryTime(const CharAnimEntry* e, float from, float to, int subtractBlendOut)
{
    if (!e || !e->loaded || e->framesPerSecond == 0)
        return 0.0f;
    const float exit = float(e->exitFrame);
    const bool toInside = to >= 1.0f && exit > to && to > from;
    float frames;
    if (from >= 1.0f && exit > from)
        frames = toInside ? to - from : exit - from;
    else
        frames = (toInside ? to : exit) - 1.0f;
    float time = frames / float(e->framesPerSecond);
    // The result can fall below zero when the blend is longer than the stretch.
    if (subtractBlendOut)
        time -= RyHalfToFloat(e->blendOut);
    return time;
}

float CharDef_GetAnimTime(int32_t character, int32_t action, float from, float to, int subtractBlendOut)
{
    const CharTable* t = gCharTable;
    if (!t || character < 0 || action < 0 || character >= t->characterCount || action >= t->actionCount)
        return 0.0f;
    const CharRecord* r = CharTable_FindRecord(gCharTable, nullptr, character);
    return r ? CharDef_EntryTime(CharDef_AnimEntry(r->definition, action), from, to, subtractBlendOut) : 0.0f;
}

void CharAnim_SetActionNameTables(const char* const* actionNames, int32_t actionCount, const CharActionAlias* aliases)
{
    gActionNames = actionNames;
    gActionNameCount = actionNames ? actionCount : 0;
    gActionAliases = aliases;
}

int32_t CharAnim_FindActionByName(const char* name)
{
    if (!name || !gActionNames)
        return -1;
    for (int32_t i = 0; i < gActionNameCount; ++i)
        if (gActionNames[i] && strcasecmp(gActionNames[i], name) == 0)
            return i;
    // Aliases are tried after the proper names, so a name in both tables gives the proper one's
    // action. The alias list ends at a null name.
    for (const CharActionAlias* a = gActionAliases; a && a->name; ++a)
        if (strcasecmp(a->name, name) == 0)
            return a->action;
    return -1;
}

int32_t CharAnim_FindAnimByName(const CharRecord* record, const char* name)
{
    const CharDefinition* d = record ? record->definition : nullptr;
    if (!d || !name)
        return -1;
    // Searches the entries this character has, not the global names, and gives the first match
    // whether or not it is loaded.
    for (const CharAnimEntry* e : d->entryTable)
        if (e && e->action && e->actionNumber != 0xFFFF && strcasecmp(e->action, name) == 0)
            return e->actionNumber;
    return -1;
}

const char* CharAnim_GetActionName(int32_t action)
{
    if (!gActionNames || action < 0 || action >= gActionNameCount || !gActionNames[action])
        return "?";
    return gActionNames[action];
}

void CharAnim_SetNow(CharAnimController* c, int32_t action)
{
    if (!c)
        return;
    // All three actions agree and the frames restart at 1, so no half-finished blend survives.
    // Events is overwritten with the bit CharAnim_Update sets when it starts an action.
    c->current = c->previous = c->next = int16_t(action);
    c->frame = c->previousFrame = c->targetFrame = 1.0f;
    c->state &= uint8_t(~kControllerBlending);
    c->events = 4;
    if (!c->instance)
        return;
    if (action == -1)
        CharInst_FlushQueue(c->instance);
    else
        CharInst_PlayAction(c->instance, action, CHARINST_PLAY_RESTART | CHARINST_PLAY_FORCE, 0);
}

// Gives the controller's own frame field for an action, so a caller can move the animation;
// CharAnim_Update passes the value on to the state. Which field counts changes when a blend starts
// or ends, so the pointer should not be kept across an update.
float* CharAnim_GetFramePtr(CharAnimController* c, int32_t action, int acceptTarget, int acceptSource)
{
    if (!c || action == -1)
        return nullptr;
    if (c->state & kControllerBlending) {
        if (acceptTarget && action == c->target)
            return &c->targetFrame;
        if (acceptSource && action == c->source)
            return &c->sourceFrame;
        return nullptr;
    }
    return action == c->current ? &c->frame : nullptr;
}

int32_t CharAnim_GetCurrentAction(const CharAnimController* c)
{
    if (!c)
        return -1;
    return (c->state & kControllerBlending) ? c->target : c->current;
}

int32_t CharAnim_IsBlending(const CharRecord* record, const CharAnimController* c, int32_t from, int32_t to)
{
    if (!c || from == -1 || to == -1 || !(c->state & kControllerBlending) || c->source != from || c->target != to)
        return 0;
    if (record && !(CharDef_HasAnim(record, from) && CharDef_HasAnim(record, to)))
        return 0;
    return 1;
}

int32_t AnimList_PickRandom(const int16_t* list, int32_t count, int32_t avoid)
{
    if (!list || count < 1)
        return -1;
    if (count == 1)
        return list[0];
    // A list holding nothing but the avoided item would never end the draw.
    bool other = avoid == -1;
    for (int32_t i = 0; i < count && !other; ++i)
        other = list[i] != avoid;
    if (!other)
        return avoid;
    // Rounding up keeps the index in range for draws up to 65535: with 3 items the bucket is
    // 21846, and 65535 / 21846 = 2. A bucket of 21845 would give 3, past the end.
    const uint32_t bucket = 65535u / uint32_t(count) + 1;
    for (;;) {
        const int32_t item = list[Game_Random() / bucket];
        if (avoid == -1 || item != avoid)
            return item;
    }
}

// The position in pairs is the action number, and the second value of a pair holds its flags; the
// first is not read here. A required mask of 0 leaves only the availability test.
int32_t AnimList_FilterAvailable(const CharRecord* record, const uint32_t (*pairs)[2], int32_t count,
                                 uint32_t required, int16_t* out, int32_t capacity)
{
    if (!pairs || count < 1 || !out)
        return 0;
    int32_t written = 0;
    for (int32_t i = 0; i < count && written < capacity; ++i) {
        if (required && (pairs[i][1] & required) != required)
            continue;
        if (CharDef_HasAnim(record, i))
            out[written++] = int16_t(i);
    }
    return written;
}

int32_t CharAnim_IsPlayableByBoth(const CharAnimController* c, int32_t character1, int32_t character2)
{
    if (!c)
        return 0;
    const CharRecord* a = CharTable_FindRecord(gCharTable, nullptr, character1);
    const CharRecord* b = CharTable_FindRecord(gCharTable, nullptr, character2);
    if (!a || !b)
        return 0;
    // A blend needs both its actions in both characters; -1 counts as not playable.
    auto both = [a, b](int32_t action) { return action != -1 && CharDef_HasAnim(a, action) && CharDef_HasAnim(b, action); };
    if (c->state & kControllerBlending)
        return both(c->source) && both(c->target) ? 1 : 0;
    return both(c->current) ? 1 : 0;
}

void CharAnim_RandomiseFrame(const CharRecord* record, CharAnimController* c)
{
    if (!c)
        return;
    // Exit frame 31 with a draw of 0.5 gives frame 16. The range comes from the next action, which
    // may not be playing yet.
    if (const CharAnimEntry* e = Available(record, c->next))
        c->frame = 1.0f + (float(e->exitFrame) - 1.0f) * RyRandFloat();
}

namespace {

// A state takes a frame from the controller: its previous frame with it, and
// its phase over the entry's range.
void SetStateFrame(CharAnimState* s, float frame)
{
    if (!s || s->frame == frame)
        return;
    s->frame = s->prevFrame = frame;
    const float entry = s->entry ? CharAnimEntry_EntryFrame(s->entry) : 0.0f;
    const float exit = s->entry ? CharAnimEntry_ExitFrame(s->entry) : 0.0f;
    // Frame 16 between 1 and 31 is phase 0.5; equal ends would divide by zero, so they give 1.
    s->phase = s->prevPhase = exit != entry ? (frame - entry) / (exit - entry) : 1.0f;
}

int32_t ActionOf(const CharAnimState* s)
{
    return s && s->entry && s->entry->actionNumber != 0xFFFF ? s->entry->actionNumber : -1;
}

// Key frame k of the entry, passed between the previous frame and f.
bool Passed(float key, float f, float previous, bool looped)
{
    if (key <= 0.0f)
        return false;
    // A key counts from the previous frame up to, but not including, the new one, so a key met
    // exactly waits for the next move forward and is not reported twice. From 9 to 12, key 10
    // passes. After a loop from 28 to 3, key 30 passes through the second test and key 2 through
    // the first.
    return (f > key && (key >= previous || (looped && previous > f))) ||
           (f <= key && looped && previous > f && key >= previous);
}

} // namespace

// Carries one update from controller to instance and back. Step is divided by 30 before it is
// passed on, and the sign of speed is dropped. Afterwards events holds 1 for an exit frame
// reached, 2 for a loop and 4 for an action started.
void CharAnim_Update(const CharRecord* record, CharAnimController* c, float step, float speed)
{
    if (!c)
        return;
    // Bit 0x10 of the old events stops time for this update, so they are saved before being
    // cleared.
    const uint8_t remembered = c->events;
    c->events = 0;
    c->state &= uint8_t(~0x0F);
    const bool wasBlending = (c->state & kControllerBlending) != 0;
    // Taken before the advance below overwrites the frame it came from; the key frame test needs
    // both ends.
    c->previousFrame = wasBlending ? c->targetFrame : c->frame;

    if (CharInst* inst = c->instance) {
        CharAnimState* newest = inst->stateHead;
        bool blending = newest && newest->older;
        CharAnimState* followed = blending ? newest->older : newest;
        // Frames go into the states before the advance, so that changes made through
        // CharAnim_GetFramePtr take effect.
        if (blending) {
            SetStateFrame(newest->older, c->sourceFrame);
            SetStateFrame(newest, c->targetFrame);
        } else {
            SetStateFrame(followed, c->frame);
        }
        const int32_t loopsBefore = followed ? followed->loopCount : 0;
        const int32_t playing = blending ? ActionOf(newest) : ActionOf(followed);
        // Next is compared with what is playing, so an unchanged request does not start the action
        // again. A request with no entry is ignored.
        if (c->next != -1 && c->next != playing && CharDef_AnimEntry(inst->charDef, c->next)) {
            CharInst_PlayAction(inst, c->next, 0, 0);
            c->events |= 4;
        }
        CharInst_Advance(inst, (remembered & 0x10) ? 0.0f : step / 30.0f, std::fabs(speed));
        // Effects placed at the floor stand just above the ground the character found.
        const auto* owner = static_cast<const CharacterInstance*>(inst->owner);
        inst->terrainHeight =
            owner && owner->groundProbes[0] != 2000000.0f ? owner->groundProbes[0] + 0.005f : 0.005f;

        // The animation followed: the newest while the controller blended, else the older or only one.
        newest = inst->stateHead;
        CharAnimState* watched = wasBlending ? newest : (newest && newest->older ? newest->older : newest);
        if (watched) {
            if (loopsBefore == 0 && watched->loopCount >= 1)
                c->events |= 2;
            if (watched->entry && watched->frame >= CharAnimEntry_ExitFrame(watched->entry))
                c->events |= 1;
        }
        c->current = int16_t(ActionOf(inst->stateTail));
        blending = newest && newest->older;
        if (blending) {
            c->source = int16_t(ActionOf(newest->older));
            c->sourceFrame = newest->older->frame;
            c->target = int16_t(ActionOf(newest));
            c->targetFrame = newest->frame;
            c->state |= kControllerBlending;
        } else {
            // With no state left the controller keeps its last frame.
            if (newest)
                c->frame = newest->frame;
            c->state &= uint8_t(~kControllerBlending);
        }
    }

    // Key frames of the action the controller follows.
    int32_t action = c->current;
    float f = c->frame;
    if (c->state & kControllerBlending) {
        action = c->target;
        f = c->targetFrame;
        // A target that is not loaded gives no key frames, so the source is followed instead.
        if (!Available(record, action)) {
            action = c->source;
            f = c->sourceFrame;
        }
    }
    const GameAnimData* g = AvailableGameData(record, action);
    if (!Available(record, action) || !g)
        return;
    const bool looped = (c->events & 2) != 0;
    // Key k sets bit k, so passing the third key sets 0x04.
    for (int k = 0; k < 4; ++k)
        if (Passed(float(g->keyFrames[k]), f, c->previousFrame, looped))
            c->state |= uint8_t(1u << k);
}

void CharAnim_CopyController(CharAnimController* destination, const CharAnimController* source)
{
    if (!destination || !source || destination == source)
        return;
    CharInst* own = destination->instance;
    *destination = *source;
    // The struct copy also takes the source's instance pointer. Without putting the own one back,
    // two controllers would drive one instance.
    destination->instance = own;
    if (own && source->instance) {
        CharInst_CopyAnimQueue(own, source->instance);
        CharInst_Evaluate(own);
    }
}

int32_t CharInst_DrawIfAny(CharInst* instance, const float* world, const float* overrideMatrix, const float* alpha)
{
    return instance ? CharInst_Draw(instance, world, overrideMatrix, alpha) : 0;
}

namespace {

// n in 16.16 fixed point: its whole units, and one more when a draw falls below the rest.
int32_t EventsOf(float n16)
{
    // A negative rate counts as none. A rate of 2.5 arrives as 163840: two subtractions leave
    // 32768, and a third event comes when the shifted draw is below that. The draw is taken even
    // with no remainder, so each call uses up one random number.
    uint32_t n = n16 > 0.0f ? uint32_t(n16) : 0u;
    int32_t count = 0;
    while (n > 65535u) {
        n -= 65536u;
        ++count;
    }
    if ((RyRand() >> 16) < n)
        ++count;
    return count;
}

} // namespace

int32_t Rand_RateCount(float ratePerSecond, float frameTime)
{
    return EventsOf(ratePerSecond / 60.0f * 65536.0f * (60.0f * frameTime));
}

int32_t Rand_FrameRateCount(float ratePerFrame, float frameTime)
{
    // The rate is per frame at 60 frames per second: 2 per frame over 1/30 second gives 4 events.
    return EventsOf(65536.0f * ratePerFrame * (60.0f * frameTime));
}

// The world matrix is set before the attachments are updated, and the pose is evaluated before
// locators are read from it. A null world keeps the matrix the instance has. Locators, when given,
// must have room for 16 matrices, as all 16 are written.
int32_t CharInst_PoseAt(CharInst* instance, const float* world, float (*locators)[16], int32_t poseFlag)
{
    if (!instance)
        return 0;
    instance->poseFlag = poseFlag;
    if (world) {
        std::memcpy(instance->world, world, sizeof instance->world);
        CharInst_UpdateAttachmentMatrices(instance, 0.0f);
    }
    CharInst_Evaluate(instance);
    if (locators) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const CharModel* model = instance->model;
        if (instance->alternateModel >= 0 && instance->alternateModels)
            model = instance->alternateModels[instance->alternateModel];
        const bool posed = model && model->locators && instance->pose && instance->jointCount > 0;
        for (int32_t i = 0; i < 16; ++i) {
            // Slots past the model's locators, or all of them without a pose, get the identity
            // instead of stale values.
            if (posed && uint32_t(i) < model->locatorCount)
                CharInst_LocatorMatrix(instance, i, kIdentity, instance->world, locators[i]);
            else
                std::memcpy(locators[i], kIdentity, sizeof kIdentity);
        }
    }
    // Triggers fire even when no locators were asked for.
    CharInst_FireTriggers(instance);
    return 1;
}
