#pragma once

// The custom character record kept in the save data, the entry templates of
// the editing wheel, and the ten-letter character code. The live records are
// the bytes of the save data block: every field is read and written at its
// offset, and every text read back is cut at its slot's last byte.

#include <cstddef>
#include <cstdint>

struct CharDefinition;
struct CharListEntry;

namespace CustomLayout {
constexpr uint32_t kPartSlots = 16;
constexpr uint32_t kPartBytes = 70;
constexpr uint32_t kName = 1120;
constexpr uint32_t kNameBytes = 16;
constexpr uint32_t kMode = 1136;
constexpr uint32_t kRecordBytes = 1140;
constexpr uint32_t kRecordCount = 18;
constexpr uint32_t kAllBytes = kRecordBytes * kRecordCount; // 20520
} // namespace CustomLayout

// Hat/hair mode of a record.
enum CustomHatMode : int32_t { kCustomModeUnset = 0, kCustomModeHat = 1, kCustomModeHair = 2 };

// A record read out of its bytes: every text terminated.
struct CustomCharacterRecord {
    char parts[CustomLayout::kPartSlots][CustomLayout::kPartBytes] = {};
    char name[CustomLayout::kNameBytes] = {};
    int32_t mode = kCustomModeUnset;
};

// Reads one record from at least kRecordBytes bytes: each part slot and the
// name cut at their last byte, a mode other than 0, 1 or 2 as 0. False (out
// cleared) when fewer bytes are given.
bool CustomRecord_Read(const uint8_t* bytes, size_t size, CustomCharacterRecord* out);
// Writes the record's fields at their offsets (texts zero-filled to their slot).
void CustomRecord_Write(const CustomCharacterRecord& record, uint8_t* out);

// Field access on a live record's bytes.
void CustomRecord_GetPart(const uint8_t* record, int32_t slot, char* out, size_t outSize);
bool CustomRecord_PartIsEmpty(const uint8_t* record, int32_t slot);
// At most 69 characters and a terminator, the rest of the slot cleared.
void CustomRecord_SetPart(uint8_t* record, int32_t slot, const char* name);
void CustomRecord_GetName(const uint8_t* record, char* out, size_t outSize);
void CustomRecord_SetName(uint8_t* record, const char* name);
int32_t CustomRecord_GetMode(const uint8_t* record);
void CustomRecord_SetMode(uint8_t* record, int32_t mode);
// Cuts every text of the records at its last byte and clears unknown modes.
void CustomRecords_Tidy(uint8_t* records, int32_t count);

// The live records in the game's save data block; null without one.
uint8_t* CustomRecords_Live();
inline uint8_t* CustomRecords_Record(uint8_t* records, int32_t index)
{
    return records ? records + static_cast<size_t>(index) * CustomLayout::kRecordBytes : nullptr;
}

// Entry types of the wheels.
enum CustomEntryType : int32_t {
    kEntryMaterial = 0,
    kEntryAccessory = 1,
    kEntryWeapon = 2,
    kEntryRandom = 3,
    kEntryRename = 4,
    kEntryCode = 5,
    kEntryCharacterBox = 6,
};

struct CustomEntryTemplate {
    int32_t category;
    int32_t type;
    int32_t value;
};
constexpr int32_t kCustomTemplateCount = 13;
extern const CustomEntryTemplate kCustomTemplates[kCustomTemplateCount];

// Material categories with their own meaning to the customiser.
constexpr int32_t kMaterialBody = 1;
constexpr int32_t kMaterialHead = 4;
constexpr int32_t kMaterialBack = 7;
constexpr int32_t kMaterialCape = 10;
constexpr int32_t kMaterialHeadBack = 14;
constexpr int32_t kMaterialCategories = 16;
constexpr int32_t kAccessoryHat = 0;
constexpr int32_t kAccessoryHair = 1;
constexpr int32_t kAccessoryFace = 3;
constexpr int32_t kAccessoryCategories = 9;

// The shown name of an entry of a type and category.
const char* CustomiserEntry_GetName(int32_t type, int32_t category);
inline const char* CustomiserEntry_GetName(const CustomEntryTemplate& t)
{
    return CustomiserEntry_GetName(t.type, t.category);
}

// The record slot a choice is stored in, -1 when no template takes it.
int32_t CustomRecord_AccessorySlot(const CustomEntryTemplate* table, int32_t count, int32_t category);
int32_t CustomRecord_MaterialSlot(const CustomEntryTemplate* table, int32_t count, int32_t category);

// The code alphabet: 42 consonants, upper case first.
constexpr int32_t kCustomCodeLetters = 42;
constexpr int32_t kCustomCodeLength = 10;
extern const char kCustomCodeAlphabet[kCustomCodeLetters + 1];
// The letter's index, -1 outside the alphabet.
int32_t CustomCode_Index(char letter);
// The letter of a list position (clamped to the last letter).
char CustomCode_Letter(int32_t position);

// Slashes turned into backslashes, copied with at most size - 1 characters.
void CustomPart_Normalise(const char* in, char* out, size_t size);
// The text after the last backslash (the whole name without one).
const char* CustomPart_BaseName(const char* name);

// Rebuilds a custom type's appearance from its live record (types whose
// custom slot number is above 0 only).
void CustomRecord_ApplyToCharacter(CharDefinition* definition, CharListEntry* type);
// Default names "<text 16> A" .. "<text 16> R" for the eighteen records, and
// the custom types' display names from them.
void CustomRecords_SetDefaultNames();
// The custom type of a slot number 1 to 18 (null: none), and a type's slot.
CharListEntry* CustomType_FindBySlot(int32_t slot);
int32_t CustomType_Slot(const CharListEntry* type);
// The display name a custom type shows (kept here, one per slot).
const char* CustomType_DisplayName(int32_t slot);
struct CharacterParams;
// The hat or hair bit of the type shown (mode 1 or 2) in the definition's mask.
void CustomRecord_SetHatMode(CharDefinition* definition, const CharacterParams* params, int32_t mode);
