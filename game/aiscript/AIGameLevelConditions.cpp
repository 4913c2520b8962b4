// Conditions on level-wide and game-wide state: levels, the level clock,
// cut scenes, hints, AI messages, script parameters, music and play modes.

#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameServices.h"
#include "game/chartypes/CharRecords.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/Hints.h"
#include "game/app/PlayModes.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"
#include "game/levels/LevelProgressWord.h"
#include "game/progress/ProgressQueries.h"

#include <cstring>

namespace {

// Answers script conditions as floats, mostly 1 or 0, from the level, cut scene, hint, timer and
// play mode state of the game. Work that can be done once happens in the setup functions, which
// pack an index, an address or raw float bits into one integer; each condition unpacks its own
// form at every evaluation. An index of -1 or a null address stands for a word that did not
// resolve, and the conditions test for it before use. Nothing here changes game state.
#define LV_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

// The setup integer carries a float as its low 32 bits, not as a converted number: 0x41200000
// comes back as 10.0. Copying the bytes avoids reading an integer through a float pointer, which
// the language leaves undefined.
float FromBits(uintptr_t bits)
{
    uint32_t b = uint32_t(bits);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The current level's cut scene of that name, or null.
LevelCutscene* FindLevelCutscene(const char* name)
{
    return gCurrentWorld ? LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name) : nullptr;
}

} // namespace

// Looks only at messages of scope 0 and takes the first whose name matches, ignoring case. The
// value pointer may be null when just the existence matters, and it is left untouched when false
// is returned.
bool AIMessage_GetValue(const char* name, float* value)
{
    if (!name)
        return false;
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    for (KUBOMessage* m = sys ? sys->globals.messages.First() : nullptr; m; m = CSListHeader<KUBOMessage>::Next(m))
        if (m->scope == 0 && RyStrICmp(m->name, name) == 0) {
            if (value)
                *value = m->value;
            return true;
        }
    return false;
}

// The index goes through a signed type, so -1 survives the trip: readers cast back to intptr_t and
// test for 0 or more. The index is set to -1 again on failure, whatever the lookup left in it.
uintptr_t AIGame_SetupLevel(AISystem*, const char* word)
{
    int32_t index = -1;
    if (!word || !Level_FindByName(word, &index))
        index = -1;
    return uintptr_t(intptr_t(index));
}

uintptr_t AIGame_SetupParam(AISystem*, const char* word)
{
    // A number word is the parameter's number; a name is resolved against the
    // running script at evaluation (the link does not know the script).
    if (!word)
        return uintptr_t(intptr_t(-1));
    // Only the first character decides: "3" gives 3, while "-1" does not start with a digit and is
    // treated as a name.
    if (word[0] >= '0' && word[0] <= '9')
        return uintptr_t(intptr_t(AIGame_ToInt(RyStrToFloat(word))));
    return uintptr_t(intptr_t(-1));
}

float AICond_BeenToLevel(RY_AICOND_ARGS)
{
    LV_ARGS;
    // The sign test comes first, so an unknown level never reaches the progress lookup.
    return AIGame_Truth(intptr_t(setup) >= 0 && (Level_ProgressWord(int32_t(setup)) & (1u << 26)));
}
float AICond_LastLevel(RY_AICOND_ARGS)
{
    LV_ARGS;
    return AIGame_Truth(intptr_t(setup) >= 0 && Level_PreviousIndex() == intptr_t(setup));
}
float AICond_Message(RY_AICOND_ARGS)
{
    LV_ARGS;
    float value = 0.0f;
    // A missing message and one whose value is 0 give the same answer.
    return word && AIMessage_GetValue(word, &value) ? value : 0.0f;
}
float AICond_ScriptParam(RY_AICOND_ARGS)
{
    LV_ARGS;
    if (!instance)
        return 0.0f;
    int32_t i = int32_t(intptr_t(setup));
    // Names end up here on each evaluation, and numbers skip it. The range test below covers both,
    // so a number past the last parameter reads 0 and not beyond the array.
    if (i < 0)
        i = AIGame_ParamByName(instance->script, word);
    return i >= 0 && i < kAIScriptParams ? instance->params[i] : 0.0f;
}
float AICond_CutSceneStarted(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(word && AIGame_CutSceneStarted(word)); }
float AICond_CutSceneFinished(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(word && AIGame_CutSceneFinished(word)); }
float AICond_CutSceneExists(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(FindLevelCutscene(word) != nullptr); }
float AICond_CutScenePlaying(RY_AICOND_ARGS)
{
    LV_ARGS;
    const int32_t queued = gCutscenes.queueCount;
    if (!gCutscenes.current && queued <= 0)
        return 0.0f;
    // Without a name, a playing or queued cut scene is enough.
    if (!word || !word[0])
        return 1.0f;
    // The name must be the current cut scene or the one queued last. The count is checked against
    // 1 to 8 before it serves as an index: with three queued, entry 2 is compared.
    const LevelCutscene* c = FindLevelCutscene(word);
    return AIGame_Truth(c && (c == gCutscenes.current || (queued > 0 && queued <= 8 && c == gCutscenes.queue[queued - 1])));
}
float AICond_CurrentHintId(RY_AICOND_ARGS) { LV_ARGS; return float(Hint_GetCurrentId()); }
float AICond_CurrentHint(RY_AICOND_ARGS)
{
    LV_ARGS;
    // A name that finds no hint answers 0, even when no hint is showing.
    const HintRecord* hint = word ? Hint_FindByName(word, 1) : nullptr;
    return AIGame_Truth(hint && hint->id == Hint_GetCurrentId());
}
float AICond_HintAvailable(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(word && Hint_IsAvailable(word)); }
float AICond_HintComplete(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(word && Hint_GetStateByName(word) != kHintPending); }
// Returns the stored number itself and not a truth value, as do the demo and sword conditions.
float AICond_Freeplay(RY_AICOND_ARGS) { LV_ARGS; return float(gPlayState.freePlay); }
float AICond_ChallengeMode(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gPlayState.challengeMode != 0); }
float AICond_PSP(RY_AICOND_ARGS) { LV_ARGS; return 0.0f; }
float AICond_PS2(RY_AICOND_ARGS) { LV_ARGS; return 0.0f; }
float AICond_CheatProgress(RY_AICOND_ARGS) { LV_ARGS; return 0.0f; }
float AICond_NetworkGameOnGoing(RY_AICOND_ARGS) { LV_ARGS; return 0.0f; }
float AICond_InMiniCut(RY_AICOND_ARGS)
{
    LV_ARGS;
    // A running mini cut answers by itself; its camera counts only when the row gives a non-empty
    // word.
    return AIGame_Truth(gAIGameWorld.miniCutRunning || (word && word[0] && gAIGameWorld.miniCutCamera));
}
float AICond_ScreenWipe(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gAIGameWorld.screenWipe > 0.0f); }
float AICond_ShopActive(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gCurrentAreaIndex == 17); }
float AICond_StatusScreenActive(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gCurrentAreaIndex == 33); }
float AICond_MusicOn(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gAIGameWorld.musicOn != 0); }
float AICond_MusicOther(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gAIGameWorld.musicOther != 0); }
float AICond_AreaComplete(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(word && Progress_IsAreaCompleteByName(word)); }
float AICond_NumberOfActiveSwords(RY_AICOND_ARGS) { LV_ARGS; return float(gAIGameWorld.activeSwords); }
float AICond_AbilityUnlocked(RY_AICOND_ARGS)
{
    LV_ARGS;
    intptr_t bit = intptr_t(setup);
    // The range test also guards the shift below, which is undefined for a negative count or one
    // past the 64 bits.
    if (bit < 0 || bit > 63 || !Game_IsPlainPlay())
        return 0.0f;
    return AIGame_Truth((gAIGameWorld.unlockedAbilities >> bit) & 1u);
}
// True in the one frame in which the clock passes the time.
float AICond_LevelTimePast(RY_AICOND_ARGS)
{
    LV_ARGS;
    float time = FromBits(setup);
    const GameTimer& clock = gGameTimers.levelClock;
    // The lower end is open and the upper end closed, so neighbouring frames cannot both answer.
    // For a time of 10, a step from 9.98 to 10.01 is true; the next step starts at 10.01 and is
    // false.
    return AIGame_Truth(clock.previousTime < time && time <= clock.time);
}
float AICond_LevelTime(RY_AICOND_ARGS) { LV_ARGS; return gGameTimers.levelClock.time; }
float AICond_LevelTimeNoAPI(RY_AICOND_ARGS) { LV_ARGS; return gAIGameWorld.levelClockNoMenus; }
float AICond_LevelPlay(RY_AICOND_ARGS) { LV_ARGS; return AIGame_Truth(gAIGameWorld.playMode == 1); }
float AICond_Y4PitMsgComp(RY_AICOND_ARGS)
{
    LV_ARGS;
    float a = 0.0f, b = 0.0f;
    // The names are looked up exactly as spelled here, so the scripts' messages must use the same
    // spelling. Both must exist, or the answer is 0.
    if (!AIMessage_GetValue("TagetPlinth", &a) || !AIMessage_GetValue("InArea", &b))
        return 0.0f;
    // Equal gives 1, a larger first value 2 and a smaller one -1; 3 against 2 answers 2.
    return a == b ? 1.0f : a > b ? 2.0f : -1.0f;
}
float AICond_IsDemo(RY_AICOND_ARGS) { LV_ARGS; return float(gAIGameWorld.demo); }
float AICond_IsDemoFreeplay(RY_AICOND_ARGS) { LV_ARGS; return float(gAIGameWorld.demoFreeplay); }

// The setup keeps the word: the special is found in the level scene at each look.
float AICond_IsVisible(RY_AICOND_ARGS)
{
    LV_ARGS;
    // The setup is the address of the word itself, so that text has to stay in memory for as long
    // as the condition is evaluated.
    const char* name = reinterpret_cast<const char*>(setup);
    RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    RyHSpecial special{};
    if (!name || !scene || !RySpecialFind(scene, &special, name))
        return 0.0f;
    return AIGame_Truth(RySpecialIsVisible(&special));
}

// The type's character is loaded and seen from the resources now in use (the level's).
float AICond_CharacterLoaded(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)word;
    // A signed reading, so that a type which did not resolve is negative and never reaches the
    // table.
    const intptr_t type = intptr_t(setup);
    return AIGame_Truth(type >= 0 && CharTable_FindRecord(nullptr, nullptr, int32_t(type)) != nullptr);
}

namespace {
// Bit 0 of a special's animation flags: held where it is.
constexpr uint32_t kSpecialAnimPaused = 0x1;
// The setup is the address of the animation record, found once; a 0 from the setup comes back as a
// null pointer, which both readers below test.
RyAnimLocator* SpecialAnim(uintptr_t setup) { return reinterpret_cast<RyAnimLocator*>(setup); }
} // namespace

// The animation record of the level scene's special of that name; 0 without one.
uintptr_t AIGame_SetupSpecialAnim(AISystem*, const char* word)
{
    RyGScene* scene = gCurrentWorld ? gCurrentWorld->levelScene : nullptr;
    RyHSpecial special{};
    // The scene test matters because this can be called with no current world; a special that is
    // not found gives the same 0.
    if (!word || !scene || !RySpecialFind(scene, &special, word))
        return 0;
    return reinterpret_cast<uintptr_t>(RySpecialGetLink(&special));
}

// Not paused and at (or past) the end of the clip it plays.
float AICond_AnimationFinished(RY_AICOND_ARGS)
{
    LV_ARGS;
    const RyAnimLocator* a = SpecialAnim(setup);
    // The clip length is a whole number of frames and the time a float, hence the conversion. A
    // paused clip is not finished, even at its last frame.
    return AIGame_Truth(a && !(a->flags & kSpecialAnimPaused) && a->time >= float(a->frameCount));
}

float AICond_RigidAnimFrame(RY_AICOND_ARGS)
{
    LV_ARGS;
    const RyAnimLocator* a = SpecialAnim(setup);
    // Without a record the answer is frame 1, not 0.
    return a ? a->time : 1.0f;
}
