/*
 * Runs the naming keyboard for one player slot at a time, with its state held in the
 * BuilderEditor's per-player arrays. Builder_OpenKeyboard fills the field with blanks up to its
 * length and notes the row it was opened for. Builder_KeyboardPage then runs per frame: cancel
 * first, then finish, then cursor and spin from the held directions. Finishing trims the field in
 * place, and the noted row decides whether the text becomes the level's name or is only judged as
 * a code.
 */
#include "game/builder/BuilderKeyboard.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
// The end mark is left out, which makes 37 characters, so the spin's modulo cannot land on it.
constexpr int32_t kAlphabetSize = sizeof kAlphabet - 1;
constexpr int32_t kKeys = 40;
constexpr float kRepeatFirst = 0.5f;
constexpr float kRepeatNext = 0.1f;

// The 40 keys as a page layout: one list column.
const uint8_t* KeyLayout()
{
    // Static because menuLayout keeps the pointer after the call. All players share it, and each
    // call writes the same values again.
    static uint8_t layout[3 * kKeys];
    for (int32_t i = 0; i < kKeys; ++i) {
        layout[3 * i] = kBuilderKeyboardRows[i];
        layout[3 * i + 1] = 255;
        layout[3 * i + 2] = 1;
    }
    return layout;
}

bool AllBlank(const char* field, int32_t length)
{
    // An end mark stops the scan too, so an empty or just trimmed field counts as blank.
    for (int32_t i = 0; i < length && field[i]; ++i)
        if (field[i] != ' ')
            return false;
    return true;
}

// Leading and trailing blanks dropped; the text moves to the field's start.
int32_t Trim(char* field, int32_t length)
{
    int32_t end = static_cast<int32_t>(strnlen(field, static_cast<size_t>(length)));
    while (end > 0 && field[end - 1] == ' ')
        --end;
    int32_t start = 0;
    while (start < end && field[start] == ' ')
        ++start;
    const int32_t n = end - start;
    // The ranges may overlap, hence memmove. "  AB C  " has end 6 and start 2, so four characters
    // move to the front.
    std::memmove(field, field + start, static_cast<size_t>(n));
    // With a full field n equals length, so the buffer needs one byte more than the length. Bytes
    // behind the end mark keep their old contents.
    field[n] = 0;
    return n;
}

// One pulse per direction held: when it goes down, after 0.5 s, then every 0.1 s.
uint32_t Pulses(BuilderEditor* b, int32_t p, uint32_t held, float dt)
{
    static constexpr uint32_t kBits[4] = {kBuilderHeldLeft, kBuilderHeldRight, kBuilderHeldForward, kBuilderHeldBack};
    uint32_t out = 0;
    for (int32_t d = 0; d < 4; ++d) {
        float& t = b->pageRepeat[p][d];
        if (!(held & kBits[d])) {
            // A negative timer means the direction is up, so the next press pulses at once.
            t = -1.0f;
            continue;
        }
        if (t < 0.0f) {
            t = kRepeatFirst;
            out |= kBits[d];
            continue;
        }
        t -= dt;
        if (t <= 0.0f) {
            // Adding instead of setting keeps the overshoot: -0.01 becomes 0.09, and the pulses
            // hold their average rate.
            t += kRepeatNext;
            out |= kBits[d];
        }
    }
    return out;
}

void Moved(CharacterInstance* c)
{
    Builder_Sound(68);
    Builder_Rumble(c, 1);
}

} // namespace

char Builder_SpinKey(char key, int32_t step)
{
    // strchr would find the alphabet's own end mark for a zero key and give index 37, so zero is
    // sorted out first and counts as "A".
    const char* at = key ? std::strchr(kAlphabet, key) : nullptr;
    const int32_t i = at ? static_cast<int32_t>(at - kAlphabet) : 0;
    // A step back adds 36 instead of subtracting 1, which keeps the index from going negative: "A"
    // gives 36 % 37, the "9".
    return kAlphabet[(i + (step > 0 ? 1 : kAlphabetSize - 1)) % kAlphabetSize];
}

void Builder_OpenKeyboard(BuilderEditor* b, CharacterInstance* c, int32_t row, const BuilderLevelRecord* record)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    // The page reads this row again on finish to tell a name from a code.
    b->menuCommand[p] = static_cast<uint8_t>(row);
    b->returnState[p] = b->playerState[p];
    Builder_EnterPage(b, c, p, kBuilderStateKeyboard, nullptr);
    b->menuLayout[p] = KeyLayout();
    b->menuCount[p] = kKeys;
    std::memset(b->available[p], 1, sizeof b->available[p]);
    b->layoutShape[p][0] = 10;
    b->layoutShape[p][1] = 4;
    b->pageCursor[p] = 0;
    char* field = b->keyboardField[p];
    std::memset(field, 0, sizeof b->keyboardField[p]);
    int32_t cursor = 0;
    if (row == kBuilderNameRow) {
        b->keyboardLength[p] = 20;
        const char* name = record && record->levelName[0] ? record->levelName : Builder_Text("BUILDER_MYLEVEL", "MY LEVEL");
        std::strncpy(field, name, 20);
        // strncpy writes no end mark when the name has 20 or more characters.
        field[20] = 0;
        cursor = static_cast<int32_t>(std::strlen(field));
        if (cursor > 19)
            cursor = 19;
    } else {
        b->keyboardLength[p] = 6;
    }
    const int32_t length = b->keyboardLength[p];
    // Blanks after the text only: a full name keeps its last character under the cursor.
    for (int32_t i = static_cast<int32_t>(std::strlen(field)); i < length; ++i)
        field[i] = ' ';
    field[length] = 0;
    b->keyboardCursor[p] = static_cast<int8_t>(cursor);
    // A direction already held while the keyboard opens therefore pulses on the page's first
    // frame.
    for (float& t : b->pageRepeat[p])
        t = -1.0f;
    Builder_Rumble(c, 2);
    Builder_Sound(69);
}

void Builder_KeyboardPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_CANCEL");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_FINISH");
    char* field = b->keyboardField[p];
    // The cap keeps Trim's end mark at index 20 or below.
    const int32_t length = b->keyboardLength[p] > 20 ? 20 : b->keyboardLength[p];
    b->keyboardNoSelect[p] = length == 0 || AllBlank(field, length) ? 1 : 0;
    const int32_t cursorRow = b->pageCursor[p] >= 0 && b->pageCursor[p] < kKeys ? b->pageCursor[p] : 0;
    if (!b->tutorialActive)
        b->hintText[p] = gBuilderItemTable[kBuilderKeyboardRows[cursorRow]].hint;
    const uint32_t pressed = Builder_PadPressed(c);
    // Cancel is tested before finish, so it wins when both are pressed in one frame. The field is
    // dropped without touching the record.
    if (pressed & gBuilderButtonMasks[0]) {
        Builder_Sound(70);
        Builder_OpenOptionsMenu(b, c, 0, 70);
        return;
    }
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Rumble(c, 2);
        Builder_Refuse(c, false);
        // Trimming comes before the checks, so a refused entry stays shortened in the field as
        // well.
        const int32_t n = Trim(field, length);
        if (n == 0) {
            Builder_Sound(71);
            return;
        }
        if (b->menuCommand[p] == kBuilderNameRow) {
            Builder_Sound(69);
            BuilderLevelRecord* record = w ? w->builderRecord : nullptr;
            if (!record)
                record = Builder_LevelRecord(w);
            if (record) {
                // Clearing first removes the tail of a longer old name, since memcpy brings only
                // the n characters and no end mark.
                std::memset(record->levelName, 0, sizeof record->levelName);
                std::memcpy(record->levelName, field, static_cast<size_t>(n));
            }
            Builder_OpenOptionsMenu(b, c, 0, 70);
        } else {
            // A code has to fill the field: "AB" in a field of six gives sound 71, "ABC123" gives
            // 69. The page stays open either way.
            Builder_Sound(n == length ? 69 : 71);
        }
        return;
    }
    const uint32_t held = Builder_PadHeld(c);
    const uint32_t pulses = Pulses(b, p, held, gBuilderPageFrameTime);
    int8_t& cursor = b->keyboardCursor[p];
    if (cursor < 0 || cursor >= length)
        cursor = 0;
    // One action per frame: left goes before right, and both before spinning. At either end of the
    // field the cursor stops without wrapping or sounding.
    if (pulses & kBuilderHeldLeft) {
        if (cursor > 0) {
            --cursor;
            Moved(c);
        }
    } else if (pulses & kBuilderHeldRight) {
        if (cursor < length - 1) {
            ++cursor;
            Moved(c);
        }
    } else if (pulses & (kBuilderHeldForward | kBuilderHeldBack)) {
        field[cursor] = Builder_SpinKey(field[cursor], (pulses & kBuilderHeldForward) ? 1 : -1);
        Moved(c);
    }
}
