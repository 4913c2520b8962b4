/*
 * Turns a sparse list of named animation rows into two full arrays indexed by animation id, one of
 * names and one of flags. The arrays are built once, on the first call that needs them, and do not
 * change afterwards. AnimationNames_Name and AnimationNames_Flags check the id and read them,
 * while AnimationNames_Install hands the name array to the character animation code. Ids without a
 * row keep a null name and no flags.
 */
#include "game/characters/AnimationNames.h"

#include "game/actions/CharAction.h"
#include "game/chartypes/CharDefAnims.h"

#include <array>

namespace {

// One entry of the sparse list. The id decides where it lands, so the list need not be in order:
// the rows from 801 stand after 876.
struct NamedRow {
    // Has to be at least 0 and below kAnimationNameCount, because the table's constructor uses it
    // as an index without a check.
    int16_t id;
    // Points at a string literal, so copying the pointer into the table is enough and nothing has
    // to be freed.
    const char* name;
    // A bit set shared by rows of one kind: "walk" and "walk2" both carry 0x2, "run" and "run2"
    // 0x4.
    uint32_t flags;
};

// The rows the game names; every other id is an unnamed row.
constexpr NamedRow kNamedRows[] = {
    {0, "walk", 0x2},
    {1, "idle", 0x200},
    {2, "fire", 0},
    {3, "run", 0x4},
    {4, "tiptoe", 0x1},
    {5, "fall", 0},
    {6, "jump", 0},
    {9, "jump2", 0},
    {10, "land2", 0x100000},
    {11, "force", 0},
    {13, "flip", 0},
    {16, "idle2", 0x200},
    {19, "combojump", 0},
    {20, "comboland", 0x100000},
    {21, "idle3", 0x200},
    {23, "shoot", 0},
    {24, "run2", 0x4},
    {26, "weaponidle", 0},
    {38, "fly", 0},
    {39, "left", 0},
    {40, "force2", 0},
    {41, "fall2", 0},
    {42, "weaponback", 0},
    {43, "up", 0},
    {44, "down", 0},
    {45, "pushed", 0},
    {48, "combo1_1", 0},
    {49, "combo1_2a", 0},
    {50, "combo1_2b", 0},
    {51, "combo1_3a", 0},
    {52, "combo1_3b", 0},
    {53, "combo1_3c", 0},
    {54, "combo1_3d", 0},
    {55, "combo2_1", 0},
    {62, "shoot2", 0},
    {65, "tiptoe2", 0x1},
    {66, "walk2", 0x2},
    {67, "deactivated", 0},
    {68, "deactivated2", 0},
    {69, "deactivated3", 0},
    {70, "deactivated4", 0},
    {74, "hoverup", 0},
    {77, "fall3", 0},
    {78, "fall4", 0},
    {81, "right", 0},
    {83, "punch1_1", 0},
    {84, "push", 0},
    {87, "punch1_2", 0},
    {88, "punch1_3", 0},
    {89, "combatroll_fire", 0},
    {90, "forwards", 0},
    {91, "fallland", 0x100000},
    {95, "shoot_targeting", 0},
    {99, "build", 0},
    {105, "attack", 0},
    {106, "throw", 0},
    {107, "pickup", 0},
    {115, "throw2", 0},
    {116, "throw3", 0},
    {121, "extra_fall", 0},
    {123, "extra_weaponidle", 0},
    {124, "backflip", 0},
    {128, "extra_land2", 0x100000},
    {134, "deactivate", 0},
    {138, "splat", 0},
    {143, "wallshuffle_idle", 0},
    {144, "wallshuffle_left", 0},
    {145, "wallshuffle_right", 0},
    {146, "putdown", 0},
    {154, "punch_behind", 0},
    {157, "throw_wait", 0},
    {162, "sonar", 0},
    {167, "walljump_wait", 0},
    {173, "stun", 0},
    {174, "stun2", 0},
    {175, "stun3", 0},
    {176, "stun4", 0},
    {177, "stun5", 0},
    {178, "stun6", 0},
    {179, "stun7", 0},
    {180, "stun8", 0},
    {181, "stun9", 0},
    {182, "stun10", 0},
    {183, "stunned", 0x100},
    {184, "stunned2", 0x100},
    {185, "stunned3", 0x100},
    {186, "stunned4", 0x100},
    {187, "stunned5", 0x100},
    {188, "stunned6", 0x100},
    {189, "stunned7", 0x100},
    {190, "stunned8", 0x100},
    {191, "stunned9", 0x100},
    {192, "stunned10", 0x100},
    {193, "superpush_grab", 0},
    {194, "superpush_idle", 0},
    {195, "superpush_push", 0},
    {196, "superpush_pull", 0},
    {197, "superpush_fail", 0},
    {200, "backpackfallland", 0x100000},
    {202, "combatroll_fall", 0},
    {222, "magnet_walk_metal", 0},
    {224, "magnet_walk", 0},
    {244, "teeter", 0},
    {249, "wade", 0},
    {250, "spade_dig", 0},
    {275, "attacked9", 0},
    {279, "fight1", 0x10},
    {280, "fight2", 0x10},
    {281, "fight3", 0x10},
    {282, "fight4", 0x10},
    {283, "fight5", 0x10},
    {284, "fight6", 0x10},
    {285, "fight7", 0x10},
    {286, "fight8", 0x10},
    {287, "fight9", 0x10},
    {288, "fight10", 0x10},
    {289, "fight11", 0x10},
    {290, "fight12", 0x10},
    {291, "fight13", 0x10},
    {292, "fight14", 0x10},
    {293, "fight15", 0x10},
    {294, "swordcombo1", 0x80000},
    {295, "swordcombo2", 0x80000},
    {296, "swordcombo3", 0x80000},
    {297, "swordcombo4", 0x80000},
    {298, "swordcombo5", 0x80000},
    {299, "swordcombo6", 0x80000},
    {302, "jump_trampoline", 0},
    {305, "throw_bottle", 0},
    {307, "punch2_1", 0},
    {308, "punch2_2", 0},
    {309, "punch2_3", 0},
    {323, "wheelie", 0},
    {354, "ride33", 0},
    {428, "sonar2", 0},
    {439, "grapplewait", 0},
    {444, "tightropewait", 0},
    {462, "scuba_up", 0},
    {463, "scuba_down", 0},
    {470, "sonar_fallland", 0x100000},
    {471, "sonar_turn", 0},
    {472, "bomb_idle", 0},
    {478, "bomb_fallland", 0x100000},
    {479, "bomb_detonate", 0},
    {486, "attract_fallland", 0x100000},
    {499, "attacked33", 0},
    {540, "MixerDeposit", 0},
    {541, "MixerDrink", 0},
    {545, "underwater_idle", 0},
    {546, "underwater_swim", 0},
    {556, "wand_idle", 0},
    {576, "rails_idle", 0},
    {577, "rails_left", 0},
    {578, "rails_right", 0},
    {661, "Ability_superstrength", 0},
    {704, "levitated_idle", 0},
    {870, "Swim_Punch", 0},
    {873, "web_break", 0},
    {874, "web_grab", 0},
    {876, "web_stunned", 0},
    // The social actions' animations.
    {801, "shrug", 0},
    {802, "greet", 0},
    {803, "Congratulate_1", 0},
    {804, "Congratulate_2", 0},
    {805, "Congratulate_3", 0},
    {806, "Congratulate_Negative_1", 0},
    {807, "Congratulate_Negative_2", 0},
    {808, "Congratulate_Negative_3", 0},
    // The phobias' animations.
    {809, "phobia_idle", 0},
    {810, "phobia_walk", 0},
    {811, "phobia_idle2", 0},
    {812, "phobia_idle3", 0},
    {813, "phobia_walk3", 0},
    // Rows the actions, items and gizmos ask for by name.
    {814, "Alter_Ego_Out", 0},
    {815, "ballooning", 0},
    {816, "buck", 0},
    {817, "choose", 0},
    {818, "glide", 0},
    {819, "grapple_down", 0},
    {820, "grapple_grab", 0},
    {821, "grapple_gunout", 0},
    {822, "grapple_hang", 0},
    {823, "grapple_idle", 0},
    {824, "grapple_swing", 0},
    {825, "grapple_up", 0},
    {826, "hoverdown", 0},
    {827, "item_grab", 0},
    {828, "item_grab_left", 0},
    {829, "item_pickup", 0},
    {830, "item_pickup_left", 0},
    {831, "land", 0},
    {832, "ledge_idle", 0},
    {833, "pulllever", 0},
    {834, "ride", 0},
    {835, "spellit", 0},
    {836, "staff_attach", 0},
    {837, "supercarry_bash", 0},
    {838, "supercarry_fall", 0},
    {839, "supercarry_fallland", 0},
    {840, "supercarry_idle", 0},
    {841, "supercarry_jump", 0},
    {842, "supercarry_land", 0},
    {843, "supercarry_pickup", 0},
    {844, "supercarry_putdown", 0},
    {845, "supercarry_throw", 0},
    {846, "supercarry_walk", 0},
    {847, "Swim_Choose", 0},
    {848, "Swim_Spellit", 0},
    {849, "Swim_Supercarry_Idle", 0},
    {850, "Swim_Supercarry_Pickup", 0},
    {851, "Swim_Supercarry_Swim", 0},
    {852, "throw_target", 0},
    {853, "vorsa_cast", 0},
    // The wand light's animations, named by its spell word.
    {854, "wandlight_idle", 0},
    {855, "wandlight_cast", 0},
    {856, "wandlight_walk", 0},
    {857, "wandlight_run", 0},
    {858, "wandlight_tiptoe", 0},
    {859, "wandlight_jump", 0},
    {860, "wandlight_land", 0},
    {861, "wandlight_turn", 0},
    {862, "wandlight_pulse", 0},
    {863, "Swim_wandlight_idle", 0},
    {864, "Swim_wandlight_cast", 0},
    {865, "Swim_wandlight_swim", 0},
    // The hand mirror's hold pose and its turns.
    {866, "lightbeam", 0},
    {867, "lightbeam_left", 0},
    {868, "lightbeam_right", 0},
};

// Names and flags are separate arrays rather than one array of rows, so that the names lie next to
// each other and can be passed on as a plain array of string pointers.
struct Table {
    // The empty braces set each entry to null first; without them the ids that have no row would
    // hold stray pointers.
    std::array<const char*, kAnimationNameCount> names{};
    std::array<uint32_t, kAnimationNameCount> flags{};
    Table()
    {
        // Spreads the rows over the arrays: {13, "flip", 0} fills place 13, and place 12 stays
        // null because no row has that id. If two rows had the same id, the later one would
        // replace the earlier without notice.
        for (const NamedRow& r : kNamedRows) {
            names[size_t(r.id)] = r.name;
            flags[size_t(r.id)] = r.flags;
        }
    }
};

// The one way to the table. Going through a function lets code that runs during static
// initialisation ask for names too, since the table is built on demand and not in some order
// between source files.
const Table& TheTable()
{
    // Built on the first call; the language makes sure that happens once even with several
    // threads. It then lives until the program ends, which is what lets the functions below give
    // out pointers into it.
    static const Table table;
    return table;
}

// The upper end is excluded. Negative ids are turned away here, before the cast to size_t would
// make them huge indices.
bool Inside(int32_t animation) { return animation >= 0 && animation < kAnimationNameCount; }

} // namespace

// Null has two meanings, an id out of range and an id without a name, so a caller must test the
// result before using it as a string.
const char* AnimationNames_Name(int32_t animation)
{
    return Inside(animation) ? TheTable().names[size_t(animation)] : nullptr;
}

// A 0 does not show that the id exists: 6 ("jump") has no flags, 7 has no row and -1 is out of
// range, and the three give the same answer.
uint32_t AnimationNames_Flags(int32_t animation)
{
    return Inside(animation) ? TheTable().flags[size_t(animation)] : 0;
}

// The array has kAnimationNameCount entries with nulls among them and no end mark, so a reader
// must go by the count and skip the nulls rather than stop at the first one.
const char* const* AnimationNames_Table() { return TheTable().names.data(); }

// Passes a pointer into the static table, not a copy, and builds the table if nobody has asked for
// it yet. A repeated call hands over the same pointer and count.
void AnimationNames_Install()
{
    // Only the names go over; the flags are reached through AnimationNames_Flags. The last
    // argument is null because there is no further table to give.
    CharAnim_SetActionNameTables(AnimationNames_Table(), kAnimationNameCount, nullptr);
}
