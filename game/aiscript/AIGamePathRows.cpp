// Script rows on the navigation graph and the party: path controllers that
// tie a connection to a level object, blocked edge groups, and a player's
// character switching until one with an ability is in control.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameGizmoUse.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSwitch.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathControl.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Bit 30 of an edge's required word. AIAct_BlockEdgeGroup sets and clears this bit alone, so an
// edge that already requires 0x1 goes to 0x40000001 and back to 0x1.
constexpr uint32_t kEdgeBlocked = 1u << 30;
// The controller's flag bits the row writes beside those its creation set.
constexpr uint32_t kCnxCheckVisible = 1u << 8;
// This bit and the next are independent: on_flag words write this one and off_flag words the
// other, so a controller may have either, both or neither.
constexpr uint32_t kCnxOpenWhileOn = 1u << 9;
constexpr uint32_t kCnxOpenWhileOff = 1u << 10;
// Marks the ability byte as unset. AIAct_CycleCharacter tests for it to choose between holding the
// script until an ability is found and finishing in the same call.
constexpr uint8_t kNoAbility = 0xFF;

// Null when there is no world or the world has no AI data. The && binds tighter than the ?:, so
// aiData is read only after both pointers have been tested.
AIManager* LevelNavigation()
{
    return gCurrentWorld && gCurrentWorld->aiData ? gCurrentWorld->aiData->world : nullptr;
}

// A frame word: "lastframe-1" -2, "lastframe" -1, else the number truncated.
int32_t FrameValue(const char* text, bool* symbolic)
{
    // Script text may put spaces or underscores around the number, as in "15 to lastframe", where
    // the end arrives here as " lastframe".
    while (*text == ' ' || *text == '_')
        ++text;
    *symbolic = RyStrNICmp(text, "lastframe", 9) == 0;
    // "lastframe" is also the start of "lastframe-1", so the longer word has to be compared before
    // -1 is settled on. The negative values are markers that AIPathController_SetFrameRange
    // receives in place of a frame number.
    if (*symbolic)
        return RyStrNICmp(text, "lastframe-1", 11) == 0 ? -2 : -1;
    return AIGame_ToInt(RyStrToFloat(text));
}

// "on_frames" text after its separator, split at the first "to".
void AddFrames(AIPathController* controller, const char* text)
{
    // The split writes a terminator into the text, so it works on a local copy and leaves the
    // script's word intact.
    char range[64];
    RyStrNCpy(range, text, sizeof range);
    char* to = const_cast<char*>(RyStrIStr(range, "to"));
    // Text without "to" names no range and is dropped, so a single frame has to be written as a
    // range, such as "7to7".
    if (!to)
        return;
    *to = '\0';
    bool fromSymbolic = false, toSymbolic = false;
    const int32_t start = FrameValue(range, &fromSymbolic);
    // Skips the two letters of "to". "1tolastframe-1" gives start 1 and end -2; "10to5" gives 10
    // and 5 and is dropped by the test below.
    const int32_t end = FrameValue(to + 2, &toSymbolic);
    // A number before the start is a slip; the symbolic ends always count.
    if (!toSymbolic && end < start)
        return;
    AIPathController_SetFrameRange(controller, start, end);
}

// The open-while bit an "on_flag"/"off_flag" text gives, or a capability mask.
void ReadFlag(const char* text, uint32_t openBit, uint32_t* flags, uint32_t* mask)
{
    // An empty text has no separator to step over; advancing here would read past its terminator.
    if (!*text)
        return;
    ++text; // the separator
    // Open and closed act on the same bit, so with several words for one side the last of these
    // two decides. Capability names instead add up in the mask.
    if (RyStrIStr(text, "OBSTACLE_OPEN"))
        *flags |= openBit;
    else if (RyStrIStr(text, "OBSTACLE_CLOSED"))
        *flags &= ~openBit;
    else
        *mask |= static_cast<uint32_t>(AIGame_SetupCapability(nullptr, text));
}

} // namespace

// Builds one path controller from a row's words in two passes: the first collects group, kind,
// target and flags, then the controller is created, and the second adds the frame ranges, which
// need the controller to exist. It returns 1 in every case, so a row that creates nothing doesn't
// hold the script up.
int32_t AIAct_CnxController(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    // Acts on the first call only; repeating the creation on later calls would add another
    // controller each time.
    if (!first || !gCurrentWorld)
        return 1;
    const char* edgeGroup = nullptr;
    const char* target = nullptr;
    int32_t kind = kAIPathSpecial, fakeAnim = -1, output = -1;
    uint32_t onMask = 0, offMask = 0, flags = 0;
    float range = 0.0f;
    // The target keys in the order they are tried; a word takes the first that matches.
    constexpr int32_t kOutput = -1, kFakeAnim = -2, kRange = -3;
    struct Key {
        const char* key;
        // Holds either a kAIPath value or one of the negative markers above, so a marker must
        // never equal a real kind.
        int32_t kind;
    };
    static const Key kTargets[] = {{"obj=", kAIPathSpecial},      {"cutscene=", kAIPathCutscene},
                                   {"buildit=", kAIPathBrickPile}, {"lift=", kAIPathLift},
                                   {"digfix=", kAIPathDigSpot},    {"fakeanimid=", kFakeAnim},
                                   {"gizmo_output=", kOutput},     {"gizmo=", kAIPathGizmo},
                                   {"flowbox=", kAIPathFlowBox},   {"blowup=", kAIPathBlowup},
                                   {"force=", kAIPathMagic},       {"obstacle=", kAIPathObstacle},
                                   {"zipup=", kAIPathObject},      {"grapple=", kAIPathGrapple},
                                   {"xzrange=", kRange}};
    for (int32_t i = 0; words && i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w || AIGame_FindKeyValue(w, 1, "on_frames"))
            continue; // read once the controller is made
        if (AIGame_FindKeyValue(w, 1, "from=") || AIGame_FindKeyValue(w, 1, "to="))
            continue; // the node names are the creation's reserved arguments
        if ((v = AIGame_FindKeyValue(w, 1, "edgegroup="))) {
            edgeGroup = v;
            continue;
        }
        if (AIGame_FindKeyValue(w, 1, "CheckVisible")) {
            flags |= kCnxCheckVisible;
            continue;
        }
        if (AIGame_FindKeyValue(w, 1, "bothways"))
            continue;
        if ((v = AIGame_FindKeyValue(w, 1, "on_flag"))) {
            ReadFlag(v, kCnxOpenWhileOn, &flags, &onMask);
            continue;
        }
        if ((v = AIGame_FindKeyValue(w, 1, "off_flag"))) {
            ReadFlag(v, kCnxOpenWhileOff, &flags, &offMask);
            continue;
        }
        for (const Key& k : kTargets) {
            if (!(v = AIGame_FindKeyValue(w, 1, k.key)))
                continue;
            if (k.kind == kOutput) {
                // Leaves kind and target alone, so it combines with a gizmo= word in either order:
                // "gizmo=gate" with "gizmo_output=2" gives a gizmo controller of index 2.
                output = AIGame_ToInt(AIScript_WordValue(instance, v));
            } else if (k.kind == kFakeAnim) {
                kind = kAIPathTimer;
                fakeAnim = AIGame_ToInt(AIScript_WordValue(instance, v));
            } else if (k.kind == kRange) {
                kind = kAIPathNever;
                range = AIScript_WordValue(instance, v);
            } else {
                // Later words overwrite earlier ones: "fakeanimid=0" followed by "obstacle=gate"
                // ends as an obstacle controller.
                kind = k.kind;
                target = v;
            }
            break;
        }
    }
    AIPathController* c = AIPathController_Create(gCurrentWorld->pathControl, gCurrentWorld->aiData, 0, 0, edgeGroup,
                                                  kind, target, fakeAnim, output, nullptr);
    // Creation gives null for an unknown edge group or target, among others, and the fields below
    // can't be written then.
    if (!c)
        return 1;
    c->openMask = onMask;
    c->closedMask = offMask;
    // Replaces just the three bits this row owns and keeps the ones creation set. CheckVisible
    // with off_flag=OBSTACLE_OPEN adds 0x100 and 0x400, so 0x500 within the 0x700 mask.
    c->state = (c->state & ~(kCnxCheckVisible | kCnxOpenWhileOn | kCnxOpenWhileOff)) | flags;
    if (kind == kAIPathNever)
        c->range = range;
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "on_frames"))
            if (*v)
                AddFrames(c, v + 1);
    return 1;
}

// Sets or clears the blocked bit on the edges of a named group. Blocking is the default; a word
// equal to FALSE, in any letter case and any position, turns the row into an unblock. Other words,
// such as "permanent", have no effect here.
int32_t AIAct_BlockEdgeGroup(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    (void)creature;
    if (!first || !words || count <= 0)
        return 1;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    bool unblock = false;
    for (int32_t i = 0; i < count; ++i)
        unblock = unblock || (words[i] && RyStrICmp(words[i], "FALSE") == 0);
    EdgeGroup* group = name ? AIManager_FindEdgeGroup(LevelNavigation(), name) : nullptr;
    if (unblock)
        EdgeGroup_ClearEdgeFlags(group, kEdgeBlocked);
    else
        EdgeGroup_SetEdgeFlags(group, kEdgeBlocked);
    return 1;
}

// Presses the switch buttons for a player's character in free play until the character in control
// fits the row. With an ability it returns 0 between presses, so the script stays on the row;
// without one it returns 1 on every path. The settings and the timer live in the script instance's
// scratch fields, because they have to outlast a single call.
int32_t AIAct_CycleCharacter(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance || !gSwitchState.freePlay || c->playerIndex < 0)
        return 1;
    // Working fields: the ability mask, then the interval, minimum speed and timer.
    uint8_t& ability = instance->scratchBytes[0];
    // References into the scratch fields, so the timer's progress is kept for the next call.
    // Another use of the same slots while this row runs would disturb it.
    float& interval = instance->scratchValues[0];
    float& minSpeed = instance->scratchValues[1];
    float& timer = instance->scratchValues[2];
    bool single = false;
    if (first) {
        ability = kNoAbility;
        // The scratch fields may hold values from an earlier row, so they are reset before the
        // words are read.
        interval = minSpeed = timer = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if (!w)
                continue;
            if ((v = AIGame_FindKeyValue(&words[i], 1, "time"))) {
                // The key is matched without its "=", so the value starts one character later; an
                // empty rest is passed on as it is.
                interval = AIScript_WordValue(instance, *v ? v + 1 : v);
            } else if ((v = AIGame_FindKeyValue(&words[i], 1, "ability"))) {
                const uint32_t mask = *v ? static_cast<uint32_t>(AIGame_SetupCapability(nullptr, v + 1)) : 0u;
                // A name that gives no capability leaves the ability unset, and the row then
                // finishes without waiting.
                if (mask)
                    ability = static_cast<uint8_t>(mask);
            } else if ((v = AIGame_FindKeyValue(&words[i], 1, "min_speed="))) {
                minSpeed = AIScript_WordValue(instance, v);
            } else if (RyStrICmp(w, "SingleSwitch") == 0) {
                single = true;
            }
        }
    }
    const CharacterParams* params = CharList_Params(c->typeId);
    // A type without parameters counts as speed 0, so any positive minimum speed is out of its
    // reach.
    const float runSpeed = params ? params->runSpeed : 0.0f;
    auto tick = [&] {
        timer += AIGame_FrameTime();
        // The comparison is strict. With frames of 0.5 s, time=0.25 presses on the first call and
        // returns the timer to 0, while time=1 stands at 0.5 after one call and at 1.0 after two,
        // and presses on the third.
        if (timer > interval) {
            timer = 0.0f;
            AIGame_HoldButtons(c, kSwitchNextButtons);
        }
    };
    if (ability != kNoAbility) {
        // One shared bit with the ability mask is enough. A minimum speed of 0 means that speed is
        // not asked for; otherwise both conditions must hold.
        if ((minSpeed == 0.0f || minSpeed <= runSpeed) && (c->ai.creature.capability & ability))
            return 1;
        tick();
        return 0;
    }
    if (minSpeed == 0.0f) {
        // The flag is a local set while the words are read, so the single press can happen on the
        // first call only.
        if (single)
            AIGame_HoldButtons(c, kSwitchNextButtons);
    } else if (minSpeed > runSpeed) {
        // Advances the timer once and still reports done, unlike the ability branch, which returns
        // 0 and holds the script.
        tick();
    }
    return 1;
}

// Counts the caller's timer down and presses the switch buttons each time it falls below zero,
// then allows half a second. A timer starting at 0 presses on the first call with a positive frame
// time. Outside free play the timer isn't touched, so the countdown resumes where it stopped.
void AIGame_AbilityPresses(CharacterInstance* character, float* timer)
{
    if (!character || !timer || !gSwitchState.freePlay)
        return;
    *timer -= AIGame_FrameTime();
    if (*timer < 0.0f) {
        *timer = 0.5f;
        AIGame_HoldButtons(character, kSwitchNextButtons);
    }
}
