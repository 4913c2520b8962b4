/*
 * Turns a language's credits text into lines placed along a roll, then plays them and leads into
 * the next level. Credits_Load opens the file and Credits_Read stores the placed lines in
 * gCredits, taking sizes and colours from gCreditStyles. Each frame Credits_Update moves the
 * timers, the fade and the phase, and Credits_Draw shows what they say: phase 0 is the roll,
 * phases 1 to 3 bring in, hold and take out the completion percentage. While a cutscene plays,
 * only the title card's timer may run.
 */
#include "game/front-end/Credits.h"

#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LangText.h"
#include "game/front-end/LeavePage.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/sound/AudioOptions.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameMusic.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/basics/PermBuffer.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CreditsState gCredits;

namespace {

// A row's index is the line kind: FindStyle returns it and Placement::Add switches on it, so the
// rows must stay in the order of the kCredit constants.
constexpr CreditStyle kStyleStart[kCreditStyles] = {
    {"heading", 0.4f, 1.65f, {255, 255, 255, 128}, {255, 255, 255, 128}, 0},
    {"company", 0.6f, 1.65f, {255, 255, 255, 128}, {255, 255, 255, 128}, 1},
    {"title", 0.45f, 0.825f, {255, 255, 255, 128}, {255, 255, 255, 128}, 2},
    {"name", 0.45f, 0.825f, {255, 255, 255, 128}, {255, 255, 255, 128}, 3},
    {"credit", 0.45f, 1.65f, {255, 255, 255, 128}, {255, 255, 255, 128}, 4},
    {"thanks", 0.3f, 0.5f, {255, 255, 255, 128}, {255, 255, 255, 128}, 5},
};

// How far the roll travels while one line is on show. It is also added to the end of the roll, so
// that the last line has room to cross the screen.
constexpr float kRollTail = 2.2f;
// Slightly longer than the one second a fade takes, so the fade has reached zero before the phase
// or level changes.
constexpr float kExitTime = 1.1f;

} // namespace

// The name text of the level's chapter (its area index, a signed byte) for
// chapters 0 to 5, else the level record's own name text.
const char* Credits_ChapterTitle()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    if (!level)
        return nullptr;
    // The signed cast turns a stored 255 into -1, which fails the range test below and falls
    // through to the level's own name.
    const int32_t chapter = static_cast<int8_t>(level->areaIndex);
    if (chapter >= 0 && chapter <= 5 && gAreas && chapter < gAreaCount && gAreas[chapter].nameText)
        return gAreas[chapter].nameText;
    return level->nameText ? level->nameText : level->name;
}

// The menu level's pressed buttons against the skip mask (start or cross).
int32_t Credits_SkipPressed(const MenuState* state)
{
    return state && (uint32_t(state->outputs[4]) & gPadMasks[12]) ? 1 : 0;
}

void Credits_StopMusic()
{
    // Credits_Update calls this once, early in phase 1, when the volume has already been set to
    // zero.
    GameMusic_Reset();
    SoundObjects_DestroyAll();
    if (gSoundSystem)
        RyMusicStop(&gSoundSystem->music, 0);
}

// The pending level when one is set (then cleared), else the hub level.
void Credits_RequestNextLevel()
{
    // Asked every frame: once a change is under way a repeat would turn it to the hub.
    if (gLevelChangePending && gCurrentLevelIndex >= 0)
        return;
    // The pending level is taken and cleared together, so it can be used for one request only.
    LevelRecord* next = gPendingLevel;
    gPendingLevel = nullptr;
    if (!next) {
        const int32_t hub = HubLevel_Default();
        next = gLevels && hub >= 0 && hub < gLevelCount ? &gLevels[hub] : nullptr;
    }
    // With neither a pending level nor a valid hub nothing is requested, and phase 3 asks again on
    // the next frame.
    if (next)
        Level_RequestChange(next, -1, -1);
}

namespace {


void PrintBox(const char* text, float x, float y, float scale, uint32_t flags, const uint8_t* rgb, float width,
              uint8_t alpha)
{
    if (text)
        GUIText_PrintBox(text, x, y, 1.0f, scale, scale, scale, flags, rgb[0], rgb[1], rgb[2], width, 1, nullptr,
                         false, alpha, false);
}
// Each BeginFont needs its EndFont after the printing, or later text would be drawn with the
// secondary font still begun.
int32_t BeginFont() { return GameText_BeginSecondaryFont(gCurrentWorld); }
void EndFont() { GameText_EndSecondaryFont(gCurrentWorld); }
float Cover() { return ScreenFade_GetLevel(&gScreenFadeTable); }

uint8_t ColourByte(float v, float scale)
{
    // Clamps to the range 0 to scale and drops the fraction: 0.5 with scale 255 gives 127. The
    // negated test below also sends a NaN to 0.
    if (v > 1.0f)
        return static_cast<uint8_t>(scale);
    if (!(v >= 0.0f))
        return 0;
    return static_cast<uint8_t>(v * scale);
}

struct Filter {
    const char* word;
    int32_t language; // -1 skip the line, -2 always pass
};
// Words that may stand before a line's real keyword. The non-negative numbers are compared with
// gGameLanguage.
constexpr Filter kFilters[] = {
    {"360_only", -1},     {"ps2_only", -1},     {"ps3_only", -1},    {"psp_only", -1},     {"wii_only", -1},
    {"pc_only", -2},      {"bink", -2},         {"english_only", 2}, {"american_only", 3}, {"german_only", 4},
    {"french_only", 5},   {"spanish_only", 6},  {"italian_only", 7}, {"danish_only", 10},
};

const Filter* FindFilter(const char* word)
{
    for (const Filter& f : kFilters)
        if (RyStrICmp(word, f.word) == 0)
            return &f;
    return nullptr;
}

int32_t FindStyle(const char* word)
{
    for (int32_t k = 0; k < kCreditStyles; ++k)
        if (RyStrICmp(word, gCreditStyles[k].keyword) == 0)
            return k;
    return -1;
}

// The running placement of one load.
struct Placement {
    // Distance along the roll at which the next line goes; column counts the thanks texts already
    // set in the current row.
    float position = 0.0f;
    int32_t column = 0;
    // Next free byte for text copies, with end as the limit of the region.
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;

    float Step(int32_t kind) const
    {
        // A company line is worth 0.2 and other kinds scale with their size, so a style half as
        // large steps 0.1. A company size of zero gives no step instead of a division by zero.
        const float company = gCreditStyles[kCreditCompany].size;
        return company != 0.0f ? 0.2f * gCreditStyles[kind].size / company : 0.0f;
    }
    const CreditLine* Previous() const
    {
        return gCredits.lineCount > 0 ? &gCredits.lines[gCredits.lineCount - 1] : nullptr;
    }
    // The text's copy in the region; false when it does not fit.
    bool CopyText(const char* text, const char** out)
    {
        *out = nullptr;
        // The parser gives an empty quoted text as one blank.
        if (!text[0] || std::strcmp(text, " ") == 0)
            return true;
        // The count includes the terminating zero, which has to fit as well.
        const size_t n = std::strlen(text) + 1;
        if (!cursor || static_cast<size_t>(end - cursor) < n)
            return false;
        std::memcpy(cursor, text, n);
        *out = reinterpret_cast<const char*>(cursor);
        cursor += n;
        return true;
    }

    void Add(int32_t kind, const char* text)
    {
        // Once the array is full further lines are dropped before they can move the position.
        if (gCredits.lineCount >= kCreditLineCapacity)
            return;
        const CreditLine* prev = Previous();
        bool thanksRow = false;
        // Thanks texts run three to a row and do not advance the position themselves, so the row
        // is closed here by whatever follows it. Of four in a row, the first three take columns 0,
        // 1 and 2 at one height; the fourth finds column at 3, steps down and starts again at
        // column 0.
        if (prev && prev->kind == kCreditThanks) {
            if (column <= 2 && kind == kCreditThanks) {
                thanksRow = true;
            } else {
                position += Step(kCreditThanks);
                column = 0;
            }
        }
        CreditLine line{};
        if (!CopyText(text, &line.text))
            return;
        line.alignment = 1;
        float advance = 0.0f;
        switch (kind) {
        case kCreditHeading:
            // A heading leaves a gap above itself, except right after a company line, which has
            // already advanced by 0.2.
            if (!prev || prev->kind != kCreditCompany)
                position += Step(kCreditHeading);
            advance = Step(kCreditHeading);
            break;
        case kCreditCompany:
            // The extra gap is left out at the start of the roll and next to a heading or another
            // company line.
            if (prev && prev->kind != kCreditHeading && prev->kind != kCreditCompany)
                position += 0.2f;
            line.flags = kCreditLineCompany;
            advance = 0.2f;
            break;
        case kCreditTitle:
            // A title leaves advance at zero, so a name that follows lands at the same height, the
            // two set just either side of the centre.
            line.x = -0.015f;
            line.alignment = 9;
            break;
        case kCreditName:
            line.x = 0.015f;
            line.alignment = 3;
            advance = Step(kCreditName);
            break;
        case kCreditCredit:
            advance = Step(kCreditCredit);
            break;
        default:
            (void)thanksRow;
            line.x = column == 0 ? -0.6f : (column == 1 ? 0.0f : 0.6f);
            ++column;
            break;
        }
        // The height is taken after the gap above and before the advance below, which counts for
        // the next line only.
        line.y = position;
        position += advance;
        const CreditStyle& style = gCreditStyles[kind];
        // Size and colour are copied into the line, so a later colour or scale entry in the file
        // changes only the lines after it.
        line.size = style.size;
        line.red = style.colour[0];
        line.green = style.colour[1];
        line.blue = style.colour[2];
        line.alpha = style.colour[3];
        line.kind = static_cast<uint8_t>(kind);
        gCredits.lines[gCredits.lineCount++] = line;
    }
};

void ReadStyleLine(RyParser* p, int32_t kind, Placement* place)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    // The word after the style keyword decides the entry: "colour" and "scale" change the style,
    // and anything else is the text to place.
    CreditStyle& style = gCreditStyles[kind];
    if (RyStrICmp(word, "colour") == 0) {
        // With fewer than four numbers the remaining channels keep their values. Alpha is scaled
        // to 128, the colours to 255.
        for (int32_t i = 0; i < 4; ++i) {
            char number[64];
            if (!RyParReadWord(p, number, sizeof number))
                break;
            style.colour[i] = ColourByte(RyStrToFloat(number), i == 3 ? 128.0f : 255.0f);
        }
    } else if (RyStrICmp(word, "scale") == 0) {
        char number[64];
        if (RyParReadWord(p, number, sizeof number))
            style.size = std::fabs(RyStrToFloat(number));
    } else {
        place->Add(kind, word);
    }
}

} // namespace

float Credits_MusicSetting()
{
    // Without saved options the music plays at full volume.
    if (!gSaveData.options)
        return 1.0f;
    const auto* audio = reinterpret_cast<const AudioOptions*>(gSaveData.options + kAudioOptionsOffset);
    // Settings count in tenths and are capped at 10: master 5 and music 8 give 0.5 * 0.8 = 0.4.
    auto tenths = [](uint8_t v) { return std::fmin(static_cast<float>(v), 10.0f) / 10.0f; };
    return tenths(audio->master) * tenths(audio->music);
}

bool Credits_CurrentLevelIsStatus()
{
    // The first test keeps a null status level from matching a world whose level is null too.
    return gStatusLevel && gCurrentWorld && gCurrentWorld->level == gStatusLevel;
}

// The working copy, which entries in the credits file change during a load.
CreditStyle gCreditStyles[kCreditStyles] = {
    kStyleStart[0], kStyleStart[1], kStyleStart[2], kStyleStart[3], kStyleStart[4], kStyleStart[5],
};

void CreditStyles_Reset()
{
    // Restores the sizes too. Credits_Read puts back only colours and kinds, so a size set by a
    // file lasts until this runs.
    for (int32_t k = 0; k < kCreditStyles; ++k)
        gCreditStyles[k] = kStyleStart[k];
}

void Credits_MakeFilePath(char* buffer, int32_t size, int32_t language)
{
    if (!buffer || size < 1)
        return;
    buffer[0] = 0;
    std::snprintf(buffer, static_cast<size_t>(size), "stuff\\text\\%s_credits.txt", Language_GetFileStem(language));
}

int32_t Credits_Read(RyParser* p, uint8_t** cursor, uint8_t* end)
{
    // The state is emptied before any check, so an early return leaves an empty roll and no
    // pointers from the last load. The result is 0 only when there is no region or no room for the
    // line array.
    gCredits.rollLength = 0.0f;
    gCredits.duration = kCreditDefaultDuration;
    for (int32_t k = 0; k < kCreditStyles; ++k) {
        std::memcpy(gCreditStyles[k].colour, gCreditStyles[k].defaultColour, 4);
        gCreditStyles[k].kind = static_cast<uint8_t>(k);
    }
    gCredits.lineCount = 0;
    gCredits.lines = nullptr;
    if (!cursor || !*cursor || !end)
        return 0;
    uint8_t* const* endRef = &end;
    // The array is taken at full capacity first; the texts are then packed behind it from wherever
    // the cursor stands.
    void* block = Game_BumpAlloc(cursor, endRef, sizeof(CreditLine) * kCreditLineCapacity);
    if (!block)
        return 0;
    std::memset(block, 0, sizeof(CreditLine) * kCreditLineCapacity);
    gCredits.lines = static_cast<CreditLine*>(block);
    if (!p)
        return 1;

    Placement place;
    place.cursor = *cursor;
    place.end = end;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p) > 0) {
        if (RyParReadWord(p, word, sizeof word)) {
            bool skip = false;
            if (const Filter* f = FindFilter(word)) {
                // A passing filter is replaced by the word after it: "german_only heading ..."
                // goes on as "heading" in language 4 and is dropped in the others. A filter with
                // nothing after it is dropped too.
                skip = f->language == -1 ||
                       (f->language >= 0 && gGameLanguage != static_cast<uint32_t>(f->language)) ||
                       !RyParReadWord(p, word, sizeof word);
            }
            if (!skip) {
                if (RyStrICmp(word, "duration") == 0) {
                    char number[64];
                    if (RyParReadWord(p, number, sizeof number)) {
                        const float v = RyStrToFloat(number);
                        // The first positive duration that differs from the default wins, and
                        // later ones are ignored.
                        if (gCredits.duration == kCreditDefaultDuration && v > 0.0f)
                            gCredits.duration = v;
                    }
                } else if (const int32_t kind = FindStyle(word); kind >= 0) {
                    ReadStyleLine(p, kind, &place);
                }
            }
        }
        // Refreshed after each line read, so it ends as the final position plus the tail.
        gCredits.rollLength = place.position + kRollTail;
    }
    *cursor = place.cursor;
    return 1;
}

void Credits_Load(WorldInfo*, uint8_t** cursor, uint8_t* end)
{
    char path[128];
    Credits_MakeFilePath(path, sizeof path, static_cast<int32_t>(gGameLanguage));
    RyParser* p = RyParOpenFile(path);
    // A language without its own file falls back to language 2, the number "english_only" stands
    // for in the filter table.
    if (!p) {
        Credits_MakeFilePath(path, sizeof path, 2);
        p = RyParOpenFile(path);
    }
    if (!p) {
        // Leaves the same empty roll that Credits_Read starts from, since that function is not
        // reached here.
        gCredits.lineCount = 0;
        gCredits.lines = nullptr;
        gCredits.duration = kCreditDefaultDuration;
        gCredits.rollLength = 0.0f;
        return;
    }
    Credits_Read(p, cursor, end);
    RyParCloseFile(p);
}

float Credits_RollPosition()
{
    // Maps time to distance: 30 seconds into a duration of 60 with a roll length of 10 gives 5.
    return gCredits.duration > 0.0f ? gCredits.elapsed / gCredits.duration * gCredits.rollLength : 0.0f;
}

void Credits_CompletionText(char* out, int32_t size)
{
    // The save record's completion counter (0 without one) against the game's total.
    const int32_t total = static_cast<int32_t>(gCompletion.maximum);
    const int32_t counter = gSaveData.block.data ? Completion_Points() : 0;
    // For example 50 points of 200 print as "25.0%"; a total of zero prints "0.0%".
    const float percent = total > 0 ? static_cast<float>(counter) * 100.0f / static_cast<float>(total) : 0.0f;
    std::snprintf(out, static_cast<size_t>(size), "%.1f%%", percent);
}

void Credits_Draw()
{
    if (gCredits.phase == 0) {
        const float roll = Credits_RollPosition();
        for (int32_t i = 0; gCredits.lines && i < gCredits.lineCount; ++i) {
            const CreditLine& line = gCredits.lines[i];
            if (!line.text)
                break;
            // A line at 1.0 shows while the roll is between 1.0 and 3.2; over that stretch y goes
            // from -1.0 to 1.2.
            if (roll < line.y || roll > line.y + kRollTail)
                continue;
            const float y = -1.0f - (line.y - roll);
            const uint8_t alpha = static_cast<uint8_t>(static_cast<float>(line.alpha) * gCredits.fade);
            const float width = gCreditStyles[line.kind < kCreditStyles ? line.kind : 0].boxWidth;
            if (line.flags & kCreditLineCompany) {
                // Company lines ignore their style's colour and are printed white in the secondary
                // font, at three quarters of their size.
                static const uint8_t kWhite[3] = {255, 255, 255};
                BeginFont();
                PrintBox(line.text, line.x, y, 0.75f * line.size, line.alignment, kWhite, width, alpha);
                EndFont();
            } else {
                const uint8_t rgb[3] = {line.red, line.green, line.blue};
                PrintBox(line.text, line.x, y, line.size, line.alignment, rgb, width, alpha);
            }
        }
        return;
    }
    char text[32];
    Credits_CompletionText(text, sizeof text);
    const float f = gCredits.fade;
    // The text slides with the fade: from 0.1 to 0 in phase 1, still in phase 2, and on to -0.1 as
    // the fade falls in phase 3.
    const float x = gCredits.phase == 1 ? 0.1f - 0.1f * f : (gCredits.phase == 2 ? 0.0f : -0.1f * (1.0f - f));
    // A full fade gives 128 * 0.75 = 96, which is also the cap; a fade of 0.5 gives 48.
    int32_t alpha = static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(f * 128.0f)) * 0.75f);
    if (alpha > 96)
        alpha = 96;
    static const uint8_t kOrange[3] = {255, 191, 0};
    BeginFont();
    PrintBox(text, x, 0.0f, 0.875f, 0, kOrange, 1.7f, static_cast<uint8_t>(alpha < 0 ? 0 : alpha));
    EndFont();
}

void Credits_Reset()
{
    // The loaded lines, duration and roll length are left alone, so this restarts the playback
    // without a new load.
    gCredits.fade = 1.0f;
    gCredits.titleCardTimer = 0.0f;
    gCredits.elapsed = 0.0f;
    gCredits.exitTimer = 0.0f;
    gCredits.phase = 0;
    gCredits.titleCardSounds = 0;
    // No reset of the status counters is given: they stay as they are.
}

void Credits_DrawTitleCard(WorldInfo*)
{
    const float t = gCredits.titleCardTimer;
    const char* chapter = Credits_ChapterTitle();
    const struct {
        const char* text;
        float scale;
        bool secondary;
        float start, peak, volume;
    } lines[3] = {
        {gKuboapiText.GetText(133), 0.45f, true, 0.5f, 255.0f, 0.4f},
        {gKuboapiText.GetText(134), 0.5f, false, 2.0f, 90.0f, 0.15f},
        {chapter ? chapter : "Testers of the Big Game", 0.24f, true, 3.0f, 255.0f, 0.35f},
    };
    static const uint8_t kWhite[3] = {255, 255, 255};
    for (int32_t i = 0; i < 3; ++i) {
        // Each line fades in over the second after its start: at 2.5 seconds the second line has
        // factor 0.5 and alpha 45.
        float factor = t - lines[i].start;
        factor = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
        // The counter is the index of the next line to sound, so each plays once and in order. If
        // a long frame passes several starts, the same loop catches up on all of them.
        if (factor > 0.001f && gCredits.titleCardSounds == i) {
            GameSfx_PlayVolume(274, nullptr, lines[i].volume);
            ++gCredits.titleCardSounds;
        }
        const float* at = gCredits.titleCardPositions[i];
        if (lines[i].secondary)
            BeginFont();
        PrintBox(lines[i].text ? lines[i].text : "", at[0], at[1], lines[i].scale, 0, kWhite, 1.7f,
                 static_cast<uint8_t>(lines[i].peak * factor));
        if (lines[i].secondary)
            EndFont();
    }
}

void Credits_Update(MenuState* state)
{
    const float dt = Game_FrameTime;
    CreditsState& c = gCredits;
    // The title card runs while the level's cutscene plays.
    if (gCutscenePlaying != 0) {
        // Time stands still while the screen fade covers the picture, here and in the roll below.
        if (Cover() == 0.0f)
            c.titleCardTimer += dt;
        return;
    }
    const float setting = Credits_MusicSetting();
    auto setVolume = [](float v) { GameMusic_SetVolume(v); };
    if (c.phase == 0) {
        if (Cover() == 0.0f)
            c.elapsed += dt;
        // Zero means the roll is still running; any positive value means it is fading out. The
        // lines keep moving during the fade because elapsed still grows.
        if (c.exitTimer > 0.0f) {
            c.exitTimer += dt;
            if (c.exitTimer >= kExitTime) {
                c.phase = 1;
                c.fade = 0.0f;
                c.elapsed = 0.0f;
            } else {
                c.fade = c.fade - dt > 0.0f ? c.fade - dt : 0.0f;
            }
        } else if (Credits_SkipPressed(state) || c.elapsed >= c.duration) {
            // A tiny start value marks the exit as begun, whether by the skip buttons or by the
            // end of the duration.
            c.exitTimer = 0.001f;
        }
        setVolume(setting * c.fade);
        return;
    }
    setVolume(0.0f);
    // Comparing the time before and after the step makes the stop below fire once: 0.08 to 0.11
    // crosses the mark, and the next frame starts beyond it.
    const float before = c.elapsed;
    c.elapsed += dt;
    switch (c.phase) {
    case 1:
        if (before < 0.1f && c.elapsed >= 0.1f)
            Credits_StopMusic();
        if (c.elapsed >= 1.0f) {
            // The time is not reset here, so the 3.0 tested in phase 2 counts from the start of
            // phase 1 and the text holds for about two seconds.
            c.phase = 2;
            c.fade = 1.0f;
            GameSfx_PlayVolume(64, nullptr, 1.0f);
        } else {
            c.fade = Angle_SinQuarter(c.elapsed);
        }
        break;
    case 2:
        c.fade = 1.0f;
        // An active system menu holds the text in place until it closes.
        if (c.elapsed >= 3.0f && !SystemMenu_Active()) {
            c.phase = 3;
            c.elapsed = 0.0f;
        }
        break;
    default:
        // Runs again each frame until the level changes, which is why Credits_RequestNextLevel
        // ignores repeats.
        if (c.elapsed >= kExitTime)
            Credits_RequestNextLevel();
        c.fade = c.elapsed > 1.0f ? 0.0f : Angle_SinQuarter(1.0f - c.elapsed);
        break;
    }
}

void Credits_GetState(float* duration, int32_t* phase, float* fade)
{
    // A caller may pass null for values it does not want.
    if (duration)
        *duration = gCredits.duration;
    if (phase)
        *phase = gCredits.phase;
    if (fade)
        *fade = gCredits.fade;
}
