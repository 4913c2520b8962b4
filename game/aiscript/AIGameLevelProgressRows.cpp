// Script rows that end a level or move to another, complete tasks and
// lessons, unlock abilities, buy characters at buy points, count super
// counters, drive the guide's icon and the tag hint, fade the screen, show
// boss hit points, the unlocked-content menu and the other music, and make a
// character drop coins.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "game/characters/TagHints.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/ContentUnlockedMenu.h"
#include "game/front-end/SpellTable.h"
#include "game/hud/BossHud.h"
#include "game/hud/GamePanel.h"
#include "game/hud/PricePanel.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/progress/AreaTasks.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounterDisplays.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/shop/SpellShop.h"
#include "game/chartypes/CharCollection.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/levels/GameSwitches.h"
#include "game/levels/LevelExit.h"
#include "game/app/PlayModes.h"
#include "game/shop/ShopRules.h"
#include "game/spells/SpellSelect.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

using namespace aigame;

namespace {

// Carries out script rows that change levels, lessons, tasks, purchases, counters, fades and the
// screen's panels. Small helpers first turn words into values, levels, cut scenes and wave phases,
// and the rows then act on global game state. Many rows act on their first call and return 1;
// others, such as the tag hint, the fade and the purchase, are called again and return 0
// meanwhile. What those need from call to call sits in the script instance, which serves as the
// line's memory. Requests for text, panels and level changes are handed on to other modules.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

// The value of the first word that starts with the key: "level=" must not
// answer for "freeplay_level=" or "newlevel=".
const char* Key(char** words, int32_t count, const char* key)
{
    // The match ignores case and must begin at the word's first letter. An empty value such as
    // "level=" gives a pointer to the closing zero, not null, so users of the result check for
    // empty text as well.
    const uint32_t n = uint32_t(std::strlen(key));
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && RyStrNICmp(words[i], key, n) == 0)
            return words[i] + n;
    return nullptr;
}

// Null and empty names are turned away before the table is searched, so the result of Key can be
// passed in directly.
LevelRecord* NamedLevel(const char* name) { return name && *name ? Level_FindByName(name, nullptr) : nullptr; }

bool FreePlay() { return gPlayState.freePlay != 0; }

// A named cut scene of the level takes over: it is queued to play and the
// caller goes no further.
bool CutsceneTakesOver(const char* name)
{
    LevelCutsceneSet* set = gCurrentWorld ? gCurrentWorld->cutscenes : nullptr;
    LevelCutscene* c = set && name && *name ? LevelCutscenes_FindByName(set, name) : nullptr;
    if (!c)
        return false;
    // True tells the caller that the cut scene now has control. An unknown name gives false and
    // the caller carries on with its own level change.
    Cutscene_Queue(c, set, nullptr);
    return true;
}

// Angles count 65536 to a full turn, so 16384 is a quarter turn and gives 1.
float Sin16(float angle) { return std::sin(angle * (2.0f * 3.14159265358979f / 65536.0f)); }

// With no clock installed the time is 0, and everything driven by Phase stands still.
float GameClock() { return gPadPulseClock ? gPadPulseClock() : 0.0f; }

// A 16-bit phase running with the period from the game clock, shifted.
float Phase(float period, float shift)
{
    // Only the fraction of a turn is kept: at clock 2.0 and period 1.5 the turns are 1.333, and
    // 0.333 * 65536 is about 21845. The shift may carry the sum past 65536, which the sine takes
    // without trouble. The period must not be 0.
    const float turns = GameClock() / period;
    return (turns - std::floor(turns)) * 65536.0f + shift;
}

// Clamped before the cast, because converting a float outside 0 to 255 to a byte is undefined.
uint8_t Alpha(float value) { return uint8_t(value <= 0.0f ? 0.0f : value >= 255.0f ? 255.0f : value); }

bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

} // namespace

// ---- bosses -----------------------------------------------------------------

int32_t AIAct_DrawBossHitPoints(RY_AIACT_ARGS)
{
    (void)instance, (void)creature;
    if (!first)
        return 1;
    CharacterInstance* bosses[2] = {};
    int32_t found = 0;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (Holds(w, "character")) {
            // "character=" is ten characters long, so the name starts at offset 10 and a word no
            // longer than that has no name to look up.
            CharacterInstance* c = std::strlen(w) > 10 ? GameHook_Call(system, w + 10) : nullptr;
            // There is room for two bosses; a third that resolves is ignored instead of written
            // past the array.
            if (c && found < 2)
                bosses[found++] = c;
        } else if (Whole(w, "fade")) {
            gBossHud.flags |= kBossHudFade;
        } else if (Whole(w, "reset")) {
            bosses[0] = nullptr;
        }
    }
    // Called even when no word named a boss, with null for each empty place.
    BossHud_Show(&gBossHud, bosses[0], bosses[1]);
    return 1;
}

int32_t AIAct_AlwaysDrawBossHitPoints(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (first && AnyWhole(words, count, "FALSE"))
        gBossHud.flags &= ~kBossHudAlwaysDraw;
    else
        gBossHud.flags |= kBossHudAlwaysDraw;
    return 1;
}

// ---- level end and change -------------------------------------------------

int32_t AIAct_CompleteLevel(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    WorldInfo* world = gCurrentWorld;
    // Stands before the first-call test on purpose: the level is marked on any call that finds it
    // in this state, while the level change below is requested once.
    if (gGameSwitches.levelState == 1)
        Level_MarkFinished();
    if (!first)
        return 1;
    // Outside free play a cut scene ends the row here, so no next level is requested by this call.
    if (!FreePlay() && CutsceneTakesOver(Key(words, count, "cutscene=")))
        return 1;

    LevelRecord* next = nullptr;
    // The hub's return level is only the starting choice. A level word below replaces it, even
    // when its name is not found and next becomes null.
    if (gAreaLoad.hubReturnSet && gAreaLoad.hubReturnLevel >= 0)
        next = LevelTable_GetRecord(gAreaLoad.hubReturnLevel);
    const char* newLevel = Key(words, count, "newlevel=");
    if (FreePlay()) {
        // freeplay_level= outranks newlevel= and is taken without a look at the level's flags.
        if (const char* name = Key(words, count, "freeplay_level=")) {
            next = NamedLevel(name);
        } else if (newLevel) {
            LevelRecord* named = NamedLevel(newLevel);
            constexpr uint32_t kNotPlain = kLevelIntro | kLevelMidtro | kLevelOutro;
            // In free play an intro, midtro or outro is not entered by name; it gives way to the
            // level found through the world's area, as does a name that is not found.
            next = named && !(named->flags & kNotPlain) ? named
                                                        : Area_GetLevelIndex(world ? world->area : nullptr, nullptr);
        }
    } else if (newLevel) {
        next = NamedLevel(newLevel);
    }
    if (next)
        Level_SetRequested(next);
    else
        Level_CompleteToArea(world);
    return 1;
}

int32_t AIAct_GoToNewLevel(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first || !words || count <= 0)
        return 1;
    if (!FreePlay() && CutsceneTakesOver(Key(words, count, "cutscene=")))
        return 1;
    LevelRecord* next = FreePlay() ? NamedLevel(Key(words, count, "freeplay_level=")) : nullptr;
    // In free play level= is the fallback for a missing or unknown freeplay_level=; outside free
    // play it is the only level word read.
    if (!next)
        next = NamedLevel(Key(words, count, "level="));
    Level_SetRequested(next);
    return 1;
}

// ---- tag hint -------------------------------------------------------------

// Kept on the script line: the alpha, the size and whether two players may see it.
int32_t AIAct_TagHint(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // Answers 0 without drawing, so the row is not finished by a missing character.
    if (!c)
        return 0;
    AIScriptInstance none{};
    // Without an instance a local one takes the writes, so the code below needs no null tests; its
    // values last for this call only.
    AIScriptInstance& line = instance ? *instance : none;
    if (first) {
        line.smoothed[0] = 1.0f;
        line.smoothed[1] = 0.7f;
        line.scratchBytes[0] = 0;
        // The camera is changed only while two players are not active. A later
        // dont_use_two_player_cam word can still set the mode back, because the words are read
        // after this.
        if (!Players_TwoActive() && gGameCamDefault) {
            gGameCamDefault->mode = 2;
            GameCam_StartBlend(gGameCamDefault, 0.7f, 0.0f, 1);
        }
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (const char* v = After(w, "tagto=")) {
                CharacterInstance* to = GameHook_Call(system, v);
                // The index written belongs to the creature's character, c; the number stored is
                // that of the character to tag to.
                if (int8_t* index = to ? Character_TagToIndex(c) : nullptr)
                    *index = to->playerIndex;
            } else if (const char* a = After(w, "area=")) {
                // An area that does not resolve gives a negative bit, and the loop below is then
                // not entered.
                const int32_t bit = AIGame_AreaBit(system, AIGame_FindArea(system, a));
                // Counting from 1 with the remainder visits slot 1 first and slot 0 last. The
                // search stops at the first character that is in use, not controlled by a player
                // and inside the area.
                for (int32_t k = 1; bit >= 0 && k <= kMaxPlayers; ++k) {
                    CharacterInstance* p = PlayerSlots[k % kMaxPlayers];
                    if (p && (p->stateFlags & kCharInUse) && !PlayerControlled(p) && AIGame_HasAreaBit(p, bit)) {
                        if (int8_t* index = Character_TagToIndex(c))
                            *index = p->playerIndex;
                        break;
                    }
                }
            } else if (Holds(w, "use_in_two_player")) {
                line.scratchBytes[0] = 1;
            } else if (Holds(w, "dont_use_two_player_cam") && gGameCamDefault) {
                gGameCamDefault->mode = 0;
            }
        }
    }
    // With both slots filled the hint is hidden, unless use_in_two_player was given on the first
    // call.
    if (PlayerSlots[0] && PlayerSlots[1] && !line.scratchBytes[0])
        return 0;
    const float r = 0.05f * c->scaledRadius;
    // Spreads characters over eighths of a turn, so that hints side by side do not move together:
    // index 3 gives 24576, three eighths of 65536.
    const float shift = float(c->index & 7) * 8192.0f;
    // Each axis has its own period, so the drift does not run round a fixed loop. The reach is a
    // twentieth of the character's radius, and three quarters of that in height.
    const float at[3] = {c->centre[0] + r * Sin16(Phase(1.5f, shift)),
                         c->centre[1] + 0.75f * r * Sin16(Phase(1.174f, shift)),
                         c->centre[2] + r * Sin16(Phase(1.259f, shift))};
    WorldTextRequest text;
    text.text = gGameSwitches.tagHintText;
    text.position = at;
    text.size = text.endSize = line.smoothed[1];
    text.flags = 0x1083;
    // The wave swings by 24 around 104, so with the alpha factor at 1 the result runs from 80 to
    // 128, twice a second.
    text.colour[3] = Alpha((Sin16(Phase(0.5f, shift)) * 24.0f + 104.0f) * line.smoothed[0]);
    WorldText_Add(&text);
    // Never answers 1: the text is added anew by each call.
    return 0;
}

// ---- super counters -------------------------------------------------------

int32_t AIAct_SetSuperCounter(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    WorldInfo* world = gCurrentWorld;
    if (!first || !c || !world || !world->area)
        return 1;
    // Shifted by one so that 0 stays free to mean no episode: the first episode, 0 in the world,
    // is passed as 1.
    const int32_t set = AnyHolds(words, count, "episode") ? world->episode + 1 : 0;
    uint64_t value = 0;
    // The value is asked for only when the character stands at a matching point; if either test
    // fails nothing is spawned, and the row is still done.
    if (SuperCounter_TestPoint(c->centre, world->area->index, set, gSuperCounterRegions, kSuperCounterRegions) &&
        PickupValues_Current(&value))
        Pickups_SpawnValue(value, 0, 0, c->centre, kUp, -1, 2.0f, kPickupNoGround, nullptr, 0, 0);
    return 1;
}

int32_t AIAct_ShowSuperCounter(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (first)
        CounterDisplay_Show(&gSuperCounterDisplays[kSuperCounterHudDisplay],
                            SuperCounter_FindByName(AIGame_FindKeyValue(words, count, "name="), gCurrentWorld));
    return 1;
}

int32_t AIAct_ResetSuperCounter(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (first)
        SuperCounter_ResetCount(SuperCounter_FindByName(AIGame_FindKeyValue(words, count, "name="), gCurrentWorld),
                                gCurrentWorld);
    return 1;
}

// ---- screen fade ----------------------------------------------------------

// Covers the screen, holds it black for the duration (kept on the script
// line), then uncovers it.
int32_t AIAct_FadeCover(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    constexpr int32_t kCoverKind = 6;
    AIScriptInstance none{};
    AIScriptInstance& line = instance ? *instance : none;
    if (first) {
        const char* v = AIGame_FindKeyValue(words, count, "BlackDuration=");
        // Stored on the first call, since the countdown runs over later ones. Without the word the
        // screen is uncovered as soon as it is fully covered.
        line.waitTime = v ? AIScript_WordValue(instance, v) : 0.0f;
        ScreenFade_StartKind(kCoverKind, 2, 0.0f);
    }
    // The countdown begins only at full cover, so the time the cover takes to close is not part of
    // the black duration.
    if (ScreenFade_GetLevel(&gScreenFadeTable) != 1.0f)
        return 0;
    // A duration of 1 with frames of 0.25 answers 0 on four calls, reaches 0 and uncovers on the
    // fifth.
    if (line.waitTime > 0.0f) {
        line.waitTime -= Game_FrameTime;
        return 0;
    }
    ScreenFade_StartKind(kCoverKind, 1, -1.0f);
    return 1;
}

// ---- lessons and abilities ------------------------------------------------

int32_t AIAct_SetAnimLessonComplete(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    constexpr uint32_t kLessonAnimDone = 1u << 8; // behaviour flags word 5
    // The first word that holds true or false decides and ends the row; later words are not read.
    // Without either the answer is 0 and no flag is touched.
    for (int32_t i = 0; words && i < count; ++i) {
        const bool on = Holds(words[i], "true");
        if (!on && !Holds(words[i], "false"))
            continue;
        // Applies to every filled slot, without asking whether that character is in use or
        // controlled by a player.
        for (CharacterInstance* p : PlayerSlots)
            if (p) {
                if (on)
                    p->behaviourFlags[4] |= kLessonAnimDone;
                else
                    p->behaviourFlags[4] &= ~kLessonAnimDone;
            }
        return 1;
    }
    return 0;
}

int32_t AIAct_LessonComplete(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    const char* name = nullptr;
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* v = After(words[i], "name="))
            name = v;
    // With several name= words the last one counts. A name that is not found answers 0, so the
    // lesson is not completed.
    const int32_t lesson = Lesson_FindByName(name);
    if (lesson < 0)
        return 0;
    Lesson_Complete(gCurrentWorld, lesson, 0);
    return 1;
}

int32_t AIAct_LevelUnlockAbility(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    int32_t lesson = -1;
    // Stops at the first name that resolves, so names not found are passed over and the rest are
    // left unread.
    for (int32_t i = 0; words && i < count && lesson < 0; ++i)
        if (const char* v = After(words[i], "name="))
            lesson = Lesson_FindByName(v);
    if (lesson < 0)
        return 0;
    // A spell already known finishes the row before the shop, the players' choice or the wheel is
    // touched.
    if (Spell_IsKnown(lesson, 0))
        return 1;
    gShopRules.lesson = lesson;
    SpellShop_Refresh();
    // Read as signed, so that 255 becomes -1 and fails the test below; as an unsigned byte it
    // would pass for a slot.
    const int32_t slot = int8_t(gSpells[lesson].wheelSlot); // a signed byte: 255 is none
    if (slot >= 0) {
        for (CharacterInstance* p : PlayerSlots)
            if (p && (p->stateFlags & kCharInUse))
                p->chooserIndex = static_cast<int8_t>(slot);
        if (gSpellSelect)
            SpellSelect_SetThrob(gSpellSelect, slot, 1);
    }
    return 1;
}

// ---- buying and collecting ------------------------------------------------

namespace {

// The pulsing "?" over the target and the purchase icon at the same point.
void DrawPurchaseMarker(const CharacterInstance* target)
{
    // Levels carry no text scale of their own yet: the default one.
    constexpr float scale = 4.0f;
    // A tenth of a unit above the top of the target's body, so the mark clears the head.
    const float at[3] = {target->position[0], target->position[1] + target->bodyHeight + 0.1f, target->position[2]};
    WorldTextRequest mark;
    mark.text = "?";
    mark.position = at;
    mark.size = mark.endSize = 2.0f * scale;
    mark.colour[0] = 0, mark.colour[1] = 200, mark.colour[2] = 0;
    // A pulse of 1 gives 128 and a pulse of 0 gives 102 after the cast, so the mark dims but does
    // not vanish between those.
    mark.colour[3] = Alpha((0.2f * gGameSwitches.markerPulse + 0.8f) * 128.0f);
    mark.flags = 4231;
    WorldText_Add(&mark);
    // Copied after position and colour are set, so the icon shares both and pulses along with the
    // mark; just the size, flags and content are replaced.
    WorldTextRequest icon = mark;
    icon.text = nullptr;
    icon.size = icon.endSize = 0.16f * scale;
    icon.flags = 69767;
    icon.objectId = int16_t(gGameSwitches.purchaseMarker);
    icon.object = &gGameSwitches.purchaseIcon;
    WorldText_Add(&icon);
}

bool BuyPressed(const CharacterInstance* p)
{
    // A character without a control block counts as not pressing, so the buttons are never read
    // through null.
    return p->typeBlock.control && (p->typeBlock.control->requested & gCharButtons.action);
}

} // namespace

// Kept on the script line: the target and the reset switch.
int32_t AIAct_ProcCharacterPurchase(RY_AIACT_ARGS)
{
    AIScriptInstance none{};
    AIScriptInstance& line = instance ? *instance : none;
    if (first) {
        // The word switches the reset off, so the stored value is the reverse of finding it: 1
        // means that the target's action is reset after the purchase.
        line.scratchBytes[1] = AnyHolds(words, count, "DontResetContext") ? 0 : 1;
        const char* who = AIGame_FindKeyValue(words, count, "character=");
        // A character= word that resolves to nothing does not fall back to the creature's
        // character; the row then keeps answering 0.
        line.lineObject = who ? GameHook_Call(system, who) : AIGame_CreatureCharacter(creature);
    }
    auto* target = static_cast<CharacterInstance*>(line.lineObject);
    if (!target)
        return 0;
    if (gGameSwitches.purchaseMarker != -1)
        DrawPurchaseMarker(target);
    for (CharacterInstance* p : PlayerSlots) {
        // The buyer has to be under a player's control and cannot be the character on sale.
        if (!PlayerControlled(p) || p == target)
            continue;
        // The distance is squared, so the limit of 1.5 is reached at about 1.22 units.
        if (DistanceSq(p->position, target->position) >= 1.5f) {
            // Hidden only while the panel shows this very character, so that a row for another one
            // keeps its price on screen.
            if (gPricePanel.characterId == target->typeId)
                PricePanel_Hide(&gPricePanel);
            Panel_HideCharacterPrompt(gGamePanels[0], target->typeId);
            continue;
        }
        const int32_t price = Character_GetPrice(target->typeId, -1);
        PricePanel_Show(&gPricePanel, target->typeId, price);
        Panel_ShowCharacterPrompt(gGamePanels[0], target->typeId);
        // The press counts only when the panel has fully appeared. The first player found in range
        // settles this call, whether or not the purchase goes through.
        if (gPricePanel.appearance < 1.0f || !BuyPressed(p))
            return 0;
        // A negative price is refused before the conversion, which would turn it into a huge
        // unsigned number. The comparison makes sure the subtraction below cannot wrap: 500 studs
        // against a price of 600 stops here.
        if (price < 0 || gPickupGame.sharedStuds < uint64_t(price))
            return 0;
        gPickupGame.sharedStuds -= uint64_t(price);
        CharType_Unlock(target->typeId);
        target->tagByte &= uint8_t(~2u);
        PricePanel_NotifyPurchase(&gPricePanel);
        PricePanel_Hide(&gPricePanel);
        Panel_HideCharacterPrompt(gGamePanels[0], target->typeId);
        if (line.scratchBytes[1])
            Character_ResetActionState(target);
        // A target without a type entry counts as having no flags, so the take-over goes ahead.
        const uint32_t typeFlags = target->entry ? target->entry->kindFlags : 0;
        if (!(typeFlags & kTypeMayNotTakeOver))
            TakeOver_TagTo(p, target, 0);
        p->controlWord &= ~(1u | 4u | 0x10000u);
        return 1;
    }
    return 0;
}

// ---- guide and tasks ------------------------------------------------------

int32_t AIAct_ShowNavigationIcon(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first || !gGuideManager)
        return 1;
    GuideManager::NavigationIcon& icon = gGuideManager->navigationIcon;
    // Shown unless FALSE is given, so a row without words turns the icon on.
    icon.show = AnyWhole(words, count, "FALSE") ? 0 : 1;
    // With neither word the mode stays as an earlier row left it, whereas blink is set anew each
    // time. ATTRACT wins when both are given.
    if (AnyWhole(words, count, "ATTRACT"))
        icon.mode = 0;
    else if (AnyWhole(words, count, "EXPLAIN"))
        icon.mode = 1;
    icon.blink = AnyWhole(words, count, "BLINK") ? 1 : 0;
    return 1;
}

int32_t AIAct_CompleteTask(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    WorldInfo* world = gCurrentWorld;
    const char* name = AIGame_FindKeyValue(words, count, "task=");
    if (!first || !name)
        return 1;
    const char* areaName = AIGame_FindKeyValue(words, count, "area=");
    // A given area name is used even when it is not found; the current world's area serves only
    // when the word is absent.
    AreaRecord* area = areaName ? Area_FindByName(areaName, nullptr) : (world ? world->area : nullptr);
    AreaTask* task = areaName ? Task_FindInArea(area, name) : Task_FindInWorldArea(world, name);
    if (!task)
        return 1;
    // Filled in by the story unlock and used for the area's progress below, so that call has to
    // come first.
    int32_t slot = -1;
    Progress_StoryUnlock(task->level, &slot);
    Progress_ApplyUnlock(gGuideManager, task);
    // With no area there is no progress record to mark, but the unlock above has already been
    // applied.
    if (area)
        AreaProgress_SetTaskDone(area->index, slot);
    return 1;
}

int32_t AIAct_EnableCollectionManager(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count;
    if (first)
        gGameSwitches.collectionSwitches |= kCollectionManagerEnabled;
    return 1;
}

// ---- menus and music ------------------------------------------------------

int32_t AIAct_ShowContentUnlockedMenu(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!first)
        return 1;
    uint16_t ids[kContentUnlockedMax] = {};
    int32_t n = 0;
    // Ends when the list is full, so further names are dropped. Words that are not found take no
    // place: one unknown among three names gives a list of two.
    for (int32_t i = 0; words && i < count && n < kContentUnlockedMax; ++i) {
        const int32_t id = UnlockMessage_FindByName(words[i]);
        if (id >= 0)
            ids[n++] = uint16_t(id);
    }
    ContentUnlockedMenu_Show(ids, n);
    return 1;
}

int32_t AIAct_PlayOtherMusic(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    // Plays unless the word is false, so a row without words turns the other music on.
    if (first)
        gGameSwitches.otherMusic = AnyWhole(words, count, "false") ? 0 : 1;
    return 1;
}

// ---- coins ----------------------------------------------------------------

int32_t AIAct_LoseCoins(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    // Words are applied in order to this one target, so order matters: a character= word followed
    // by coupledObject gives what that character is coupled to, while the other way round gives
    // the character itself.
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    float flicker = 1.0f;
    bool ignoreImmune = false;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        // Has to come before the general character= test, which would otherwise look up "opponent"
        // as a character's name.
        if (Whole(w, "character=opponent"))
            target = AIGame_OpponentCharacter(creature);
        else if (const char* v = After(w, "character="))
            target = GameHook_Call(system, v);
        else if (Holds(w, "coupledObject"))
            target = target ? target->coupledObject : nullptr;
        else if (Whole(w, "player1"))
            target = AIGame_Player1();
        else if (Whole(w, "player2"))
            target = AIGame_Player2();
        else if (const char* f = After(w, "flickerTime="))
            flicker = AIScript_WordValue(instance, f);
        else if (Holds(w, "ignoreImmune"))
            ignoreImmune = true;
    }
    // Also covers a name that was not found and a character coupled to nothing: no coins are
    // spawned and no flicker is set.
    if (!target)
        return 1;
    if (ignoreImmune) {
        const ActionType* action = ActionType_Get(target->typeBlock.action.id);
        if ((action && (action->flags & 4)) || target->typeBlock.protectionTime > 0.0f)
            return 1;
    }
    // With nothing to lose no pickup is spawned, yet the flicker below is still set.
    const uint64_t lost = Character_GetCoinLoss(target, 3);
    if (lost > 0)
        Pickups_SpawnValue(lost, 0, 0, target->centre, kUp, -1, 2.0f, kPickupNoGround, nullptr, 0, 0);
    target->flickerTime = flicker;
    return 1;
}
