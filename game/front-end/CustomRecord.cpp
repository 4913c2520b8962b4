/*
 * Converts custom character records between their raw bytes in the save block and usable values,
 * and puts a stored record onto a character type and its definition. The byte-level readers and
 * writers at the top keep fixed-width text fields terminated, and everything else goes through
 * them. The template table links it together, because a row's index is also the part slot in the
 * record. CustomRecord_ApplyToCharacter walks that table, sets materials and attachments from the
 * filled slots, then settles whether hat or hair shows. Character types number their custom slots
 * from 1, while records and display names are indexed from 0.
 */
#include "game/front-end/CustomRecord.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/CustomiserServices.h"
#include "game/hud/KuboapiText.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/progress/SaveData.h"

#include <cstdio>
#include <cstring>

using namespace CustomLayout;

// The order of these rows is part of the stored layout: moving one makes existing records put
// their names on the wrong part. The rows with category -1 stand for actions, yet two of their
// slots still hold names: see CustomRecord_MaterialSlot.
const CustomEntryTemplate kCustomTemplates[kCustomTemplateCount] = {
    {kAccessoryHat, kEntryAccessory, 0},  {kAccessoryHair, kEntryAccessory, 0}, {kMaterialHead, kEntryMaterial, 0},
    {kAccessoryFace, kEntryAccessory, 0}, {kMaterialCape, kEntryMaterial, 0},   {kMaterialBody, kEntryMaterial, 0},
    {2, kEntryMaterial, 0},               {3, kEntryMaterial, 0},               {6, kEntryMaterial, 0},
    {5, kEntryMaterial, 0},               {-1, kEntryRename, 0},                {-1, kEntryCode, 0},
    {-1, kEntryRandom, 0},
};

// A letter's position is its value: 'B' is 0, 'Z' is 20 and 'b' is 21. Reordering the letters
// changes what existing codes mean.
const char kCustomCodeAlphabet[kCustomCodeLetters + 1] = "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz";

namespace {

const char* const kMaterialNames[kMaterialCategories] = {
    "None", "Body", "Arms", "Hands", "Head", "Legs", "Pants", "Back",
    "Hat", "Hair", "Cape", "Beard", "Left Glasses", "Right Glasses", "Head Back", "Skirt"};
const char* const kAccessoryNames[11] = {"Hat", "Hair", "Head", "Face", "Object", "Object2",
                                         "Object3", "Object4", "Object5", "Cutscene", "Dead"};

// Copies a text field of a given width, cut at its last byte.
void ReadText(const uint8_t* at, uint32_t width, char* out, size_t outSize)
{
    if (!outSize)
        return;
    size_t n = 0;
    // Both bounds leave one byte for the terminator, so a 16-byte field gives at most 15
    // characters even if its last byte is filled.
    const size_t limit = outSize - 1 < width - 1 ? outSize - 1 : width - 1;
    while (n < limit && at[n])
        ++n;
    std::memcpy(out, at, n);
    out[n] = 0;
}

// Clearing the whole field first removes the tail of a longer old text and leaves the terminator
// in place. A null text just empties the field. The text must not point into the field itself, as
// it would be wiped before it is read.
void WriteText(uint8_t* at, uint32_t width, const char* text)
{
    std::memset(at, 0, width);
    if (!text)
        return;
    size_t n = std::strlen(text);
    if (n > width - 1)
        n = width - 1;
    std::memcpy(at, text, n);
}

// Reads little-endian byte by byte, so neither alignment nor the machine's byte order matters. The
// cast keeps the top byte from being shifted into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns the index of the first matching row, which callers use as a part slot, or -1 when no row
// matches.
int32_t FirstOf(const CustomEntryTemplate* table, int32_t count, int32_t type, int32_t category, bool anyCategory)
{
    for (int32_t k = 0; k < count; ++k)
        if (table[k].type == type && (anyCategory || table[k].category == category))
            return k;
    return -1;
}

// Character types keep pointers into this array, so it has to outlive them; a rename rewrites the
// text in place.
char gDisplayNames[kRecordCount][kNameBytes];

} // namespace

// The output is reset before the checks, so a failed read leaves a default record rather than old
// values.
bool CustomRecord_Read(const uint8_t* bytes, size_t size, CustomCharacterRecord* out)
{
    *out = CustomCharacterRecord{};
    if (!bytes || size < kRecordBytes)
        return false;
    for (uint32_t k = 0; k < kPartSlots; ++k)
        ReadText(bytes + k * kPartBytes, kPartBytes, out->parts[k], kPartBytes);
    ReadText(bytes + kName, kNameBytes, out->name, kNameBytes);
    out->mode = CustomRecord_GetMode(bytes);
    return true;
}

// There is no size check: out needs room for a whole record. The mode is stored as given, and an
// unknown value turns into unset only when it is read back.
void CustomRecord_Write(const CustomCharacterRecord& record, uint8_t* out)
{
    for (uint32_t k = 0; k < kPartSlots; ++k)
        WriteText(out + k * kPartBytes, kPartBytes, record.parts[k]);
    WriteText(out + kName, kNameBytes, record.name);
    PutU32(out + kMode, static_cast<uint32_t>(record.mode));
}

void CustomRecord_GetPart(const uint8_t* record, int32_t slot, char* out, size_t outSize)
{
    if (slot < 0 || slot >= static_cast<int32_t>(kPartSlots)) {
        if (outSize)
            out[0] = 0;
        return;
    }
    ReadText(record + slot * kPartBytes, kPartBytes, out, outSize);
}

// A slot out of range counts as empty, so callers can skip it without a test of their own.
bool CustomRecord_PartIsEmpty(const uint8_t* record, int32_t slot)
{
    return slot < 0 || slot >= static_cast<int32_t>(kPartSlots) || record[slot * kPartBytes] == 0;
}

void CustomRecord_SetPart(uint8_t* record, int32_t slot, const char* name)
{
    if (slot >= 0 && slot < static_cast<int32_t>(kPartSlots))
        WriteText(record + slot * kPartBytes, kPartBytes, name);
}

void CustomRecord_GetName(const uint8_t* record, char* out, size_t outSize)
{
    ReadText(record + kName, kNameBytes, out, outSize);
}

void CustomRecord_SetName(uint8_t* record, const char* name) { WriteText(record + kName, kNameBytes, name); }

// The unsigned compare also catches negative values: a stored -1 reads as 0xFFFFFFFF and comes
// back as unset.
int32_t CustomRecord_GetMode(const uint8_t* record)
{
    const uint32_t mode = U32(record + kMode);
    return mode <= kCustomModeHair ? static_cast<int32_t>(mode) : kCustomModeUnset;
}

void CustomRecord_SetMode(uint8_t* record, int32_t mode) { PutU32(record + kMode, static_cast<uint32_t>(mode)); }

// Forces a terminator into the last byte of each text field and replaces unknown modes with unset,
// in place. Texts that already end earlier are unchanged.
void CustomRecords_Tidy(uint8_t* records, int32_t count)
{
    for (int32_t s = 0; s < count; ++s) {
        uint8_t* r = records + static_cast<size_t>(s) * kRecordBytes;
        for (uint32_t k = 0; k < kPartSlots; ++k)
            r[k * kPartBytes + kPartBytes - 1] = 0;
        r[kName + kNameBytes - 1] = 0;
        CustomRecord_SetMode(r, CustomRecord_GetMode(r));
    }
}

// Gives a pointer into the save block itself, so writes through it change the save data. It is
// null unless the block is long enough for all the records.
uint8_t* CustomRecords_Live()
{
    const RyLoadedBlock& block = gSaveData.block;
    if (!block.data || block.size < SaveLayout::kCharacterBlock + kAllBytes)
        return nullptr;
    return block.data + SaveLayout::kCharacterBlock;
}

const char* CustomiserEntry_GetName(int32_t type, int32_t category)
{
    switch (type) {
    case kEntryMaterial:
        return category >= 0 && category < kMaterialCategories ? kMaterialNames[category] : "-unknown-";
    case kEntryAccessory:
        return category >= 0 && category < 11 ? kAccessoryNames[category] : "-unknown-";
    case kEntryWeapon:
        return "Weapons";
    case kEntryRandom:
        return "Random";
    case kEntryRename:
        return "Rename";
    case kEntryCode:
        return "Code";
    default:
        return "-unknown-";
    }
}

int32_t CustomRecord_AccessorySlot(const CustomEntryTemplate* table, int32_t count, int32_t category)
{
    return FirstOf(table, count, kEntryAccessory, category, category == -1);
}

// Back and head-back materials have no rows of their own. Their names are kept in the slots of the
// Random and Code rows, 12 and 11 in kCustomTemplates.
int32_t CustomRecord_MaterialSlot(const CustomEntryTemplate* table, int32_t count, int32_t category)
{
    if (category == kMaterialBack)
        return FirstOf(table, count, kEntryRandom, 0, true);
    if (category == kMaterialHeadBack)
        return FirstOf(table, count, kEntryCode, 0, true);
    return FirstOf(table, count, kEntryMaterial, category, category == -1);
}

int32_t CustomCode_Index(char letter)
{
    // strchr also finds the terminator, so without this test a zero letter would get a position
    // past the last letter.
    if (!letter)
        return -1;
    const char* at = std::strchr(kCustomCodeAlphabet, letter);
    return at ? static_cast<int32_t>(at - kCustomCodeAlphabet) : -1;
}

char CustomCode_Letter(int32_t position)
{
    if (position < 0)
        position = 0;
    return kCustomCodeAlphabet[position > kCustomCodeLetters - 1 ? kCustomCodeLetters - 1 : position];
}

// Turns "a/b" into "a\b", the only separator CustomPart_BaseName looks for. Text that is too long
// is cut, and a null input gives an empty string.
void CustomPart_Normalise(const char* in, char* out, size_t size)
{
    if (!size)
        return;
    size_t n = 0;
    for (; in && in[n] && n + 1 < size; ++n)
        out[n] = in[n] == '/' ? '\\' : in[n];
    out[n] = 0;
}

const char* CustomPart_BaseName(const char* name)
{
    const char* cut = std::strrchr(name, '\\');
    return cut ? cut + 1 : name;
}

CharListEntry* CustomType_FindBySlot(int32_t slot)
{
    for (int32_t t = 0; gCharList && t < gCharListCount; ++t)
        if (gCharList[t].params && gCharList[t].params->customSlot == slot)
            return &gCharList[t];
    return nullptr;
}

int32_t CustomType_Slot(const CharListEntry* type)
{
    return type && type->params ? type->params->customSlot : 0;
}

const char* CustomType_DisplayName(int32_t slot)
{
    return slot >= 1 && slot <= static_cast<int32_t>(kRecordCount) ? gDisplayNames[slot - 1] : nullptr;
}

namespace {

// Copies the name out of the record, so the type's display name doesn't point into the save block.
// Without a type the stored display name is not refreshed either.
void SetDisplayName(CharListEntry* type, int32_t slot, const uint8_t* record)
{
    if (!type || slot < 1 || slot > static_cast<int32_t>(kRecordCount))
        return;
    CustomRecord_GetName(record, gDisplayNames[slot - 1], kNameBytes);
    type->displayName = gDisplayNames[slot - 1];
}

void SetHatHairBits(CharDefinition* definition, const CharacterParams* params, int32_t mode)
{
    if (mode == kCustomModeUnset)
        return;
    uint32_t mask = Customiser_DefinitionMask(definition);
    // A layer number of 32 or more gives no bit, since shifting by that much is undefined. With
    // hat layer 3, hair layer 5 and mask 0x28, hair mode leaves 0x20 and hat mode 0x08.
    const uint32_t hat = params->hatLayer < 32 ? 1u << params->hatLayer : 0;
    const uint32_t hair = params->hairLayer < 32 ? 1u << params->hairLayer : 0;
    mask = mode == kCustomModeHair ? (mask | hair) & ~hat : (mask | hat) & ~hair;
    Customiser_SetDefinitionMask(definition, mask);
}

} // namespace

void CustomRecord_SetHatMode(CharDefinition* definition, const CharacterParams* params, int32_t mode)
{
    if (definition && params)
        SetHatHairBits(definition, params, mode);
}

void CustomRecord_ApplyToCharacter(CharDefinition* definition, CharListEntry* type)
{
    const int32_t slot = CustomType_Slot(type);
    uint8_t* records = CustomRecords_Live();
    // A slot above 0 also proves that the type and its params exist, because CustomType_Slot
    // returns 0 without them; the code below relies on this.
    if (slot <= 0 || slot > static_cast<int32_t>(kRecordCount) || !definition || !records)
        return;
    const uint8_t* record = CustomRecords_Record(records, slot - 1);
    SetDisplayName(type, slot, record);
    const int32_t backSlot = CustomRecord_MaterialSlot(kCustomTemplates, kCustomTemplateCount, kMaterialBack);
    const int32_t headBackSlot = CustomRecord_MaterialSlot(kCustomTemplates, kCustomTemplateCount, kMaterialHeadBack);
    char part[kPartBytes];
    for (int32_t k = 0; k < kCustomTemplateCount; ++k) {
        const CustomEntryTemplate& t = kCustomTemplates[k];
        // An empty slot leaves the definition's own part in place.
        if (CustomRecord_PartIsEmpty(record, k))
            continue;
        CustomRecord_GetPart(record, k, part, sizeof part);
        if (t.type == kEntryMaterial && t.category >= 0) {
            CharDef_SetMaterial(definition, t.category, part);
            // The back follows the body and the head back follows the head, so a stored back name
            // has no effect while the body slot is empty. The main material is set first because
            // the linked name then overwrites the same buffer.
            const int32_t linkedSlot = t.category == kMaterialBody ? backSlot
                                       : t.category == kMaterialHead ? headBackSlot
                                                                     : -1;
            if (linkedSlot >= 0 && !CustomRecord_PartIsEmpty(record, linkedSlot)) {
                CustomRecord_GetPart(record, linkedSlot, part, sizeof part);
                CharDef_SetMaterial(definition, t.category == kMaterialBody ? kMaterialBack : kMaterialHeadBack, part);
            }
        } else if (t.type == kEntryAccessory && t.category >= 0) {
            // Apart from the face, an attachment also gets its name without folders: "a\b\cap"
            // passes "cap" as well.
            CharDef_SetAttachment(definition, t.category, part,
                                  t.category == kAccessoryFace ? nullptr : CustomPart_BaseName(part));
        } else if (t.type == kEntryWeapon) {
            const int32_t item = ItemType_GetIdByName(gCurrentWorld, part);
            type->params->defaultItems[0] = (type->params->defaultItems[0] & ~0xFFFFu) | (static_cast<uint32_t>(item) & 0xFFFFu);
            type->params->defaultItems[0] |= 0x10000u;
        }
    }
    SetHatHairBits(definition, type->params, CustomRecord_GetMode(record));
}

void CustomRecords_SetDefaultNames()
{
    uint8_t* records = CustomRecords_Live();
    if (!records)
        return;
    const char* word = gKuboapiText.GetText(16);
    for (int32_t s = 0; s < static_cast<int32_t>(kRecordCount); ++s) {
        char name[kNameBytes];
        // Record 0 gets the word followed by "A", record 1 by "B"; a long word is cut to fit the
        // name field, which can lose the letter.
        std::snprintf(name, sizeof name, "%s %c", word ? word : "", 'A' + s);
        uint8_t* record = CustomRecords_Record(records, s);
        CustomRecord_SetName(record, name);
        // The name is already in the record, so a slot that no character type claims still keeps
        // its default name.
        SetDisplayName(CustomType_FindBySlot(s + 1), s + 1, record);
    }
}
