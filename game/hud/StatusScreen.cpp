/*
 * Turns a finished level's results into the ordered list of page codes that the status screen
 * plays. StatusScreen_BuildSequence clears the sequence, picks one builder or a short fixed list
 * by timed area, mode and argument, and closes the list with kStatusEnd. The builders queue pages
 * through Append in playing order and grant awards through StatusScreen_Award, so one pass fills
 * both pages and messages. The remaining helpers reset and look up pages and do the percentage and
 * drain arithmetic, with no state of their own.
 */
#include "game/hud/StatusScreen.h"

#include "game/progress/ProgressCounters.h"

#include <algorithm>

StatusPage* StatusScreen_FindPage(StatusPage* table, int32_t code)
{
    if (!table)
        return nullptr;
    for (StatusPage* p = table; p->id != -1; ++p)
        if (p->id == code)
            return p;
    return nullptr;
}

void StatusScreen_ResetPage(StatusPage* page)
{
    page->state = -1;
    page->time = 0.0f;
    page->duration = 1.0f;
    page->done = 0;
    page->enteredStep = -1;
}

void StatusScreen_Award(StatusSequence* s, int32_t messageId)
{
    ++s->awardsGranted;
    Reward_CountExtra();
    if (messageId > 0 && s->messageCount < kStatusMessages)
        s->messages[s->messageCount++] = messageId;
}

namespace {

void Append(StatusSequence* s, int32_t code, bool award = false)
{
    // Pages beyond 44 are dropped, which keeps count a valid index for the end mark in the arrays'
    // 45th slot.
    if (s->count >= kStatusSequence)
        return;
    s->codes[s->count] = static_cast<uint8_t>(code);
    s->awards[s->count] = award ? 1 : 0;
    ++s->count;
}

void TimedArea(const StatusResults* r, StatusSequence* s)
{
    if (r->newBest)
        StatusScreen_Award(s, kMsgBestTime);
    if (r->areaCompletes) {
        StatusScreen_Award(s, kMsgLevelComplete);
        Append(s, 22, true);
    } else {
        Append(s, 20);
    }
    Append(s, 21, r->newBest);
    if (r->goldBrickGained)
        Append(s, 19);
    for (int32_t code : {9, 10, 11, 12})
        Append(s, code);
}

void Challenge(const StatusResults* r, StatusSequence* s)
{
    // Mode 1 gets page 23 without an award, even on a first completion.
    const bool awarded = r->mode == 2 && r->challengeFirst;
    if (awarded)
        StatusScreen_Award(s, kMsgChallenge);
    Append(s, 23, awarded);
    if (awarded)
        Append(s, 25);
    for (int32_t code : {9, 10, 11, 12})
        Append(s, code);
}

void NormalEnd(const StatusResults* r, StatusSequence* s)
{
    if (r->firstCompletion) {
        StatusScreen_Award(s, kMsgLevelComplete);
        if (!r->suppressFirstAward)
            Append(s, 13, true);
    }
    // The chapter picks the page: nextChapter 2 queues code 29.
    if (r->chapterChanges)
        Append(s, 27 + r->nextChapter);
    if (r->bonusCollected) {
        // Id 0 grants the award but queues no message.
        StatusScreen_Award(s, 0);
        Append(s, 18, true);
    }
    for (int32_t i = 0; i < r->extrasCollected; ++i)
        Append(s, 37);
    if (r->kitCollected) {
        StatusScreen_Award(s, kMsgShieldToken);
        Append(s, 38, true);
    }
    if (r->storyLevel) {
        if (r->targetRewarded) {
            StatusScreen_Award(s, kMsgSuperhero);
            Append(s, 1, true);
        } else if (r->studCount > 0.0f && !(r->flags & kStatusFlag12)) {
            Append(s, 2);
        }
    }
    if (r->studCount > 0.0f)
        Append(s, 3);
    if (r->perilRescued) {
        StatusScreen_Award(s, kMsgPeril);
        Append(s, 39, true);
    }
    if (r->goldBrickGained)
        Append(s, 19);
    if ((r->flags & kStatusFlag12) || r->engineMode) {
        Append(s, 12);
    } else {
        Append(s, 9);
        Append(s, 12);
    }
    Append(s, 11);
    Append(s, 10);
}

} // namespace

void StatusScreen_BuildSequence(const StatusResults* r, StatusSequence* s)
{
    *s = StatusSequence{};
    if (r->timedArea) {
        TimedArea(r, s);
    } else if (r->mode != 0) {
        Challenge(r, s);
    } else if (r->argument == 255) {
        NormalEnd(r, s);
    } else if (r->argument == 9) {
        Append(s, 9);
        Append(s, 10);
    } else if (r->argument == 36) {
        for (int32_t code : {35, 19, 11, 10})
            Append(s, code);
    } else {
        // Any other argument is itself the first page: 5 gives 5, 11, 10.
        Append(s, r->argument);
        Append(s, 11);
        Append(s, 10);
    }
    s->codes[s->count] = kStatusEnd;
}

float StatusScreen_Percentage(float count, float target)
{
    // Catching a zero target here also keeps the division below from dividing by zero.
    if (target <= 0.0f || count >= target)
        return 100.0f;
    return std::min(99.0f, 100.0f * count / target);
}

uint64_t StatusScreen_StudDrainStep(uint64_t pending, float dt)
{
    if (pending == 0)
        return 0;
    double rate = 40.0;
    // With 2500 pending, bounds 100 and 1000 pass, so the rate is 4000 a second, or 200 studs in
    // 0.05 s. The second test stops bound from overflowing.
    for (uint64_t bound = 100; bound <= pending && bound < UINT64_MAX / 10; bound *= 10)
        rate *= 10.0;
    uint64_t moved = static_cast<uint64_t>(rate * static_cast<double>(dt));
    moved = std::max<uint64_t>(moved, 1);
    return std::min(moved, pending);
}
