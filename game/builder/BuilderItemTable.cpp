/*
 * Holds the table of the builder's menu items and prepares it for use. The rows start out with
 * text keys, which Builder_PrepareItemTable replaces in place by the texts looked up for them,
 * once per row; it also finds each row's normal and highlighted icon in the given world. The texts
 * are shared by all worlds, while the icon handles lie in the world's own buffer and are looked up
 * on every call with a world. Builder_ResetItemTableTexts puts the keys back from a copy made at
 * program start, so that the next preparation looks the texts up again.
 */
#include "game/builder/BuilderItemTable.h"

#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/levels/GameWorld.h"

#include <cstdio>
#include <cstring>
#include <new>

// A row's index is its identity: the keyboard layout below, the range 120 to 122 in ResolveRow and
// the icon arrays of the world all go by it. Inserting or moving a row shifts all of these, so the
// numbers at the line ends have to stay true. Several rows may share an icon or a key, as 22 and
// 24 share their text and hint; each still has its own icon handles. The last two values are the
// resolved flag, which must start at 0, and the character of a keyboard row, 0 for the others.
BuilderItemRow gBuilderItemTable[kBuilderItemRows] = {
    {"icon_blowup", "BUILDER_BLOWUP", nullptr, nullptr, 0, 0}, // 0
    {"icon_buildit", "BUILDER_BUILDIT", nullptr, "BUILDER_HINT_BUILDIT", 0, 0}, // 1
    {"icon_digit", "BUILDER_DIGIT", nullptr, "BUILDER_HINT_DIGIT", 0, 0}, // 2
    {"icon_buildit", "BUILDER_SPELLIT", nullptr, "BUILDER_HINT_SPELLIT", 0, 0}, // 3
    {"icon_toggleledge", "BUILDER_LEDGES", nullptr, "BUILDER_HINT_TOGGLELEDGE", 0, 0}, // 4
    {"icon_nudge", "BUILDER_NUDGE", nullptr, "BUILDER_HINT_NUDGE", 0, 0}, // 5
    {"icon_rotate", "BUILDER_ROTATE", nullptr, "BUILDER_HINT_ROTATE", 0, 0}, // 6
    {"icon_updown", "BUILDER_UPDOWN", nullptr, "BUILDER_HINT_UPDOWN", 0, 0}, // 7
    {"icon_stretch", "BUILDER_STRETCH", nullptr, "BUILDER_HINT_STRETCH", 0, 0}, // 8
    {"icon_pickup", "BUILDER_PICKUP", nullptr, "BUILDER_HINT_PICKUP", 0, 0}, // 9
    {"icon_copy", "BUILDER_COPY", nullptr, "BUILDER_HINT_COPY", 0, 0}, // 10
    {"icon_duplicate", "BUILDER_REPEAT", nullptr, "BUILDER_HINT_DUPLICATE", 0, 0}, // 11
    {"icon_items", "BUILDER_ITEMS", nullptr, "BUILDER_HINT_ITEMS", 0, 0}, // 12
    {"icon_delete", "BUILDER_DELETE", nullptr, "BUILDER_HINT_DELETE", 0, 0}, // 13
    {"icon_baseplatedelete", "BUILDER_SUPERDELETE", nullptr, "BUILDER_HINT_SUPERDELETE", 0, 0}, // 14
    {"icon_player1", "BUILDER_PLAYER1", nullptr, "BUILDER_HINT_P1", 0, 0}, // 15
    {"icon_player2", "BUILDER_PLAYER2", nullptr, "BUILDER_HINT_P2", 0, 0}, // 16
    {"icon_playlevel", "BUILDER_PLAYLEVEL", nullptr, "BUILDER_HINT_PLAY", 0, 0}, // 17
    {"icon_layers", "BUILDER_LAYERS", nullptr, nullptr, 0, 0}, // 18
    {"icon_save", "BUILDER_SAVE", nullptr, "BUILDER_HINT_SAVE", 0, 0}, // 19
    {"icon_load", "BUILDER_LOAD", nullptr, nullptr, 0, 0}, // 20
    {"icon_reset", "BUILDER_RESET", nullptr, "BUILDER_HINT_RESET", 0, 0}, // 21
    {"icon_editundo", "BUILDER_EDITUNDO", nullptr, "BUILDER_HINT_UNDO", 0, 0}, // 22
    {"icon_editredo", "BUILDER_EDITREDO", nullptr, "BUILDER_HINT_REDO", 0, 0}, // 23
    {"icon_editundonot", "BUILDER_EDITUNDO", nullptr, "BUILDER_HINT_UNDO", 0, 0}, // 24
    {"icon_editredonot", "BUILDER_EDITREDO", nullptr, "BUILDER_HINT_REDO", 0, 0}, // 25
    {"icon_cat", "BUILDER_CHANGE", nullptr, "BUILDER_HINT_CHANGE", 0, 0}, // 26
    {"icon_camera", "BUILDER_CAM", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 27
    {"icon_socket", "BUILDER_SOCKET", nullptr, "BUILDER_HINT_SOCKET", 0, 0}, // 28
    {"icon_name", "BUILDER_NAME", nullptr, "BUILDER_HINT_NAME", 0, 0}, // 29
    {"icon_code", "BUILDER_CODE", nullptr, nullptr, 0, 0}, // 30
    {"icon_itemcoins", "BUILDER_EMITCOINS", nullptr, "BUILDER_HINT_EMITCOINS", 0, 0}, // 31
    {"icon_itemnocoins", "BUILDER_DONTEMITCOINS", nullptr, "BUILDER_HINT_DONTEMITCOINS", 0, 0}, // 32
    {"icon_itemspade", "BUILDER_SPADE", "Spade", "BUILDER_HINT_SPADE", 0, 0}, // 33
    {"icon_itemdynamite", "BUILDER_DYNAMITE", "Dynamite", "BUILDER_HINT_DYNAMITE", 0, 0}, // 34
    {"icon_itemvorla", "BUILDER_VORLA", "CrystalVorla", "BUILDER_HINT_VORLA", 0, 0}, // 35
    {"icon_itemspanner", "BUILDER_SPANNER", "Spanner", "BUILDER_HINT_SPANNER", 0, 0}, // 36
    {"icon_itemspear", "BUILDER_SPEAR", "SpearBlack", "BUILDER_HINT_SPEAR", 0, 0}, // 37
    {"icon_itemstaff", "BUILDER_STAFF", "Staff", "BUILDER_HINT_STAFF", 0, 0}, // 38
    {"icon_itemsword", "BUILDER_SWORD", "Sword", "BUILDER_HINT_SWORD", 0, 0}, // 39
    {"icon_itemmachinegun", "BUILDER_MACHINEGUN", "MachineGun", "BUILDER_HINT_MACHINEGUN", 0, 0}, // 40
    {"icon_itembook", "BUILDER_BOOK", "Book", "BUILDER_HINT_BOOK", 0, 0}, // 41
    {"icon_itemgrenade", "BUILDER_GRENADE", "Grenade", "BUILDER_HINT_GRENADE", 0, 0}, // 42
    {"icon_itemkey", "BUILDER_KEY", "Crank", "BUILDER_HINT_KEY", 0, 0}, // 43
    {"icon_itempistol", "BUILDER_PISTOL", "PistolGrey", "BUILDER_HINT_PISTOL", 0, 0}, // 44
    {"icon_itemperfume", "BUILDER_PERFUME", "PerfumeBottle", "BUILDER_HINT_PERFUME", 0, 0}, // 45
    {"icon_itemblacksleep", "BUILDER_BLACKSLEEP", "BottleBlackSleep", "BUILDER_HINT_BLACKSLEEP", 0, 0}, // 46
    {"icon_itemwhip", "BUILDER_WHIP", "Whip_Coiled", "BUILDER_HINT_WHIP", 0, 0}, // 47
    {"icon_itembowarrow", "BUILDER_BOWARROW", "BowArrow", "BUILDER_HINT_BOWARROW", 0, 0}, // 48
    {"icon_itemtorch", "BUILDER_TORCH", "Torch", "BUILDER_HINT_TORCH", 0, 0}, // 49
    {"icon_itembazooka", "BUILDER_BAZOOKA", "Bazooka", "BUILDER_HINT_BAZOOKA", 0, 0}, // 50
    {"icon_itembottle", "BUILDER_BOTTLE", "Bottle", "BUILDER_HINT_BOTTLE", 0, 0}, // 51
    {"icon_itemapple", "BUILDER_APPLE", "potion1", "BUILDER_QuelItem", 0, 0}, // 52
    {"icon_itemspider", "BUILDER_SPIDER", "potion2", "BUILDER_QuelItem", 0, 0}, // 53
    {"icon_itemchickenleg", "BUILDER_CHICKENLEG", "potion3", "BUILDER_QuelItem", 0, 0}, // 54
    {"icon_itemcherry", "BUILDER_CHERRY", "potion4", "BUILDER_QuelItem", 0, 0}, // 55
    {"icon_itemsnake", "BUILDER_ItemSNAKE", "potion5", "BUILDER_QuelItem", 0, 0}, // 56
    {"icon_itemleaf", "BUILDER_ItemLEAF", "potionleaf", "BUILDER_QuelItem", 0, 0}, // 57
    {"icon_itembanana", "BUILDER_BANANA", "potionbanana", "BUILDER_QuelItem", 0, 0}, // 58
    {"icon_itemhair", "BUILDER_HAIR", "potion9", "BUILDER_QuelItem", 0, 0}, // 59
    {"icon_itemarm", "BUILDER_ARM", "arm", "BUILDER_QuelItem", 0, 0}, // 60
    {"icon_itemtooth", "BUILDER_TOOTH", "tooth", "BUILDER_QuelItem", 0, 0}, // 61
    {"icon_itemgeranium", "BUILDER_GERANIUM", "thornpetal", "BUILDER_QuelItem", 0, 0}, // 62
    {"icon_itemflower", "BUILDER_FLOWER", "dapotion1", "BUILDER_QuelItem", 0, 0}, // 63
    {"icon_itemlolly", "BUILDER_LOLLY", "dapotion2", "BUILDER_QuelItem", 0, 0}, // 64
    {"icon_lsshape1a", "BUILDER_SHAPE1", nullptr, "BUILDER_HINT_SHAPE1", 0, 0}, // 65
    {"icon_lsshape2a", "BUILDER_SHAPE2", nullptr, "BUILDER_HINT_SHAPE2", 0, 0}, // 66
    {"icon_lsshape3a", "BUILDER_SHAPE3", nullptr, "BUILDER_HINT_SHAPE3", 0, 0}, // 67
    {"icon_lsshape4a", "BUILDER_SHAPE4", nullptr, "BUILDER_HINT_SHAPE4", 0, 0}, // 68
    {"icon_lsshape1b", "BUILDER_SHAPE1_CLIFF", nullptr, "BUILDER_HINT_SHAPE1_CLIFF", 0, 0}, // 69
    {"icon_lsshape2b", "BUILDER_SHAPE2_CLIFF", nullptr, "BUILDER_HINT_SHAPE2_CLIFF", 0, 0}, // 70
    {"icon_lsshape3b", "BUILDER_SHAPE3_CLIFF", nullptr, "BUILDER_HINT_SHAPE3_CLIFF", 0, 0}, // 71
    {"icon_lsshape4b", "BUILDER_SHAPE4_CLIFF", nullptr, "BUILDER_HINT_SHAPE4_CLIFF", 0, 0}, // 72
    {"icon_lsreset", "BUILDER_LAND_RESET", nullptr, "BUILDER_HINT_LAND_RESET", 0, 0}, // 73
    {"icon_lsrandom", "BUILDER_LAND_RANDOM", nullptr, "BUILDER_HINT_LAND_RANDOM", 0, 0}, // 74
    {"icon_landscaperandomvert", "BUILDER_LAND_RANDOM_CLIFF", nullptr, "BUILDER_HINT_LAND_RANDOM_CLIFF", 0, 0}, // 75
    {"icon_layernone", "BUILDER_LAYER_NONE", nullptr, nullptr, 0, 0}, // 76
    {"icon_layerfallkill", "BUILDER_LAYER_FALLKILL", nullptr, nullptr, 0, 0}, // 77
    {"icon_layerlava", "BUILDER_LAYER_LAVA", nullptr, nullptr, 0, 0}, // 78
    {"icon_layermud", "BUILDER_LAYER_MUD", nullptr, nullptr, 0, 0}, // 79
    {"icon_layerwater", "BUILDER_LAYER_WATER", nullptr, nullptr, 0, 0}, // 80
    {"icon_cameratopleft", "BUILDER_CAM_TOP_LEFT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 81
    {"icon_cameratop", "BUILDER_CAM_TOP_MID", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 82
    {"icon_cameratopright", "BUILDER_CAM_TOP_RIGHT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 83
    {"icon_cameraupperleft", "BUILDER_CAM_UPPER_LEFT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 84
    {"icon_cameraupper", "BUILDER_CAM_UPPER_MID", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 85
    {"icon_cameraupperright", "BUILDER_CAM_UPPER_RIGHT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 86
    {"icon_cameraleft", "BUILDER_CAM_LEFT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 87
    {"icon_cameradefault", "BUILDER_CAM_MID", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 88
    {"icon_cameraright", "BUILDER_CAM_RIGHT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 89
    {"icon_cameralowerleft", "BUILDER_CAM_LOWER_LEFT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 90
    {"icon_cameralower", "BUILDER_CAM_LOWER_MID", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 91
    {"icon_cameralowerright", "BUILDER_CAM_LOWER_RIGHT", nullptr, "BUILDER_HINT_CAM", 0, 0}, // 92
    {"icon_A", "A", nullptr, nullptr, 0, 'A'}, // 93
    {"icon_B", "B", nullptr, nullptr, 0, 'B'}, // 94
    {"icon_C", "C", nullptr, nullptr, 0, 'C'}, // 95
    {"icon_D", "D", nullptr, nullptr, 0, 'D'}, // 96
    {"icon_E", "E", nullptr, nullptr, 0, 'E'}, // 97
    {"icon_F", "F", nullptr, nullptr, 0, 'F'}, // 98
    {"icon_G", "G", nullptr, nullptr, 0, 'G'}, // 99
    {"icon_H", "H", nullptr, nullptr, 0, 'H'}, // 100
    {"icon_I", "I", nullptr, nullptr, 0, 'I'}, // 101
    {"icon_J", "J", nullptr, nullptr, 0, 'J'}, // 102
    {"icon_K", "K", nullptr, nullptr, 0, 'K'}, // 103
    {"icon_L", "L", nullptr, nullptr, 0, 'L'}, // 104
    {"icon_M", "M", nullptr, nullptr, 0, 'M'}, // 105
    {"icon_N", "N", nullptr, nullptr, 0, 'N'}, // 106
    {"icon_O", "O", nullptr, nullptr, 0, 'O'}, // 107
    {"icon_P", "P", nullptr, nullptr, 0, 'P'}, // 108
    {"icon_Q", "Q", nullptr, nullptr, 0, 'Q'}, // 109
    {"icon_R", "R", nullptr, nullptr, 0, 'R'}, // 110
    {"icon_S", "S", nullptr, nullptr, 0, 'S'}, // 111
    {"icon_T", "T", nullptr, nullptr, 0, 'T'}, // 112
    {"icon_U", "U", nullptr, nullptr, 0, 'U'}, // 113
    {"icon_V", "V", nullptr, nullptr, 0, 'V'}, // 114
    {"icon_W", "W", nullptr, nullptr, 0, 'W'}, // 115
    {"icon_X", "X", nullptr, nullptr, 0, 'X'}, // 116
    {"icon_Y", "Y", nullptr, nullptr, 0, 'Y'}, // 117
    {"icon_Z", "Z", nullptr, nullptr, 0, 'Z'}, // 118
    {"icon_space", "space", nullptr, nullptr, 0, ' '}, // 119
    {"icon_return", "return", nullptr, "BUILDER_HINT_NAME_RETURN", 0, '$'}, // 120
    {"icon_left", "left", nullptr, "BUILDER_HINT_NAME_LEFT", 0, '<'}, // 121
    {"icon_right", "right", nullptr, "BUILDER_HINT_NAME_RIGHT", 0, '>'}, // 122
    {"icon_0", "0", nullptr, nullptr, 0, '0'}, // 123
    {"icon_1", "1", nullptr, nullptr, 0, '1'}, // 124
    {"icon_2", "2", nullptr, nullptr, 0, '2'}, // 125
    {"icon_3", "3", nullptr, nullptr, 0, '3'}, // 126
    {"icon_4", "4", nullptr, nullptr, 0, '4'}, // 127
    {"icon_5", "5", nullptr, nullptr, 0, '5'}, // 128
    {"icon_6", "6", nullptr, nullptr, 0, '6'}, // 129
    {"icon_7", "7", nullptr, nullptr, 0, '7'}, // 130
    {"icon_8", "8", nullptr, nullptr, 0, '8'}, // 131
    {"icon_9", "9", nullptr, nullptr, 0, '9'}, // 132
    {"icon_move_wander", "BUILDER_AIMOVEMENT", nullptr, "BUILDER_HINT_AIMOVEMENT", 0, 0}, // 133
    {"icon_react_attack", "BUILDER_AIREACTION", nullptr, "BUILDER_HINT_AIREACTION", 0, 0}, // 134
    {"icon_move_static", "BUILDER_AIMOVE_STATIC", nullptr, "BUILDER_HINT_AIMOVE_STATIC", 0, 0}, // 135
    {"icon_move_wander", "BUILDER_AIMOVE_WANDER", nullptr, "BUILDER_HINT_AIMOVE_WANDER", 0, 0}, // 136
    {"icon_move_patrol90", "BUILDER_AIMOVE_PATROL90", nullptr, "BUILDER_HINT_AIMOVE_PATROL90", 0, 0}, // 137
    {"icon_move_patrol180", "BUILDER_AIMOVE_PATROL180", nullptr, "BUILDER_HINT_AIMOVE_PATROL180", 0, 0}, // 138
    {"icon_move_patrol270", "BUILDER_AIMOVE_PATROL270", nullptr, "BUILDER_HINT_AIMOVE_PATROL270", 0, 0}, // 139
    {"icon_move_patrolrandom", "BUILDER_AIMOVE_PATROLRANDOM", nullptr, "BUILDER_HINT_AIMOVE_PATROLRANDOM", 0, 0}, // 140
    {"icon_react_none", "BUILDER_AIREACT_NONE", nullptr, "BUILDER_HINT_AIREACT_NONE", 0, 0}, // 141
    {"icon_react_attack", "BUILDER_AIREACT_ATTACK", nullptr, "BUILDER_HINT_AIREACT_ATTACK", 0, 0}, // 142
    {"icon_react_runaway", "BUILDER_AIREACT_RUNAWAY", nullptr, "BUILDER_HINT_AIREACT_RUNAWAY", 0, 0}, // 143
    {"icon_react_panic", "BUILDER_AIREACT_PANIC", nullptr, "BUILDER_HINT_AIREACT_PANIC", 0, 0}, // 144
    {"icon_copy", "BUILDER_CATEGORY_NONE", nullptr, nullptr, 0, 0}, // 145
    {"Icon_Pad", "BUILDER_CATEGORY_SWITCH", nullptr, "BUILDER_HINT_SWITCHES", 0, 0}, // 146
    {"Icon_Ladder", "BUILDER_CATEGORY_PLATFORM", nullptr, "BUILDER_HINT_ADVENTURE", 0, 0}, // 147
    {"Icon_Tree_Fruit", "BUILDER_CATEGORY_PROP", nullptr, "BUILDER_HINT_PROPS", 0, 0}, // 148
    {"Icon_GoldStud", "BUILDER_CATEGORY_SPECIAL", nullptr, "BUILDER_HINT_SPECIALS", 0, 0}, // 149
    {"Icon_Brick2x2", "BUILDER_CATEGORY_BRICK", nullptr, "BUILDER_HINT_BRICKS", 0, 0}, // 150
    {"Icon_BalloonBlue", "BUILDER_CATEGORY_FUN", nullptr, "BUILDER_HINT_FUN", 0, 0}, // 151
    {"Icon_TrapSaw", "BUILDER_CATEGORY_HAZARD", nullptr, "BUILDER_HINT_HAZARDS", 0, 0}, // 152
    {"Icon_BuilderOptions", "BUILDER_OPTIONS", nullptr, "BUILDER_HINT_OPTIONS", 0, 0}, // 153
    {"icon_BasePlateGreen", "BUILDER_CATEGORY_BPBLANK", nullptr, "BUILDER_HINT_BPBLANK", 0, 0}, // 154
    {"icon_BPGreenRoadStraight", "BUILDER_CATEGORY_BPROAD", nullptr, "BUILDER_HINT_BPROAD", 0, 0}, // 155
    {"icon_BasePlate1", "BUILDER_CATEGORY_BPCOMPLEX", nullptr, "BUILDER_HINT_BPCOMPLEX", 0, 0}, // 156
    {"icon_creatures", "BUILDER_CATEGORY_CREATURE", nullptr, "BUILDER_HINT_CREATURES", 0, 0}, // 157
    {"icon_vehicles", "BUILDER_CATEGORY_VEHICLE", nullptr, "BUILDER_HINT_VEHICLES", 0, 0}, // 158
    {"icon_characters", "BUILDER_CATEGORY_ENEMY", nullptr, "BUILDER_HINT_ENEMIES", 0, 0}, // 159
    {"icon_tick", "", nullptr, nullptr, 0, 0}, // 160
    {"icon_funlightoff", "", nullptr, nullptr, 0, 0}, // 161
    {"icon_funlighton", "", nullptr, nullptr, 0, 0}, // 162
    {"icon_null", "", nullptr, nullptr, 0, 0}, // 163
};

// Four lines of ten keys, each entry being a row index of the item table and not a character. The
// letters lie in alphabetical order from row 93, so Q, the 17th letter, is 93 + 16 = 109. The
// digits start with 0 at row 123, so 1 to 9 are 124 to 132 and the 0 at the end of the line is
// 123. The largest index, 132, fits the byte.
const uint8_t kBuilderKeyboardRows[40] = {
    124, 125, 126, 127, 128, 129, 130, 131, 132, 123, // 1-9, 0
    109, 115, 97,  110, 112, 117, 113, 101, 107, 108, // Q-P
    93,  111, 96,  98,  99,  100, 102, 103, 104, 120, // A-L, return
    118, 116, 95,  114, 94,  106, 105, 119, 121, 122, // Z-M, space, left, right
};

namespace {

// The rows as the program starts, with their keys (the table above is
// constant-initialised, so this copy sees it whole).
struct PristineRows {
    BuilderItemRow rows[kBuilderItemRows];
    // A plain byte copy is enough because the pointers in the rows lead to string literals, which
    // live as long as the program. The copy has to be made before the first row is resolved, or
    // looked-up texts would be kept in place of the keys.
    PristineRows() { std::memcpy(rows, gBuilderItemTable, sizeof rows); }
};
// Never written after its construction, so the table can be reset from it as often as needed.
const PristineRows kPristine;

// Turns a row's text and hint keys into the texts themselves, in the same fields. It must run once
// per row between two resets: on a second run the texts would be taken for keys. The index is
// needed beside the row because the three keyboard rows with hints are told apart by it.
void ResolveRow(BuilderItemRow& row, int32_t index)
{
    // Set whatever the lookups below answer, so a key without a text is not looked up again until
    // the table is reset.
    row.resolved = 1;
    // Rows 160 to 163 have an icon but an empty text, and there is no key to look up for them. For
    // the others the key is also the second argument.
    if (row.text && row.text[0])
        row.text = Builder_Text(row.text, row.text);
    // Keyboard characters show no hint, but return, left and right do.
    if (row.key && (index < 120 || index > 122)) {
        row.hint = nullptr;
        return;
    }
    // A row without a hint key, such as 0 or 18, and a row whose key brings back null both end up
    // with a null hint here.
    const char* hint = row.hint ? Builder_Text(row.hint, nullptr) : nullptr;
    // Thus every row that gets this far asks for a hint text: its own one, or else the general one
    // that such rows share.
    row.hint = hint ? hint : Builder_Text("BUILDER_TEMPITEMHINT", "BUILDER_TEMPITEMHINT");
}

} // namespace

// After this the rows hold bare keys again, so Builder_PrepareItemTable has to run before the
// table's texts are shown. Icon handles are not touched, since they are kept in the world and not
// in the rows.
void Builder_ResetItemTableTexts()
{
    // The copy also brings back the resolved flags as 0, and that is what makes the next
    // preparation look every row up again.
    std::memcpy(gBuilderItemTable, kPristine.rows, sizeof kPristine.rows);
}

// Can be called without a world, in which case only the texts are resolved. With a world it first
// takes room for two handle arrays from the world's buffer, then fills them in the same pass that
// resolves the rows.
void Builder_PrepareItemTable(BuilderEditor*, WorldInfo* world)
{
    if (world) {
        // Cleared first so that a buffer without enough room leaves both null, not pointing at
        // arrays of an earlier call. The loop below then skips the icons but still resolves the
        // texts.
        world->builderIcons = nullptr;
        world->builderIconsHighlighted = nullptr;
        // The size of one array; the normal and the highlighted icons take two of them, one behind
        // the other.
        const size_t bytes = sizeof(BuilderIconHandle) * kBuilderItemRows;
        // Rounds the cursor up to the next address that suits a handle. With an alignment of 8, a
        // cursor ending in 0x03 becomes (0x03 + 7) & ~7 = 0x08, and one ending in 0x08 stays. The
        // mask works because an alignment is always a power of two.
        uint8_t* at = reinterpret_cast<uint8_t*>(
            (reinterpret_cast<uintptr_t>(world->bufferCursor) + alignof(BuilderIconHandle) - 1) &
            ~(uintptr_t{alignof(BuilderIconHandle)} - 1));
        // Rounding up can carry the address past the end of the buffer, so that is tested before
        // the subtraction: a negative difference cast to size_t would look like a huge amount of
        // room. Both arrays must fit or neither is made, and an exact fit is accepted.
        if (world->bufferCursor && at <= world->bufferEnd && 2 * bytes <= static_cast<size_t>(world->bufferEnd - at)) {
            // Constructed in place, so the memory belongs to the world's buffer and must not be
            // released with delete.
            world->builderIcons = new (at) BuilderIconHandle[kBuilderItemRows];
            // Needs no rounding of its own, as the size of a type is a multiple of its alignment.
            world->builderIconsHighlighted = new (at + bytes) BuilderIconHandle[kBuilderItemRows];
            // Moved only when both arrays were made, so whatever takes from the buffer next starts
            // behind them. Each successful call uses up new room.
            world->bufferCursor = at + 2 * bytes;
        }
    }
    for (int32_t i = 0; i < kBuilderItemRows; ++i) {
        BuilderItemRow& row = gBuilderItemTable[i];
        // The table outlives a single world, so on a later call the rows usually have their texts
        // already and only the icons are left to find.
        if (!row.resolved)
            ResolveRow(row, i);
        // One test covers both arrays, since they are set together or not at all.
        if (!world || !world->builderIcons || !row.icon)
            continue;
        // Entry i of both arrays belongs to row i of the table, so the icon of an item is found by
        // its row index.
        Builder_FindLocator(world, row.icon, &world->builderIcons[i]);
        // The longest icon name in the table has 24 characters, so with the added digit and the
        // terminator it needs 26 bytes. snprintf would cut a name too long for the buffer, and the
        // lookup would then run with the shortened name.
        char highlighted[64];
        std::snprintf(highlighted, sizeof highlighted, "%s1", row.icon);
        // The highlighted icon goes by the plain name with a "1" behind it: "icon_save" gives
        // "icon_save1". The digit is added even where the name ends in one, so "icon_player1"
        // gives "icon_player11".
        Builder_FindLocator(world, highlighted, &world->builderIconsHighlighted[i]);
    }
}
