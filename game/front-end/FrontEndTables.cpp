/*
 * Holds the front end's fixed data: the language menu, the ability and episode tables and a button
 * sequence handed out by a function. Rows are found by position, so inserting or moving one
 * changes what an index means. In the ability table the upper 16 bits of the last field equal the
 * row's index for rows 0 to 31; row 32 repeats 0 and rows 33 to 37 repeat 20, so that value does
 * not identify a row. The episode table is the only one that can be written to; its 24 numbered
 * rows are followed by a bonus row.
 */
#include "game/front-end/FrontEndTables.h"

#include "ry2api/rycore/rypad.h"

// The values are not in numeric order: position 3 holds 7 and position 4 holds 6, so a menu
// position must be turned into a value through this table and not used as one. The last row holds
// -1 where the others hold zero or more. Seven rows are written out: if kLanguageMenuEntries were
// larger, the language would fill the rest with zeros after the -1 row, and if it were smaller the
// table would not compile. A const object at namespace scope is private to its unit unless an
// extern declaration comes before it, so the header has to stay included above.
const LanguageMenuEntry kLanguageMenu[kLanguageMenuEntries] = {{2, 0}, {5, 0}, {4, 0}, {7, 0}, {6, 0}, {10, 0}, {-1, 0}};

// Ability icons and ids are content names; these placeholders go by index.
const AbilityEntry kAbilityTable[kAbilityEntries] = {
    {"Spell_back2", "ability_00", "ability00", "", "HINT_NULL", 0u << 16},
    {"Spell_back1", "ability_01", "ability01", "", "HINT_NULL", 1u << 16},
    {"Spell_back1", "ability_02", "ability02", "", "HINT_NULL", 2u << 16},
    {"Spell_back1", "ability_03", "ability03", "", "HINT_NULL", 3u << 16},
    {"Spell_back1", "ability_04", "ability04", "", "HINT_NULL", 4u << 16},
    {"Spell_back1", "ability_05", "ability05", "", "HINT_NULL", 5u << 16},
    {"Spell_back1", "ability_06", "ability06", "", "HINT_NULL", 6u << 16},
    {"Spell_back1", "ability_07", "ability07", "", "HINT_NULL", 7u << 16},
    {"Spell_back1", "ability_08", "ability08", "", "HINT_NULL", 8u << 16},
    {"Spell_back1", "ability_09", "ability09", "", "HINT_NULL", 9u << 16},
    {"Spell_back1", "ability_10", "ability10", "", "HINT_NULL", 10u << 16},
    {"Spell_back1", "ability_11", "ability11", "", "HINT_NULL", 11u << 16},
    {"Spell_back1", "ability_12", "ability12", "", "HINT_NULL", 12u << 16},
    {"Spell_back1", "ability_13", "ability13", "", "HINT_NULL", 13u << 16},
    {"Spell_back1", "ability_14", "ability14", "", "HINT_NULL", 14u << 16},
    {"Spell_back1", "ability_15", "ability15", "", "HINT_NULL", 15u << 16},
    {"Spell_back1", "ability_16", "ability16", "", "HINT_NULL", 16u << 16},
    {"Spell_back1", "ability_17", "ability17", "", "HINT_NULL", 17u << 16},
    {"Spell_back1", "ability_18", "ability18", "", "HINT_NULL", 18u << 16},
    {"Spell_back1", "ability_19", "ability19", "", "HINT_NULL", 19u << 16},
    {"Spell_back2", "ability_20", "ability20", "", "HINT_NULL", 20u << 16},
    {"Spell_back2", "ability_21", "ability21", "", "HINT_NULL", 21u << 16},
    {"Spell_back2", "ability_22", "ability22", "", "HINT_NULL", 22u << 16},
    {"Spell_back3", "ability_23", "ability23", "", "HINT_NULL", 23u << 16},
    {"Spell_back3", "ability_24", "ability24", "", "HINT_NULL", 24u << 16},
    {"Spell_back3", "ability_25", "ability25", "", "HINT_NULL", 25u << 16},
    {"Spell_back4", "ability_26", "ability26", "", "HINT_NULL", 26u << 16},
    {"Spell_back4", "ability_27", "ability27", "", "HINT_NULL", 27u << 16},
    {"Spell_back5", "ability_28", "ability28", "", "HINT_NULL", 28u << 16},
    {"Spell_back6", "ability_29", "ability29", "", "HINT_NULL", 29u << 16},
    {"Spell_back7", "ability_30", "ability30", "", "HINT_NULL", 30u << 16},
    {"Spell_back8", "ability_31", "ability31", "", "HINT_NULL", 31u << 16},
    {"Spell_back2", "ability_32", "ability32", "", "HINT_NULL", 0u << 16},
    {"Spell_back2", "ability_33", "ability33", "", "HINT_NULL", 20u << 16},
    {"Spell_back2", "ability_34", "ability34", "", "HINT_NULL", 20u << 16},
    {"Spell_back2", "ability_35", "ability35", "", "HINT_NULL", 20u << 16},
    {"Spell_back2", "ability_36", "ability36", "", "HINT_NULL", 20u << 16},
    {"Spell_back2", "ability_37", "ability37", "", "HINT_NULL", 20u << 16},
};

// Episode, level and area ids are content names; placeholders by index.
EpisodeEntry gEpisodeTable[kEpisodeEntries] = {
    {"episode_01", "episode_01_intro", "episode_01_area1", "SN_ParticleCurve_episode_01", 0, 1, {0, 0}, {0, 0}},
    {"episode_02", "episode_02_intro", "episode_02_area1", "SN_ParticleCurve_episode_02", 0, 1, {0, 0}, {0, 0}},
    {"episode_03", "episode_03_intro", "episode_03_area1", "SN_ParticleCurve_episode_03", 0, 1, {0, 0}, {0, 0}},
    {"episode_04", "episode_04_intro", "episode_04_area1", "SN_ParticleCurve_episode_04", 0, 1, {0, 0}, {0, 0}},
    {"episode_05", "episode_05_intro", "episode_05_area1", "SN_ParticleCurve_episode_05", 0, 1, {0, 0}, {0, 0}},
    {"episode_06", "episode_06_intro", "episode_06_area1", "SN_ParticleCurve_episode_06", 0, 1, {0, 0}, {0, 0}},
    {"episode_07", "episode_07_intro", "episode_07_area1", "SN_ParticleCurve_episode_07", 0, 2, {0, 0}, {0, 0}},
    {"episode_08", "episode_08_intro", "episode_08_area1", "SN_ParticleCurve_episode_08", 0, 2, {0, 0}, {0, 0}},
    {"episode_09", "episode_09_intro", "episode_09_area1", "SN_ParticleCurve_episode_09", 0, 2, {0, 0}, {0, 0}},
    {"episode_10", "episode_10_intro", "episode_10_area1", "SN_ParticleCurve_episode_10", 0, 2, {0, 0}, {0, 0}},
    {"episode_11", "episode_11_intro", "episode_11_area1", "SN_ParticleCurve_episode_11", 0, 2, {0, 0}, {0, 0}},
    {"episode_12", "episode_12_intro", "episode_12_area1", "SN_ParticleCurve_episode_12", 0, 2, {0, 0}, {0, 0}},
    {"episode_13", "episode_13_intro", "episode_13_area1", "SN_ParticleCurve_episode_13", 0, 3, {0, 0}, {0, 0}},
    {"episode_14", "episode_14_intro", "episode_14_area1", "SN_ParticleCurve_episode_14", 0, 3, {0, 0}, {0, 0}},
    {"episode_15", "episode_15_intro", "episode_15_area1", "SN_ParticleCurve_episode_15", 0, 3, {0, 0}, {0, 0}},
    {"episode_16", "episode_16_intro", "episode_16_area1", "SN_ParticleCurve_episode_16", 0, 3, {0, 0}, {0, 0}},
    {"episode_17", "episode_17_intro", "episode_17_area1", "SN_ParticleCurve_episode_17", 0, 3, {0, 0}, {0, 0}},
    {"episode_18", "episode_18_intro", "episode_18_area1", "SN_ParticleCurve_episode_18", 0, 3, {0, 0}, {0, 0}},
    {"episode_19", "episode_19_intro", "episode_19_area1", "SN_ParticleCurve_episode_19", 0, 4, {0, 0}, {0, 0}},
    {"episode_20", "episode_20_intro", "episode_20_area1", "SN_ParticleCurve_episode_20", 0, 4, {0, 0}, {0, 0}},
    {"episode_21", "episode_21_intro", "episode_21_area1", "SN_ParticleCurve_episode_21", 0, 4, {0, 0}, {0, 0}},
    {"episode_22", "episode_22_intro", "episode_22_area1", "SN_ParticleCurve_episode_22", 0, 4, {0, 0}, {0, 0}},
    {"episode_23", "episode_23_intro", "episode_23_area1", "SN_ParticleCurve_episode_23", 0, 4, {0, 0}, {0, 0}},
    {"episode_24", "episode_24_intro", "episode_24_area1", "SN_ParticleCurve_episode_24", 0, 4, {0, 0}, {0, 0}},
    {"", "bonus", "bonus", "", 2, 0xFF, {0, 0}, {0, 0}},
};

// Returns the first of fifteen pad button values, one for each step, in the order they are listed.
// Steps can repeat: 0 and 1 are both triangle and 2 and 3 both cross, so a reader has to go by the
// step's index and not by a change of button. The array has no end mark, so a reader must stop at
// kHiddenSequenceLength; the last valid index is 14. As in the language menu, a larger constant
// would add zero steps at the end without an error, so the list and the constant have to change
// together.
const uint32_t* HiddenButtonSequence()
{
    // Built on first use, so no order of start-up across units matters.
    static const uint32_t sequence[kHiddenSequenceLength] = {
        RY_PAD_TRIANGLE, RY_PAD_TRIANGLE, RY_PAD_CROSS,  RY_PAD_CROSS,  RY_PAD_SQUARE,
        RY_PAD_CIRCLE,   RY_PAD_SQUARE,   RY_PAD_CIRCLE, RY_PAD_CROSS,  RY_PAD_TRIANGLE,
        RY_PAD_SQUARE,   RY_PAD_SQUARE,   RY_PAD_CIRCLE, RY_PAD_CIRCLE, RY_PAD_CROSS,
    };
    // The array has static storage, so the pointer stays valid for the whole run, is the same on
    // every call and must not be freed. Only the address is returned, so the length is lost to the
    // caller.
    return sequence;
}
