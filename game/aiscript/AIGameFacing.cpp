// Script rows that wait and turn the caller's character: waiting, facing a
// locator, a direction, the camera or a character, and spinning on the spot.
// Their state between frames is the instance's per-instruction scratch.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameConditions.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSight.h"
#include "gameapi/ai/AIRandomRange.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelPaths.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

// The point-list views of the level splines the rows hand out: one per
// spline, kept where it is (characters hold it) and refreshed at each look-up.
const RySpline* SplineView(const RySceneSpline* spline)
{
    // A std::map does not move its elements when others are added, and nothing here erases them,
    // so a view pointer kept in a character's path stays valid. A growing vector would break those
    // pointers.
    static std::map<const RySceneSpline*, RySpline> views;
    if (!spline)
        return nullptr;
    // The first look-up of a spline creates its entry, and later ones return the same address.
    RySpline& view = views[spline];
    Path_SplineView(spline, &view);
    return &view;
}

} // namespace

// Sets all of the path state together, so nothing from a previous path, such as its finished mark
// or offset, carries over to the new one.
void AIGame_StartPath(CharacterInstance* c, const RySpline* spline, float distance, int32_t looping)
{
    c->path = spline;
    c->pathDistance = distance;
    c->pathFinished = 0;
    c->pathLooping = looping ? 1 : 0;
    for (float& v : c->pathOffset)
        v = 0.0f;
}

// Returns 0 and leaves out untouched when there is no main camera. FaceCamera relies on this to
// keep its last look-at point.
int32_t AIGame_EyePosition(float* out)
{
    if (!gGameCamMain)
        return 0;
    std::memcpy(out, gGameCamMain->eye, sizeof gGameCamMain->eye);
    return 1;
}

// Returns null when the level has no spline of that name, since SplineView passes a null through.
const RySpline* AIGame_FindSpline(const char* name)
{
    return SplineView(Level_FindNamedObject(gCurrentWorld, name));
}

int32_t AIGame_FindSplines(const char* text, const RySpline** out, int32_t max)
{
    // The size of the local buffer caps the result: a caller asking for 100 gets at most 64.
    constexpr int32_t kMost = 64;
    RySceneSpline* found[kMost];
    const int32_t n = Paths_CollectByName(gCurrentWorld, text, found, max < kMost ? max : kMost);
    for (int32_t i = 0; i < n; ++i)
        out[i] = SplineView(found[i]);
    // Only the first n entries of out were written, and the rest keep what the caller had in them.
    return n;
}

// On failure yaw is left alone, so a caller may keep its own default in it.
int32_t AIGame_SpawnerYaw(int32_t spawner, uint16_t* yaw)
{
    const AISpawnerRecord* r = AISpawners_Get(gLevelAISystem, spawner);
    if (!r)
        return 0;
    *yaw = r->angle;
    return 1;
}

int32_t AIGame_PieceYaw(const CharacterInstance* c, uint16_t* yaw)
{
    if (!c || !c->builderSource)
        return 0;
    *yaw = c->builderSource->angleY;
    return 1;
}

int32_t AIGame_PiecePosition(const CharacterInstance* c, float* position)
{
    // The checks run left to right, so the source is asked for its position only when both
    // pointers are set.
    return c && c->builderSource && c->builderSource->GetPosition(position) ? 1 : 0;
}
AIGameMotionServices gAIGameMotion;
const RySpline* gAIGameSelectedSpline = nullptr;

namespace {

// Scratch of the facing rows: the look-at point, the timer and the wanted yaw.
float* LookPoint(AIScriptInstance* instance) { return instance->smoothed; }
// These rows keep their timer in waitTime, while the gizmo engage row uses a scratch value for its
// own.
float& Timer(AIScriptInstance* instance) { return instance->waitTime; }
// Holds the spin speed in yaw units a second, not in degrees.
float& Rate(AIScriptInstance* instance) { return instance->offset; }

using aigame::Whole;

AIConvexLocator* Locator(AISystem* system, const char* name)
{
    return reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, name));
}

// Text after the first n characters of a word, or "" when it is shorter.
const char* After(const char* word, size_t n)
{
    // Stopping at the end of the text keeps a short word from being read past its terminator. With
    // n = 5, "time=2" gives "2" and a bare "time" gives "".
    size_t i = 0;
    while (i < n && word[i])
        ++i;
    return word + i;
}

} // namespace

// ---- shared helpers ---------------------------------------------------------

float AIGame_FrameTime() { return Game_FrameTime; }

// Returns true when the word was a yaw word, even if the yaw did not change. "plus=" adds to the
// value so far, so order counts: "roty=90" then "plus=45" gives 135 degrees, while the other order
// ends at 90.
bool AIGame_YawWord(const AIScriptInstance* instance, const CharacterInstance* c, char** word, uint16_t* yaw)
{
    if (!*word)
        return false;
    // Tested before the plain "roty=" key, which would try to evaluate "original" as a number.
    if (RyStrIStr(*word, "roty=original")) {
        uint16_t y = 0;
        // Slot 255 means no spawner. Without a spawner's angle, the piece the character was built
        // from is tried, and if that is missing too the yaw stays as it was.
        if (c->ai.spawnerSlot != 255 && AIGame_SpawnerYaw(c->ai.spawnerSlot, &y))
            *yaw = y;
        else if (AIGame_PieceYaw(c, &y))
            *yaw = uint16_t(y + 0x4000);
        return true;
    }
    if (const char* v = AIGame_FindKeyValue(word, 1, "roty=")) {
        *yaw = AIGame_DegreesToYaw(AIScript_WordValue(instance, v));
        return true;
    }
    // The sum is cut to 16 bits, so passing a full turn wraps around by itself.
    if (const char* p = AIGame_FindKeyValue(word, 1, "plus=")) {
        *yaw = uint16_t(*yaw + AIGame_DegreesToYaw(AIScript_WordValue(instance, p)));
        return true;
    }
    return false;
}

int32_t AIGame_SpeedWord(const char* word)
{
    if (Whole(word, "RUN"))
        return 0;
    if (Whole(word, "WALK"))
        return 1;
    if (Whole(word, "TIPTOE"))
        return 2;
    return -1;
}

// The result tells whether the word was a speed word, not whether it was applied: "RUN" with a
// null creature returns true and changes nothing.
bool AIGame_ApplySpeedWord(AICreature* creature, const char* word)
{
    int32_t mode = AIGame_SpeedWord(word);
    if (mode < 0 || !creature)
        return mode >= 0;
    creature->gait = uint8_t(mode);
    if (creature->ai && creature->ai->firstObject)
        creature->ai->firstObject->mode = 7;
    return true;
}

// Accepts a null instance, in which case the expression is evaluated without a character.
float AIGame_Evaluate(AIScriptInstance* instance, const char* word)
{
    return AIExpr_Evaluate(word, instance, instance ? instance->character : nullptr);
}

uint16_t AIGame_DegreesToYaw(float degrees)
{
    // Whole degrees keep their sign until the angle wraps to 16 bits: wrapping
    // the degrees first would turn -90 into 65446 degrees, far from a quarter turn.
    int32_t whole = AIGame_ToInt(degrees) % 360;
    // 182.04445 is 65536 / 360. For example, 450 is first reduced to 90 and gives 0x4000, while
    // -90 gives -16384, which wraps to 0xC000.
    return uint16_t(AIGame_ToInt(float(whole) * 182.04445f));
}

// Gives a point one unit away at the same height. Yaw 0 points along +z and 0x4000 along +x.
void AIGame_PointAlongYaw(const float* position, uint16_t yaw, float* out)
{
    float a = float(yaw) * (6.28318531f / 65536.0f);
    out[0] = position[0] + std::sin(a);
    out[1] = position[1];
    out[2] = position[2] + std::cos(a);
}

// Returns 1 only on the call that brings the timer to its end. With 0.15 left and frames of 0.1,
// the first call returns 0, the second returns 1, and later calls return 0 again.
int32_t AIGame_RunTimer(float* timer, float frameTime)
{
    // A timer that was never set counts as not running, so rows given no time do not finish
    // through this function.
    if (*timer <= 0.0f)
        return 0;
    *timer -= frameTime;
    if (*timer > 0.0f)
        return 0;
    *timer = 0.0f;
    return 1;
}

void AIGame_HoldButtons(CharacterInstance* character, uint32_t buttons)
{
    // The bits are added to the pad's words, so buttons already held there stay held.
    if (character && character->typeBlock.control)
        character->typeBlock.control->words[1] |= buttons;
}

float AIGame_LineFloat(const AIScriptInstance* instance, int32_t n)
{
    // The float's bytes are copied out of the scratch storage instead of being read through a cast
    // pointer. The n & 1 limits the index to the two slots, so 2 means slot 0.
    float v;
    std::memcpy(&v, &instance->scratch[n & 1], sizeof v);
    return v;
}

void AIGame_SetLineFloat(AIScriptInstance* instance, int32_t n, float value)
{
    // Must use the same slot rule as AIGame_LineFloat, or a value would be read back from the
    // other slot.
    std::memcpy(&instance->scratch[n & 1], &value, sizeof value);
}

CharacterInstance* AIGame_OpponentCharacter(AICreature* creature)
{
    return creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
}

// ---- waiting ------------------------------------------------------------------

int32_t AIAct_Wait(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!instance)
        return 1;
    float& timer = Timer(instance);
    if (first) {
        // The words set the time: none gives 5 seconds, one gives exactly that time, and two or
        // more draw a time from the range of the first two.
        if (count <= 0 || !words)
            timer = 5.0f;
        else if (count == 1)
            timer = AIGame_Evaluate(instance, words[0]);
        else
            timer = AI_RandomRange(AIGame_Evaluate(instance, words[0]), AIGame_Evaluate(instance, words[1]));
        // A negative time is turned into 0 but does not finish on this call. The next call takes a
        // frame off it and finishes, so -1 lasts one call longer than 0.
        if (timer < 0.0f) {
            timer = 0.0f;
            return 0;
        }
    }
    // The first call counts its frame too; a time of 0 finishes at once.
    timer -= AIGame_FrameTime();
    if (timer > 0.0f)
        return 0;
    timer = 0.0f;
    return 1;
}

// ---- facing ---------------------------------------------------------------------

namespace {

// FaceLocator and FaceLocatorDir: the locator and the timer from the words.
int32_t FaceLocatorRow(AISystem* system, AIScriptInstance* instance, AICreature* creature, char** words,
                       int32_t count, int32_t first, bool alongYaw)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        // The instance's own locator is the default for a line that names none.
        AIConvexLocator* locator = instance->locator;
        Timer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            // The key may be found anywhere in the word, but the value is taken after a fixed 8
            // characters from the start, the length of "locator=".
            if (RyStrIStr(w, "locator"))
                locator = Locator(system, After(w, 8));
            else if (RyStrIStr(w, "time"))
                Timer(instance) = AIScript_WordValue(instance, After(w, 5));
        }
        // Words are read on the first call only, so the choice is kept in the scratch pointer for
        // the frames that follow.
        instance->scratchPointer = locator;
    }
    if (auto* locator = static_cast<AIConvexLocator*>(instance->scratchPointer)) {
        if (alongYaw) {
            // Looks one unit ahead of the character along the locator's heading, not at the
            // locator. It is worked out on each call so that the point moves with the character.
            AIGame_PointAlongYaw(c->position, uint16_t(locator->heading), LookPoint(instance));
        } else {
            locator->GetPosition(LookPoint(instance));
        }
        // lookAt points into the instance's own storage, so the point stays valid after this call
        // returns.
        instance->lookAt = LookPoint(instance);
    }
    // Without a "time" word the timer is 0 and this returns 0 on each call, so the character goes
    // on facing until the script leaves the row.
    return AIGame_RunTimer(&Timer(instance), AIGame_FrameTime());
}

} // namespace

int32_t AIAct_FaceLocator(RY_AIACT_ARGS) { return FaceLocatorRow(system, instance, creature, words, count, first, false); }

int32_t AIAct_FaceLocatorDir(RY_AIACT_ARGS)
{
    return FaceLocatorRow(system, instance, creature, words, count, first, true);
}

int32_t AIAct_FaceDirection(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        // Starting from the current yaw makes a lone "plus=" a turn relative to where the
        // character faces now.
        uint16_t yaw = c->yaw;
        Timer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (AIGame_YawWord(instance, c, &words[i], &yaw))
                continue;
            if (const char* t = AIGame_FindKeyValue(&words[i], 1, "time="))
                Timer(instance) = AIScript_WordValue(instance, t);
        }
        // The wanted yaw is fixed here. Later changes in the character's own yaw do not shift the
        // goal.
        instance->scratchWord = yaw;
    }
    AIGame_PointAlongYaw(c->position, instance->scratchWord, LookPoint(instance));
    instance->lookAt = LookPoint(instance);
    // A given time alone decides the end, whether or not the turn is complete. Without one, the
    // row falls through to the angle test below.
    if (Timer(instance) > 0.0f)
        return AIGame_RunTimer(&Timer(instance), AIGame_FrameTime());
    // The 16-bit subtraction gives the short way round. A yaw of 0x0010 against a wanted 0xFFF0
    // differs by 32 and not by -65504.
    int16_t off = int16_t(uint16_t(c->yaw - instance->scratchWord));
    // 182 units are about one degree, so the row finishes once the character is within a degree on
    // either side.
    return off >= -182 && off <= 181 ? 1 : 0;
}

int32_t AIAct_FaceCamera(RY_AIACT_ARGS)
{
    (void)system;
    if (!AIGame_CreatureCharacter(creature) || !instance)
        return 1;
    if (first) {
        float low = 0.0f, high = 0.0f;
        Timer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            // This word has to be skipped by name, because any word not recognised below is
            // evaluated as the time.
            if (!w || Whole(w, "look_at_camera"))
                continue;
            if (RyStrIStr(w, "mintime"))
                low = AIGame_Evaluate(instance, After(w, 8));
            else if (RyStrIStr(w, "maxtime"))
                high = AIGame_Evaluate(instance, After(w, 8));
            else
                Timer(instance) = AIScript_WordValue(instance, w);
        }
        // An explicit time wins over the range. With "mintime=1", "maxtime=3" and a random 0.5 the
        // timer becomes 2. Equal limits leave it at 0, and the row then does not finish by itself.
        if (Timer(instance) == 0.0f && low < high)
            Timer(instance) = low + RyRandFloat() * (high - low);
    }
    // The eye is copied again on each call, so the look-at point follows a moving camera.
    if (AIGame_EyePosition(LookPoint(instance)))
        instance->lookAt = LookPoint(instance);
    return AIGame_RunTimer(&Timer(instance), AIGame_FrameTime());
}

int32_t AIAct_FaceCharacter(RY_AIACT_ARGS)
{
    if (!creature || !instance)
        return 1;
    if (first) {
        // Cleared first so that a line without "character=" has no target left over from earlier
        // use of the scratch.
        instance->scratchPointer = nullptr;
        Timer(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (const char* name = AIGame_FindKeyValue(&words[i], 1, "character="))
                instance->scratchPointer = GameHook_Call(system, name);
            else
                Timer(instance) = AIScript_WordValue(instance, w);
        }
    }
    if (auto* target = static_cast<CharacterInstance*>(instance->scratchPointer))
        instance->lookAt = target->position;
    return AIGame_RunTimer(&Timer(instance), AIGame_FrameTime());
}

int32_t AIAct_SpinOnSpot(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        float low = 0.0f, high = 0.0f;
        Timer(instance) = 0.0f;
        Rate(instance) = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (const char* v = AIGame_FindKeyValue(&words[i], 1, "mintime="))
                low = AIGame_Evaluate(instance, v);
            else if (const char* v2 = AIGame_FindKeyValue(&words[i], 1, "maxtime="))
                high = AIGame_Evaluate(instance, v2);
            else if (const char* t = AIGame_FindKeyValue(&words[i], 1, "time="))
                Timer(instance) = AIGame_Evaluate(instance, t);
            else if (const char* r = AIGame_FindKeyValue(&words[i], 1, "rot_rate="))
                Rate(instance) = float(AIGame_ToInt(AIGame_Evaluate(instance, r))) * 182.04445f;
        }
        // Here the range overrides "time=", the reverse of FaceCamera. With neither limit given
        // both are 0 and "time=" stands, while "maxtime=2" alone draws from 0 to 2.
        if (low != high)
            Timer(instance) = low + RyRandFloat() * (high - low);
        // The spin begins at the character's present heading, so there is no jump on the first
        // frame.
        instance->scratchWord = c->yaw;
    }
    // The step is scaled by the frame time: "rot_rate=90" is 16384 units a second, or 1638 in a
    // frame of 0.1. The cast wraps the heading after a full turn.
    instance->scratchWord = uint16_t(instance->scratchWord + AIGame_ToInt(AIGame_FrameTime() * Rate(instance)));
    AIGame_PointAlongYaw(c->centre, instance->scratchWord, LookPoint(instance));
    instance->lookAt = LookPoint(instance);
    // Without a time the spin goes on until the script leaves the row.
    return AIGame_RunTimer(&Timer(instance), AIGame_FrameTime());
}
