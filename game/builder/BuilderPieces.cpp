/*
 * Builds the level's chain of piece records from the text files of its sets. ConfigurePieces
 * clears the old results and walks the sets; files go through CreationPass until one yields a
 * piece, and later files go through MergePass, which only changes pieces already in the chain.
 * Both passes hand the rest of each piece line to ConfigurePiece, which reads keywords into the
 * record and finishes with the base map. Records lie in the world's buffer and advance its shared
 * cursor, so record placement depends on the order of reading.
 */
#include "game/builder/BuilderPieces.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFiles.h"
#include "game/builder/BuilderModes.h"
#include "game/levels/GameWorld.h"
#include "game/chartypes/CharList.h"
#include "game/levels/LevelSets.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <strings.h>

namespace {

// The level's set list, then the builder's game-wide one.
template <typename Visit> bool EachSet(WorldInfo* world, Visit visit)
{
    // SetLists_Next keeps its place in list and state, so both must start empty. Nodes without a
    // set are skipped, and a visitor that returns true ends the whole walk.
    LevelSetList* list = nullptr;
    int32_t state = 0;
    while (SetLists_Next(gBuilderSetList, world, &list, &state))
        for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            if (n->set && visit(n->set))
                return true;
    return false;
}
// Looks only at the game-wide list; the world argument is not consulted.
bool HasSets(WorldInfo*) { return gBuilderSetList != nullptr; }
int32_t SetCount(WorldInfo* world)
{
    // The visitor always returns false, so the walk runs to the end and counts the same non-null
    // sets that SetAt indexes.
    int32_t count = 0;
    EachSet(world, [&](LevelSet*) {
        ++count;
        return false;
    });
    return count;
}
bool SetAt(WorldInfo* world, int32_t index, const char** name, const char** path)
{
    // Counts the index down as it walks: index 2 passes two sets and stops at the third. Past the
    // end it returns false and leaves name and path unwritten.
    return EachSet(world, [&](LevelSet* set) {
        if (index-- != 0)
            return false;
        *name = set->name;
        *path = set->basePath;
        return true;
    });
}

// The text of a builder key, or the key itself.
const char* TextOrKey(const char* key) { return Builder_Text(key, nullptr) ? Builder_Text(key, nullptr) : key; }

// One option word, the bits it adds to a piece's flags, and the special-piece slot it claims.
struct FlagWord {
    const char* word;
    uint32_t bits;
    int32_t special; // -1 none
};
// Several spellings share the same bits, and some words combine bits: start_player1 gives 0x4 |
// 0x8 = 0xC. Builder_PieceOptionBits reads the same table, so a new word takes effect in both
// places.
const FlagWord kFlagWords[] = {
    {"wirefrom", 0x1, -1},
    {"wire_from", 0x1, -1},
    {"linkfrom", 0x1, -1},
    {"link_from", 0x1, -1},
    {"wireto", 0x2, -1},
    {"wire_to", 0x2, -1},
    {"linkto", 0x2, -1},
    {"link_to", 0x2, -1},
    {"start_point", 0x4, -1},
    {"player1", 0x8, -1},
    {"player2", 0x10, -1},
    {"start_player1", 0x4 | 0x8, -1},
    {"start_player2", 0x4 | 0x10, -1},
    {"end_door_player1", 0x100 | 0x8, -1},
    {"end_door_player2", 0x100 | 0x10, -1},
    {"socket_input", 0x20, kSpecialSocketInput},
    {"socket_output", 0x40, kSpecialSocketOutput},
    {"fail", 0x80, -1},
    {"end_door", 0x100, -1},
    {"OnOffSwitch", 0x200, -1},
    {"AICanUse", 0x400, -1},
    {"SocketReverse", 0x800, -1},
    {"IfNoSocketsDontActivate", 0x1000, -1},
    {"race_start", 0x2000, kSpecialRaceStart},
    {"race_checkpoint", 0x4000, kSpecialRaceCheckpoint},
    {"race_finish", 0x8000 | 0x1, kSpecialRaceFinish},
    {"StartInvisible", kPieceStartInvisible, -1},
    {"ItemContainer", 0x20000, -1},
    {"CanContainItem", 0x40000, -1},
    {"BalloonBlue", 0x80000, -1},
    {"BalloonGreen", 0x100000, -1},
    {"Camera", 0x200000, -1},
    {"slow_cat", 0x800000, -1},
};

// Maps a word after "menu" to the number stored in BuilderPiece::menu; 0 is kept for words not
// listed.
struct MenuWord {
    const char* word;
    uint8_t value;
};
const MenuWord kMenuWords[] = {
    {"switch", 2},    {"platform", 3}, {"prop", 4},      {"special", 5},    {"brick", 6},
    {"fun", 7},       {"hazard", 8},   {"creature", 11}, {"vehicle", 12},   {"enemy", 13},
    {"bpblank", 16},  {"bproad", 17},  {"bpcomplex", 18},
};

// Compares without regard to case, so keywords and piece names match in any capitalisation.
// Neither argument may be null.
bool Is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

void Record(WorldInfo* world, int32_t slot, BuilderPiece* piece)
{
    // The first piece to claim a slot keeps it; later claims are ignored. Slot -1, used by flag
    // words without a special piece, falls out here.
    if (world && slot >= 0 && !world->builderSpecialPieces[slot])
        world->builderSpecialPieces[slot] = piece;
}

void InitPiece(BuilderPiece* piece, const char* hint)
{
    *piece = BuilderPiece{};
    piece->yShift = -1;
    // Zero is a real index into the character list, so -1 has to mark "no character";
    // Builder_WithinBudget relies on that for both character fields.
    piece->character = -1;
    piece->coupleCharacter = -1;
    piece->items = -1;
    piece->category = -1;
    piece->hintText = hint;
    piece->renderScale = 1.0f;
}

// Reads the piece line's first word and the name after it; false when the
// line is no piece line.
bool PieceLine(RyParser* parser, char* name, size_t size)
{
    // On success the parser stands just after the name, so ConfigurePiece can go on with the
    // keywords of the same line. A missing or empty name counts as no piece line.
    char word[64];
    if (!RyParReadWord(parser, word, sizeof word) || !(Is(word, "giz") || Is(word, "gizmo")))
        return false;
    return RyParReadWord(parser, name, static_cast<int32_t>(size)) && name[0];
}

// Records hold pointers: they align to the host's pointer width.
uint8_t* AlignUp(uint8_t* p)
{
    // Rounds up to the next multiple of the alignment, which must be a power of two for the mask
    // to work. With 8, address 0x1005 becomes 0x1008, and 0x1008 stays put.
    constexpr uintptr_t a = alignof(BuilderPiece);
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

void CreationPass(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, RyParser* parser, const char* hint)
{
    // The chain head is set to this address before any record exists, so the cursor is aligned and
    // stored first to make the first record land exactly there.
    uint8_t* start = AlignUp(world->bufferCursor);
    world->bufferCursor = start;
    BuilderPiece* last = nullptr;
    int32_t count = 0;
    world->builderPieces = reinterpret_cast<BuilderPiece*>(start);
    while (RyParNextLine(parser) > 0) {
        uint8_t* at = AlignUp(world->bufferCursor);
        // Checked before anything is written, so a record never crosses the buffer's end. Pieces
        // read so far are kept.
        if (at + sizeof(BuilderPiece) > world->bufferEnd)
            break; // no room for another record: the chain ends here
        auto* piece = reinterpret_cast<BuilderPiece*>(at);
        // The name is read into a local buffer because InitPiece resets the whole record, and
        // because a line that is no piece line must leave the buffer and cursor unchanged.
        char name[sizeof piece->name];
        if (!PieceLine(parser, name, sizeof name))
            continue;
        InitPiece(piece, hint);
        std::memcpy(piece->name, name, sizeof name);
        // The cursor moves past the record before configuring, so anything taken from the buffer
        // meanwhile lands behind the record and not on top of it.
        world->bufferCursor = AlignUp(at + sizeof(BuilderPiece));
        ConfigurePiece(builder, world, pak, parser, piece);
        // A character piece whose line set no name text borrows the character's own name.
        if (!piece->nameText && piece->character >= 0) {
            const char* shown = Builder_CharacterName(piece->character);
            piece->nameText = shown;
        }
        // This slot is claimed by the piece's name; the other slots are claimed by option words
        // through the flag table.
        if (Is(piece->name, "zorezir"))
            Record(world, kSpecialZorezir, piece);
        if (Builder_ContainsNoCase(piece->name, "BuilderToggle"))
            piece->flags |= kPieceToggle;
        world->bufferCursor = AlignUp(world->bufferCursor);
        // Links ahead to where the next record will start. This holds because only a real piece
        // line moves the cursor, and the next turn aligns it the same way.
        piece->next = reinterpret_cast<BuilderPiece*>(world->bufferCursor);
        last = piece;
        ++count;
    }
    // The last link points at a record that was never made, so it is cut here. With no pieces at
    // all the head becomes null, which also makes ConfigurePieces run a creation pass on the next
    // file.
    if (last)
        last->next = nullptr;
    else
        world->builderPieces = nullptr;
    world->builderPieceCount = count;
}

void MergePass(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, RyParser* parser)
{
    // Adds no records: a name that is not in the chain is ignored. For a known piece, value
    // keywords replace what was there while flag words add to the existing bits.
    while (RyParNextLine(parser) > 0) {
        char name[sizeof(BuilderPiece::name)];
        if (!PieceLine(parser, name, sizeof name))
            continue;
        int32_t position = 0;
        BuilderPiece* piece = world->builderPieces;
        for (; piece && !Is(piece->name, name); piece = piece->next)
            ++position;
        // Holds the piece's place in the chain, counted from 0, while its line is processed. For
        // an unknown name it equals the chain's length.
        if (builder)
            builder->piecePosition = position;
        if (piece)
            ConfigurePiece(builder, world, pak, parser, piece);
    }
}

} // namespace

// The entry's display-name text when it has one, else its name.
const char* Builder_CharacterName(int32_t index)
{
    if (!gCharList || index < 0 || index >= gCharListCount)
        return nullptr;
    const CharListEntry& e = gCharList[index];
    // An empty display name counts as missing, so the plain name is used for it.
    return e.displayName && e.displayName[0] ? e.displayName : e.name;
}

uint32_t Builder_PieceOptionBits(const char* option)
{
    // Returns the table's bits unchanged, so race_finish gives 0x8001. A null option matches
    // nothing and ends in 0.
    for (const FlagWord& f : kFlagWords)
        if (option && Is(option, f.word))
            return f.bits;
    return 0;
}

bool Builder_FindLocator(WorldInfo* world, const char* name, BuilderIconHandle* out)
{
    RyHSpecial handle{};
    const bool found = Level_FindNamedPosition(gBuilderSetList, world, &handle, name, 1) != 0;
    // Both fields are written either way, so a failed search also wipes a handle found earlier.
    out->scene = found ? handle.scene : nullptr;
    out->special = found ? handle.special : nullptr;
    return found;
}

void ConfigurePiece(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak, RyParser* parser, BuilderPiece* piece)
{
    if (!parser || !piece)
        return;
    // Collected while reading and used only after the last word, so "map" may stand anywhere on
    // the line; if it is repeated, the last one counts.
    char mapName[256] = {};
    char word[256];
    char arg[256];
    auto argument = [&] { return RyParReadWord(parser, arg, sizeof arg); };
    // The comma expression makes the result true whenever an argument was read, even for the value
    // 0. Without an argument the output is left alone.
    auto intArg = [&](int32_t* out) { return argument() && (*out = RyParParseInt(arg), true); };
    while (RyParReadWord(parser, word, sizeof word)) {
        int32_t v = 0;
        bool flagWord = false;
        // Flag words are tried before the keywords below and take no argument; a match goes
        // straight to the next word.
        for (const FlagWord& f : kFlagWords)
            if (Is(word, f.word)) {
                piece->flags |= f.bits;
                // For example, flags of 0x2 become 0x8003 when race_finish is added, and 0x8001
                // once this bit is cleared.
                if (f.bits & kPieceRaceFinish)
                    piece->flags &= ~kPieceWireTo; // a finish is a source, never a target
                Record(world, f.special, piece);
                flagWord = true;
                break;
            }
        if (flagWord)
            continue;
        if (Is(word, "icon")) {
            if (argument()) {
                Builder_FindLocator(world, arg, &piece->icon);
                // The highlighted icon is the locator of the same name with "1" appended, so
                // "crate" looks for "crate1". The extra byte leaves room for that digit.
                char highlighted[sizeof arg + 1];
                std::snprintf(highlighted, sizeof highlighted, "%s1", arg);
                Builder_FindLocator(world, highlighted, &piece->iconHighlighted);
            }
        } else if (Is(word, "name")) {
            if (argument()) {
                // An unknown key falls back to a general text, and to that text's own key if it is
                // missing too, so nameText is not left null once this keyword has an argument.
                const char* text = Builder_Text(arg, nullptr);
                piece->nameText = text ? text : TextOrKey("BUILDER_KUBOPIECE");
            }
        } else if (Is(word, "hint")) {
            if (argument()) {
                const char* text = Builder_Text(arg, nullptr);
                piece->hintText = text ? text : TextOrKey("BUILDER_TEMPPIECEHINT");
            }
        } else if (Is(word, "map")) {
            if (argument())
                std::snprintf(mapName, sizeof mapName, "%s", arg);
        } else if (Is(word, "aiscript")) {
            // Keeps at most 15 characters, which with the terminator fills the 16-byte field.
            if (argument())
                std::snprintf(piece->aiScript, sizeof piece->aiScript, "%.15s", arg);
        } else if (Builder_ReadOffsetKeyword(parser, word, piece->carry, piece->global)) {
            // the offset keyword took its values
        } else if (Is(word, "char") || Is(word, "couple")) {
            if (argument()) {
                // A name not in the list, or an index too large for the 16-bit field, is stored as
                // -1, the same as having no character.
                const int32_t index = CharList_FindByName(arg);
                (Is(word, "char") ? piece->character : piece->coupleCharacter) =
                    static_cast<int16_t>(index >= 0 && index <= INT16_MAX ? index : -1);
            }
        } else if (Is(word, "yshift") || Is(word, "y_shift") || Is(word, "shifty") || Is(word, "shift_y")) {
            if (intArg(&v))
                piece->yShift = v;
        } else if (Is(word, "items") || Is(word, "cat")) {
            // Both fields are signed bytes. A value outside 0 to 100 is dropped and the earlier
            // one stays.
            if (intArg(&v) && v >= 0 && v <= 100)
                (Is(word, "items") ? piece->items : piece->category) = static_cast<int8_t>(v);
        } else if (Is(word, "unlock")) {
            // Values outside 1 to 511 are ignored, so a new piece keeps 0 unless the line gives a
            // valid number.
            if (intArg(&v) && v >= 1 && v <= 511)
                piece->unlock = static_cast<uint16_t>(v);
        } else if (Is(word, "cost")) {
            if (intArg(&v))
                piece->cost = v;
        } else if (Is(word, "rotatex")) {
            piece->rotation = 1;
        } else if (Is(word, "rotatez")) {
            piece->rotation = 2;
        } else if (Is(word, "norotate")) {
            piece->rotation = 3;
        } else if (Is(word, "menu")) {
            // Reset first, so an unknown or missing word leaves 0 even when a later file
            // reconfigures a piece that had a menu.
            piece->menu = 0;
            if (argument())
                for (const MenuWord& m : kMenuWords)
                    if (Is(arg, m.word))
                        piece->menu = m.value;
        } else if (Is(word, "NavMesh")) {
            // Unlike "menu", an unknown word here keeps the earlier value.
            if (argument()) {
                if (Is(arg, "Block"))
                    piece->navMesh = 1;
                else if (Is(arg, "BlockJump"))
                    piece->navMesh = 2;
                else if (Is(arg, "BlockSolidStuds"))
                    piece->navMesh = 3;
            }
        }
        // Any other word is skipped; the next one is read as a keyword.
    }
    // Called even when no map was named, because a piece without a base map still has to receive
    // its defaults.
    Builder_ReadBaseMap(builder, world, pak, mapName, piece);
}

void ConfigurePieces(BuilderEditor* builder, WorldInfo* world, RYPAKFILE* pak)
{
    if (!world)
        return;
    const char* hint = TextOrKey("BUILDER_TEMPPIECEHINT");
    // Everything from an earlier run is dropped before any early return, so no old pointers
    // remain. Empty slots also matter to Record, which fills only null ones.
    world->builderPieces = nullptr;
    world->builderPieceCount = 0;
    for (BuilderPiece*& special : world->builderSpecialPieces)
        special = nullptr;
    if (!HasSets(world))
        return;
    const int32_t sets = SetCount(world);
    for (int32_t i = 0; i < sets; ++i) {
        const char* name = nullptr;
        const char* path = nullptr;
        // Sets without a path, or with "BasePlates" in their name, supply no pieces. A set without
        // a name is still read.
        if (!SetAt(world, i, &name, &path) || !path || (name && Builder_ContainsNoCase(name, "BasePlates")))
            continue;
        char file[300];
        const int n = std::snprintf(file, sizeof file, "%s.txt", path);
        // snprintf returns the full length it wanted, so 300 or more means the path was cut short;
        // the set is skipped instead of opening a wrong file.
        if (n <= 0 || static_cast<size_t>(n) >= sizeof file)
            continue;
        BuilderTextFile text;
        if (!BuilderTextFile_Open(&text, world, pak, file))
            continue;
        // The choice rests on whether the chain has a head, not on the set's index: a first file
        // that is missing or has no piece lines leaves the creation pass to the next one.
        if (!world->builderPieces)
            CreationPass(builder, world, pak, text.parser, hint);
        else
            MergePass(builder, world, pak, text.parser);
        BuilderTextFile_Close(&text, world);
    }
}
