/*
 * Builds the spell table by rule from each spell's id, then fills in prices from a text file and
 * lesson texts from the string bank. The order index maps ids to table positions, and the shop
 * list is laid out through it into memory the caller supplies. The remaining functions tell
 * whether a spell is known and record a finished lesson; both work with the lesson id kept in the
 * shared shop rules.
 */
#include "game/front-end/SpellTable.h"

#include "game/front-end/AbilityPrompts.h"
#include "game/front-end/SpellWheel.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/shop/ShopRules.h"
#include "game/spells/SpellSelect.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryscopetree.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstdio>
#include <cstring>

const char* const kSpellDefaultLessonText = "Default Lesson Text";

namespace {

constexpr uint32_t kLevelEverySpell = 1u << 1;
constexpr int32_t kLessonPromptLearnt = 2;

// Ids 1 to 13 and five single ones make 18 sold spells, as many as the texts in kSpellCodeTexts,
// which SpellList_Build pairs with them in list order.
bool Sold(int32_t id) { return (id >= 1 && id <= 13) || id == 15 || id == 16 || id == 17 || id == 19 || id == 24; }
bool Lesson(int32_t id)
{
    return id == 0 || id == 14 || id == 18 || id == 20 || id == 22 || id == 23 || (id >= 25 && id <= 41);
}
// Ids 1 to 19 share slot 0 and ids 20 to 31 go through the table: 28 reads kSlots[8], slot 4. Id 0
// and ids from 32 up have no slot.
uint8_t WheelSlot(int32_t id)
{
    if (id >= 1 && id <= 19)
        return 0;
    if (id >= 20 && id <= 31) {
        static const uint8_t kSlots[12] = {1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7};
        return kSlots[id - 20];
    }
    return kSpellNoSlot;
}

SpellRecord MakeRecord(int32_t id)
{
    SpellRecord r;
    r.id = static_cast<int8_t>(id);
    r.kind = id >= 37 ? 8 : 0;
    r.wheelSlot = WheelSlot(id);
    r.icon = id < 38 ? static_cast<uint8_t>(id) : kSpellNoIcon;
    r.alwaysKnown = id >= 40 && id <= 42 ? 1 : 0;
    r.learntMessage = id >= 25 && id <= 31 ? 1 : 0;
    r.lessonSpell = Lesson(id) ? 1 : 0;
    r.soldInShop = Sold(id) ? 1 : 0;
    // The sold spells' models follow the unrevealed one in the global-special table.
    r.modelNumber = r.soldInShop ? kSpellUnrevealedModel + 1 + static_cast<uint32_t>(id) : 0;
    // The digits are the id's tens and units, so id 7 is named SPELL_07. Id 20 keeps the record's
    // default name.
    if (id != 20) {
        std::memcpy(r.name, "SPELL_", 6);
        r.name[6] = static_cast<char>('0' + id / 10 % 10);
        r.name[7] = static_cast<char>('0' + id % 10);
    }
    return r;
}

struct SpellTableInit {
    SpellTableInit() { Spells_ResetTable(); }
};

} // namespace

SpellRecord gSpells[kSpellCount + 1];
int16_t gSpellOrder[kSpellCount];
int32_t gPendingLessonSpell = -1;

const char* const kSpellCodeTexts[kSpellCodeCount] = {
    "QX7RMB", "LW2TZD", "HN4PVK", "GB9SYC", "TR3MXA", "ZP8KDL", "VF5JWN", "CK1QHE", "MJ6BRT",
    "YD0GUP", "SA2WLF", "NE7ZKQ", "PU4HCV", "BT9XJM", "WG3NRY", "KL8DSE", "RH5VAZ", "DC6YTW",
};

// Defined after the table, the order index and the pending lesson because objects in one source
// file are initialised in order of definition. Ahead of them, their own initialisers could run
// later and wipe what the reset wrote.
static SpellTableInit sSpellTableInit;

void Spells_ResetTable()
{
    for (int32_t id = 0; id < kSpellCount; ++id)
        gSpells[id] = MakeRecord(id);
    gSpells[kSpellCount] = SpellRecord{};
    gSpells[kSpellCount].id = static_cast<int8_t>(kSpellEndId);
    for (int16_t& o : gSpellOrder)
        o = -1;
    gPendingLessonSpell = -1;
}

void Spells_BuildOrderIndex()
{
    for (int16_t& o : gSpellOrder)
        o = -1;
    // The id is stored signed, so it is compared as an unsigned byte; an end id above 127 would
    // otherwise read back negative and not match.
    for (int32_t pos = 0; pos <= kSpellCount && static_cast<uint8_t>(gSpells[pos].id) != kSpellEndId; ++pos) {
        const int32_t id = gSpells[pos].id;
        // A record with id 5 at position 9 sets gSpellOrder[5] to 9. An id without a record keeps
        // -1, and of two records with the same id the later position wins.
        if (id >= 0 && id < kSpellCount)
            gSpellOrder[id] = static_cast<int16_t>(pos);
    }
}

// Each price line is a spell name, matched without regard to case, followed by a number. Lines
// whose first word names no sold spell are passed over. Reading stops after kSpellShopMaxBlocks
// end words or when the lines run out.
void SpellShop_ReadPrices(RyParser* parser)
{
    if (!parser)
        return;
    char word[64];
    int32_t closed = 0;
    while (closed < kSpellShopMaxBlocks && RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        if (RyStrICmp(word, "spellshop_end") == 0) {
            ++closed;
            continue;
        }
        if (RyStrICmp(word, "spellshop_start") == 0)
            continue;
        for (int32_t pos = 0; pos < kSpellCount; ++pos) {
            SpellRecord& r = gSpells[pos];
            if (!r.soldInShop || !r.name[0] || RyStrICmp(word, r.name) != 0)
                continue;
            char number[32];
            // A name with no number after it leaves the price as it was; a negative number becomes
            // 0.
            if (RyParReadWord(parser, number, sizeof number)) {
                const int32_t price = RyParParseInt(number);
                r.price = price > 0 ? static_cast<uint32_t>(price) : 0;
            }
            break;
        }
    }
}

void SpellShop_LoadFile(const char* name)
{
    if (!name)
        return;
    char path[256];
    std::snprintf(path, sizeof path, "Stuff\\%s", name);
    RyParser* parser = RyParOpenFile(path);
    if (!parser)
        return;
    SpellShop_ReadPrices(parser);
    RyParCloseFile(parser);
}

// The string bank must be filled before this runs, or the named spells get the default lesson
// text.
void SpellShop_Init()
{
    for (int32_t pos = 0; pos < kSpellCount; ++pos) {
        SpellRecord& r = gSpells[pos];
        const char* text = r.name[0] ? RyStringBankFind(r.name) : nullptr;
        r.lessonText = !text || text == RyStringBankMissing || gKuboapiText.IsMissingText(text) ? kSpellDefaultLessonText
                                                                                               : text;
    }
    uint32_t counter = 0;
    RyScopeBegin(&RyScopeTree, "SpellShop_Init", &counter);
    SpellShop_LoadFile("SpellShop.txt");
    RyScopeEnd(&RyScopeTree, &counter);
}

// The memory at bump must hold up to three bytes of alignment and one entry for each sold spell
// listed, as no size is passed in. On return bump points just past the last entry; on a rejected
// argument nothing is changed.
void SpellList_Build(const char* name, SpellListRecord* list, int32_t first, uint8_t** bump, int32_t, float parameter)
{
    if (!list || !bump || !*bump || first < 0 || first > kSpellCount)
        return;
    auto address = reinterpret_cast<uintptr_t>(*bump);
    // Rounds up to a multiple of 4: 0x1001 becomes 0x1004, and 0x1004 stays.
    address = (address + 3) & ~static_cast<uintptr_t>(3);
    auto* entries = reinterpret_cast<SpellListEntry*>(address);
    *list = SpellListRecord{};
    list->entries = entries;
    list->kind = kSpellListKind;
    list->name = name;
    list->parameter = parameter;
    list->flags &= ~(1u << 16);
    const bool revealed = (BoughtSpells_Get() >> kSpellRevealBit) & 1;
    uint16_t count = 0;
    for (int32_t order = first; order < kSpellCount; ++order) {
        // Where the index holds -1 the order number itself serves as the position, so a list can
        // be built before Spells_BuildOrderIndex has run.
        const int32_t pos = gSpellOrder[order] >= 0 ? gSpellOrder[order] : order;
        const SpellRecord& r = gSpells[pos];
        if (!r.soldInShop)
            continue;
        SpellListEntry& e = entries[count];
        e = SpellListEntry{};
        // Until the reveal bit is among the bought spells, each entry shows the same unrevealed
        // model.
        e.model = static_cast<uint16_t>(r.modelNumber && revealed ? r.modelNumber : kSpellUnrevealedModel);
        e.position = static_cast<uint8_t>(pos);
        // The code text follows the place in the list, not the spell id. With the table in id
        // order and first at 0, id 1 takes text 0 and id 15 takes text 13, since id 14 is not
        // sold.
        if (count < kSpellCodeCount)
            gEnteredCodes.spellCodes[count] = {pos, r.id, kSpellCodeTexts[count], -1};
        ++count;
    }
    list->count = count;
    *bump = reinterpret_cast<uint8_t*>(entries + count);
}

// One source is enough. The all-spells rule and the level flag do not look at the id, so they give
// 1 even for an id outside the table.
int32_t Spell_IsKnown(int32_t id, int32_t ignoreLesson)
{
    if (!ignoreLesson && gShopRules.lesson >= 0 && id == gShopRules.lesson)
        return 1;
    if (id >= 0 && id < kSpellCount && gSpells[id].alwaysKnown)
        return 1;
    if (gShopRules.allSpells)
        return 1;
    // The shift binds tighter than the &, so this reads bit number id; the range test keeps the
    // shift count valid.
    if (id >= 0 && id < 64 && (BoughtSpells_Get() >> id & 1))
        return 1;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level && (level->flags & kLevelEverySpell) ? 1 : 0;
}

// Returns the table position, not the id, and matches case exactly, unlike the price reader.
int32_t Spell_FindByName(const char* name)
{
    if (!name)
        return -1;
    for (int32_t pos = 0; pos < kSpellCount; ++pos)
        if (std::strcmp(gSpells[pos].name, name) == 0)
            return pos;
    return -1;
}

void Lesson_MarkLevelDone(WorldInfo* world)
{
    const LevelRecord* level = world ? world->level : nullptr;
    if (!level || !gSaveData.levels || level->index < 0 ||
        static_cast<uint32_t>(level->index) >= SaveLayout::kLevelCapacity)
        return;
    // The flag is in the fourth byte of the level's entry, and or-ing it in keeps the byte's other
    // bits.
    gSaveData.levels[static_cast<uint32_t>(level->index) * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
}

void Lesson_Complete(WorldInfo* world, int32_t spellId, int32_t force)
{
    // Asked before the lesson word is cleared: the lesson itself counts as known.
    const int32_t known = Spell_IsKnown(spellId, 1);
    gPendingLessonSpell = spellId;
    // Cleared before the refresh and rebuild below, so that a Spell_IsKnown call made from them no
    // longer counts the lesson as running.
    gShopRules.lesson = -1;
    if (SpellSelectorObject* s = gSpellSelector) {
        Spells_RefreshAllowed();
        SpellWheel_Rebuild(nullptr);
        // The levitation lesson turns both wheels to its slot.
        if (spellId == 23) {
            for (int32_t p = 0; p < 2; ++p) {
                if (CharacterInstance* c = PlayerSlots[p])
                    c->spellMode = 2;
                // Slot 2 is what WheelSlot gives id 23, as kSlots[3] is 2. The wheel is turned
                // even when the player slot is empty.
                SpellSelect_Set(&s->select, p, 2);
                s->turnAngle[p] = kQuarterTurn;
            }
        }
    }
    Lesson_MarkLevelDone(world);
    // The level is already marked by now; only the learnt prompt depends on these tests. It needs
    // area index -1 and an id from 0 to 63, and force lets it through for a spell already known.
    if (gCurrentAreaIndex != -1 || spellId < 0 || spellId >= 64)
        return;
    if (known && !force)
        return;
    gLessonPromptPending = kLessonPromptLearnt;
    // no hub message page is built: the learnt message is not shown.
}

// The game has no lesson walk-through to run: the caller has already marked
// the teacher's lesson as given.
void Lesson_Start(CharacterInstance*) {}
