/*
 * Reads item types from text into tables carved out of a caller's memory region, and answers
 * lookups over the tables that have been registered. Parsing goes over the text twice, once to
 * count blocks and once to fill records, and then derives the last fields. Registered tables share
 * one fixed list: index walks take the permanent tables first, name searches the level's first.
 * Type ids, scene objects and bolt indices come from later resolve passes, so an id lookup is
 * meaningful only after those have run.
 */
#include "game/items/ItemTypes.h"

#include "game/actions/BoltTypes.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/items/GizItem.h"
#include "game/levels/LevelSets.h"
#include "game/levels/SpecialNames.h"
#include "game/app/GameRules.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypak.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <strings.h>

namespace {

// The handle is written only on success, so a caller can try again with a fallback name on the
// same one. A null level finds nothing.
bool NamedObject(WorldInfo* level, const char* name, ItemSceneHandle* out)
{
    RyHSpecial h{};
    if (!level || !Level_FindNamedPosition(nullptr, level, &h, name, 0))
        return false;
    out->scene = h.scene;
    out->special = h.special;
    return true;
}

// The object of a character's icon scene that an item type is drawn with.
bool IconSceneObject(int32_t character, const char* objName, ItemSceneHandle* out)
{
    RyGScene* scene = CharIcon_GetScene(character);
    RyHSpecial h{};
    if (!scene || !objName || !RySpecialFind(scene, &h, objName) || !RySpecialIsValid(&h))
        return false;
    out->scene = h.scene;
    out->special = h.special;
    return true;
}

// A sample of the sound system's table; -1 while no sound system runs.
int32_t SampleIndex(const char* name) { return gSoundSystem ? Sfx_FindSampleIndex(gSoundSystem, name) : -1; }
// Lookups report a miss as a negative number, which the unsigned 16-bit id fields cannot hold; it
// becomes kItemNone.
uint16_t Id16(int32_t v) { return v < 0 ? kItemNone : static_cast<uint16_t>(v); }

void CopyName(char* out, int32_t size, const char* in)
{
    RyStrNCpy(out, in, size);
}

// One word of the text and the bits it sets. A word may set several bits (ai_can_throw sets 3 and
// 36) and words may share one (gun and machinegun both set 0).
struct Word {
    const char* name;
    uint64_t bits;
};
// Search order matters only for words that share a prefix; it is kept as given.
constexpr Word kAbilityWords[] = {
    {"gun", 1ull << 0}, {"bash", 1ull << 1}, {"throw", 1ull << 3}, {"ai_can_throw", (1ull << 3) | (1ull << 36)},
    {"can_throw_with_attack_button", 1ull << 37}, {"smash", 1ull << 2}, {"dig", 1ull << 8}, {"fix", 1ull << 9},
    {"paddle", 1ull << 14}, {"banana", 1ull << 13}, {"torch", 1ull << 12}, {"crank_handle", 1ull << 10},
    {"explode", 1ull << 32}, {"metal", 1ull << 33}, {"spear", 1ull << 6}, {"machinegun", 1ull << 0},
    {"book", 1ull << 11}, {"supercarry", 1ull << 25}, {"whip", 1ull << 7}, {"can_destroy_shiny", 1ull << 29},
    {"sword", 1ull << 5}, {"combo", 1ull << 4}, {"wrong_selvo", 1ull << 18}, {"can_shoot_shiny", 1ull << 30},
    {"ingredient", 1ull << 22}, {"spoon", 1ull << 23}, {"lightbeam", 1ull << 15}, {"immune_to_phobia", 1ull << 24},
    {"blacksleep", 1ull << 16}, {"Perfume", 1ull << 17}, {"bash_when_behind", 1ull << 28},
    {"can_destroy_fire", 1ull << 31}, {"tambrel", 1ull << 21}, {"wand", 1ull << 20}, {"vesnar", 1ull << 19},
    {"crossbow", 1ull << 19}, {"redbrick", 1ull << 38},
};
// These bits go to the behaviour field, numbered apart from the abilities: bit 8 is dig there and
// cannot_be_put_away here.
constexpr Word kBehaviourWords[] = {
    {"cannot_be_put_away", 1ull << 8}, {"hide_inside", 1ull << 17}, {"no_bounce", 1ull << 18},
    {"throw_cant_stun", 1ull << 21}, {"can_pickup_thrown", 1ull << 7}, {"terrain", 1ull << 16},
    {"cannot_snatch_off_opponent", 1ull << 30}, {"cannot_whip_grab", 1ull << 29}, {"no_jump_shoot", 1ull << 13},
    {"destroy_on_impact", 1ull << 24}, {"target_auto_collects", 1ull << 23}, {"can_shoot_and_run", 1ull << 12},
    {"pickup_glow", 1ull << 3}, {"party_cant_use", 1ull << 4}, {"pushbackactiveplayers", 1ull << 2},
    {"stun", 1ull << 19}, {"deflect_bolts", 1ull << 14}, {"ai_can_drop_default", 1ull << 6},
    {"destroy_target_impact", 1ull << 25}, {"shake", 1ull << 26}, {"stay_out", 1ull << 10},
    {"cannot_be_taken_out", 1ull << 9}, {"respawn_invisible", 1ull << 28}, {"throw_no_arc", 1ull << 22},
};

// Whole words are compared, ignoring case, so "bash" does not catch "bash_when_behind". Bits are
// added to those present; a word cannot clear one that came with a copied type.
template <size_t N> bool FindWord(const Word (&table)[N], const char* word, uint64_t* bits)
{
    for (const Word& w : table)
        if (!strcasecmp(w.name, word)) {
            *bits |= w.bits;
            return true;
        }
    return false;
}

// Numbers: a missing or malformed argument is reported so the line is skipped.
bool NextFloat(RyParser* p, float* out)
{
    char word[64];
    if (!RyParReadWord(p, word, sizeof word) || !word[0])
        return false;
    char* end = nullptr;
    const float v = std::strtof(word, &end);
    // No progress past the start means there was no number. Text after one is accepted, so "1.5x"
    // reads as 1.5, while "inf" and "nan" are refused. On failure the output keeps its value,
    // which is how a bad lifetime line leaves the default in place.
    if (end == word || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}
bool NextInt(RyParser* p, int32_t* out)
{
    char word[64];
    if (!RyParReadWord(p, word, sizeof word) || !word[0])
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would make a good
    // number look bad.
    errno = 0;
    const long v = std::strtol(word, &end, 10);
    // Where long has 64 bits, 3000000000 converts without an error and is caught by the range
    // test; where it has 32, errno catches it.
    if (end == word || errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}
// Stops at the first bad number with the earlier ones already written, so callers read into a
// local array and use it only on success.
bool NextVec(RyParser* p, float v[3]) { return NextFloat(p, &v[0]) && NextFloat(p, &v[1]) && NextFloat(p, &v[2]); }
bool NextName(RyParser* p, char* out, int32_t size) { return RyParReadWord(p, out, size) && out[0]; }

// Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v); }

// Prepares a place that a block has just selected. Its scale starts at 1, whereas SetDefaults
// leaves unselected places at 0.
void ResetLocator(ItemLocator* l)
{
    *l = ItemLocator{};
    l->locatorId = kItemNone;
    l->scale = 1.0f;
}

// Brings a record to its state before the first line of a block. Unset ids are kItemNone rather
// than 0, because Id16 lets 0 through as a real id.
void SetDefaults(ItemType* t)
{
    *t = ItemType{};
    auto none = [](uint16_t* a, int n) {
        for (int i = 0; i < n; ++i)
            a[i] = kItemNone;
    };
    none(t->sounds, kItemSfxCount);
    none(t->fightActions, 6);
    none(t->furtherActions, 9);
    // The gdeb_kill and pdeb_kill lines look for kItemNone to find a free slot, so both arrays
    // must be filled before any line is read.
    none(t->groundDebris, 3);
    none(t->timedDebris, 3);
    // Unset places: only the id says so; everything else is 0 until a block selects one.
    for (ItemLocator* l : {&t->hold, &t->putAway[0], &t->putAway[1]}) {
        *l = ItemLocator{};
        l->scale = 0.0f;
    }
    // Taken from the settings at parse time; changing the setting later does not reach types
    // already loaded.
    t->holdTime = gItemSettings.defaultHoldTime;
}

// Angles in whole degrees to 65536 units per turn, truncated.
int32_t DegreesToAngle(int32_t degrees) { return static_cast<int32_t>(static_cast<float>(degrees) * 182.04445f); }

// One locator block, up to its "}" (or the end of the file). Mode 0 the hold
// place, 1 a put-away place, 2 parse and discard.
int32_t ReadLocator(RyParser* p, ItemType* t, int32_t mode)
{
    // Lines ahead of a usable locator line land in this scratch place and are lost, so locator has
    // to come first in its block. In mode 2 it receives the whole block.
    ItemLocator scratch;
    scratch.locatorId = kItemNone;
    scratch.occupies = kItemNone;
    ItemLocator* place = &scratch;
    char word[64];
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word) || !word[0])
            continue;
        if (!std::strcmp(word, "}"))
            break;
        if (!strcasecmp(word, "locator")) {
            char name[64];
            if (!NextName(p, name, sizeof name))
                continue;
            const int32_t id = CharLocator_FindByName(name);
            // The id is stored in 16 bits. An unknown name, or an id that does not fit, skips the
            // line and leaves the current place selected.
            if (id < 0 || id > 0xFFFE)
                continue;
            if (mode == 0) {
                // Naming the place the type already has keeps its values, so a type copied from
                // another can change just its scale. A different locator starts fresh.
                if (t->hold.locatorId != id)
                    ResetLocator(&t->hold);
                place = &t->hold;
            } else if (mode == 1) {
                // A second block for the same locator edits that place instead of taking another.
                // A new locator takes the next of the two places, and is skipped when both are in
                // use.
                const int32_t n = ItemType_PutAwayCount(t);
                ItemLocator* found = nullptr;
                for (int32_t i = 0; i < n; ++i)
                    if (t->putAway[i].locatorId == id)
                        found = &t->putAway[i];
                if (!found && n < 2) {
                    found = &t->putAway[n];
                    ResetLocator(found);
                    // The counts field packs three numbers: put-away places in bits 0-1, streak
                    // offsets in bits 2-3 and fight actions in bits 4-7. Each writer must clear
                    // and set its own bits alone.
                    t->counts = (t->counts & ~3u) | static_cast<uint32_t>(n + 1);
                }
                if (!found)
                    continue;
                place = found;
            }
            place->locatorId = static_cast<uint16_t>(id);
        } else if (!strcasecmp(word, "maya_offset") || !strcasecmp(word, "offset")) {
            float v[3];
            if (!NextVec(p, v))
                continue;
            // The first letter is enough to tell the two accepted forms apart. maya_offset 10 20
            // 30 is stored as 1, 2, -3, while offset 10 20 30 is stored unchanged.
            const bool maya = word[0] == 'm' || word[0] == 'M';
            place->offset[0] = maya ? 0.1f * v[0] : v[0];
            place->offset[1] = maya ? 0.1f * v[1] : v[1];
            place->offset[2] = maya ? -0.1f * v[2] : v[2];
            if (v[0] != 0.0f || v[1] != 0.0f || v[2] != 0.0f)
                place->flags |= kItemLocatorOffset;
        } else if (!strcasecmp(word, "maya_rot") || !strcasecmp(word, "rot")) {
            int32_t a[3];
            if (!NextInt(p, &a[0]) || !NextInt(p, &a[1]) || !NextInt(p, &a[2]))
                continue;
            const bool maya = word[0] == 'm' || word[0] == 'M';
            // The maya form reverses x and y but not z: maya_rot 90 0 90 gives -16384, 0, 16384.
            place->rotation[0] = DegreesToAngle(maya ? -a[0] : a[0]);
            place->rotation[1] = DegreesToAngle(maya ? -a[1] : a[1]);
            place->rotation[2] = DegreesToAngle(a[2]);
            if (a[0] || a[1] || a[2])
                place->flags |= kItemLocatorRotation;
        } else if (!strcasecmp(word, "scale")) {
            float s;
            if (NextFloat(p, &s))
                place->scale = s;
        } else if (!strcasecmp(word, "also_occupies")) {
            int32_t n;
            // Adds to the mask, so repeated lines build up: 3 and 5 give 0x28. The place's own bit
            // need not be listed, as it is added after the block.
            if (NextInt(p, &n) && n >= 0 && n <= 8)
                place->occupies = static_cast<uint16_t>(place->occupies | (1u << n));
        }
    }
    // Still unset means that no locator line was usable, and then the block has changed nothing in
    // the type.
    if (place->locatorId == kItemNone)
        return -1;
    // The mask has 16 bits, so only ids below 16 can mark themselves: id 4 adds 0x10.
    if (place->locatorId < 16)
        place->occupies = static_cast<uint16_t>(place->occupies | (1u << place->locatorId));
    return place->locatorId;
}

// Pairs a word with the ItemType member it fills, so that one loop in ReadTypeLine serves all the
// plain action lines.
struct ActionWord {
    const char* name;
    uint16_t ItemType::*field;
};
constexpr ActionWord kActionWords[] = {
    {"throw_action", &ItemType::throwAction}, {"target_action", &ItemType::targetAction},
    {"bash_action", &ItemType::bashAction}, {"idle_action", &ItemType::idleAction},
    {"pickup_action", &ItemType::pickupAction}, {"pickup_left_action", &ItemType::pickupLeftAction},
    {"in_action", &ItemType::inAction}, {"out_action", &ItemType::outAction},
    {"shoot_action", &ItemType::shootAction}, {"shootback_action", &ItemType::shootBackAction},
    {"shootleft_action", &ItemType::shootLeftAction}, {"shootright_action", &ItemType::shootRightAction},
    {"shoot_quickdraw_action", &ItemType::shootQuickdrawAction}, {"run_action", &ItemType::runAction},
    {"walk_action", &ItemType::walkAction}, {"tiptoe_action", &ItemType::tiptoeAction},
    {"jump_action", &ItemType::jumpAction}, {"land_action", &ItemType::landAction},
};
// A word's position is its index in the type's sounds array, so reordering the words would move
// sounds to other slots.
constexpr const char* kSoundWords[kItemSfxCount] = {
    "sfx_pickup", "sfx_putdown", "sfx_shoot", "sfx_destroy", "sfx_update", "sfx_putaway", "sfx_takeout",
    "sfx_bash", "sfx_plug", "sfx_block", "sfx_lunge", "sfx_lunge_hit", "sfx_lunge_miss",
};

// An unknown name gives kItemNone, so a misspelt action replaces one copied from another type
// instead of leaving it in place.
uint16_t Action(const char* name) { return Id16(CharAnim_FindActionByName(name)); }

// Every field but the type's own identity: name, obj name and its index, scene object.
void CopyKeepingIdentity(ItemType* t, const ItemType* from)
{
    // The whole record is overwritten, so the identity fields are saved first and put back
    // afterwards. Whatever else the block has set so far is lost, which is why a reference line
    // belongs ahead of the lines that adjust the copy.
    ItemType keep = *t;
    *t = *from;
    std::memcpy(t->name, keep.name, sizeof t->name);
    std::memcpy(t->objName, keep.objName, sizeof t->objName);
    t->objStringIndex = keep.objStringIndex;
    t->sceneObject = keep.sceneObject;
}

// One line inside a type block (not "}").
void ReadTypeLine(RyParser* p, const char* word, ItemType* t, const ItemType* finished, int32_t finishedCount)
{
    // Flag words take no argument and are tried first; a word found in the ability table is not
    // looked up in the behaviour table.
    if (FindWord(kAbilityWords, word, &t->abilities) || FindWord(kBehaviourWords, word, &t->behaviour))
        return;
    char name[64];
    float v[3];
    int32_t n;
    if (!strcasecmp(word, "obj")) {
        if (NextName(p, name, sizeof name)) {
            CopyName(t->objName, kItemNameBytes, name);
            // The index must fit a signed 16-bit field, otherwise -1 is stored. The name is kept
            // either way, and it is the name that saves the type from being dropped at its closing
            // brace.
            const int32_t index = StringTable8_Find(t->objName);
            t->objStringIndex = static_cast<int16_t>(index < 0 || index > INT16_MAX ? -1 : index);
        }
    } else if (!strcasecmp(word, "extra")) {
        // An unknown name takes no slot and a fifth known one is ignored, so the count stays
        // within the four entries.
        if (t->extraCount < 4 && NextName(p, name, sizeof name)) {
            const int32_t index = StringTable8_Find(name);
            if (index >= 0)
                t->extras[t->extraCount++] = static_cast<uint16_t>(index);
        }
    } else if (!strcasecmp(word, "reference")) {
        if (!NextName(p, name, sizeof name))
            return;
        // Registered permanent tables are searched first, by type name and then by obj name, and
        // after them the types finished earlier in this text, by type name alone. A type further
        // down the text is not found.
        const ItemType* from = ItemType_FindByName(nullptr, name);
        for (int32_t i = 0; !from && i < finishedCount; ++i)
            if (!strcasecmp(finished[i].name, name))
                from = &finished[i];
        if (from && from != t)
            CopyKeepingIdentity(t, from);
    } else if (!strcasecmp(word, "maya_special_offset") || !strcasecmp(word, "maya_shoot_offset")) {
        if (NextVec(p, v)) {
            float* out = !strcasecmp(word, "maya_special_offset") ? t->specialOffset : t->shootOffset;
            out[0] = 0.1f * v[0];
            out[1] = 0.1f * v[1];
            out[2] = -0.1f * v[2];
        }
    } else if (!strcasecmp(word, "special_offset") || !strcasecmp(word, "shoot_offset")) {
        if (NextVec(p, v))
            std::memcpy(!strcasecmp(word, "special_offset") ? t->specialOffset : t->shootOffset, v, sizeof v);
    } else if (!strcasecmp(word, "streak_offset")) {
        // The count doubles as the index of the next free entry, so it is checked before the
        // write; a third offset is ignored.
        const int32_t count = ItemType_StreakCount(t);
        if (count < 2 && NextVec(p, v)) {
            std::memcpy(t->streakOffsets[count], v, sizeof v);
            t->counts = (t->counts & ~0xCu) | (static_cast<uint32_t>(count + 1) << 2);
        }
    } else if (!strcasecmp(word, "damage")) {
        if (NextInt(p, &n))
            t->damage = Byte(n);
    } else if (!strcasecmp(word, "max_ammo")) {
        if (NextInt(p, &n))
            t->maxAmmo = Byte(n);
    } else if (!strcasecmp(word, "rating")) {
        if (NextInt(p, &n))
            t->rating = static_cast<int8_t>(n);
    } else if (!strcasecmp(word, "lifetime")) {
        NextFloat(p, &t->lifetime);
    } else if (!strcasecmp(word, "explode_proximity")) {
        if (NextFloat(p, &v[0])) {
            // Stored in sixteenths of a unit and limited to one byte: 2.5 becomes 40, and anything
            // from 15.9375 up becomes 255. The flag is set even for 0, so a zero distance still
            // counts as given.
            const float d = v[0] * 16.0f;
            t->explodeProximity = d <= 0.0f ? 0 : d >= 255.0f ? 255 : static_cast<uint8_t>(d);
            t->behaviour |= kItemBehaviourExplodeProximity;
        }
    } else if (!strcasecmp(word, "respawn_time")) {
        NextFloat(p, &t->respawnTime);
    } else if (!strcasecmp(word, "pickup_time")) {
        NextFloat(p, &t->pickupTime);
    } else if (!strcasecmp(word, "hold_time")) {
        NextFloat(p, &t->holdTime);
    } else if (!strcasecmp(word, "lunge_action")) {
        if (NextName(p, name, sizeof name)) {
            t->lungeActions[0] = Action(name);
            // The second name is optional; without it the second action keeps the value it had.
            if (NextName(p, name, sizeof name))
                t->lungeActions[1] = Action(name);
        }
    } else if (!strncasecmp(word, "block", 5) && word[5] >= '1' && word[5] <= '6' &&
               !strcasecmp(word + 6, "_action")) {
        // The digit picks the entry, so block3_action fills entry 2. It is tested before the rest
        // of the word is read, so a bare "block" stops at its terminator.
        if (NextName(p, name, sizeof name))
            t->blockActions[word[5] - '1'] = Action(name);
    } else if (!strncasecmp(word, "fight", 5) && word[5] >= '1' && word[5] <= '6' &&
               !strcasecmp(word + 6, "_action")) {
        if (NextName(p, name, sizeof name)) {
            t->fightActions[word[5] - '1'] = Action(name);
            const uint32_t count = ((t->counts >> 4) + 1) & 15u;
            t->counts = (t->counts & ~0xF0u) | (count << 4);
        }
    } else if (!strcasecmp(word, "bolttype")) {
        if (NextName(p, name, sizeof name))
            CopyName(t->boltTypeName, kItemBoltNameBytes, name);
    } else if (!strcasecmp(word, "plug_id")) {
        // Ids count from 1 and bits from 0, and repeated lines add up: 2 and 5 give 0x12.
        if (NextInt(p, &n) && n >= 1 && n <= 16)
            t->plugMask = static_cast<uint16_t>(t->plugMask | (1u << (n - 1)));
    } else if (!strcasecmp(word, "gdeb_kill") || !strcasecmp(word, "pdeb_kill")) {
        const bool ground = word[0] == 'g' || word[0] == 'G';
        uint16_t* slots = ground ? t->groundDebris : t->timedDebris;
        if (!NextName(p, name, sizeof name))
            return;
        // Takes the first free slot and drops a name when all three are full. A name that is not
        // found stores kItemNone, so its slot stays free for the next line.
        for (int32_t i = 0; i < 3; ++i)
            if (slots[i] == kItemNone) {
                slots[i] = Id16(ground ? EffectNameList_FindIndex(name) : TimedFx_FindByName(name));
                break;
            }
    } else if (!strcasecmp(word, "hold_locator")) {
        ReadLocator(p, t, 0);
    } else if (!strcasecmp(word, "putaway_locator")) {
        // With both places in use the block is still read through to its "}". Left unread, that
        // brace would close the whole type early.
        ReadLocator(p, t, ItemType_PutAwayCount(t) < 2 ? 1 : 2);
    } else if (!strcasecmp(word, "from_icon_scene")) {
        if (NextName(p, name, sizeof name)) {
            const int32_t c = CharList_FindByName(name);
            t->iconCharacter = static_cast<int16_t>(c < 0 || c > INT16_MAX ? -1 : c);
        }
    } else {
        for (const ActionWord& a : kActionWords)
            if (!strcasecmp(word, a.name)) {
                if (NextName(p, name, sizeof name))
                    t->*a.field = Action(name);
                return;
            }
        for (int32_t i = 0; i < kItemSfxCount; ++i)
            if (!strcasecmp(word, kSoundWords[i])) {
                // Only the index is stored, not the name, so a type parsed while no sound system
                // runs gets kItemNone here and starting one later does not fill it in.
                if (NextName(p, name, sizeof name))
                    t->sounds[i] = Id16(SampleIndex(name));
                return;
            }
    }
}

// Declared ahead because the container list it searches is defined further down.
const ItemType* FindPermanentByName(const char* name);

// Sizes the record array before anything is allocated. Each line starting with item_type counts,
// so the result may exceed the number of types kept, as blocks without an obj are dropped later.
// Returns -1 when the text cannot be opened.
int32_t CountTypes(const char* name, uint8_t* bytes, uint32_t size)
{
    RyParser* p = RyParOpenMem(name, bytes, size);
    if (!p)
        return -1;
    int32_t count = 0;
    char word[64];
    while (RyParNextLine(p))
        if (RyParReadWord(p, word, sizeof word) && !strcasecmp(word, "item_type"))
            ++count;
    RyParClose(p);
    return count;
}

// Derives fields that depend on the complete set of abilities, so it runs once the text has been
// read and the order of lines within a block does not matter.
void Finish(ItemType* t)
{
    if (t->abilities & (kItemAbilitySword | kItemAbilitySpear))
        t->abilities |= kItemAbilityBlade;
    // The first match wins, and the blade bit added just above takes part: a type with both blade
    // and smash bits gets 0x92, not 0x84.
    t->hitKinds = (t->abilities & kItemAbilityWhip)    ? 0x401
                  : (t->abilities & kItemAbilityBlade) ? 0x92
                  : (t->abilities & kItemAbilitySmash) ? 0x84
                                                       : 0x29;
}

// Returns null when there is no type to keep or the region is too small. Names are copied into the
// records, so the text is not needed once this returns.
ItemTypeTable* Parse(const char* name, uint8_t* bytes, uint32_t size, uint8_t** cursor, uint8_t* const* end)
{
    const int32_t count = CountTypes(name, bytes, size);
    if (count <= 0)
        return nullptr;
    auto* table = static_cast<ItemTypeTable*>(Game_BumpAlloc(cursor, end, sizeof(ItemTypeTable)));
    if (!table)
        return nullptr;
    auto* records = static_cast<ItemType*>(Game_BumpAlloc(cursor, end, sizeof(ItemType) * static_cast<size_t>(count)));
    if (!records)
        return nullptr;
    // The region hands out raw memory; the records must be constructed before they can be assigned
    // to.
    for (int32_t i = 0; i < count; ++i)
        new (&records[i]) ItemType{};
    RyParser* p = RyParOpenMem(name, bytes, size);
    if (!p)
        return nullptr;
    int32_t finished = 0;
    bool inside = false;
    char word[64];
    while (RyParNextLine(p)) {
        if (!RyParReadWord(p, word, sizeof word) || !word[0])
            continue;
        // Once all records are used this points one past the end. The test of finished against
        // count skips the line before the record is touched.
        ItemType* t = &records[finished];
        if (!inside) {
            char typeName[64];
            if (strcasecmp(word, "item_type") || finished >= count || !NextName(p, typeName, sizeof typeName))
                continue;
            SetDefaults(t);
            CopyName(t->name, kItemNameBytes, typeName);
            // A type named like one in a registered permanent table starts as a copy of it, so its
            // block need only give the differences. Even obj may be left out, since the copied obj
            // name keeps the type from being dropped.
            if (const ItemType* loaded = FindPermanentByName(t->name)) {
                *t = *loaded;
                // Names match without regard to case, so the spelling of this text is put back
                // over the copied one.
                CopyName(t->name, kItemNameBytes, typeName);
            }
            inside = true;
        } else if (!std::strcmp(word, "}")) {
            inside = false;
            if (!t->objName[0])
                continue; // dropped: the next block reuses the record
            // A type without a hold place gets neither hand flag. The other-hand flag stands for
            // any place that is not left_hand, the back or hip included.
            if (t->hold.locatorId != kItemNone) {
                const int32_t left = CharLocator_FindByName("left_hand");
                t->behaviour |= (left >= 0 && t->hold.locatorId == left) ? kItemBehaviourLeftHand
                                                                         : kItemBehaviourOtherHand;
            }
            // The game's decoration reads the ability and behaviour words as its flag words A and B.
            t->lightFlags = static_cast<uint32_t>(t->abilities);
            // The words in kBehaviourWords lie below bit 32, so they fit here. Ability words from
            // bit 32 up, such as explode, do not reach lightFlags.
            t->glowFlags = static_cast<uint32_t>(t->behaviour);
            // The record counts only from here on. A block still open when the text ends is not
            // counted, and its record is cleared with the unused ones.
            ++finished;
        } else {
            ReadTypeLine(p, word, t, records, finished);
        }
    }
    RyParClose(p);
    for (int32_t i = 0; i < finished; ++i)
        Finish(&records[i]);
    // Records of dropped types stay empty at the end.
    for (int32_t i = finished; i < count; ++i)
        records[i] = ItemType{};
    if (!finished)
        return nullptr;
    table->records = records;
    table->count = finished;
    return table;
}

} // namespace

// Parses text the caller already holds. The table and its records are taken from the region
// between cursor and end, so they live as long as that region does.
ItemTypeTable* ItemTypes_LoadMem(const char* name, const uint8_t* bytes, uint32_t size, uint8_t** cursor,
                                 uint8_t** end)
{
    if (!bytes || !size || !cursor || !end || !*cursor || !*end)
        return nullptr;
    // The parser reads in place; it never writes the bytes.
    return Parse(name ? name : "PlayerItemTypes.txt", const_cast<uint8_t*>(bytes), size, cursor, end);
}

// Loads from a pak when one is given, otherwise from a file, and does not fall back from the pak
// to the file. The end pointer has its old value again on return.
ItemTypeTable* ItemTypes_Load(const char* path, RyPak* pak, uint8_t** cursor, uint8_t** end)
{
    if (!path || !cursor || !end || !*cursor || !*end)
        return nullptr;
    uint8_t* const savedEnd = *end;
    ItemTypeTable* table = nullptr;
    if (pak) {
        // Pak entries are looked up without a leading levels folder: "levels\a\b.txt" is searched
        // for as "a\b.txt".
        const char* inner = !strncasecmp(path, "levels\\", 7) ? path + 7 : path;
        const int32_t index = RyPakFindFile(pak, inner);
        uint32_t size = 0;
        void* data = index >= 0 ? RyPakGetFileData(pak, index, &size) : nullptr;
        if (data && size)
            table = Parse(path, static_cast<uint8_t*>(data), size, cursor, end);
        return table;
    }
    const int64_t size = RyFilePathSize(path);
    // The loader takes a 32-bit size, and the whole text must fit in what is left of the region
    // next to the tables built from it.
    if (size <= 0 || size > INT32_MAX || size > *end - *cursor)
        return nullptr;
    // The file's bytes sit at the top of the region while they are read.
    *end -= size;
    // Lowering the end first keeps the parser's allocations, which are bounded by it, off the
    // text. Restoring it afterwards gives the space back, which works because the records hold no
    // pointers into the text.
    uint8_t* bytes = *end;
    // A short read leaves the table null, so a partly loaded text is not parsed.
    if (RyFileLoad(path, bytes, static_cast<int32_t>(size)) == static_cast<int32_t>(size))
        table = Parse(path, bytes, static_cast<uint32_t>(size), cursor, end);
    *end = savedEnd;
    return table;
}

ItemTypeTable* ItemTypes_LoadContainer(const char* path, WorldInfo* container, uint8_t** cursor, uint8_t** end)
{
    ItemTypeTable* table = ItemTypes_Load(path, nullptr, cursor, end);
    // Without a container the table is still returned, but no templates are made for it.
    if (table && container)
        GizItemManager_CreateTypeTemplates(container, table);
    return table;
}

// ---- The loaded containers' tables

namespace {

struct ContainerEntry {
    WorldInfo* level; // null: a permanent container
    ItemTypeTable* table;
};
constexpr int32_t kMaxContainers = 64;
// Holds pointers only. A table's region must outlive its entry, so entries have to be removed
// before that memory is reused.
ContainerEntry gContainers[kMaxContainers];
int32_t gContainerCount = 0;

// Permanent tables first, then the level's own; each in the order added.
template <typename F> bool Walk(WorldInfo* level, F&& visit)
{
    // This order defines a type's index. With 10 permanent types, a level's first type has index
    // 10, and registering another permanent table shifts the level's indices up.
    for (int32_t pass = 0; pass < (level ? 2 : 1); ++pass)
        for (int32_t i = 0; i < gContainerCount; ++i) {
            const ContainerEntry& e = gContainers[i];
            if ((pass == 0 ? e.level == nullptr : e.level == level) && e.table && visit(e.table))
                return true;
        }
    return false;
}
// The order of name searches: the level's own tables before the permanent ones.
template <typename F> const ItemType* Search(WorldInfo* level, F&& match)
{
    const ItemType* found = nullptr;
    // A level's type thus hides a permanent one of the same name, though both keep an index of
    // their own. Without a level the first pass is skipped.
    for (int32_t pass = level ? 0 : 1; pass < 2 && !found; ++pass)
        for (int32_t i = 0; i < gContainerCount && !found; ++i) {
            const ContainerEntry& e = gContainers[i];
            if ((pass == 0 ? e.level == level : e.level == nullptr) && e.table)
                for (int32_t k = 0; k < e.table->count && !found; ++k)
                    if (match(e.table->records[k]))
                        found = &e.table->records[k];
        }
    return found;
}

} // namespace

namespace {
const ItemType* FindPermanentByName(const char* name)
{
    return Search(nullptr, [&](const ItemType& r) { return !strcasecmp(r.name, name); });
}
} // namespace

void ItemTypes_AddContainer(WorldInfo* level, ItemTypeTable* table)
{
    // A null table is ignored, and so is a table offered when the list is full.
    if (table && gContainerCount < kMaxContainers)
        gContainers[gContainerCount++] = {level, table};
}

void ItemTypes_RemoveLevel(WorldInfo* level)
{
    int32_t kept = 0;
    // Closes the gaps while keeping the order, on which the indices depend. A null level removes
    // nothing, so permanent tables stay until ItemTypes_RemoveAll.
    for (int32_t i = 0; i < gContainerCount; ++i)
        if (!level || gContainers[i].level != level)
            gContainers[kept++] = gContainers[i];
    gContainerCount = kept;
}

void ItemTypes_RemoveAll() { gContainerCount = 0; }

ItemType* ItemType_GetByIndex(WorldInfo* level, int32_t index)
{
    if (index < 0)
        return nullptr;
    ItemType* found = nullptr;
    int32_t counted = 0;
    Walk(level, [&](ItemTypeTable* t) {
        // Turns the overall index into one within this table: with tables of 10 and 5 types, index
        // 12 is record 2 of the second. An index past the last table ends the walk with null.
        if (index - counted < t->count) {
            found = &t->records[index - counted];
            return true;
        }
        counted += t->count;
        return false;
    });
    return found;
}

int32_t ItemType_GetTotalCount(WorldInfo* level)
{
    int32_t counted = 0;
    Walk(level, [&](ItemTypeTable* t) {
        counted += t->count;
        return false;
    });
    return counted;
}

int32_t ItemType_GetIndex(WorldInfo* level, const ItemType* type)
{
    int32_t counted = 0, index = -1;
    Walk(level, [&](ItemTypeTable* t) {
        // Matches by address, not by name, so a copy of a record, or a type of another level,
        // gives -1.
        if (type >= t->records && type < t->records + t->count) {
            index = counted + static_cast<int32_t>(type - t->records);
            return true;
        }
        counted += t->count;
        return false;
    });
    return index;
}

ItemType* ItemType_FindByName(WorldInfo* level, const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // Type names are tried across all the tables before any obj name, so a permanent type's own
    // name beats a level type's obj name.
    const ItemType* t = Search(level, [&](const ItemType& r) { return !strcasecmp(r.name, name); });
    if (!t)
        t = Search(level, [&](const ItemType& r) { return !strcasecmp(r.objName, name); });
    return const_cast<ItemType*>(t);
}

int32_t ItemType_GetIdByName(WorldInfo* level, const char* name)
{
    if (!name || !name[0])
        return -1;
    // Unlike ItemType_FindByName this does not try obj names. The id returned is the one last
    // given by ItemTypes_ResolveScenes.
    const ItemType* t = Search(level, [&](const ItemType& r) { return !strcasecmp(r.name, name); });
    return t ? t->typeId : -1;
}

void ItemTypes_ResolveScenes(WorldInfo* level, ItemTypeTable* table, int32_t resolve, int32_t* counter)
{
    if (!table || !counter)
        return;
    for (int32_t i = 0; i < table->count; ++i) {
        ItemType* t = &table->records[i];
        // The caller's counter runs on from table to table, and ids are renumbered even when
        // scenes are not being resolved. The id has eight bits, so it equals the type's index for
        // the first 256 types.
        t->typeId = static_cast<uint8_t>((*counter)++);
        t->sceneObject = ItemSceneHandle{};
        if (!resolve)
            continue;
        // A type's scene object is its object in the icon scene it names, else the level's named object of
        // its obj name, else the level's "defaultitem".
        ItemSceneHandle h;
        // A type with an icon character looks in that scene alone. When its object is missing
        // there, the next try is "defaultitem", not the level's object of the same name.
        bool found = t->iconCharacter >= 0 ? IconSceneObject(t->iconCharacter, t->objName, &h)
                                           : NamedObject(level, t->objName, &h);
        if (!found)
            found = NamedObject(level, "defaultitem", &h);
        if (found)
            t->sceneObject = h;
    }
}

void ItemTypes_ResolveAll(WorldInfo* level, int32_t resolve)
{
    // Starting at 0 and following the walk order makes the ids agree with ItemType_GetByIndex.
    // Tables registered later need another call.
    int32_t counter = 0;
    Walk(level, [&](ItemTypeTable* t) {
        ItemTypes_ResolveScenes(level, t, resolve, &counter);
        return false;
    });
}

void ItemTypes_ResolveBoltTypes(WorldInfo* level)
{
    Walk(level, [&](ItemTypeTable* table) {
        for (int32_t i = 0; i < table->count; ++i) {
            ItemType* t = &table->records[i];
            // Types without the gun bit keep their bolt index as it is, even when the text gave
            // them a bolttype.
            if (t->abilities & kItemAbilityGun) {
                const int32_t b = BoltType_FindByName(t->boltTypeName, level);
                // The index is kept in one byte, so a lookup result of -1 would be stored as 255.
                t->boltTypeIndex = static_cast<uint8_t>(b);
            }
        }
        return false;
    });
}

void ItemTypes_CollectSfx(WorldInfo* level, int32_t* list, int32_t* count, int32_t capacity)
{
    if (!list || !count)
        return;
    Walk(level, [&](ItemTypeTable* table) {
        for (int32_t i = 0; i < table->count; ++i)
            for (uint16_t s : table->records[i].sounds) {
                // A full list does not end the walk; further sounds are passed over.
                if (s == kItemNone || *count >= capacity)
                    continue;
                bool seen = false;
                // The search covers what the caller had in the list too, so several calls can
                // share one list without duplicates. The count must be set before the first call.
                for (int32_t k = 0; k < *count && !seen; ++k)
                    seen = list[k] == s;
                if (!seen)
                    list[(*count)++] = s;
            }
        return false;
    });
}

void ItemTypes_MaskByAbilities(WorldInfo* level, const uint32_t mask[2], uint32_t out[2])
{
    const uint64_t m = static_cast<uint64_t>(mask[0]) | (static_cast<uint64_t>(mask[1]) << 32);
    // Starts from the caller's bits and only adds to them, so the output must be cleared first if
    // a fresh result is wanted.
    uint64_t set = static_cast<uint64_t>(out[0]) | (static_cast<uint64_t>(out[1]) << 32);
    int32_t index = 0;
    Walk(level, [&](ItemTypeTable* table) {
        // One shared bit with the mask is enough. The index runs across tables and wraps at 64, so
        // types 0 and 64 share bit 0.
        for (int32_t i = 0; i < table->count; ++i, ++index)
            if (table->records[i].abilities & m)
                set |= 1ull << (index & 63);
        return false;
    });
    out[0] = static_cast<uint32_t>(set);
    out[1] = static_cast<uint32_t>(set >> 32);
}

int32_t ItemAbility_FromName(const char* name, uint32_t mask[2])
{
    uint64_t bits = 0;
    if (!name || !mask || !FindWord(kAbilityWords, name, &bits))
        return 0;
    // The 64 bits are split into low and high words: ai_can_throw adds 0x8 to the first and 0x10
    // to the second. An unknown name returns before this and leaves the mask alone.
    mask[0] |= static_cast<uint32_t>(bits);
    mask[1] |= static_cast<uint32_t>(bits >> 32);
    return 1;
}
