/*
 * Decides when the ability prompts appear and sets up their records. The table ties prompt ids to
 * condition handlers; a handler gets a record and returns 1 when that record's prompt is due.
 * Several rows share one handler, which tells them apart by the record's id. The lesson and spell
 * handlers take their cue from global flags, the door handler from the players' current door
 * prompts. Hints_InitGame fills in the ids by role, and AbilityPrompts_Setup builds the records in
 * the caller's buffer before it starts the hint system.
 */
#include "game/front-end/AbilityPrompts.h"

#include "game/characters/AbilityRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/characters/Tagging.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/hub/HubLevels.h"
#include "game/levels/GameWorld.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/StoryYears.h"
#include "game/actions/SuperCarry.h"

#include <cstddef>

// Stays set until Prompt_SpellFailed uses it up.
int32_t gSpellFailedFlag = 0;
// 0 while there is no result, 1 for a lesson not learnt, 2 for one learnt. Prompt_Lessons reads it
// but doesn't reset it.
int32_t gLessonResult = 0;
// Raised in a lesson level as long as there is no result, and lowered once the result's prompt
// comes up outside a lesson level.
int32_t gLessonPromptPending = 0;

namespace {

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }
uint32_t LevelFlags() { return CurrentLevel() ? CurrentLevel()->flags : 0; }
bool HubArea() { return gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & kAreaHub); }
bool NoPromptsLevel() { return (LevelFlags() & 0x400u) != 0; }
bool LessonLevel() { return CurrentLevel() && (CurrentLevel()->flags2 & 0x4000u); }
bool LevelCompleted() { return (Level_ProgressFlags(CurrentLevel()) & kLevelProgressCompleted) != 0; }
// The first test matters: without it a missing level would equal a titles level that isn't set.
bool FirstSpecialLevel() { return CurrentLevel() && CurrentLevel() == gTitlesLevel; }
// The fourth hub level is missing, or bit 2 of its progress byte is clear.
bool BuilderHubVisited()
{
    const LevelRecord* hub = gHubLevels[kHubLevels - 1];
    // True only when the last hub level exists and bit 2 of its progress is set. The caller
    // negates it, so a missing hub level counts as not visited.
    return hub && (Level_ProgressFlags(hub) & 0x4u);
}

// The preconditions most handlers share.
bool Quiet(const HintRecord* record) { return !record || record->id == -1 || HubArea() || NoPromptsLevel(); }

void Request(int32_t id) { Hint_ShowByIdDirect(id, 0, 0); }

// The ability door a character's use prompt is up at: its current special action.
enum class PromptedDoor { kNone, kSpeech, kTimeDevice };
// Gives kNone unless the character's use prompt is up right now, so the answer holds only for the
// current moment.
PromptedDoor PromptedDoorOf(const CharacterInstance* c)
{
    const SecurityDoorCharacter* v = c ? SecurityDoor_CharacterView(c) : nullptr;
    if (!v || !(v->moveFlags & kMoveUsePrompt))
        return PromptedDoor::kNone;
    auto is = [v](int32_t door) {
        // A door type without an index is negative and is ruled out first; otherwise a prompt type
        // that is also negative would match it.
        return gSecurityDoorIndex[door] >= 0 && v->promptTypeIndex == gSecurityDoorIndex[door];
    };
    // Serpent speech doors and snake doors share the same two prompts.
    if (is(kDoorTypeSerpentSpeech) || is(kDoorTypeSnake))
        return PromptedDoor::kSpeech;
    return is(kDoorTypeTimeDevice) ? PromptedDoor::kTimeDevice : PromptedDoor::kNone;
}

// The prompt's access flag: the character may pass the door it is prompted at.
bool PromptedWithAccess(const CharacterInstance* c)
{
    const SecurityDoorCharacter* v = SecurityDoor_CharacterView(c);
    return v && (v->moveFlags & kMovePromptAccess);
}

} // namespace

// The prompts of other subsystems and the ones only game code requests have
// no handler here.
const HintPromptRow kAbilityPromptTable[kAbilityPromptRows] = {
    {1, "PROMPT_01", TagHint_Condition, 1},
    {2, "PROMPT_02", TagHint_Condition, 1},
    {3, "PROMPT_03", nullptr, 0},
    {4, "PROMPT_04", nullptr, 0},
    {5, "PROMPT_05", nullptr, 1},
    {6, "PROMPT_06", nullptr, 1},
    {7, "PROMPT_07", nullptr, 1},
    {8, "PROMPT_08", nullptr, 1},
    {9, "PROMPT_09", nullptr, 1},
    {10, "PROMPT_10", nullptr, 1},
    {11, "PROMPT_11", nullptr, 1},
    {12, "PROMPT_12", nullptr, 1},
    {13, "PROMPT_13", nullptr, 1},
    {14, "PROMPT_14", nullptr, 0},
    {15, "PROMPT_15", nullptr, 0},
    {16, "PROMPT_16", nullptr, 0},
    {17, "PROMPT_17", nullptr, 0},
    {18, "PROMPT_18", nullptr, 0},
    {19, "PROMPT_19", nullptr, 0},
    {20, "PROMPT_20", nullptr, 1},
    {21, "PROMPT_21", nullptr, 1},
    {22, "PROMPT_22", SuperCarry_PickupPromptCondition, 1},
    {23, "PROMPT_23", SuperCarry_PlugPromptCondition, 1},
    {24, "PROMPT_24", Prompt_Lessons, 1},
    {25, "PROMPT_25", Prompt_Lessons, 1},
    {26, "PROMPT_26", Prompt_Lessons, 1},
    {27, "PROMPT_27", nullptr, 0},
    {28, "PROMPT_28", nullptr, 0},
    {29, "PROMPT_29", nullptr, 0},
    {30, "PROMPT_30", nullptr, 0},
    {31, "PROMPT_31", nullptr, 0},
    {32, "PROMPT_32", nullptr, 0},
    {33, "PROMPT_33", nullptr, 0},
    {34, "PROMPT_34", nullptr, 0},
    {35, "PROMPT_35", nullptr, 1},
    {36, "PROMPT_36", nullptr, 0},
    {37, "PROMPT_37", nullptr, 1},
    {38, "PROMPT_38", nullptr, 0},
    {39, "PROMPT_39", nullptr, 0},
    {40, "PROMPT_40", nullptr, 0},
    {41, "PROMPT_41", nullptr, 0},
    {42, "PROMPT_42", nullptr, 0},
    {43, "PROMPT_43", nullptr, 0},
    {44, "PROMPT_44", nullptr, 0},
    {45, "PROMPT_45", nullptr, 0},
    {46, "PROMPT_46", nullptr, 0},
    {47, "PROMPT_47", nullptr, 0},
    {48, "PROMPT_48", nullptr, 0},
    {49, "PROMPT_49", nullptr, 0},
    {50, "PROMPT_50", nullptr, 0},
    {51, "PROMPT_51", nullptr, 0},
    {52, "PROMPT_52", nullptr, 0},
    {53, "PROMPT_53", nullptr, 0},
    {54, "PROMPT_54", nullptr, 1},
    {55, "PROMPT_55", nullptr, 1},
    {56, "PROMPT_56", nullptr, 1},
    {57, "PROMPT_57", nullptr, 1},
    {58, "PROMPT_58", nullptr, 0},
    {59, "PROMPT_59", nullptr, 0},
    {60, "PROMPT_60", nullptr, 0},
    {61, "PROMPT_61", nullptr, 0},
    {62, "PROMPT_62", nullptr, 0},
    {63, "PROMPT_63", nullptr, 0},
    {64, "PROMPT_64", nullptr, 0},
    {65, "PROMPT_65", nullptr, 0},
    {66, "PROMPT_66", nullptr, 0},
    {67, "PROMPT_67", nullptr, 0},
    {68, "PROMPT_68", nullptr, 0},
    {69, "PROMPT_69", Prompt_SpellFailed, 1},
    {70, "PROMPT_70", nullptr, 0},
    {71, "PROMPT_71", nullptr, 0},
    {72, "PROMPT_72", nullptr, 0},
    {73, "PROMPT_73", nullptr, 1},
    {74, "PROMPT_74", nullptr, 1},
    {75, "PROMPT_75", nullptr, 1},
    {76, "PROMPT_76", nullptr, 1},
    {77, "PROMPT_77", Prompt_SecurityDoorAbility, 1},
    {78, "PROMPT_78", Prompt_SecurityDoorAbility, 1},
    {79, "PROMPT_79", Prompt_SecurityDoorAbility, 1},
    {80, "PROMPT_80", nullptr, 0},
    {81, "PROMPT_81", nullptr, 0},
    {82, "PROMPT_82", nullptr, 0},
    {83, "PROMPT_83", nullptr, 0},
    {84, "PROMPT_84", nullptr, 0},
    {85, "PROMPT_85", Prompt_LevelBuilder, 1},
    {86, "PROMPT_86", nullptr, 0},
    {87, "PROMPT_87", nullptr, 1},
    {88, "PROMPT_88", nullptr, 1},
};

// Serves the three lesson rows. Inside a lesson level only the completed prompt can come up;
// outside one, the learnt or the not-learnt prompt can, depending on gLessonResult. A record whose
// id doesn't fit the result gets 0.
int32_t Prompt_Lessons(HintRecord* record)
{
    // No lesson prompts in a level that is already completed, or in the titles level.
    if (Quiet(record) || LevelCompleted() || FirstSpecialLevel())
        return 0;
    if (LessonLevel()) {
        if (gLessonResult == 0) {
            // The lesson is still running: note that a prompt is owed and show nothing yet.
            gLessonPromptPending = 1;
            return 0;
        }
        if (gLessonResult == 2 && record->id == kPromptLessonComplete) {
            Request(kPromptLessonComplete);
            return 1;
        }
        // A result of 1 shows nothing inside the lesson level; its prompt is left to the branch
        // below.
        return 0;
    }
    if (gLessonResult == 2 && record->id == kPromptLessonLearnt) {
        gLessonPromptPending = 0;
        // The hint on screen is dismissed before the new one is requested; the other way round,
        // the dismissal could hit the new prompt.
        Hint_Dismiss();
        Request(kPromptLessonLearnt);
        return 1;
    }
    if (gLessonResult == 1 && record->id == kPromptLessonNotLearnt) {
        gLessonPromptPending = 0;
        // Unlike the learnt case this makes no request of its own and only reports that the prompt
        // is due.
        return 1;
    }
    return 0;
}

int32_t Prompt_SpellFailed(HintRecord* record)
{
    // The flag is left alone when prompts are not allowed, so a cast that failed there is still
    // reported at the first check where they are.
    if (Quiet(record) || !gSpellFailedFlag)
        return 0;
    gSpellFailedFlag = 0; // one prompt however many casts failed since the last check
    return 1;
}

int32_t Prompt_LevelBuilder(HintRecord* record)
{
    // Shown in the hub itself, so the hub precondition does not apply.
    if (!record || record->id == -1 || NoPromptsLevel())
        return 0;
    // After the maximum number of showings the record is marked as seen and is no longer offered.
    if (record->showCount >= kPromptBuilderMaxShows) {
        Hint_MarkRecordSeen(record);
        return 0;
    }
    // Set before the conditions are tested, so the record has this duration even when the answer
    // is 0.
    record->duration = 15.0f;
    // Needs all three: being in a hub area, enough gold bricks, and a builder hub not yet visited.
    return HubArea() && gGameRewards.goldBricks >= kPromptBuilderGoldBricks && !BuilderHubVisited() ? 1 : 0;
}

// Answers for one record at a time: 1 as soon as some active, player-controlled character stands
// at a door whose prompt has this record's id.
int32_t Prompt_SecurityDoorAbility(HintRecord* record)
{
    if (Quiet(record))
        return 0;
    for (const CharacterInstance* c : PlayerSlots) {
        // The null test must come first, since a player slot can be empty.
        if (!c || !(c->stateFlags & kCharActive) || !Character_IsPlayerControlled(c))
            continue;
        const PromptedDoor door = PromptedDoorOf(c);
        const bool access = PromptedWithAccess(c);
        // Access picks between the two speech prompts, so for one character only one of them can
        // be due.
        if (door == PromptedDoor::kSpeech &&
            record->id == (access ? kPromptSpeechPossible : kPromptSpeechNeedsOther))
            return 1;
        // The time device has a prompt only for a character without access; one with access gets
        // none.
        if (door == PromptedDoor::kTimeDevice && !access && record->id == kPromptTimeDevice)
            return 1;
    }
    return 0;
}

// Must be called while the character's use prompt is still up. The door is read from that prompt,
// and without it nothing is marked.
void Prompts_OnSecurityDoor(const CharacterInstance* character)
{
    // Let through, it has no more need of the prompts that led it to the door.
    const PromptedDoor door = PromptedDoorOf(character);
    if (door == PromptedDoor::kSpeech) {
        // Both speech prompts are retired, whichever of the two was shown, as the door has now
        // been solved.
        Hint_MarkSeen(kPromptSpeechPossible);
        Hint_MarkSeen(kPromptSpeechNeedsOther);
    } else if (door == PromptedDoor::kTimeDevice) {
        Hint_MarkSeen(kPromptTimeDevice);
    }
}

GamePromptIds gGamePromptIds;

// The numbers are ids from the first column of kAbilityPromptTable and have to change with it;
// heavyCarry, for example, names 22 and 23, the two SuperCarry rows.
void Hints_InitGame()
{
    GamePromptIds& p = gGamePromptIds;
    p.tag[0] = 1;
    p.tag[1] = 2;
    p.strength[0] = 6;
    p.strength[1] = 7;
    p.spellLetter[0] = 8;
    p.spellLetter[1] = 9;
    p.digging[0] = 11;
    p.digging[1] = 12;
    p.digging[2] = 13;
    p.objectMove[0] = 3;
    p.objectMove[1] = 4;
    p.heavyCarry[0] = 22;
    p.heavyCarry[1] = 23;
    p.bookcase[0] = 75;
    p.bookcase[1] = 76;
    p.brewing[0] = 20;
    p.brewing[1] = 21;
    p.wrongIngredient = 35;
    p.freePlayToggle = 87;
    p.recordCount = kAbilityPromptRecords;
    // The tag hints read their ids from these globals, so they are kept equal to the two tag
    // entries.
    gHintTagFirstId = p.tag[0];
    gHintTagSecondId = p.tag[1];
}

// The hints' seen bits: four words, kept for the run.
uint32_t gHintSeenWords[kHintSeenWords] = {};

void AbilityPrompts_Setup(uint8_t** cursor, uint8_t* const* end)
{
    // Set ahead of the buffer checks, so the tag ids are valid even when the set-up stops early.
    gHintTagFirstId = 1;
    gHintTagSecondId = 2;
    if (!cursor || !*cursor || !end || !*end)
        return;
    // The extra alignment bytes leave room to move an unaligned cursor up to the first record.
    const size_t need = sizeof(HintRecord) * kAbilityPromptRecords + alignof(HintRecord);
    // With too little room the function leaves before it touches the cursor, and no hints are set
    // up.
    if (static_cast<size_t>(*end - *cursor) < need)
        return;
    // The hint system is started only once its records exist.
    if (!Hint_BuildRecords(cursor, kAbilityPromptRecords, kAbilityPromptTable))
        return;
    // The default draw, and the four words of seen bits.
    Hint_Setup(nullptr, gHintSeenWords, kHintSeenWords);
}
