/*
 * Turns a text of special-move blocks into an array of records built in place in memory the caller
 * supplies. SpecialMoves_Load empties the global table, opens the file and hands it to
 * SpecialMoves_Read, which goes line by line and picks a handler by the first word: a flag name,
 * "not", an attacker or victim line for Side, or else Keyword. A Reader carries the parser, the
 * record being filled and the latest word, so the helpers take their arguments from the current
 * line in order. Names become ids during the read, so the character, action, item and sound tables
 * have to be set up first.
 */
#include "game/actions/SpecialMoves.h"

#include "game/aiscript/AIGameTables.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemTypes.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

// Its records lie in the memory passed to SpecialMoves_Load, so the table is good only as long as
// that memory is.
SpecialMoveTable gSpecialMoves;

namespace {

struct FlagName {
    const char* name;
    uint32_t bit;
};
// Lines that consist of a bare flag name. The same names serve after "not", where the bit goes to
// notFlags instead of flags.
const FlagName kFlags[] = {
    {"can_always_do", kSmCanAlwaysDo},
    {"kill_victim_at_end", kSmKillAtEnd},
    {"kill_victim_at_release", kSmKillAtRelease},
    {"flash_victim_at_attack_end", kSmFlashAtAttackEnd},
    {"throw_kill_parts_up", kSmThrowKillPartsUp},
    {"victim_ignores_attacks", kSmVictimIgnoresAttacks},
    {"last_opponent_only", kSmLastOpponentOnly},
    {"stun_victim_at_end", kSmStunAtEnd},
    {"waggle_penalty", kSmWagglePenalty},
    {"ai_only", kSmAiOnly},
    {"can_use_on_boss", kSmCanUseOnBoss},
    {"deactivated_only", kSmDeactivatedOnly},
    {"permanent_hold", kSmPermanentHold},
    {"deactivate_victim_at_end", kSmDeactivateAtEnd},
    {"deactivate_victim_at_release", kSmDeactivateAtRelease},
    {"only_near_obstacle", kSmOnlyNearObstacle},
    {"victim_tied_up", kSmVictimTiedUp},
    {"whip_only", kSmWhipOnly},
    {"targetting_only", kSmTargettingOnly},
    {"override_blocks", kSmOverrideBlocks},
    {"mash", kSmMash},
    {"targeting", kSmTargeting},
    {"throw_victim_at_end", kSmThrowAtEnd},
    {"waggle_free", kSmWaggleFree},
    {"exclude_players", kSmExcludePlayers},
    {"exclude_party", kSmExcludeParty},
    {"override_draw", kSmOverrideDraw},
    {"can_target_attacker", kSmCanTargetAttacker},
    {"tug_of_war", kSmTugOfWar},
};

// Zero means "not a flag": the reader then tries the other kinds of line, and a "not" line ORs in
// nothing. A table entry must therefore have a nonzero bit.
uint32_t FlagBit(const char* word)
{
    for (const FlagName& f : kFlags)
        if (RyStrICmp(word, f.name) == 0)
            return f.bit;
    return 0;
}

bool Is(const char* a, const char* b) { return RyStrICmp(a, b) == 0; }

// The file's names are looked up in the character list, the action names, the
// permanent item types (ids 0 to 63 are their global indexes) and the sound
// system's samples; an empty name finds nothing.
int32_t Find(int32_t (*f)(const char*), const char* name) { return name[0] ? f(name) : -1; }
int32_t FindItem(const char* name) { return ItemType_GetIdByName(nullptr, name); }
// Without a sound system each name counts as not found, and Sound then leaves the record's sample
// as it was.
int32_t FindSample(const char* name) { return gSoundSystem ? Sfx_FindSampleIndex(gSoundSystem, name) : -1; }
// The second mask word becomes the high half, so its bit 0 is bit 32 of the result. The "weapons"
// constant in Side is laid out the same way.
uint64_t FindItemAbility(const char* name)
{
    uint32_t mask[2] = {};
    ItemAbility_FromName(name, mask);
    return uint64_t(mask[0]) | uint64_t(mask[1]) << 32;
}
// An id without a type has no abilities, which lets Side scan all 64 ids without knowing how many
// types exist.
uint64_t ItemAbilities(int32_t id)
{
    const ItemType* type = ItemType_GetByIndex(nullptr, id);
    return type ? type->abilities : uint64_t{0};
}

// Null for an id outside the list and also for an entry that has no parameters, so callers test
// the result.
const CharacterParams* ListParams(int32_t id)
{
    return gCharList && id >= 0 && id < gCharListCount ? gCharList[id].params : nullptr;
}
// The selections' flags of a listed character: the girl trait and the super-character list
// flag (no character record marks a type small).
uint32_t DefinitionFlags(int32_t id)
{
    if (!gCharList || id < 0 || id >= gCharListCount)
        return 0;
    // An entry without parameters can still count as a super character, because that flag is on
    // the list entry and not in the parameters.
    const CharacterParams* p = gCharList[id].params;
    uint32_t flags = 0;
    if (p && (p->traits & kTypeGirl))
        flags |= kSmDefGirl;
    if (gCharList[id].listFlags & kListSuperChar)
        flags |= kSmDefSuper;
    return flags;
}
// 255 in the parameters means no variant and becomes -1. Side compares only when the wanted
// variant is 0 or more, so -1 never matches.
int32_t VariantOf(int32_t id)
{
    const CharacterParams* p = ListParams(id);
    return p && p->variant != 255 ? int32_t(p->variant) : -1;
}

// Held between 0 and kSpecialMoveCharIds, so loops over the listed characters stay within the ids
// a selection is meant for, however long the list is.
int32_t CharacterCount()
{
    const int32_t n = gCharList ? gCharListCount : 0;
    return n < 0 ? 0 : (n > kSpecialMoveCharIds ? kSpecialMoveCharIds : n);
}

// The block being read.
struct Reader {
    RyParser* parser = nullptr;
    SpecialMove* record = nullptr;
    // Where the block's index goes if the block is kept; null while no known name has been read.
    int32_t* nameId = nullptr;
    // Overwritten by each Word call, so a caller that still needs the old text must copy or test
    // it first.
    char word[RY_PAR_BUFFER_BYTES] = {};
};

// The next word of the line; false (empty) at its end.
bool Word(Reader& r) { return RyParReadWord(r.parser, r.word, sizeof r.word); }

// Numeric arguments leave the field alone when missing.
template <typename T> void Int(Reader& r, T& field)
{
    if (Word(r))
        field = static_cast<T>(RyParParseInt(r.word));
}
void Float(Reader& r, float& field)
{
    if (Word(r))
        field = RyStrToFloat(r.word);
}
void Momentum(Reader& r)
{
    // The default is set before the optional "mom" is looked for, so a line without it also resets
    // what an earlier line gave. Missing numbers keep the default: "mom 5" gives 5, 1, 0.
    float* m = r.record->momentum;
    m[0] = 0.0f;
    m[1] = 1.0f;
    m[2] = 0.0f;
    if (!Word(r) || !Is(r.word, "mom"))
        return;
    for (int i = 0; i < 3; ++i)
        Float(r, m[i]);
}
void Action(Reader& r, int16_t& field)
{
    if (!Word(r))
        return;
    // An unknown name gives -1 and keeps the action set earlier. The upper bound makes sure the id
    // fits the 16-bit field and cannot turn negative, which would read as no action.
    const int32_t id = Find(CharAnim_FindActionByName, r.word);
    if (id >= 0 && id <= 32767)
        field = static_cast<int16_t>(id);
}

void SetItem(uint64_t& items, int32_t id, bool on)
{
    // One bit stands for one id, so id 3 is 0x8. A name that was not found arrives here as -1, and
    // a shift by a count outside 0 to 63 would be undefined.
    if (id < 0 || id > 63)
        return;
    if (on)
        items |= uint64_t{1} << id;
    else
        items &= ~(uint64_t{1} << id);
}

// The name after an optional "include" or "exclude" (which sets *on); false when the line ends.
bool NamedArgument(Reader& r, bool* on)
{
    if (!Word(r))
        return false;
    // Without either word *on is not written, so callers preset it to true. It has to be set
    // before the next Word call, which replaces the text it is derived from.
    if (Is(r.word, "include") || Is(r.word, "exclude")) {
        *on = Is(r.word, "include");
        return Word(r);
    }
    return true;
}

// One "attacker" or "victim" line.
void Side(Reader& r, bool victim)
{
    SpecialMove& m = *r.record;
    SpecialMoveIds& ids = victim ? m.victims : m.attackers;
    uint64_t& items = victim ? m.victimItems : m.attackerItems;
    // These are collected and applied after the loop, so "except" governs them wherever it stands
    // on the line. There is one slot each for character and variant: when a line names two, the
    // last one counts.
    bool except = false, girls = false, boys = false, small = false;
    int32_t character = -1, variant = -1;
    uint64_t wanted = 0;
    const int32_t count = CharacterCount();
    while (Word(r)) {
        if (Is(r.word, "except")) {
            except = true;
        } else if (Is(r.word, "character")) {
            if (Word(r))
                character = Find(CharList_FindByName, r.word);
        } else if (Is(r.word, "variant")) {
            if (Word(r))
                variant = Find(CharVariant_FindByName, r.word);
        } else if (Is(r.word, "action")) {
            // Actions share the line with the selections but belong to the whole side, so they can
            // also come on a line of their own.
            Action(r, victim ? m.victimAction : m.attackerAction);
        } else if (Is(r.word, "moveaction")) {
            Action(r, victim ? m.victimMoveAction : m.attackerMoveAction);
        } else if (Is(r.word, "throwaction")) {
            // An attacker line reads the name too, so it is never taken for a selection word.
            int16_t ignored = -1;
            Action(r, victim ? m.victimThrowAction : ignored);
        } else if (Is(r.word, "all")) {
            // Takes effect at once and reaches past the listed characters, so "except" on the same
            // line does not turn it into a removal. A later "except" line can take characters out
            // again.
            for (int32_t id = 0; id < kSpecialMoveAllIds; ++id)
                ids.Set(id, true);
        } else if (Is(r.word, "all_superchars")) {
            // Added at once like "all", whether or not the line says "except".
            for (int32_t id = 0; id < count; ++id)
                if (DefinitionFlags(id) & kSmDefSuper)
                    ids.Set(id, true);
        } else if (Is(r.word, "All_Girls")) {
            girls = true;
        } else if (Is(r.word, "All_Boys")) {
            boys = true;
        } else if (Is(r.word, "All_Small")) {
            small = true;
        } else if (Is(r.word, "item")) {
            bool on = true;
            // Items follow their own "include" or "exclude" and are not touched by the line's
            // "except".
            if (NamedArgument(r, &on))
                SetItem(items, Find(FindItem, r.word), on);
        } else if (Is(r.word, "itemflag")) {
            bool on = true;
            if (!NamedArgument(r, &on))
                continue;
            if (Is(r.word, "weapons")) {
                // Low word 0x16 (bits 1, 2 and 4) and high word 0x1 (bit 32) make 0x100000016, a
                // set of four abilities.
                wanted |= 0x16u | (uint64_t{0x1} << 32);
                continue;
            }
            const uint64_t bits = r.word[0] ? FindItemAbility(r.word) : 0;
            if (on) {
                wanted |= bits;
            } else {
                // An exclusion with nothing wanted so far starts from all abilities. "itemflag
                // exclude whip" thus picks the items that have some ability besides that one; an
                // item with the whip and another ability is still picked.
                if (!wanted)
                    wanted = ~uint64_t{0};
                wanted &= ~bits;
            }
        }
    }
    // The line's own selections, added or (after "except") removed.
    const bool on = !except;
    // The id is still -1 on a line that names no known character, so Set has to accept that value.
    ids.Set(character, on);
    // One match among the tests is enough. Boys are all listed characters without the girl flag.
    // Ids beyond the list are not visited, so a removal here leaves those that "all" added.
    for (int32_t id = 0; id < count; ++id) {
        const uint32_t f = DefinitionFlags(id);
        if ((variant >= 0 && VariantOf(id) == variant) || (girls && (f & kSmDefGirl)) ||
            (boys && !(f & kSmDefGirl)) || (small && (f & kSmDefSmall)))
            ids.Set(id, on);
    }
    // Wanted abilities only add items. This runs after the line's "item" words, so an item
    // excluded by name on the same line comes back if it has a wanted ability.
    if (wanted)
        for (int32_t id = 0; id < 64; ++id)
            if (ItemAbilities(id) & wanted)
                SetItem(items, id, true);
}

void Sound(Reader& r)
{
    // A bare "sfx" stores 1, while a name that is not found keeps the earlier value.
    if (!Word(r)) {
        r.record->sound = 1;
        return;
    }
    const int32_t index = Find(FindSample, r.word);
    // 65535 is the field's value for no sound, so it is refused as an index.
    if (index >= 0 && index < 65535)
        r.record->sound = static_cast<uint16_t>(index);
}

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Expects the keyword in r.word and the parser just behind it. A keyword that matches nothing
// changes nothing, and words left on the line are dropped when the next line is read.
void Keyword(Reader& r, const SpecialMoveName* names)
{
    SpecialMove& m = *r.record;
    const char* k = r.word;
    char key[64];
    // Reading an argument replaces r.word, so the keyword is compared from its own copy.
    RyStrNCpy(key, k, sizeof key);
    // Used for attacker_rot_dist_y, which converts degrees to 65536 units a turn: -90 becomes
    // -16384. The product is taken in 64 bits so that it cannot overflow.
    int32_t n = 0;
    // Used for sfx_delay, given in seconds and stored in hundredths: 0.5 becomes 50. A result that
    // is not positive or does not fit 16 bits is stored as 0.
    float f = 0.0f;
    auto IntArg = [&](auto& field) { Int(r, field); };
    // Some values change on the way in. A phase is stored from zero, so "phase 1" gives 0, and
    // percent_chance is held to 0 to 100. extra_layer uses the low five bits as a bit number and
    // keeps eight bits: 35 sets bit 3, while 8 sets nothing.
    if (Is(key, "distance_apart")) Float(r, m.distanceApart);
    else if (Is(key, "victim_collision_locator")) IntArg(m.victimCollisionLocator);
    else if (Is(key, "game_specific_conditions")) m.options |= kSmOptGameConditions;
    else if (Is(key, "victim_offset_y")) Float(r, m.victimOffsetY);
    else if (Is(key, "disarm_victim_at_end")) { m.flags |= kSmDisarmAtEnd; Momentum(r); }
    else if (Is(key, "attacker_speed_x")) Float(r, m.attackerSpeed[0]);
    else if (Is(key, "attacker_speed_z")) Float(r, m.attackerSpeed[1]);
    else if (Is(key, "victim_speed_x")) Float(r, m.victimSpeed[0]);
    else if (Is(key, "victim_speed_z")) Float(r, m.victimSpeed[1]);
    else if (Is(key, "start_victim_trans_x")) IntArg(m.victimTrans[0]);
    else if (Is(key, "end_victim_trans_x")) IntArg(m.victimTrans[1]);
    else if (Is(key, "start_victim_trans_z")) IntArg(m.victimTrans[2]);
    else if (Is(key, "end_victim_trans_z")) IntArg(m.victimTrans[3]);
    else if (Is(key, "start_victim_trans")) { if (Word(r)) m.victimTrans[0] = m.victimTrans[2] = uint8_t(RyParParseInt(r.word)); }
    else if (Is(key, "end_victim_trans")) { if (Word(r)) m.victimTrans[1] = m.victimTrans[3] = uint8_t(RyParParseInt(r.word)); }
    else if (Is(key, "start_attacker_trans_x")) IntArg(m.attackerTrans[0]);
    else if (Is(key, "end_attacker_trans_x")) IntArg(m.attackerTrans[1]);
    else if (Is(key, "start_attacker_trans_z")) IntArg(m.attackerTrans[2]);
    else if (Is(key, "end_attacker_trans_z")) IntArg(m.attackerTrans[3]);
    else if (Is(key, "start_attacker_trans")) { if (Word(r)) m.attackerTrans[0] = m.attackerTrans[2] = uint8_t(RyParParseInt(r.word)); }
    else if (Is(key, "end_attacker_trans")) { if (Word(r)) m.attackerTrans[1] = m.attackerTrans[3] = uint8_t(RyParParseInt(r.word)); }
    else if (Is(key, "percent_chance")) { if (Word(r)) m.percentChance = ClampByte(RyParParseInt(r.word) > 100 ? 100 : RyParParseInt(r.word)); }
    else if (Is(key, "sfx")) Sound(r);
    else if (Is(key, "sfx_delay")) { if (Word(r)) { f = RyStrToFloat(r.word) * 100.0f; m.soundDelay = static_cast<uint16_t>(f > 0.0f && f < 65536.0f ? f : 0.0f); } }
    else if (Is(key, "doomed_sfx")) IntArg(m.doomedSoundFrame);
    else if (Is(key, "name")) {
        // The list ends at an entry with a null name, and a null list is allowed. Only the target
        // is remembered here, because the record's index counts only once the block is known to be
        // kept.
        if (Word(r))
            for (const SpecialMoveName* e = names; e && e->name; ++e)
                if (Is(e->name, r.word))
                    r.nameId = e->id;
    }
    else if (Is(key, "button")) {
        // Each line adds its bit, so a block with both "special" and "auto" ends up with both.
        if (Word(r)) {
            if (Is(r.word, "special")) m.flags |= kSmButtonSpecial;
            else if (Is(r.word, "auto")) m.flags |= kSmButtonAuto;
        }
    }
    else if (Is(key, "phase")) { if (Word(r)) m.phase = static_cast<int8_t>(RyParParseInt(r.word) - 1); }
    else if (Is(key, "force_phase_progression")) m.options |= kSmOptForcePhase;
    else if (Is(key, "no_add_on_heading")) m.options &= ~kSmOptAddOnHeading;
    else if (Is(key, "block_victim_tagging")) m.options |= kSmOptBlockTagging;
    else if (Is(key, "victim_push_players_away")) m.options |= kSmOptPushPlayers;
    else if (Is(key, "min_duration")) Float(r, m.minDuration);
    else if (Is(key, "max_duration")) Float(r, m.maxDuration);
    else if (Is(key, "hurt_flash_period")) Float(r, m.hurtFlashPeriod);
    else if (Is(key, "fps")) IntArg(m.fps);
    else if (Is(key, "kill_victim_frame")) IntArg(m.killFrame);
    else if (Is(key, "hurt_victim_frame")) IntArg(m.hurtFrame);
    else if (Is(key, "victim_vibrate_pads")) m.options |= kSmOptVibratePads;
    else if (Is(key, "disarm_victim_frame")) { IntArg(m.disarmFrame); Momentum(r); }
    else if (Is(key, "throw_victim_frame")) IntArg(m.throwFrame);
    else if (Is(key, "extra_layer")) { if (Word(r)) m.extraLayers = static_cast<uint8_t>((m.extraLayers | (1u << (RyParParseInt(r.word) & 31))) & 0xFFu); }
    else if (Is(key, "start_victim_rot_y")) IntArg(m.victimHeadings[0]);
    else if (Is(key, "end_victim_rot_y")) IntArg(m.victimHeadings[1]);
    else if (Is(key, "start_attacker_rot_y")) IntArg(m.attackerRotFrames[0]);
    else if (Is(key, "end_attacker_rot_y")) IntArg(m.attackerRotFrames[1]);
    else if (Is(key, "attacker_rot_dist_y")) { if (Word(r)) { n = RyParParseInt(r.word); m.attackerTurn = static_cast<int32_t>(int64_t(n) * 65536 / 360); } }
    else if (Is(key, "min_rot_y_diff")) IntArg(m.minYawDiff);
    else if (Is(key, "max_rot_y_diff")) IntArg(m.maxYawDiff);
    else if (Is(key, "snap_victim_to_end_rot_y")) m.snapVictimToEndRot = 1;
}

// Puts a reversed pair in order: 20 and 10 become 10 and 20. An end of 255 is never below a start
// and stays where it is.
void Order(uint8_t& start, uint8_t& end)
{
    if (end != 255 && end < start) {
        const uint8_t t = start;
        start = end;
        end = t;
    }
}

// The first word of the parser's next line; false at the end of the text.
bool NextLine(RyParser* p, char* word, int32_t size)
{
    if (!RyParNextLine(p))
        return false;
    // Reads just the first word, so the handlers find the line's arguments still ahead of them.
    RyParNextWord(p);
    RyParWordText(p, word, size);
    return true;
}

} // namespace

// Returns the number of blocks kept. The caller keeps ownership of the parser and of the memory
// between *cursor and end; *cursor moves past the records only if there are some.
int32_t SpecialMoves_Read(RyParser* parser, SpecialMoveTable* table, uint8_t** cursor, uint8_t* end,
                          const SpecialMoveName* names)
{
    if (!table)
        return 0;
    // Emptied before the other arguments are checked, so an early return leaves an empty table and
    // not an old one.
    table->records = nullptr;
    table->count = 0;
    if (!parser || !cursor || !*cursor || !end)
        return 0;
    // Rounds up to a multiple of 8, as in 0x1001 to 0x1008, because the records hold 64-bit masks.
    // This can use up to 7 bytes of the buffer.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(*cursor) + 7u) & ~uintptr_t{7};
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    auto* records = reinterpret_cast<SpecialMove*>(start);
    int32_t count = 0;
    Reader r;
    r.parser = parser;
    char first[64];
    bool inBlock = false;
    while (NextLine(parser, first, sizeof first)) {
        if (!inBlock) {
            if (!Is(first, "specialmove_start"))
                continue;
            // Later blocks than the record indexes can name are ignored.
            if (count >= kSpecialMoveMax)
                continue;
            // The first test keeps the unsigned subtraction from wrapping when rounding went past
            // the end. The block being opened needs room even if it is dropped later. Without room
            // the reading stops, and the moves already kept stay valid.
            if (start > limit || limit - start < sizeof(SpecialMove) * size_t(count + 1))
                break;
            // Constructs the defaults afresh. After a dropped block count has not moved, so this
            // also wipes what that block left in the slot.
            r.record = new (&records[count]) SpecialMove();
            // Keeps a name given in a dropped block from passing to the next one.
            r.nameId = nullptr;
            inBlock = true;
            continue;
        }
        // Blocks do not nest: a second "specialmove_start" before the end is just an unknown
        // keyword, and the lines after it go on filling the same record.
        SpecialMove& m = *r.record;
        if (Is(first, "specialmove_end")) {
            inBlock = false;
            // Done at the block's end because the start and end lines can come in either order.
            Order(m.attackerTrans[0], m.attackerTrans[1]);
            Order(m.attackerTrans[2], m.attackerTrans[3]);
            Order(m.victimTrans[0], m.victimTrans[1]);
            Order(m.victimTrans[2], m.victimTrans[3]);
            // A move needs somebody on each side and an action for both. Otherwise count stays and
            // the next block reuses the slot.
            if (m.attackers.Any() && m.victims.Any() && m.attackerAction >= 0 && m.victimAction >= 0) {
                // Names of dropped blocks leave the caller's value alone. When two kept blocks
                // share a name, the later index stands.
                if (r.nameId)
                    *r.nameId = count;
                ++count;
            }
            continue;
        }
        if (const uint32_t bit = FlagBit(first)) {
            m.flags |= bit;
        } else if (Is(first, "not")) {
            if (Word(r))
                m.notFlags |= FlagBit(r.word);
        } else if (Is(first, "attacker") || Is(first, "victim")) {
            Side(r, Is(first, "victim"));
        } else {
            // Copies the full 64 bytes, so RY_PAR_BUFFER_BYTES must not be smaller than that.
            std::memcpy(r.word, first, sizeof first);
            Keyword(r, names);
        }
    }
    // The table is still empty and the cursor has not moved. A block left open at the end of the
    // text was never counted.
    if (count == 0)
        return 0;
    table->records = records;
    table->count = count;
    *cursor = reinterpret_cast<uint8_t*>(start + sizeof(SpecialMove) * size_t(count));
    return count;
}

int32_t SpecialMoves_Load(const char* fileName, uint8_t** cursor, uint8_t* end, const SpecialMoveName* names)
{
    // Cleared before the file is opened, so a missing file leaves no moves from an earlier load.
    gSpecialMoves = SpecialMoveTable{};
    RyParser* p = fileName ? RyParOpenFile(fileName) : nullptr;
    if (!p)
        return 0;
    // The records lie in the caller's memory and not in the parser's, so the file can be closed
    // straight after.
    const int32_t n = SpecialMoves_Read(p, &gSpecialMoves, cursor, end, names);
    RyParCloseFile(p);
    return n;
}
