/*
 * Runs the status screen on one shared state, gStatusState, from begin to the next level request.
 * StatusScreen_Begin reads the player slots, lets the rules fill the results, builds the page
 * sequence and enters its first page. After that StatusHud_Update passes accept presses and frame
 * time to the current page's handlers, StatusHud_Draw draws the table's pages and the character
 * icons, and StatusScreen_Advance steps to the next page. A non-zero status mode replaces all page
 * work with a closing timer that ends in a request for the titles level. Rumble, text printing and
 * the flying studs are services around that loop.
 */
#include "game/hud/StatusScreenRun.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "game/basics/GameMaths.h"
#include "game/progress/ProgressCounters.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/hud/StatusPageSteps.h"
#include "game/hud/StatusRules.h"
#include "game/pickups/CrestIcons.h"
#include "game/app/NeighbourSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

StatusState gStatusState;

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kIconX = 0.775f;
constexpr float kIconBaseHeight = 1.255f, kIconLift = 0.51f;
constexpr float kAwardIconScale = 0.6f;
constexpr int32_t kPageLeave = 10, kPageSave = 11, kPageFade = 12, kPageGoldBrick = 19;
constexpr float kClosingFadeAt = 8.0f, kClosingFadeSeconds = 1.75f, kClosingReturnAt = 10.0f;

StatusNames gNames;

// Gives null for a player outside 0 and 1 or an empty slot, and the control pointer itself may be
// null, so callers test the result.
const GamePadState* PadOf(int32_t player)
{
    if (player < 0 || player >= 2 || !PlayerSlots[player])
        return nullptr;
    return PlayerSlots[player]->typeBlock.control;
}

// The envelope's level is the strength while its time runs; the on word only
// keeps a repeating or extended rumble going, so it must not gate a one-shot pulse.
void PadVibrate(int32_t player, int32_t level)
{
    const GamePadState* pad = PadOf(player);
    // The level goes out both as 0 to 255 and as a fraction of 1.
    if (pad && pad->engineRecord)
        gPadRumble(pad->engineRecord, 0.0f, level, 0, float(level) / 255.0f);
}

void ReturnToTitles() { Level_SetRequested(gTitlesLevel); }
// The closing fade takes the music down to silence.
void FadeMusic(float seconds)
{
    if (gSoundSystem)
        RyMusicFadeVolume(&gSoundSystem->music, 0.0f, seconds);
}
void DrawIcon(int16_t character, float x, float y, float scale) { CharIcon_Draw(character, 0, x, y, scale, 1.0f, 0); }

int32_t Pressed(int32_t player, int32_t button) { return StatusScreen_Pressed(player, button); }

// The page time the handlers see: none while they run without time.
float PageDt(const StatusState* s) { return (s->flags & kStatusNoTime) ? 0.0f : Game_FrameTime; }

void ResetRumbles(StatusState* s)
{
    s->rumble[0] = StatusRumble{};
    s->rumble[1] = StatusRumble{};
}

// The first page at or after the index that the table carries; the index
// ends on it (or at the sequence's end).
StatusPage* StepToPage(StatusState* s)
{
    // The index moves before it is tested, so a start at -1 lands on entry 0. Codes the table
    // lacks are passed over.
    for (;;) {
        ++s->index;
        if (s->index < 0 || s->index >= s->sequence.count || s->sequence.codes[s->index] == kStatusEnd) {
            // Clamping to the count keeps the index from creeping up when the screen is advanced
            // again at the end; 44 fits in the int8_t.
            s->index = static_cast<int8_t>(std::min<int32_t>(s->sequence.count, kStatusSequence));
            return StatusScreen_FindPage(gStatusPageTable, kPageLeave);
        }
        if (StatusPage* page = StatusScreen_FindPage(gStatusPageTable, s->sequence.codes[s->index]))
            return page;
    }
}

// Looks ahead without moving the index. At the end it gives null, where StepToPage would fall back
// to the leave page.
StatusPage* PeekNext(const StatusState* s)
{
    for (int32_t i = s->index + 1; i < s->sequence.count && s->sequence.codes[i] != kStatusEnd; ++i)
        if (StatusPage* page = StatusScreen_FindPage(gStatusPageTable, s->sequence.codes[i]))
            return page;
    return nullptr;
}

void EnterPage(StatusState* s, StatusPage* page)
{
    s->previous = s->current;
    s->current = page;
    s->next = PeekNext(s);
    if (page) {
        // The same record can come up several times in a sequence, as code 37 does for each extra,
        // so its time and done mark must start afresh on each entry.
        StatusScreen_ResetPage(page);
        if (page->id == kPageLeave || page->id == kPageSave)
            ResetRumbles(s);
        if (page->id == kPageSave)
            Completion_Recount();
    }
    // Clearing the pending continue here stops one early press from also skipping the page being
    // entered.
    s->flags &= ~kStatusContinue;
    s->pageDone = 0;
    s->option = 0;
}

void UpdatePlayers(StatusState* s, float dt)
{
    // Both envelopes run down whether or not the player is active; an inactive player is just sent
    // level 0.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t level = StatusScreen_UpdateRumble(&s->rumble[i], dt, nullptr);
        PadVibrate(i, s->active[i] ? level : 0);
    }
}

// The game offers no quit to the desktop: every closing mode fades the music
// and returns to the titles on its timers.
void UpdateClosing(StatusState* s, float dt)
{
    s->closingTimer += dt;
    // Once closed is set, the titles level isn't requested again on later frames.
    if (s->closed)
        return;
    // musicFading makes the fade start once. Begun at 8 s and lasting 1.75 s, it is over before
    // the return at 10 s.
    if (s->closingTimer >= kClosingFadeAt && !s->musicFading) {
        s->musicFading = 1;
        FadeMusic(kClosingFadeSeconds);
    }
    if (s->closingTimer >= kClosingReturnAt) {
        s->closed = 1;
        ReturnToTitles();
    }
}

void CopyName(char* to, const char* text)
{
    // snprintf cuts text to 31 characters plus the terminator, and null text becomes an empty
    // name.
    std::snprintf(to, 32, "%s", text ? text : "");
}

} // namespace


int32_t StatusScreen_Pressed(int32_t player, int32_t button)
{
    const GamePadState* pad = PadOf(player);
    if (!pad)
        return 0;
    // Buttons 0, 1 and 2 are turned into indices in gPadMasks; other numbers were refused or are
    // refused below before the lookup.
    static constexpr int32_t kMaskWord[] = {19, 10, 11}; // accept, left, right
    if (button < 0 || button > 2)
        return 0;
    return (pad->requested & gPadMasks[kMaskWord[button]]) ? 1 : 0;
}

void StatusScreen_Begin(const void* finished, uint8_t argument)
{
    if (!gStatusConfig.pageData)
        return;
    // The page table outlives a single screen, so times and states left from the last run are
    // cleared first.
    if (gStatusPageTable)
        for (StatusPage* p = gStatusPageTable; p->id != -1; ++p)
            StatusScreen_ResetPage(p);
    StatusState& s = gStatusState;
    StatusPages_PreBegin(&s.hookWord);
    s = StatusState{};
    s.iconHeight = kIconBaseHeight - kIconLift;
    s.flags = kStatusBeginning;
    s.argument = argument;
    // Taken before the rules run, so it holds the count from before this level's awards.
    s.goldBricksAtBegin = int32_t{gGameRewards.goldBricks};
    s.hudAlpha = 1.0f;

    // Both slots must hold a character; the second may be a companion.
    for (int32_t i = 0; i < 2; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (!c) {
            // With one slot empty the begin stops here: no page is current and a player count of 0
            // keeps input and drawing off.
            s.playerCount = 0;
            s.flags &= ~kStatusBeginning;
            return;
        }
        s.character[i] = c->typeId;
        s.active[i] = Character_IsPlayerControlled(c) ? 1 : 0;
    }
    s.playerCount = 2;

    // The begin hook may stop the begin before the rules grant anything or take the studs.
    if (StatusPages_Begin(gStatusConfig.pageData)) {
        s.flags &= ~kStatusBeginning;
        return;
    }
    StatusResults results;
    results.argument = argument;
    // The game rules: the area, mode and flags into the state, the awards decided into the results.
    StatusRules_Results(finished, &s, &results);
    // The builder reads the mode from the results, while the rules leave it in the state, so it is
    // copied across before the build.
    results.mode = s.mode;
    s.engineMode = results.engineMode ? 1 : 0;

    StatusScreen_BuildSequence(&results, &s.sequence);
    // Argument 9 counts as a normal end too, but only 255 goes on to fill in the stud count and
    // percentage.
    const bool normalEnd = !results.timedArea && results.mode == 0 && (argument == 255 || argument == 9);
    if (normalEnd)
        s.flags |= kStatusNormalEnd;
    if (argument == 255 && normalEnd) {
        s.studCount = results.studCount;
        s.percentage = StatusScreen_Percentage(s.studCount, s.studTarget);
        // With no target the percentage is 100, yet this flag stays clear because a target above
        // zero is required.
        if (s.studTarget > 0.0f && s.studCount >= s.studTarget)
            s.flags |= kStatusTargetReached;
    }
    // No extra pages are built and the game sets no post-begin hook: the sequence stays as built.
    s.sequence.count = std::min(s.sequence.count, kStatusSequence);
    s.sequence.codes[s.sequence.count] = kStatusEnd;

    // StepToPage increments first, so -1 makes the sequence's first code the first candidate.
    s.index = -1;
    s.current = nullptr;
    EnterPage(&s, StepToPage(&s));
    s.previous = nullptr;
    s.flags &= ~kStatusBeginning;
}

void StatusScreen_Advance(StatusState* s)
{
    if (!s)
        return;
    // A page that hasn't been drawn and is younger than the delay isn't skipped at once. The flag
    // remembers the request, and StatusHud_Update treats it as an accept press.
    if (s->current && s->current->state == -1 && s->current->time < gStatusConfig.advanceDelay) {
        s->flags |= kStatusContinue;
        return;
    }
    // Marked before EnterPage, whose reset would clear the mark again if the next entry uses the
    // same record.
    if (s->current)
        s->current->done = 1;
    EnterPage(s, StepToPage(s));
}

// Engine mode leads back to the titles; otherwise a next level of 0 or more is looked up. If
// neither yields a record, nothing is requested.
void StatusScreen_ChooseNextLevel(int32_t)
{
    const StatusState& s = gStatusState;
    LevelRecord* level = nullptr;
    if (s.engineMode)
        level = gTitlesLevel;
    // The game rules give no next level of their own for a replay choice: the state's next level is loaded.
    else if (s.nextLevel >= 0)
        level = LevelTable_GetRecord(s.nextLevel);
    if (!level)
        return;
    StillScreen_Request(1);
    Level_SetRequested(level);
}

int32_t StatusScreen_UpdateRumble(StatusRumble* r, float dt, int32_t* on)
{
    int32_t level = 0;
    // The level is taken before time is reduced, so a new pulse starts at full strength. Strength
    // 0.4 over 0.1 s gives 102 at first and 51 halfway down.
    if (r->time > 0.0f && r->duration > 0.0f)
        level = static_cast<int32_t>(r->time / r->duration * r->strength * 255.0f);
    if (on)
        *on = (r->extra > 0.0f || r->count) ? 1 : 0;
    if (r->time > 0.0f) {
        r->time -= dt;
        if (r->time <= 0.0f) {
            r->time = 0.0f;
            // count holds the repeats after the first pulse, so 2 plays three in all. Each restart
            // uses the full duration and drops any overshoot.
            if (r->count) {
                --r->count;
                r->time = r->duration;
            }
        }
    }
    // extra runs down on its own and affects only the on word, not the level.
    if (r->extra > 0.0f)
        r->extra = std::max(0.0f, r->extra - dt);
    return std::clamp(level, 0, 255);
}

void StatusScreen_AddRumble(int32_t player, float strength, float duration, int32_t count)
{
    for (int32_t i = 0; i < 2; ++i) {
        // Player -1 means both active players, while an explicit index is set even if that player
        // is inactive. A new rumble replaces the one still running.
        if (player != -1 && player != i)
            continue;
        if (player == -1 && !gStatusState.active[i])
            continue;
        StatusRumble& r = gStatusState.rumble[i];
        r.strength = strength;
        r.duration = duration;
        r.time = duration;
        r.count = static_cast<uint8_t>(std::clamp(count, 0, 255));
    }
}

void StatusScreen_NoteAwardPage(StatusState* s)
{
    if (!s || !s->current)
        return;
    // Lasts for one update: StatusHud_Update clears the note before it calls the page handlers.
    s->awardPage = s->current;
    s->awardState = s->current->state;
}

int32_t StatusScreen_PageTimer(StatusPage* page)
{
    if (!page)
        return 0;
    // Under kStatusNoTime the step is zero, so the page can't run out. Once the duration is
    // reached, each further call still returns 1.
    page->time += PageDt(&gStatusState);
    return page->time >= page->duration ? 1 : 0;
}

float StatusScreen_AwardIconScale(float time, float duration)
{
    if (duration <= 0.0f || time < 0.0f || time >= duration)
        return 0.0f;
    // The icon grows in the first quarter, holds 0.6 and shrinks in the last. With a duration of
    // 4, time 0.5 gives about 0.42.
    const float quarter = duration / 4.0f;
    if (time < quarter)
        return kAwardIconScale * std::sin(kHalfPi * time / quarter);
    if (time > duration - quarter)
        return kAwardIconScale * std::sin(kHalfPi * (duration - time) / quarter);
    return kAwardIconScale;
}

float StatusScreen_IconFactor(int32_t code, float time, float duration)
{
    switch (code) {
    case kPageFade:
    case kPageSave:
        return 0.0f;
    case kPageLeave:
        return std::clamp(1.0f - time, 0.0f, 1.0f);
    case kPageGoldBrick:
        // Grows over the first second and shrinks over the last. A page of 1 s peaks at only 0.5,
        // because the two ramps meet.
        return std::clamp(std::min(time, duration - time), 0.0f, 1.0f);
    default:
        return 1.0f;
    }
}

void StatusHud_Update()
{
    StatusState& s = gStatusState;
    if (!gStatusConfig.pageData)
        return;
    const float dt = Game_FrameTime;
    // In a closing mode the pages get neither input nor updates, and only the closing timer moves.
    if (s.statusMode != 0) {
        UpdateClosing(&s, dt);
        return;
    }
    s.hudAlpha = std::min(1.0f, s.hudAlpha + 3.0f * dt);
    s.awardPage = nullptr;
    s.awardState = -1;
    if (s.playerCount > 0) {
        int32_t accept = (s.flags & kStatusContinue) ? 1 : 0;
        for (int32_t i = 0; i < 2; ++i)
            if (s.active[i] && Pressed(i, 0))
                accept = 1;
        // Accept reaches a page only at a normal end and while time runs; other arguments leave
        // moving on to the update handlers.
        if (accept && !(s.flags & kStatusNoTime) && s.argument == 255 && s.current && s.current->input)
            s.current->input(s.current, &s);
    }
    // The input handler may have advanced the screen, so the current page is read again instead of
    // being kept from above.
    if (s.current && s.current->update)
        s.current->update(s.current, &s, PageDt(&s));
    // The transition takes one second each way. EnterPage clears pageDone, so the icons start back
    // as soon as a new page is entered.
    if (s.pageDone)
        s.awardTransition = std::min(1.0f, s.awardTransition + dt);
    else
        s.awardTransition = std::max(0.0f, s.awardTransition - dt);
    // The sine eases the height from 1.255 at transition 0 to 0.745 at 1.
    s.iconHeight = kIconBaseHeight - kIconLift * std::sin(kHalfPi * s.awardTransition);
    UpdatePlayers(&s, dt);
}

void StatusHud_Draw(const void*)
{
    StatusState& s = gStatusState;
    // Nothing before a begin has reached its first page.
    if (!gStatusConfig.pageData || s.statusMode != 0 || s.playerCount == 0 || !s.current)
        return;
    StatusPages_DrawIconGrid();
    // The first draw starts the page's clock, so time that passed before it was visible doesn't
    // count. Leaving state -1 also ends the wait in StatusScreen_Advance.
    if (s.current->state == -1) {
        s.current->state = 0;
        s.current->time = 0.0f;
    }
    // No award icon object is built: the noted award page shows no icon.
    if (gStatusPageTable)
        for (StatusPage* p = gStatusPageTable; p->id != -1; ++p)
            if (p->draw)
                p->draw(p, &s, p == s.current ? 1 : 0);
    if (s.argument != 255 || !(s.flags & kStatusNormalEnd))
        return;
    const float factor = StatusScreen_IconFactor(s.current->id, s.current->time, s.current->duration);
    if (factor <= 0.0f)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        // An inactive player's icon is still drawn, at a quarter of the size.
        const float scale = (s.active[i] ? 1.0f : 0.25f) * factor;
        DrawIcon(s.character[i], i == 0 ? -kIconX : kIconX, s.iconHeight, scale);
    }
}

StatusNames* StatusScreen_GetNameSlot()
{
    // The pointer is refreshed on each call, so a table set later is picked up.
    gNames.table = gStatusPageTable;
    return &gNames;
}
void StatusScreen_PushName(const char* text)
{
    // The old name must move to previous before the new text overwrites it.
    CopyName(gNames.previous, gNames.current);
    CopyName(gNames.current, text);
}
void StatusScreen_SetNextName(const char* text) { CopyName(gNames.next, text); }

// Zeroing the timer and both latches lets a closing run from its start each time. Setting mode 0
// resumes the pages where they stood.
void StatusScreen_SetMode(int32_t mode)
{
    gStatusState.statusMode = mode;
    gStatusState.closingTimer = 0.0f;
    gStatusState.option = 0;
    gStatusState.musicFading = 0;
    gStatusState.closed = 0;
}
int32_t StatusScreen_GetMode() { return gStatusState.statusMode; }

namespace {
uint8_t Channel(uint32_t colour, int32_t shift) { return static_cast<uint8_t>((colour >> shift) & 0xFFu); }
// Full opacity is 128, the same 0x80 the other print calls pass, so 0.5 becomes 64.
uint8_t Alpha(float alpha) { return static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 128.0f); }
} // namespace

void StatusScreen_PrintCount(int32_t value, int32_t total, float x, float y, int32_t, float size, uint32_t colour)
{
    char text[32];
    // A negative total means there is none: 3 of 10 prints "3/10", while 3 with -1 prints "3".
    if (total >= 0)
        std::snprintf(text, sizeof text, "%d/%d", value, total);
    else
        std::snprintf(text, sizeof text, "%d", value);
    GUIText_PrintAlpha(text, x, y, 1.0f, size, size, size, GUITextAlign::kTop, Channel(colour, 16), Channel(colour, 8),
                       Channel(colour, 0), 0x80);
}

void StatusScreen_PrintBox(const char* text, int32_t, float x, float y, float size, uint32_t colour, int32_t style)
{
    if (!text)
        return;
    constexpr float kBoxScale = 1.7f;
    GUIText_PrintBox(text, x, y, 1.0f, size, size, kBoxScale, static_cast<uint32_t>(style), Channel(colour, 16),
                     Channel(colour, 8), Channel(colour, 0), 2.0f, 1, nullptr, false, 0x80, false);
}

void StatusScreen_DrawOptions(const StatusOptions* options, int32_t selected, float alpha)
{
    if (!options)
        return;
    const float top = options->lowered ? 0.49f : 0.1f;
    // At most two rows are drawn, at 0.49 and 0.29 when lowered is set. A missing text leaves its
    // row empty and doesn't move the other up.
    for (int32_t i = 0; i < options->count && i < 2; ++i) {
        const char* text = GameText_Get(options->ids[i]);
        if (!text)
            continue;
        // Locked wins over selected, so a locked option stays red even under the cursor.
        const uint32_t colour = options->locked[i] ? kStatusRed : i == selected ? kStatusHighlight : kStatusDim;
        GUIText_PrintBox(text, 0.0f, top - 0.2f * float(i), 1.0f, 0.7f, 0.7f, 1.7f, GUITextAlign::kTop, Channel(colour, 16),
                         Channel(colour, 8), Channel(colour, 0), 2.0f, 1, nullptr, false, Alpha(alpha), false);
    }
}

StatusPieces gStatusPieces;
StatusPieceServices gStatusPieceServices;

// Sends studs from up to count active pieces and returns how many the world text accepted, which
// can be fewer than were asked for. The pieces stay active, so another call would use the same
// ones.
int32_t StatusScreen_BurstPieces(int32_t count, int32_t kind)
{
    constexpr int32_t kEffectPieces = 10;
    constexpr uint32_t kStudFlags = kWTWorldPosition | kWTSizeByDistance | kWTDrawMoves | kWTDrawSizes |
                                    kWTCurveEaseIn | kWTKeep;
    const WorldTextObject* stud = gStatusPieceServices.studObject ? gStatusPieceServices.studObject(kind) : nullptr;
    int32_t sent = 0, used = 0;
    for (StatusPiece& piece : gStatusPieces.pieces) {
        if (used >= count)
            break;
        if (!piece.active)
            continue;
        // Effects start only for a burst of ten or more, and then for the first ten pieces: a
        // count of 25 starts ten, a count of 9 none.
        if (count >= kEffectPieces && used < kEffectPieces && gStatusPieceServices.startEffect)
            gStatusPieceServices.startEffect(piece.position);
        ++used;
        for (int32_t i = 0; i < kStatusStudsPerPiece; ++i) {
            WorldTextRequest r;
            r.position = piece.position;
            r.endPosition = gStatusPieces.counter;
            r.size = r.endSize = 0.75f;
            r.flags = kStudFlags;
            // Studs from one piece leave 0.1 s apart, so they fly as a trail.
            r.delay = 0.1f * float(i);
            r.object = stud;
            r.end = StatusScreen_PieceArrived;
            r.dropWhenFull = 1;
            if (WorldText_Add(&r))
                ++sent;
        }
    }
    return sent;
}

void StatusScreen_PieceArrived(WorldTextEntry*)
{
    constexpr float kBumpStrength = 0.4f, kBumpSeconds = 0.1f;
    // A repeat count of 0 makes this a single pulse. Studs arriving close together restart it, and
    // their strengths don't add up.
    StatusScreen_AddRumble(-1, kBumpStrength, kBumpSeconds, 0);
    if (gStatusPieceServices.collectSound)
        gStatusPieceServices.collectSound(gStatusPieces.counter);
}

void StatusScreen_DrawPieces()
{
    if (!gStatusPieceServices.drawPiece)
        return;
    for (const StatusPiece& piece : gStatusPieces.pieces) {
        if (!piece.active)
            continue;
        float at[3] = {piece.position[0], piece.position[1], piece.position[2]};
        // The bob is added to a copy, so the stored position never drifts. The cap at 2 keeps a
        // larger axis value inside the array.
        at[std::min<int32_t>(piece.axis, 2)] += 0.035f * std::sin(3.14159265f * piece.time);
        gStatusPieceServices.drawPiece(piece.object, at);
    }
}

void StatusScreen_Enter()
{
    const int32_t page = gCrests.pendingStatusPage;
    // -1 means no status page is pending. Other values become the begin argument, cut to a byte,
    // where 255 selects the normal end.
    if (page == -1)
        return;
    // The level table's selection reset is not built: the selection stays.
    StatusScreen_Begin(gCurrentWorld, static_cast<uint8_t>(page));
}
