#include "game/hud/StatusPageSteps.h"

#include "game/chartypes/CharIcon.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/WorldText.h"
#include "game/controls/GamePads.h"
#include "game/progress/ProgressCounters.h"
#include "game/app/PermData.h"
#include "game/progress/LevelProgress.h"
#include "game/sound/GameSfx.h"
#include "game/hud/Hints.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxPlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kPulseStrength = 0.6f;
constexpr float kBarSeconds = 3.0f;

void Sound(int32_t id)
{
    if (id >= 0)
        GameSfx_Play(id, nullptr, 0);
}
void Named(const char* name) { Sfx_PlayNamed(name, nullptr); }

// 1 when the player's own pad record asks for up (0) or down (1) this frame.
int32_t UpDownPressed(int32_t player, int32_t button)
{
    if (player < 0 || player >= 2 || !PlayerSlots[player] || button < 0 || button > 1)
        return 0;
    const GamePadState* pad = PlayerSlots[player]->typeBlock.control;
    return pad && (pad->requested & gPadMasks[8 + button]) ? 1 : 0;
}
void Pulse(float seconds) { StatusScreen_AddRumble(-1, kPulseStrength, seconds, 0); }
void Spin(bool on, float dt)
{
    uint16_t& spin = gStatusPageData.iconSpin;
    spin = on ? static_cast<uint16_t>(spin + static_cast<uint32_t>(4.0f * 65536.0f * dt)) : 0;
}

// A page's own start: the step state from 0 (the draw starts pages, but a
// handler run first must not wait a frame).
void Start(StatusPage* page)
{
    if (page->state < 0) {
        page->state = 0;
        page->time = 0.0f;
    }
}

// Step chains of the pages that only count time.
constexpr StatusStep kCompletion[] = {
    {0.5f, kStatusCompletionSound, -1, 0, 1}, {0.5f, kStatusCompletionSound, -1, 1, 0},
    {0.5f, kStatusCompletionSound, -1, 1, 0}, {2.5f, -1, -1, 0, 1},
    {0.5f, -1, -1, 0, 0},
};
constexpr StatusStep kRescue[] = {
    {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 1, 1}, {0.5f, -1, -1, 0, 0}, {0.5f, -1, -1, 0, 0},
    {2.3f, -1, -1, 0, 0},          {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 0, 0},
};
constexpr StatusStep kBonus[] = {
    {0.5f, kStatusTick, -1, 0, 0}, {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 1, 1},
    {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 1, 1},          {0.5f, -1, kStatusUnlockSound, 0, 0},
    {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 0, 0},
};

struct Chain {
    int32_t code;
    const StatusStep* steps;
    int32_t count;
    void (*atEnd)();
};
void BonusPrompt()
{
    Hint_ShowById(gEngineDemo ? kStatusPromptBonusDemo : kStatusPromptBonus, 0, 0);
}
const Chain kChains[] = {
    {13, kCompletion, static_cast<int32_t>(std::size(kCompletion)), nullptr},
    {14, kCompletion, static_cast<int32_t>(std::size(kCompletion)), nullptr},
    {39, kRescue, static_cast<int32_t>(std::size(kRescue)), nullptr},
    {18, kBonus, static_cast<int32_t>(std::size(kBonus)), BonusPrompt},
};

void ChainUpdate(StatusPage* page, StatusState* state, float dt)
{
    for (const Chain& c : kChains)
        if (c.code == page->id) {
            Start(page);
            if (StatusPage_RunSteps(page, c.steps, c.count, dt)) {
                if (c.atEnd)
                    c.atEnd();
                StatusScreen_Advance(state);
            }
            return;
        }
}
void AdvanceInput(StatusPage*, StatusState* state) { StatusScreen_Advance(state); }

// Stud total: a tick, then each player's pending studs move into the save
// record, then a pulse and two waits.
void BankAll(StatusState* s)
{
    for (uint64_t& pending : s->studWords) {
        if (pending)
            AddStudsStudTotal(pending);
        pending = 0;
    }
}
void StudTotalUpdate(StatusPage* page, StatusState* s, float dt)
{
    // The first row is the transfer itself, as long as it takes.
    static constexpr StatusStep kSteps[] = {
        {1.5f, kStatusTick, -1, 0, 0}, {0.0f, -1, -1, 0, 0}, {1.0f, -1, -1, 0, 0}, {0.5f, -1, -1, 0, 0}};
    Start(page);
    if (page->state == 1) {
        if (s->studWords[0] == 0 && s->studWords[1] == 0) {
            Sound(s->studCount == 0.0f && s->studTotal == 0.0f ? kStatusNothingSound : kStatusStudsDone);
            Pulse(0.5f);
            page->state = 2;
            page->time = 0.0f;
            return;
        }
        for (uint64_t& pending : s->studWords) {
            const uint64_t moved = StatusScreen_StudDrainStep(pending, dt);
            pending -= moved;
            if (moved)
                AddStudsStudTotal(moved);
        }
        Named("PickupCoin");
        return;
    }
    if (StatusPage_RunSteps(page, kSteps, 4, dt))
        StatusScreen_Advance(s);
}
void StudTotalInput(StatusPage*, StatusState* s)
{
    BankAll(s);
    StatusScreen_Advance(s);
}

// Thresholds first, first + every, ... passed on the way from before to now.
int32_t Crossed(float before, float now, float first, float every)
{
    auto count = [&](float v) { return v < first ? 0 : static_cast<int32_t>(std::floor((v - first) / every)) + 1; };
    return std::max(0, count(now) - count(before));
}

// Stud bar (code 1 reached, 2 missed): four lead steps, the 3-second fill, two
// 1-second holds, and for a reached target the award's two steps.
void StudBarUpdate(StatusPage* page, StatusState* s, float dt)
{
    static constexpr StatusStep kSteps[] = {
        {0.5f, -1, -1, 0, 0},       {0.5f, kStatusTick, -1, 0, 0}, {0.5f, -1, -1, 1, 1},
        {0.5f, -1, -1, 0, 0},       {kBarSeconds, -1, -1, 1, 1},   {1.0f, -1, -1, 0, 0},
        {1.0f, -1, -1, 0, 0},       {0.5f, kStatusUnlockSound, -1, 1, 0}, {0.5f, 64, -1, 0, 0},
    };
    Start(page);
    const bool reached = page->id == 1;
    const int32_t count = reached ? 9 : 7;
    const float target = s->flags & kStatusTargetReached ? 100.0f : std::min(s->percentage, 99.0f);
    if (page->state == 4) {
        const float before = s->barValue;
        s->barValue = std::min(target, s->barValue + 100.0f / kBarSeconds * dt);
        for (int32_t i = Crossed(before, s->barValue, 5.0f, 10.0f); i > 0; --i)
            Named("Status_GoldBarDec");
        for (int32_t i = Crossed(before, s->barValue, 2.0f, 2.0f); i > 0; --i)
            Sound(kStatusBarStep);
    }
    const int32_t step = page->state;
    const int32_t over = StatusPage_RunSteps(page, kSteps, count, dt);
    if (step == 4 && page->state == 5) {
        // Three seconds fill a whole bar; the frames' sum may fall short of it.
        s->barValue = target;
        Sound(reached ? kStatusBarReached : kStatusBarMissed);
        if (reached)
            Pulse(0.5f);
    }
    if (over)
        StatusScreen_Advance(s);
}

// Continue menu: after half a second up and down move between the two
// options and accept chooses; half a second later the page is left.
void ContinueUpdate(StatusPage* page, StatusState* s, float dt)
{
    Start(page);
    if (page->state == 0) {
        page->duration = 0.5f;
        page->time += dt;
        if (page->time >= page->duration) {
            page->state = 1;
            page->time = 0.0f;
        }
        return;
    }
    if (page->state == 1) {
        for (int32_t p = 0; p < 2; ++p) {
            if (!s->active[p])
                continue;
            if (StatusScreen_Pressed(p, 0)) {
                s->chosenOption = s->option;
                Sound(kStatusMenuChoose);
                page->state = 2;
                page->time = 0.0f;
                return;
            }
            if (UpDownPressed(p, 0) || UpDownPressed(p, 1)) {
                s->option = 1 - s->option;
                Sound(kStatusMenuMove);
            }
        }
        return;
    }
    page->time += dt;
    if (page->time >= 0.5f)
        StatusScreen_Advance(s);
}

// Leave timer: a tenth of a second, then the next page, or the next level
// once it is the last page of the sequence.
void LeaveUpdate(StatusPage* page, StatusState* s, float dt)
{
    Start(page);
    if (page->state == 0) {
        page->duration = 0.1f;
        page->state = 1;
    }
    if (page->state != 1)
        return;
    page->time += dt;
    if (page->time < page->duration)
        return;
    if (s->next) {
        StatusScreen_Advance(s);
        return;
    }
    page->state = 2;
    StatusScreen_ChooseNextLevel(s->chosenOption);
}

// Closing fade: a covering transition with the music fading; left once covered.
void FadeOutUpdate(StatusPage* page, StatusState* s, float)
{
    Start(page);
    if (page->state == 0) {
        ScreenFade_StartKind(6, 2, -1.0f);
        page->state = 1;
        return;
    }
    if (page->state == 1 && ScreenFade_GetLevel(&gScreenFadeTable) >= 1.0f) {
        page->state = 2;
        StatusScreen_Advance(s);
    }
}

// The pages' titles and counts, shown on the current page only.
constexpr float kTitleY = 0.35f, kLineY = 0.15f, kTitleSize = 0.8f, kLineSize = 0.6f;
void Title(int32_t id, float y, float size) { StatusScreen_PrintBox(GameText_Get(id), 0, 0.0f, y, size, kStatusWhite, 0); }

void CompletionDraw(StatusPage* page, StatusState* s, int32_t current)
{
    if (!current)
        return;
    Title(kTextLevelComplete, kTitleY, kTitleSize);
    if (page->id == 13)
        Title(kTextFreePlayUnlocked, kLineY, kLineSize);
    else
        Title(s->nextChapter >= 3 ? kTextEpisode3Unlocked : kTextEpisode2Unlocked, kLineY, kLineSize);
}
void RescueDraw(StatusPage*, StatusState*, int32_t current)
{
    if (current)
        Title(kTextPeril, kTitleY, kTitleSize);
}
void BonusDraw(StatusPage*, StatusState*, int32_t current)
{
    if (current)
        Title(kTextUnlocked, kTitleY, kTitleSize);
}
void StudTotalDraw(StatusPage*, StatusState* s, int32_t current)
{
    if (!current)
        return;
    Title(kTextStudTotal, kTitleY, kTitleSize);
    for (int32_t p = 0; p < 2; ++p)
        if (s->active[p])
            StatusScreen_PrintCount(static_cast<int32_t>(std::min<uint64_t>(s->studWords[p], INT32_MAX)), -1,
                                    p == 0 ? -0.4f : 0.4f, kLineY, 0, kLineSize, kStatusHighlight);
}
void StudBarDraw(StatusPage* page, StatusState* s, int32_t current)
{
    if (!current)
        return;
    GamePanel_DrawBar(0.0f, kLineY, static_cast<uint64_t>(s->barValue), 100, 1.0f, 1.0f, 1.0f, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%i%%", static_cast<int32_t>(s->barValue));
    StatusScreen_PrintBox(text, 0, 0.0f, kLineY - 0.15f, kLineSize, kStatusWhite, 0);
    if (page->id == 1 && page->state >= 5)
        Title(kTextSuperhero, kTitleY, kTitleSize);
}

// The system menu flow is active or shows a blocking page.
int32_t FrameworkMenuBusy()
{
    if (!gGameFramework)
        return 0;
    const auto& flow = gGameFramework->apiMenuFlow;
    return flow.IsMenuActive() || flow.IsBlockingPageShowing() ? 1 : 0;
}

// Save and return: the save is asked for once, then the page waits for the
// system menus to settle and its own duration.
void SaveReturnUpdate(StatusPage* page, StatusState* s, float dt)
{
    Start(page);
    if (page->state == 0) {
        // The save taken on the way back holds the level as played.
        Progress_PrepareForSave();
        // No lesson path follows the status screen: the menus are popped.
        Menu_ResetStack();
        if (gGameFramework)
            gGameFramework->save.RequestKind3(0);
        StatusScreen_SetMode(0);
        page->state = 1;
        return;
    }
    if (page->state == 1) {
        if (FrameworkMenuBusy())
            return;
        page->state = 2;
        page->time = 0.0f;
    }
    if (page->state != 2)
        return;
    page->time += dt;
    if (page->time < page->duration)
        return;
    page->state = 3;
    if (!(s->flags & kStatusFlag11))
        s->flags |= kStatusSaved;
    StatusScreen_Advance(s);
}

// Gold bricks: ticks, a pulse, the count popping up, the award, a last sound.
void GoldBrickUpdate(StatusPage* page, StatusState* s, float dt)
{
    static constexpr StatusStep kSteps[] = {
        {0.5f, kStatusTick, -1, 0, 0},          {0.5f, kStatusGoldSound, -1, 1, 1},
        {0.75f, kStatusGoldAward, -1, 0, 1},    {0.75f, kStatusUnlockSound, -1, 1, 1},
        {0.5f, kStatusKitSound, -1, 0, 0},
    };
    Start(page);
    if (page->state == 2 && page->enteredStep != 2) {
        const int32_t gained = int32_t{gGameRewards.goldBricks} - s->goldBricksAtBegin;
        WorldText_AddPopText(GameText_Get(gained == 1 ? kTextGoldBrick : kTextGoldBricks), 0.0f, 0.0f, 0.7f, 1.5f, 1,
                             0);
    }
    if (StatusPage_RunSteps(page, kSteps, static_cast<int32_t>(std::size(kSteps)), dt))
        StatusScreen_Advance(s);
}
// The save record keeps no gold-brick counter byte, so the accept is never held back.
void GoldBrickInput(StatusPage*, StatusState* s) { StatusScreen_Advance(s); }

// Kits: the level's four kit bits with those the area already holds, counted
// one by one; all four together earn the award.
void KitUpdate(StatusPage* page, StatusState* s, float dt)
{
    Start(page);
    // Levels and areas keep no kit bits: none are counted and none stored.
    const int32_t counted = 0;
    const bool all = counted >= 4;
    // 0.5 s; a tick and 0.5 s of spin with a light rumble; 0.5 s; 0.9 s per
    // kit; the award's 2.0 s (or a sound); 0.5 s with a sound; 1.0 s; 0.5 s.
    StatusStep steps[20];
    int32_t n = 0;
    steps[n++] = {0.5f, -1, -1, 0, 0};
    steps[n++] = {0.5f, kStatusTick, -1, 1, 1};
    steps[n++] = {0.5f, -1, -1, 0, 0};
    for (int32_t i = 0; i < counted && i < 4; ++i)
        steps[n++] = {0.9f, kStatusTick, -1, 0, 1};
    const int32_t awardStep = n;
    if (all)
        steps[n++] = {2.0f, -1, -1, 1, 1};
    else
        steps[n++] = {0.0f, kStatusKitSound, -1, 0, 0};
    steps[n++] = {0.5f, kStatusKitSound, -1, 0, 0};
    steps[n++] = {1.0f, -1, -1, 0, 0};
    steps[n++] = {0.5f, -1, -1, 0, 0};
    if (page->state == 0 && page->enteredStep == -1)
        gStatusPageData.kitMarks[0] = gStatusPageData.kitMarks[1] = gStatusPageData.kitMarks[2] = 0;
    // The screen clears the award mark every frame; the award step renews it.
    if (all && page->state == awardStep)
        StatusScreen_NoteAwardPage(s);
    if (StatusPage_RunSteps(page, steps, n, dt))
        StatusScreen_Advance(s);
}
void KitInput(StatusPage*, StatusState* s) { StatusScreen_Advance(s); }

// Character unlock: at the start the next pending character is taken and
// marked unlocked; three ticks and spins, then the unlock prompt.
void TakeUnlock(StatusState* s)
{
    if (s->unlockTaken)
        return;
    s->unlockTaken = 1;
    s->unlockedCharacter = Reward_TakeUnlock();
    if (s->unlockedCharacter >= 0)
        SaveData_UnlockCharacter(s->unlockedCharacter);
}
void UnlockUpdate(StatusPage* page, StatusState* s, float dt)
{
    static constexpr StatusStep kSteps[] = {
        {0.75f, -1, -1, 0, 0},
        {0.0f, kStatusTick, -1, 0, 0},  {0.5f, -1, -1, 1, 1}, {0.5f, -1, -1, 0, 0},
        {0.0f, kStatusTick, -1, 0, 0},  {0.5f, -1, -1, 1, 1}, {0.5f, -1, kStatusUnlockSound, 0, 0},
        {0.5f, -1, -1, 0, 0},
        {0.0f, kStatusTick, -1, 0, 0},  {0.5f, -1, -1, 0, 1},
    };
    Start(page);
    if (page->enteredStep == -1) {
        s->unlockTaken = 0;
        TakeUnlock(s);
    }
    if (StatusPage_RunSteps(page, kSteps, static_cast<int32_t>(std::size(kSteps)), dt)) {
        Hint_ShowById(gEngineDemo ? kStatusPromptUnlockDemo : kStatusPromptUnlock, 0, 0);
        StatusScreen_Advance(s);
    }
}
void UnlockInput(StatusPage*, StatusState* s)
{
    TakeUnlock(s);
    StatusScreen_Advance(s);
}

// The page after a lesson: four steps and the hub menus popped. No wheel
// rebuild or spell recompute is given, so the wheels and spells stay as they are.
void LessonUpdate(StatusPage* page, StatusState* s, float dt)
{
    static constexpr StatusStep kSteps[] = {
        {0.75f, kStatusTick, -1, 0, 0}, {0.5f, kStatusBarReached, -1, 1, 1},
        {0.5f, kStatusLessonSound, -1, 0, 0}, {0.5f, kStatusUnlockSound, -1, 0, 0}};
    Start(page);
    if (StatusPage_RunSteps(page, kSteps, static_cast<int32_t>(std::size(kSteps)), dt)) {
        Menu_ResetStack();
        StatusScreen_Advance(s);
    }
}

void UnlockDraw(StatusPage*, StatusState* s, int32_t current)
{
    if (!current)
        return;
    Title(kTextUnlocked, kTitleY, kTitleSize);
    if (s->unlockedCharacter >= 0)
        CharIcon_Draw(s->unlockedCharacter, 0, 0.0f, -0.1f, 0.3f, 1.0f, 0);
}
void KitDraw(StatusPage*, StatusState*, int32_t current)
{
    if (current)
        Title(kTextHouseToken, kTitleY, kTitleSize);
}
void GoldBrickDraw(StatusPage*, StatusState* s, int32_t current)
{
    if (!current)
        return;
    StatusScreen_PrintCount(int32_t{gGameRewards.goldBricks} - s->goldBricksAtBegin, -1, 0.0f, kLineY, 0, kTitleSize,
                            kStatusHighlight);
}
// No closing lines are given per area kind: the continue menu prints none.
void ContinueDraw(StatusPage*, StatusState*, int32_t) {}

} // namespace

int32_t StatusPage_RunSteps(StatusPage* page, const StatusStep* steps, int32_t count, float dt)
{
    if (!page || page->state < 0)
        return 0;
    if (page->state >= count)
        return 1;
    const StatusStep& step = steps[page->state];
    if (page->enteredStep != page->state) {
        page->enteredStep = page->state;
        page->duration = step.seconds;
        Sound(step.startSound);
        if (step.pulse)
            Pulse(step.seconds);
    }
    Spin(step.spin != 0, dt);
    page->time += dt;
    if (page->time < page->duration)
        return 0;
    Sound(step.endSound);
    ++page->state;
    page->time = 0.0f;
    return page->state >= count ? 1 : 0;
}

void StatusPages_InstallHandlers(StatusPage* table)
{
    if (!table)
        return;
    for (StatusPage* p = table; p->id != -1; ++p) {
        switch (p->id) {
        case 13:
        case 14:
        case 39:
        case 18:
            p->update = ChainUpdate;
            p->input = AdvanceInput;
            p->draw = p->id == 39 ? RescueDraw : p->id == 18 ? BonusDraw : CompletionDraw;
            break;
        case 3:
            p->update = StudTotalUpdate;
            p->input = StudTotalInput;
            p->draw = StudTotalDraw;
            break;
        case 1:
        case 2:
            p->update = StudBarUpdate;
            p->input = AdvanceInput;
            p->draw = StudBarDraw;
            break;
        case 9:
            p->update = ContinueUpdate;
            p->draw = ContinueDraw;
            break;
        case 10:
            p->update = LeaveUpdate;
            break;
        case 11:
            p->update = SaveReturnUpdate;
            break;
        case 19:
            p->update = GoldBrickUpdate;
            p->input = GoldBrickInput;
            p->draw = GoldBrickDraw;
            break;
        case 38:
            p->update = KitUpdate;
            p->input = KitInput;
            p->draw = KitDraw;
            break;
        case 35:
            p->update = LessonUpdate;
            break;
        case 37:
            p->update = UnlockUpdate;
            p->input = UnlockInput;
            p->draw = UnlockDraw;
            break;
        case 12:
            p->update = FadeOutUpdate;
            break;
        default:
            break;
        }
    }
}

float StatusPages_IconOpacity(float f)
{
    if (f >= 0.0f)
        return 0.25f + 0.75f * std::sin(kHalfPi * (1.0f - 2.0f * f));
    return std::sin(kHalfPi * (f + 3.0f) / 3.0f);
}

void StatusPages_DrawIconGrid()
{
    StatusState& s = gStatusState;
    // The status scene's nine page icons are not built: the grid draws none.
    if (s.current && s.current->state == -1) {
        s.current->state = 0;
        s.current->time = 0.0f;
        s.previous = nullptr;
    }
}
