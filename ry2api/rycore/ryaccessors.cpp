/*
 * Small routines over state shared with the rest of the engine: input buttons and pad mappings,
 * level effect strengths, a scratch word pool, resource handles and the loose words in RyWords.
 * Most store or return a value directly; the others keep a rule, such as pressed and released bits
 * matching the last change of buttons, or a resource being marked for freeing when its count
 * reaches zero. No function here takes a lock. Resource ages are measured against
 * RySystem.frameCounter, so they depend on that counter advancing.
 */
#include "ry2api/rycore/ryaccessors.h"

#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <cstring>

RyInputButtonState RyInputButtons;

namespace {

float gLevelEffect[2];
uint32_t gScratchWords[RY_SCRATCH_WORDS];
int32_t gScratchRemaining = RY_SCRATCH_WORDS;

// Maps a-z to A-Z, and bytes 0xE0-0xFF to 0xC0-0xDF, where single-byte Latin character sets keep
// the matching capitals. Unsigned input matters: as a signed char, the upper range would be
// negative and fail the test.
unsigned char Fold(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || c >= 0xE0)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Stops at the end of text, so a find string longer than the remaining text does not match. An
// empty find matches everywhere.
bool MatchesAt(const char* text, const char* find)
{
    for (; *find; ++text, ++find)
        if (!*text || Fold(static_cast<unsigned char>(*text)) != Fold(static_cast<unsigned char>(*find)))
            return false;
    return true;
}

} // namespace

void RyLevelEffectSetA(float strength)
{
    gLevelEffect[0] = strength < 0.0f ? 0.0f : strength;
}

void RyLevelEffectSetB(float strength)
{
    gLevelEffect[1] = strength < 0.0f ? 0.0f : strength;
}

float RyLevelEffectGetA()
{
    return gLevelEffect[0];
}

float RyLevelEffectGetB()
{
    return gLevelEffect[1];
}

// Both edges are taken against the previous mask, so buttons must be stored last. Going from
// binary 0011 to 0110 gives pressed 0100 and released 0001. A second call with the same mask
// clears both.
void RyInputSetButtons(uint32_t mask)
{
    RyInputButtons.pressed = mask & ~RyInputButtons.buttons;
    RyInputButtons.released = RyInputButtons.buttons & ~mask;
    RyInputButtons.buttons = mask;
}

// Hands out words from the end of the pool downwards. A request that does not fit leaves the
// remaining count negative, so later requests, even smaller ones, also return null until
// RyScratchWordsReset.
uint32_t* RyScratchAllocWords(int32_t words)
{
    if (words < 0 || gScratchRemaining < 0)
        return nullptr;
    gScratchRemaining -= words;
    if (gScratchRemaining < 0)
        return nullptr;
    return gScratchWords + gScratchRemaining;
}

void RyScratchWordsReset()
{
    gScratchRemaining = RY_SCRATCH_WORDS;
}

// Keeps index as the number of thresholds already reached and value as the entry of the last one.
// With thresholds {1, 2, 3}, index 0 and time 2.5, index becomes 2 and value values[1]; a later
// call with time 1.5 steps back to 1 and values[0]. Returns 1 only when the index moved.
int RyThresholdTableStep(const RyThresholdTable* table, uint8_t* index, uint8_t* value, float time)
{
    if (!table || !index || !value || !table->thresholds || !table->values)
        return 0;
    const uint8_t start = *index;
    uint8_t i = start;
    while (i < table->count && time >= table->thresholds[i]) {
        *value = table->values[i];
        ++i;
    }
    if (i == start) {
        // Runs only when no forward step was made. The test against count keeps an index beyond
        // the table from reading past the thresholds, and at index 0 the value stays at the first
        // entry.
        while (i > 0 && i <= table->count && table->thresholds[i - 1] > time) {
            --i;
            *value = table->values[i > 0 ? i - 1 : 0];
        }
    }
    *index = i;
    return i != start;
}

// Rotates the hash left by one bit before mixing, so the order of the values affects the result.
uint32_t RyHashCombine(uint32_t hash, uint32_t value)
{
    return value ^ 0x12345678u ^ (hash << 1 | hash >> 31);
}

// Copies source while replacing matches of find, ignoring case. The destination is emptied before
// source is read, so the two must be separate buffers, and the caller must provide room for the
// grown text and its terminator. Inserted text is not searched again.
void RyStrIReplace(char* destination, const char* source, const char* find, const char* replacement)
{
    if (!destination)
        return;
    *destination = 0;
    if (!source)
        return;
    const size_t findLength = find ? std::strlen(find) : 0;
    const size_t replacementLength = replacement ? std::strlen(replacement) : 0;
    char* out = destination;
    while (*source) {
        // The length test comes first because an empty find would match without advancing source,
        // and the loop would not end.
        if (findLength && MatchesAt(source, find)) {
            std::memcpy(out, replacement, replacementLength);
            out += replacementLength;
            source += findLength;
        } else {
            *out++ = *source++;
        }
    }
    *out = 0;
}

void RyInputSetMode(uint8_t mode)
{
    if (!RyPadContext)
        return;
    // Only a real change of mode restarts the counter, so setting the same mode each frame does
    // not hold it at 6.
    if (RyPadContext->menuMode != mode)
        RyPadContext->settleCounter = 6;
    RyPadContext->menuMode = mode;
}

// A nonzero direction copies the slot's mapping to the port and records the slot as owner; zero
// copies the port's mapping back to the slot and leaves the owner alone.
void RyInputCopyMapping(int32_t slot, int32_t direction, int32_t index)
{
    if (!RyPadContext || slot < 0 || slot >= RY_PAD_SLOTS || index < 0 || index >= RY_PAD_PORT_COUNT)
        return;
    RyPadInputContext& c = *RyPadContext;
    if (direction) {
        c.portMappings[index] = c.devices[slot].mapping;
        c.portMappingOwners[index] = slot;
    } else {
        c.devices[slot].mapping = c.portMappings[index];
    }
}

uint32_t RyResResetFrame = 0;

void RyResRelease(RyResource** handle)
{
    // With no references left to drop, the call returns early and the caller's handle stays set.
    if (!handle || !*handle || (*handle)->count <= 0)
        return;
    if (--(*handle)->count == 0)
        (*handle)->state = RY_RES_TO_FREE;
    *handle = nullptr;
}

// Marks the resource for freeing whatever count remains, and returns 1 even when there was nothing
// to release.
int RyResReleaseAlways(RyResource** handle)
{
    if (handle && *handle) {
        --(*handle)->count;
        (*handle)->state = RY_RES_TO_FREE;
        *handle = nullptr;
    }
    return 1;
}

uintptr_t RyResTouch(RyResource** handle)
{
    if (!handle || !*handle)
        return 0;
    (*handle)->frameStamp = RySystem.frameCounter;
    return (*handle)->data;
}

int RyResRecentlyUsed(const RyResource* resource)
{
    if (!resource)
        return 0;
    // A resource stamped in frame 100 counts as recent in frames 100 to 102; at 103 the difference
    // is 3. Stamps from the reset frame or before it do not count.
    return resource->frameStamp > RyResResetFrame && RySystem.frameCounter - resource->frameStamp < 3 ? 1 : 0;
}

void RyVec4RowsScale(float rows[4][4], const float v[4])
{
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            rows[r][i] *= v[i];
}

void RyVec4RowsAdd(float rows[4][4], const float v[4])
{
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 4; ++i)
            rows[r][i] += v[i];
}

// count is in units of 16 bytes, and is widened before the multiplication so a large count does
// not wrap at 32 bits where size_t is 64 bits.
void RyMemSet16(void* destination, uint8_t byte, uint32_t count)
{
    if (destination)
        std::memset(destination, byte, size_t(count) * 16);
}

void RySetObjectFlag(uint32_t* flagWord, int flag)
{
    if (!flagWord)
        return;
    if (flag)
        *flagWord |= 1u;
    else
        *flagWord = 0;
}

float RyGetFrameTime()
{
    return RySystem.frameTime;
}

void RyEmptyStub() {}

// Puts the words at their defaults and clears set, which tells a reset record from one filled by
// RyModeRecordSet.
void RyModeRecordReset(RyModeRecord* record)
{
    const intptr_t reset[6] = {-1, -1, 0, 0, -1, -1};
    std::memcpy(record->words, reset, sizeof reset);
    record->set = 0;
}

void RyModeRecordSet(RyModeRecord* record, const intptr_t words[6])
{
    std::memcpy(record->words, words, sizeof record->words);
    record->set = 1;
}

RyAccessorWords RyWords = {};

void RySetFlagWord(uint8_t value) { RyWords.flagWord = value; }
void RySetShortWord(int16_t value) { RyWords.shortWord = value; }
void RySetWord(int32_t value) { RyWords.word = value; }
void RySetWordB(int32_t value) { RyWords.worldValue = value; }
void RySetWordC(int32_t value) { RyWords.wordC = value; }
void RySetFloatA(float value) { RyWords.floatA = value; }
float RyGetFloatA() { return RyWords.floatA; }

int32_t RySetLoadingWord(int32_t value)
{
    RyWords.loading = value;
    return value;
}

// There is a single backup, so a second save before the restore replaces the first.
void RySaveByte() { RyWords.savedByteBackup = RyWords.savedByte; }
void RyRestoreByte() { RyWords.savedByte = RyWords.savedByteBackup; }

// Returns the old value so the caller can put it back later.
int32_t RySwapWordA(int32_t value)
{
    const int32_t previous = RyWords.swapA;
    RyWords.swapA = value;
    return previous;
}

int32_t RySwapWordB(int32_t value)
{
    const int32_t previous = RyWords.swapB;
    RyWords.swapB = value;
    return previous;
}

void RySetFrameFlag() { RyWords.frameFlag = 1; }
void RySetFrameWord(int32_t value) { RyWords.frameWord = value; }
void RySetFrameByte(uint8_t value) { RyWords.frameByte = value; }
uint8_t RyGetFrameByte() { return RyWords.frameReadByte; }

void RyRenderSetListWord(int32_t value)
{
    RyWords.renderListWord = value;
    RyWords.renderListByte = 0;
}

int RyRenderMarkDirty()
{
    std::memset(RyWords.renderDirty, 0xFF, sizeof RyWords.renderDirty);
    return 1;
}

void RyAnimSetCallback(void (*callback)()) { RyWords.animCallback = callback; }

void RyAnimSetSampleParams(int32_t a, int32_t b, int32_t c)
{
    RyWords.animSampleParams[0] = a;
    RyWords.animSampleParams[1] = b;
    RyWords.animSampleParams[2] = c;
}

uint8_t RyAnimSetFlagByte(uint8_t value)
{
    const uint8_t previous = RyWords.animFlagByte;
    RyWords.animFlagByte = value;
    return previous;
}

void RyAnimSetWord(int32_t value) { RyWords.animWord = value; }
void RyQFntSetWord(int32_t value) { RyWords.qfntWord = value; }
