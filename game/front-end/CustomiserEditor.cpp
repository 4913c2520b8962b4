/*
 * Lets players take over characters in booths and dress them. CharacterMenu_Update is the entry
 * point: it passes control from a character on the pad to the one in the booth, opens an editor on
 * accept, and then gives its frames to CustomiserEditor_Update until that returns 1. The editor's
 * state decides whether input goes to the part wheel, the name field or the code field, or whether
 * the character is walking about. Part changes go through CustomiserEditor_ApplyMaterial and
 * CustomiserEditor_ApplyAccessory, which update the character's definition, the live record and
 * the code letters together. The code also works backwards: typed letters are looked up in the
 * same pools and applied as parts.
 */
#include "game/front-end/Customiser.h"

#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/Tagging.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/CustomiserServices.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameMaths.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharMaterials.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryrandom.h"

#include <cctype>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace CustomLayout;

namespace {

CharDefinition* DefinitionOf(const CharacterInstance* c) { return c && c->record ? c->record->definition : nullptr; }
CharacterParams* ParamsOf(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }
bool PlayerControlled(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

void Sound(int32_t id, const CharacterInstance* at)
{
    GameSfx_PlayVolume(id, at ? at->position : nullptr, 1.0f);
}

// Types other than kEntryMaterial are read as attachments, so callers must filter the entry type
// first. The result is null when the character has no definition.
const char* CurrentPart(CustomiserEditor* editor, int32_t type, int32_t category)
{
    CharDefinition* def = DefinitionOf(editor->character);
    if (!def)
        return nullptr;
    return type == kEntryMaterial ? CharDef_GetMaterial(def, category) : CharDef_GetAttachment(def, category);
}

// Anything but kEntryMaterial gets the accessories pool, even a rename or random entry. A non-null
// pool therefore says nothing about the type, and callers test that separately.
CustomiserResourcesPool* PoolOf(CustomiserEditor* editor, int32_t type)
{
    if (!editor->customiser)
        return nullptr;
    return type == kEntryMaterial ? static_cast<CustomiserResourcesPool*>(&editor->customiser->materials)
                                  : &editor->customiser->accessories;
}

// Guards pool lookups against a missing customiser, which gives a null pool, and against template
// entries whose category is negative or past the pool's lists.
bool InPool(CustomiserResourcesPool* pool, int32_t category)
{
    return pool && category >= 0 && category < pool->ListCount();
}

// A negative slot means there is nowhere in the record for this category, and the part is then
// left out of the record. Names go through the normaliser into a buffer of kPartBytes first, so
// the record gets the normalised form and not the pool's spelling.
void StorePart(uint8_t* record, int32_t slot, const char* name)
{
    if (!record || slot < 0)
        return;
    char normal[kPartBytes];
    CustomPart_Normalise(name, normal, sizeof normal);
    CustomRecord_SetPart(record, slot, normal);
}

// One step through a category's pool from the character's current part.
void StepPart(CustomiserEditor* editor, const CustomiserMenuEntry* e, int32_t backwards)
{
    if (e->type == kEntryWeapon) {
        CustomiserEditor_ApplyWeapon(editor);
        return;
    }
    if (e->type != kEntryMaterial && e->type != kEntryAccessory)
        return;
    CustomiserResourcesPool* pool = PoolOf(editor, e->type);
    if (!InPool(pool, e->category))
        return;
    const char* next = CustomiserPool_NextAvailable(pool, e->category, CurrentPart(editor, e->type, e->category),
                                                    backwards);
    // With no available part to step to, the character, record and code all stay as they are.
    if (!next)
        return;
    if (e->type == kEntryMaterial)
        CustomiserEditor_ApplyMaterial(editor, e->category, next, 1);
    else
        CustomiserEditor_ApplyAccessory(editor, e->category, next);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Restarting stateTime matters for the wheel: CustomiserEditor_HandleInput withholds the pad until
// half a second has passed, so the press that led back to the wheel does not act on it at once.
void SetState(CustomiserEditor* editor, int32_t state)
{
    editor->state = state;
    editor->stateTime = 0.0f;
}

// The return marker's point: the box on the floor (x, 0.001, z).
void MarkPad(CustomiserEditor* editor)
{
    // Only x and z come from the box; the height is fixed just above zero. Without a box the
    // marker falls back to x 0 and z 0.
    float at[3] = {};
    if (editor->box)
        Customiser_SpecialPosition(editor->box, at);
    editor->padPosition[0] = at[0];
    editor->padPosition[1] = 0.001f;
    editor->padPosition[2] = at[2];
    editor->padPosition[3] = 1.0f;
}

void Approach(float* alpha, float target, float d) { *alpha = Math_LerpFrameScaled(*alpha, target, 500.0f * d); }

} // namespace

CustomiserEditor* CustomiserEditor_Of(CharacterInstance* character)
{
    return character ? static_cast<CustomiserEditor*>(character->customiser) : nullptr;
}

// ---- parts -----------------------------------------------------------------

void CustomiserEditor_ApplyMaterial(CustomiserEditor* editor, int32_t category, const char* name, int32_t flag)
{
    // The definition is changed before the code is made, because CustomiserEditor_MakeCode reads
    // the current parts back from the definition and not from the arguments given here.
    CharDefinition* def = DefinitionOf(editor->character);
    if (def)
        CharDef_SetMaterial(def, category, name);
    CustomiserResourcesPool* pool = PoolOf(editor, kEntryMaterial);
    if (InPool(pool, category)) {
        const CustomiserPart* part = CustomiserPool_At(pool, category, CustomiserPool_Find(pool, category, name));
        // A part may bring a second one along in another category, for instance a front that needs
        // a matching back. The recursive call sets, stores and encodes that part in full before
        // this one is stored. A link to the part's own category is ignored, as it would otherwise
        // recurse on itself.
        if (part && part->linkedName && part->linkedCategory >= 0 && part->linkedCategory != category)
            CustomiserEditor_ApplyMaterial(editor, part->linkedCategory, part->linkedName, flag);
    }
    StorePart(editor->record, CustomRecord_MaterialSlot(kCustomTemplates, kCustomTemplateCount, category), name);
    CustomiserEditor_MakeCode(editor);
}

void CustomiserEditor_ApplyAccessory(CustomiserEditor* editor, int32_t category, const char* name)
{
    CharacterInstance* c = editor->character;
    CharDefinition* def = DefinitionOf(c);
    // Hat and hair exclude each other, so choosing either one switches the mode in both the record
    // and the definition. The layer mask must be read again after the mode change and before the
    // models are refreshed, because the refresh below is given that mask.
    if (def && (category == kAccessoryHat || category == kAccessoryHair)) {
        const int32_t mode = category == kAccessoryHat ? kCustomModeHat : kCustomModeHair;
        if (editor->record)
            CustomRecord_SetMode(editor->record, mode);
        CustomRecord_SetHatMode(def, ParamsOf(c), mode);
        c->layerMask = Customiser_DefinitionMask(def);
    }
    if (def) {
        CharDef_SetAttachment(def, category, name, category == kAccessoryFace ? nullptr : CustomPart_BaseName(name));
        Customiser_RefreshModels(def, c->layerMask);
    }
    StorePart(editor->record, CustomRecord_AccessorySlot(kCustomTemplates, kCustomTemplateCount, category), name);
    CustomiserEditor_MakeCode(editor);
}

// The shipped table has no weapon entries; choosing one changes nothing.
void CustomiserEditor_ApplyWeapon(CustomiserEditor*) {}

// Copies what the character wears now into the live record, the opposite direction to applying a
// record. It needs both a definition and a record and does nothing otherwise.
void CustomRecord_Capture(CustomiserEditor* editor)
{
    CharacterInstance* c = editor->character;
    CharDefinition* def = DefinitionOf(c);
    const CharacterParams* params = ParamsOf(c);
    if (!def || !editor->record)
        return;
    const uint32_t mask = Customiser_DefinitionMask(def);
    // The hair layer's bit in the definition mask tells the mode: with hairLayer 5, bit 0x20 set
    // means hair. The limit of 32 keeps the shift inside the mask's width. Missing parameters or a
    // layer out of range count as hat mode.
    const bool hair = params && params->hairLayer < 32 && (mask & (1u << params->hairLayer));
    CustomRecord_SetMode(editor->record, hair ? kCustomModeHair : kCustomModeHat);
    // A category without a material is still written, with an empty name in place of null, so the
    // slot does not simply get skipped.
    const auto material = [&](int32_t category) {
        const char* name = CharDef_GetMaterial(def, category);
        StorePart(editor->record, CustomRecord_MaterialSlot(kCustomTemplates, kCustomTemplateCount, category),
                  name ? name : "");
    };
    for (const CustomEntryTemplate& t : kCustomTemplates) {
        if (t.type == kEntryMaterial) {
            material(t.category);
            // Body and head entries also capture their back categories, so front and back reach
            // the record in the same pass.
            if (t.category == kMaterialBody)
                material(kMaterialBack);
            if (t.category == kMaterialHead)
                material(kMaterialHeadBack);
        } else if (t.type == kEntryAccessory) {
            const char* name = CharDef_GetAttachment(def, t.category);
            StorePart(editor->record, CustomRecord_AccessorySlot(kCustomTemplates, kCustomTemplateCount, t.category),
                      name ? name : "");
        }
    }
}

// Swaps parts that are in the pool but not available for the next available ones. A part the
// lookup does not find is kept, and so is one with no available replacement.
void CustomiserEditor_ValidateParts(CustomiserEditor* editor)
{
    const int32_t slot = CustomType_Slot(editor->character ? editor->character->entry : nullptr);
    for (const CustomEntryTemplate& t : kCustomTemplates) {
        if ((t.type != kEntryMaterial && t.type != kEntryAccessory) || t.category < 0)
            continue;
        CustomiserResourcesPool* pool = PoolOf(editor, t.type);
        if (!InPool(pool, t.category))
            continue;
        const char* current = CurrentPart(editor, t.type, t.category);
        const CustomiserPart* part = CustomiserPool_At(pool, t.category, CustomiserPool_Find(pool, t.category, current));
        if (!part || CustomiserPart_IsAvailable(part))
            continue;
        // The lowest bit of the slot picks the search direction: slot 1 searches backwards and
        // slot 2 forwards, so neighbouring slots holding the same locked part look for a
        // replacement in opposite directions.
        const char* next = CustomiserPool_NextAvailable(pool, t.category, current, slot & 1);
        if (!next)
            continue;
        if (t.type == kEntryMaterial)
            CustomiserEditor_ApplyMaterial(editor, t.category, next, 1);
        else
            CustomiserEditor_ApplyAccessory(editor, t.category, next);
    }
}

void CustomiserEditor_MakeCode(CustomiserEditor* editor)
{
    // While the player types a code, applying its parts calls back into here. Returning at once
    // keeps the typed letters from being overwritten halfway through.
    if (editor->state == kEditorCode)
        return;
    // The present length of the code sets how many letters are written. An empty code stays empty,
    // which is why CustomiserEditor_Create fills it with placeholder letters before its own call.
    const int32_t n = static_cast<int32_t>(std::strlen(editor->code));
    int32_t p = 0;
    for (const CustomEntryTemplate& t : kCustomTemplates) {
        if (p >= n)
            break;
        // Material, accessory and weapon entries take one letter each, in table order; rename,
        // code and random entries take none. A weapon, an unknown part or a category outside the
        // pool is encoded as position 0, so the later letters keep their places.
        int32_t position = 0;
        if (t.type == kEntryMaterial || t.type == kEntryAccessory) {
            CustomiserResourcesPool* pool = PoolOf(editor, t.type);
            if (InPool(pool, t.category)) {
                const int32_t at = CustomiserPool_Find(pool, t.category, CurrentPart(editor, t.type, t.category));
                position = at < 0 ? 0 : at;
            }
        } else if (t.type != kEntryWeapon) {
            continue;
        }
        editor->code[p++] = CustomCode_Letter(position);
    }
    // The field gets the new code, is tidied, and is then copied back, so that the editor's code
    // and the text on show are the same string.
    CustomiserTextField* field = &editor->codeField;
    if (field->edit && field->size > 0) {
        std::snprintf(field->edit, static_cast<size_t>(field->size), "%s", editor->code);
        CustomiserTextField_Tidy(field);
        field->result = 0;
        std::snprintf(editor->code, sizeof editor->code, "%s", field->edit);
    }
}

// Applies a code's letters as parts. The cursor tells which letter was just edited, and that
// matters for hat and hair only in whether they are applied at all.
void CustomiserEditor_ReadCode(CustomiserEditor* editor, int32_t cursor)
{
    // Works from a local copy because the apply calls below end in CustomiserEditor_MakeCode,
    // which rewrites editor->code in any state but code entry.
    char code[kCustomCodeLength + 1];
    std::snprintf(code, sizeof code, "%s", editor->code);
    const int32_t length = static_cast<int32_t>(std::strlen(code));
    int32_t hat = -1, hair = -1;
    for (int32_t k = 0; k < kCustomTemplateCount; ++k) {
        if (kCustomTemplates[k].type != kEntryAccessory)
            continue;
        if (kCustomTemplates[k].category == kAccessoryHat && hat < 0)
            hat = k;
        if (kCustomTemplates[k].category == kAccessoryHair && hair < 0)
            hair = k;
    }
    int32_t p = 0;
    for (int32_t k = 0; k < kCustomTemplateCount && p < length; ++k) {
        const CustomEntryTemplate& t = kCustomTemplates[k];
        if (t.type != kEntryMaterial && t.type != kEntryAccessory && t.type != kEntryWeapon)
            continue;
        const int32_t i = CustomCode_Index(code[p]);
        // The code has a letter for the hat and one for the hair, but applying either switches the
        // mode to it. Both are therefore passed over unless the cursor is on that letter;
        // otherwise editing a body letter could replace the hat with hair.
        const bool skip = (k == hat || k == hair) && cursor != p;
        CustomiserResourcesPool* pool = t.type == kEntryWeapon ? nullptr : PoolOf(editor, t.type);
        if (!skip && InPool(pool, t.category)) {
            const int32_t count = static_cast<int32_t>(CustomiserPool_Count(pool, t.category));
            // Letters beyond the end of a list select its last part, and letters that are not
            // valid select the first. With 5 parts, index 3 gives part 3, index 9 gives part 4 and
            // a negative index gives part 0.
            const CustomiserPart* part =
                CustomiserPool_At(pool, t.category, i >= 0 ? (i < count - 1 ? i : count - 1) : 0);
            if (part && part->name && part->name[0] && CustomiserPart_IsAvailable(part)) {
                if (t.type == kEntryMaterial)
                    CustomiserEditor_ApplyMaterial(editor, t.category, part->name, cursor == p);
                else
                    CustomiserEditor_ApplyAccessory(editor, t.category, part->name);
            }
        }
        // Moves on even when the entry was skipped, unavailable or a weapon. The position has to
        // stay in step with the one letter per entry that CustomiserEditor_MakeCode writes.
        ++p;
    }
}

void CustomiserEditor_Randomise(CustomiserEditor* editor)
{
    // One roll is shared by the whole pass, so hat and hair cannot both be picked: 0.3 gives a
    // hat, 0.7 gives hair. A separate roll for each could choose both or neither. The face is
    // picked each time, and other accessory categories are left alone.
    const float r = RyRandFloat();
    for (const CustomEntryTemplate& t : kCustomTemplates) {
        CustomiserResourcesPool* pool = PoolOf(editor, t.type);
        if (t.type == kEntryMaterial && InPool(pool, t.category)) {
            if (const char* name = CustomiserPool_PickRandom(pool, t.category))
                CustomiserEditor_ApplyMaterial(editor, t.category, name, 0);
        } else if (t.type == kEntryAccessory && InPool(pool, t.category)) {
            const bool roll = t.category == kAccessoryFace || (t.category == kAccessoryHat && r <= 0.5f) ||
                              (t.category == kAccessoryHair && r > 0.5f);
            if (!roll)
                continue;
            if (const char* name = CustomiserPool_PickRandom(pool, t.category))
                CustomiserEditor_ApplyAccessory(editor, t.category, name);
        }
    }
}

// ---- letter fields ---------------------------------------------------------

void CustomiserTextField_Init(CustomiserTextField* field, char* target, int32_t size, uint32_t flags)
{
    *field = CustomiserTextField{};
    // The size includes the terminator, so a 12-byte field holds 11 letters. The field owns this
    // zeroed buffer until CustomiserTextField_Free and only borrows the target.
    field->edit = static_cast<char*>(std::calloc(static_cast<size_t>(size), 1));
    field->target = target;
    field->size = size;
    field->flags = flags;
    if (field->edit && target) {
        // This is a plain byte copy that does not stop at a terminator, so the target must be
        // readable for size - 1 bytes. The write when leaving the field puts back the full size,
        // so the target must also have room for that.
        std::memcpy(field->edit, target, static_cast<size_t>(size - 1));
        field->edit[size - 1] = 0;
    }
}

void CustomiserTextField_Free(CustomiserTextField* field)
{
    // Clearing the pointer turns the field's other functions into no-ops, since they test it
    // first, and makes a second call harmless.
    std::free(field->edit);
    field->edit = nullptr;
}

// Turns gaps into spaces and cuts the text after its last letter: "A1B2" becomes "A B". This lets
// the cursor stand past the end of the text: with "AB" in the field, a letter E set at index 4
// gives "AB", two spaces and "E". Text without letters becomes empty, and the last byte ends up
// zero.
void CustomiserTextField_Tidy(CustomiserTextField* field)
{
    if (!field->edit || field->size < 1)
        return;
    int32_t last = -1;
    for (int32_t i = 0; i < field->size - 1; ++i) {
        if (!IsLetter(field->edit[i]))
            field->edit[i] = ' ';
        else
            last = i;
    }
    for (int32_t i = last + 1; i < field->size; ++i)
        field->edit[i] = 0;
}

void CustomiserTextField_StepLetter(CustomiserTextField* field, int32_t step)
{
    if (!field->edit || field->cursor < 0 || field->cursor >= field->size - 1)
        return;
    // The new letter takes the field's current case, not the case of the letter it replaces.
    const char base = field->upperCase == 1 ? 'A' : 'a';
    const char ch = field->edit[field->cursor];
    int32_t index;
    // On a blank, stepping up starts at A and stepping down at Z. On a letter the index wraps
    // round, so Z plus one is 26 and becomes 0, and A minus one becomes 25.
    if (ch == ' ' || ch == 0 || !IsLetter(ch))
        index = step > 0 ? 0 : 25;
    else
        index = std::toupper(static_cast<unsigned char>(ch)) - 'A' + step;
    if (index < 0)
        index = 25;
    if (index > 25)
        index = 0;
    // Code fields pass over letters that stand for no code index. The wrap inside the loop
    // restarts at 1 or 25 and does not return to 0. If A is not a code letter, stepping up from Z
    // first gives index 0, which is rejected, and then tries B. The loop needs at least one valid
    // letter among those to end.
    if (field->flags & kFieldCodeLetters)
        while (CustomCode_Index(static_cast<char>(base + index)) < 0) {
            index += step;
            if (index > 25)
                index = 1;
            else if (index <= 0)
                index = 25;
        }
    field->edit[field->cursor] = static_cast<char>(base + index);
    CustomiserTextField_Tidy(field);
    field->result = 0;
}

// Returns 0 when nothing changed, 1 when the text changed, 2 when the cursor moved and 3 when the
// player leaves the field. The caller picks sounds and the reading of the code from these values.
int32_t CustomiserTextField_Update(CustomiserTextField* field, float frameTime, int32_t action)
{
    field->time += frameTime;
    // The tag action is the one value above kActBack, so it has no effect in a letter field. The
    // time still advances.
    if (action > kActBack || !field->edit)
        return 0;
    char before[32] = {};
    // Keeps the old text so that an action that leaves it the same returns 0. Only the first 32
    // bytes are compared, which covers the 12-byte and 11-byte fields used here.
    std::memcpy(before, field->edit, static_cast<size_t>(field->size < 32 ? field->size : 32));
    const auto changed = [&] { return std::memcmp(before, field->edit, static_cast<size_t>(field->size < 32 ? field->size : 32)) != 0 ? 1 : 0; };
    char& letter = field->edit[field->cursor];
    switch (action) {
    case kActUp:
        CustomiserTextField_StepLetter(field, 1);
        return changed();
    case kActDown:
        CustomiserTextField_StepLetter(field, -1);
        return changed();
    case kActLeft:
        // The cursor runs from 0 to size - 2, because the last byte is the terminator. In a
        // 12-byte field, left from 0 goes to 10, and right from 10 gives 11 % 11, which is 0.
        if (--field->cursor < 0)
            field->cursor = field->size - 2;
        field->time = 0.0f;
        return 2;
    case kActRight:
        field->cursor = (field->cursor + 1) % (field->size - 1);
        field->time = 0.0f;
        return 2;
    case kActAccept: {
        if (field->flags & kFieldNoDelete)
            return 0;
        // Accept clears the letter under the cursor; tidying turns it into a space if letters
        // follow and shortens the text otherwise. After tidying, a zero first byte means no letter
        // is left. If the field must not be empty, the letter goes back to its place, the second
        // tidy restores the spaces before it, and the result is 0.
        const char kept = letter;
        letter = 0;
        CustomiserTextField_Tidy(field);
        if ((field->flags & kFieldNotEmpty) && field->edit[0] == 0) {
            field->edit[field->cursor] = kept;
            CustomiserTextField_Tidy(field);
        }
        return changed();
    }
    case kActAction:
        if (field->flags & kFieldUpperOnly) {
            field->upperCase = 1;
            return 0;
        }
        // On a letter, its case flips and the field's case follows, so the next stepped letter
        // matches. On a blank only the field's case changes.
        if (IsLetter(letter)) {
            letter = static_cast<char>(std::isupper(static_cast<unsigned char>(letter))
                                           ? std::tolower(static_cast<unsigned char>(letter))
                                           : std::toupper(static_cast<unsigned char>(letter)));
            field->upperCase = std::isupper(static_cast<unsigned char>(letter)) ? 1 : 0;
        } else {
            field->upperCase = field->upperCase == 1 ? 0 : 1;
        }
        CustomiserTextField_Tidy(field);
        return changed();
    case kActBack:
        return 3;
    default:
        return 0;
    }
}

// ---- editors ---------------------------------------------------------------

CustomiserEditor* CustomiserEditor_Create(CustomiserSystem* customiser, CharacterInstance* character)
{
    // Slots count from 1 and records from 0, so slot 1 edits record 0. A character whose slot lies
    // outside that range gets no editor, and the caller must expect null.
    const int32_t slot = CustomType_Slot(character ? character->entry : nullptr);
    uint8_t* records = CustomRecords_Live();
    if (!customiser || slot <= 0 || slot > static_cast<int32_t>(kRecordCount) || !records)
        return nullptr;
    auto* editor = new CustomiserEditor;
    editor->record = CustomRecords_Record(records, slot - 1);
    editor->customiser = customiser;
    editor->character = character;
    editor->box = Customiser_Support(character);
    editor->wheel.flags = kWheelEmphasis | kWheelIcons;
    CustomiserTextField_Init(&editor->nameField, reinterpret_cast<char*>(editor->record + kName), 12,
                             kFieldNotEmpty);
    CustomiserTextField_Init(&editor->codeField, editor->code, 11, kFieldCodeLetters | kFieldNoDelete);
    CharDefinition* def = DefinitionOf(character);
    // The record is applied to the character first, because validation reads the parts from the
    // character's definition and replaces those that are not available.
    CustomRecord_ApplyToCharacter(def, character->entry);
    CustomiserEditor_ValidateParts(editor);
    if (def)
        Customiser_RefreshModels(def, character->layerMask);
    character->customiser = editor;
    CustomiserEditor_LockCharacter(editor, 0);
    editor->itemDelay = RyRandFloat();
    for (int i = 0; i < 3; ++i)
        editor->wheel.centre[i] = character->position[i];
    editor->wheel.centre[3] = 1.0f;
    editor->wheel.height = 0.2f * character->bodyHeight;
    const bool cape = def && Customiser_HasCape(def);
    for (const CustomEntryTemplate& t : kCustomTemplates) {
        if (t.type == kEntryMaterial && t.category == kMaterialCape && !cape)
            continue;
        CustomiserMenuEntry* e = CustomiserMenu_AddEntry(&editor->wheel, t.category, t.type, t.value);
        // The first entry added serves as the starting choice in case the table has no rename
        // entry.
        if (!editor->wheel.current)
            editor->wheel.current = e;
    }
    editor->wheel.radius = 0.15f;
    // Finds the rename entry by counting the entries really added, since a missing cape shifts the
    // later ones. Position and target are set to the same index, so the wheel starts at rest
    // there.
    int32_t i = 0;
    for (CustomiserMenuEntry* e = editor->wheel.entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e), ++i)
        if (e->type == kEntryRename) {
            editor->wheel.current = e;
            editor->wheel.position = editor->wheel.target = static_cast<float>(i);
            break;
        }
    for (CustomiserMenuEntry* e = editor->wheel.entries.First(); e; e = CSListHeader<CustomiserMenuEntry>::Next(e))
        CustomiserMenuEntry_FindIcon(e, customiser->world);
    // A record without a name gets a default one made of a game text and the slot's letter: slot 1
    // gives A and slot 3 gives C. It is stored in the record at once and does not wait for the
    // player to open the name field.
    if (editor->record[kName] == 0) {
        std::snprintf(editor->nameField.edit, 12, "%s %c", gKuboapiText.GetText(16), 'A' + slot - 1);
        CustomiserTextField_Tidy(&editor->nameField);
        editor->nameField.cursor = 0;
        CustomRecord_SetName(editor->record, editor->nameField.edit);
    }
    // Captures after validation, so the record holds the parts the character ended up with. The
    // ten placeholder letters then set the code's length, because CustomiserEditor_MakeCode
    // replaces only as many letters as it finds.
    CustomRecord_Capture(editor);
    std::snprintf(editor->code, sizeof editor->code, "BBBBBBBBBB");
    CustomiserEditor_MakeCode(editor);
    CMListBase::PushBack(&customiser->editors, editor);
    return editor;
}

// Frees what the editor owns but not the editor itself, nor its place in the customiser's list.
// The caller removes it from the list before this call and deletes it afterwards. The character's
// pointer is cleared only if it still refers to this editor.
void CustomiserEditor_Destroy(CustomiserEditor* editor)
{
    if (editor->character && editor->character->customiser == editor)
        editor->character->customiser = nullptr;
    CustomiserTextField_Free(&editor->nameField);
    CustomiserTextField_Free(&editor->codeField);
    CustomiserMenu_FreeEntries(&editor->wheel);
}

void CustomiserEditor_Release(CustomiserEditor* editor)
{
    // The character is still at the box at this moment. With the flag cleared, it must first walk
    // away before coming near counts as a return.
    editor->flags &= ~kEditorSteppedOff;
    CustomiserEditor_LockCharacter(editor, 1);
    SetState(editor, kEditorWalking);
    Customiser_CheckForChanges(editor->customiser);
}

// With release 0 the character is fixed to its box: out of the physics scene, supported by the
// box, frozen and off the registry. With release 1 these steps are undone. The physics steps need
// a world with a scene and a character with a body; the others run regardless.
void CustomiserEditor_LockCharacter(CustomiserEditor* editor, int32_t release)
{
    CharacterInstance* c = editor->character;
    WorldInfo* world = editor->customiser ? editor->customiser->world : nullptr;
    const bool physics = world && world->physicsScene && c->body;
    if (!release) {
        if (physics)
            Customiser_RemoveBody(world, c);
        const bool onBox = editor->box && Customiser_Support(c) == editor->box;
        Customiser_SetSupport(c, editor->box, onBox ? 1000.0f : 0.0f);
        if (editor->box)
            Customiser_SetGroupBits(editor->box, 0);
        Customiser_SetFrozen(c, 1);
        Customiser_RegistryRemove(c);
        return;
    }
    Customiser_SetFrozen(c, 0);
    // The support is read before it is cleared, since its group bits have to be restored through
    // that pointer.
    if (KuboSpecial* on = Customiser_Support(c)) {
        Customiser_SetGroupBits(on, 4);
        Customiser_SetSupport(c, nullptr, 1000.0f);
    }
    if (physics) {
        // The collision layer is set before the body goes back into the scene.
        Character_SetCollisionLayer(c, 4, 1);
        Customiser_AddBody(world, c);
    }
    MarkPad(editor);
    Customiser_RegistryAdd(world, c);
}

int32_t CustomiserEditor_HandleInput(CustomiserEditor* editor, WorldInfo* world, float frameTime)
{
    (void)world;
    CharacterInstance* c = editor->character;
    // For the first half second of a state the wheel is still updated, but with no pad.
    GamePadState* pad = editor->stateTime > 0.5f ? c->typeBlock.control : nullptr;
    CustomiserMenu_Navigate(&editor->wheel, frameTime, pad);
    const int32_t a = editor->wheel.action;
    const CustomiserMenuEntry* e = editor->wheel.current;
    int32_t result = 0;
    bool handled = true;
    switch (a) {
    case kActUp:
    // Down steps backwards through the pool and up steps forwards.
    case kActDown:
        if (e)
            StepPart(editor, e, a == kActDown);
        Sound(kSfxCustomiserMove, c);
        break;
    case kActAccept:
        if (e) {
            switch (e->type) {
            case kEntryRename:
                if (editor->state == kEditorWalking)
                    CustomiserEditor_LockCharacter(editor, 0);
                editor->state = kEditorName;
                break;
            case kEntryCode:
                if (editor->state == kEditorWalking)
                    CustomiserEditor_LockCharacter(editor, 0);
                else
                    CustomiserEditor_MakeCode(editor);
                editor->state = kEditorCode;
                break;
            case kEntryRandom:
                CustomiserEditor_Randomise(editor);
                break;
            default:
                StepPart(editor, e, 0);
                break;
            }
        }
        Sound(kSfxCustomiserAccept, c);
        break;
    case kActTag:
        Sound(kSfxCustomiserBack, c);
        if (editor->state != kEditorWalking)
            CustomiserEditor_Release(editor);
        break;
    case kActBack:
        Sound(kSfxCustomiserBack, c);
        // Only the back action returns 1, which the booth takes as the order to close and delete
        // the editor. The tag action leaves the editor open and lets the character walk off.
        result = 1;
        break;
    default:
        handled = false;
        break;
    }
    if (handled)
        editor->wheel.sinceAction = 0.0f;
    return result;
}

int32_t CustomiserEditor_Update(CustomiserEditor* editor, WorldInfo* world, float d)
{
    CharacterInstance* c = editor->character;
    editor->stateTime += d;
    // When the player's control goes elsewhere, the editor falls back to idle from any state. A
    // character that was walking about is locked to its box again first. Once a player controls it
    // again, the idle state leads back to the wheel.
    if (!PlayerControlled(c) && editor->state != kEditorIdle) {
        if (editor->state == kEditorWalking)
            CustomiserEditor_LockCharacter(editor, 0);
        SetState(editor, kEditorIdle);
    }
    for (int i = 0; i < 3; ++i)
        editor->wheel.centre[i] = c->position[i];
    int32_t result = 0;
    switch (editor->state) {
    case kEditorIdle:
        if (!PlayerControlled(c)) {
            for (float* alpha : {&editor->returnAlpha, &editor->wheelAlpha, &editor->nameAlpha, &editor->codeAlpha})
                Approach(alpha, 0.0f, d);
        } else {
            SetState(editor, kEditorWheel);
        }
        break;
    case kEditorWheel:
        Approach(&editor->returnAlpha, 0.0f, d);
        Approach(&editor->wheelAlpha, 1.0f, d);
        Approach(&editor->nameAlpha, 0.0f, d);
        Approach(&editor->codeAlpha, 0.0f, d);
        result = CustomiserEditor_HandleInput(editor, world, d);
        break;
    case kEditorWalking: {
        Approach(&editor->returnAlpha, 1.0f, d);
        Approach(&editor->wheelAlpha, 0.0f, d);
        Approach(&editor->nameAlpha, 0.0f, d);
        Approach(&editor->codeAlpha, 0.0f, d);
        MarkPad(editor);
        const float dx = c->position[0] - editor->padPosition[0], dz = c->position[2] - editor->padPosition[2];
        // Distance is measured on the floor only. Offsets of 0.2 and 0.2 give about 0.28, which
        // still counts as near, while 0.3 and 0.1 give about 0.32 and set the flag. Coming back
        // within 0.3 reopens the wheel only after that; without the flag it could reopen right
        // after the release.
        if (std::sqrt(dx * dx + dz * dz) > 0.3f) {
            editor->flags |= kEditorSteppedOff;
        } else if ((editor->flags & kEditorSteppedOff) && CustomType_Slot(c->entry) > 0 &&
                   Customiser_MayReenter(c)) {
            Sound(kSfxCustomiserBack, c);
            SetState(editor, kEditorWheel);
        }
        break;
    }
    case kEditorName:
    case kEditorCode: {
        Approach(&editor->returnAlpha, 0.0f, d);
        Approach(&editor->wheelAlpha, 0.0f, d);
        const int32_t a = CustomiserMenu_ReadInput(&editor->wheel, d, c->typeBlock.control, 1);
        const bool name = editor->state == kEditorName;
        Approach(&editor->codeAlpha, name ? 0.0f : 1.0f, d);
        Approach(&editor->nameAlpha, name ? 1.0f : 0.0f, d);
        CustomiserTextField* field = name ? &editor->nameField : &editor->codeField;
        const int32_t r = CustomiserTextField_Update(field, d, a);
        // A changed code letter dresses the character straight away. The text must be copied into
        // the editor's code first, since that is what CustomiserEditor_ReadCode reads.
        if (!name && r == 1) {
            std::snprintf(editor->code, sizeof editor->code, "%s", editor->codeField.edit);
            CustomiserEditor_ReadCode(editor, editor->codeField.cursor);
        }
        if (r != 0) {
            editor->wheel.sinceAction = 0.0f;
            if (r == 1 || r == 2)
                Sound(a == kActAccept ? kSfxCustomiserAccept : kSfxCustomiserMove, c);
            if (r == 3) {
                // Leaving the field is what writes the edited text to its target. Until then a new
                // name exists only in the field's buffer and the live record keeps the old one.
                field->result = 2;
                if (field->target)
                    std::memcpy(field->target, field->edit, static_cast<size_t>(field->size));
                Sound(kSfxCustomiserBack, c);
                SetState(editor, kEditorWheel);
            }
        }
        break;
    }
    default:
        break;
    }
    // With empty hands and the delay passed, this asks for an item on each update until the call
    // succeeds. The code is then made again.
    if (!Character_GetHeldItem(c) && gGameTimers.play.time > editor->itemDelay &&
        Character_TakeOutBestItem(c, 2, 1, 1, 0))
        CustomiserEditor_MakeCode(editor);
    if (editor->state != kEditorWalking) {
        Customiser_SetInCustomiser(c, 1);
        Customiser_SetAnimation(c, Customiser_ItemAnimation(c));
    } else {
        Customiser_SetInCustomiser(c, 0);
    }
    return result;
}

// ---- booths ----------------------------------------------------------------

void CharacterMenu_Init(CharacterMenu* booth, CustomiserSystem* customiser, const char* padName)
{
    booth->flags = kWheelEmphasis;
    booth->customiser = customiser;
    booth->pad = customiser && customiser->world && padName
                     ? SpecialSystem_FindSpecial(customiser->world->specialSystem, padName, 1)
                     : nullptr;
}

namespace {

// The giver's control goes to the receiver, forced: a booth may hand control
// to a character no tag would choose.
int32_t SwapControl(CharacterInstance* from, CharacterInstance* to) { return Character_SwapControl(from, to, 0, 0, 1); }

// The character to hand control back to when the occupant leaves.
CharacterInstance* LeavingPartner(CharacterInstance* occupant)
{
    // The nearest other party member no player steers, behind or in front.
    if (CharacterInstance* near = Tag_FindNearestCandidate(occupant, 1, 1, 1, 100.0f))
        return near;
    // With no partner nearby, one is created: the first of up to eight party places whose type is
    // not found in the level. With types 12, 7 and then a negative one, and 12 already present,
    // place 1 is chosen and type 7 created. If all are present, the occupant's player index picks
    // place 0 or 1.
    int32_t chosen = -1;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t type = Customiser_PartyType(i);
        if (type < 0)
            break;
        if (!Characters_Find(type, 0, 0, 0, 0)) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        chosen = occupant->playerIndex == 1 ? 1 : 0;
    const int32_t type = Customiser_PartyType(chosen);
    if (type < 0)
        return nullptr;
    float at[3] = {};
    Customiser_PartyStart(chosen, at);
    return Customiser_CreateCharacter(type, at);
}

} // namespace

void CharacterMenu_Update(CharacterMenu* booth, float frameTime)
{
    CharacterMenu_UpdateBoxes(booth);
    if (!booth->occupant) {
        CharacterInstance* c = CharacterMenu_FindPadCharacter(booth);
        // The character that just got control back may still be standing on the pad. It is ignored
        // until the pad is empty or holds someone else; otherwise it would be drawn into the booth
        // again at once.
        if (booth->lastCharacter) {
            if (c == booth->lastCharacter)
                return;
            booth->lastCharacter = nullptr;
        }
        CharacterInstance* s = booth->current ? booth->current->character : nullptr;
        if (c && s && SwapControl(c, s)) {
            Sound(kSfxCustomiserAccept, nullptr);
            booth->occupant = s;
            booth->flags |= kWheelOccupied;
        }
        return;
    }
    CharacterInstance* occupant = booth->occupant;
    // An open editor takes the whole frame, so the booth's own wheel does not turn under it. The
    // booth stays occupied after the editor closes, and its wheel resumes on the next update.
    if (CustomiserEditor* editor = CustomiserEditor_Of(occupant)) {
        if (CustomiserEditor_Update(editor, booth->customiser ? booth->customiser->world : nullptr, frameTime) == 1) {
            Sound(kSfxCustomiserBack, occupant);
            if (booth->customiser)
                CMListBase::RemoveItem(&booth->customiser->editors, editor);
            CustomiserEditor_Destroy(editor);
            delete editor;
        }
        return;
    }
    CustomiserMenu_Navigate(booth, frameTime, occupant->typeBlock.control);
    CharacterInstance* s = booth->current ? booth->current->character : nullptr;
    if (!s)
        return;
    // Turning the booth's wheel to another character moves the player's control there. If the swap
    // fails, the occupant stays the same and the swap is tried again on a later update.
    if (s != occupant) {
        if (SwapControl(occupant, s))
            booth->occupant = s;
        return;
    }
    if (booth->action == kActAccept) {
        if (CustomiserEditor_Create(booth->customiser, occupant))
            Sound(kSfxCustomiserAccept, occupant);
    } else if (booth->action == kActBack) {
        CharacterInstance* partner = LeavingPartner(occupant);
        // Without a partner to take over control, the occupant stays in the booth.
        if (!partner)
            return;
        Sound(kSfxCustomiserBack, nullptr);
        // The booth is marked empty only once control has really moved, so a failed swap leaves it
        // occupied. The records are checked for changes at this point, when the player has
        // finished with the booth.
        if (SwapControl(occupant, partner)) {
            booth->flags &= ~kWheelOccupied;
            booth->lastCharacter = partner;
            booth->occupant = nullptr;
            Customiser_CheckForChanges(booth->customiser);
        }
    }
}
