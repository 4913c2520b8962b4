/*
 * Puts the hub's title, counters, bars, names and icons on screen for whatever door, purchase area
 * or brick display is in focus. HubHud_Draw reads gHub.focus and passes it to helpers that choose
 * a panel from the area's flags; the hub menus and the map can call the same panels directly.
 * Progress comes from the area save records, the episode summary and the save data's results
 * block, while optional rules come through the gHubHudSources callbacks. Counters share the
 * globals for icon and scale, so those are written before the counter they are meant for.
 */
#include "game/hub/HubHud.h"

#include "game/hub/AreaPurchase.h"
#include "game/hub/AreaPurchaseMenu.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/progress/SaveData.h"
#include "game/front-end/FrontEndView.h"
#include "game/hud/GamePanel.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharIcon.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelHelpers.h"
#include "game/shop/Shop.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/PlayModes.h"
#include "game/progress/ProgressCounters.h"
#include "gameapi/framework/FrameworkText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

HubHudSources gHubHudSources = HubHudSources_Defaults();
uint8_t gHubLockedCharacterShown = 0;

namespace {

// Progress entry bits of an area.
constexpr uint32_t kEntryTokenArea = 0x100;
constexpr uint32_t kEntrySecondFound = 0x200;
constexpr uint32_t kEntrySpecialFound = 0x1000;
constexpr uint32_t kEntryBought = 0x2000;
constexpr uint32_t kEntryStoryDone = 0x200000;
// Area record bits the panels read.
constexpr uint32_t kAreaTimeTrial = kAreaBonus;     // 0x4
constexpr uint32_t kAreaChallenge = kAreaZorezir;   // 0x10
constexpr uint32_t kAreaToken = kAreaSuperBonus;    // 0x100
// A token area belongs to one of two sets. HubPanel_DrawTokenArea tests set A first and asks
// tokenCount for set 0 or 1 accordingly.
constexpr uint32_t kAreaTokenSetA = 0x4000, kAreaTokenSetB = 0x8000;
constexpr uint32_t kAreaPeril = 1u << 31;
constexpr uint32_t kAreaSkipped = 0x800;
// An area with one of these bits is left out of the per-mode rescue counts in HubStats_Compute.
constexpr uint32_t kAreaNotCounted = kAreaEnding | kAreaTest | kAreaHub | (1u << 13);
constexpr float kStatusLabelRise = 0.235f;
constexpr float kRecordLabelRise = 0.125f;
constexpr float kBarRise = 0.13f;
constexpr int32_t kTokensForArea = 15;
// Indices into the x positions of gHub.counterLayout, so a layout must hold six floats.
constexpr int32_t kSlotSpecial = 0, kSlotRescue = 1, kSlotSecond = 2, kSlotBricks = 3, kSlotRescueFreePlay = 4,
                  kSlotCollectables = 5;

const HubHudSources& S() { return gHubHudSources; }
// A character's display name; null without one.
const char* CharacterName(int32_t id)
{
    // A negative id is not looked up, and an empty name becomes null, which leaves callers a
    // single no-name case to test.
    const char* name = id >= 0 ? Character_GetDisplayName(id, nullptr, nullptr, 0, 0) : nullptr;
    return name && name[0] ? name : nullptr;
}
// A callback that is not set counts as no, so an optional rule stays off until the game supplies
// it.
bool Ask(bool (*q)()) { return q && q(); }
// The game's gold bricks: those held and the game's total.
uint32_t GoldBricksHeld() { return uint32_t{gGameRewards.goldBricks}; }
uint32_t GoldBrickTotal() { return uint32_t{gGameRewards.goldBrickCap}; }

// Bounds-checked access to the area table. Null stands for no table, an index past the end, or a
// negative index such as the -1 of an empty focus.
const AreaRecord* Area(int32_t a) { return gAreas && a >= 0 && a < gAreaCount ? &gAreas[a] : nullptr; }

// The flag word starts at byte 8 of the area's record. An area without a record reads as 0, which
// means not finished, not bought and nothing found.
uint32_t EntryFlags(int32_t area)
{
    const uint8_t* e = AreaSave_Record(area);
    if (!e)
        return 0;
    uint32_t w;
    // Copied because the record is a plain byte array, with no alignment promised for a 32-bit
    // read.
    memcpy(&w, e + 8, sizeof w);
    return w;
}
// Both rescue bytes in one value, from bytes 4 and 5 of the record. Callers take the low byte as
// the story rescue and the high byte as the free-play one, so a story rescue alone reads as
// 0x0001.
uint16_t EntryRescue(int32_t area)
{
    const uint8_t* e = AreaSave_Record(area);
    if (!e)
        return 0;
    uint16_t h;
    memcpy(&h, e + 4, sizeof h);
    return h;
}
uint8_t EntryCollectables(int32_t area)
{
    const uint8_t* e = AreaSave_Record(area);
    return e ? e[7] : 0;
}
bool StoryDone(int32_t area) { return (EntryFlags(area) & kEntryStoryDone) != 0; }
// A best time that is not positive is no time yet.
bool BeatenPar(int32_t area)
{
    const AreaRecord* r = Area(area);
    const float best = AreaSave_BestTime(area);
    // The best time has to be under the par time: with a par of 60, a best of 59 counts and 60
    // does not.
    return r && best > 0.0f && best < float(r->timeTrialTime);
}

// Full strength is 128, so a fade of 0.5 gives 64. The clamp comes before the cast because
// converting a float outside the range of uint8_t is undefined.
uint8_t Alpha(float fade) { return uint8_t(std::fmax(0.0f, std::fmin(fade, 1.0f)) * 128.0f); }
float SinFade(float fade) { return Angle_SinQuarter(std::fmax(0.0f, std::fmin(fade, 1.0f))); }

void Print(const char* text, float x, float y, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha,
           float lineFactor = kHubLineFactor)
{
    if (text)
        HubPanel_Print(text, x, y, scale, scale, r, g, b, alpha, lineFactor);
}
void PrintTitle(const char* text, float y, float scale, float fade)
{
    Print(text, 0.0f, y, scale, 255, 191, 0, Alpha(fade));
}
const char* Key(const char* key) { return GameText_GetByKey(key); }
// Null is tested first and does not reach IsMissingText.
bool Missing(const char* text) { return !text || gKuboapiText.IsMissingText(text); }
const char* AreaName(int32_t area)
{
    const AreaRecord* r = Area(area);
    return r && r->nameText ? r->nameText : "?";
}

float SlotX(int32_t slot) { return gHub.counterLayout ? gHub.counterLayout[slot] : kHubCounterLayoutDefault[slot]; }

void Counter(int32_t slot, uint32_t have, uint32_t total, float y, float fade, int32_t icon = kHubIconCollectable)
{
    const float x = SlotX(slot);
    // A slot whose x is rejected here is left out before the icon globals change, so a layout can
    // drop a counter by its position alone.
    if (!Hub_CounterShown(x))
        return;
    // The icon is handed over through globals, not as an argument. Both are rewritten for each
    // counter, or the previous counter's icon would carry over.
    gHubCounterIcon = icon;
    gHubAlternateIcon = icon == kHubIconAlternate ? 1 : 0;
    HubPanel_DrawCounter(int32_t(have), int32_t(total), x, y, fade);
}
// A bar filled 100 of 100 that serves as backing for the counter in the same slot. Its size
// follows the eased fade and its alpha the plain one.
void FullBar(int32_t slot, float y, float fade)
{
    const float x = SlotX(slot);
    if (Hub_CounterShown(x))
        Hub_DrawBar(x, y + kBarRise, 100, 100, SinFade(fade), fade);
}
// "STORY" or "FREEPLAY" over a per-mode rescue counter.
void ModeLabel(int32_t slot, const char* key, float y, float fade)
{
    const float x = SlotX(slot);
    // The label's alpha is the hub's pulse times the fade: a pulse of 80 at fade 0.5 prints at 40.
    if (Hub_CounterShown(x))
        Print(Key(key), x, y + kStatusLabelRise, 0.45f, 255, 255, 255, uint8_t(float(gHub.pulseAlpha) * fade), 0.4f);
}

// The rescue slot(s), the special items, the second collectables.
void RescueCounters(const HubEpisodeStats& s, float y, float fade)
{
    // With per-mode rescues, story and free play each count against the number of peril areas;
    // otherwise one slot shows the combined count. The bars are drawn first so that they lie
    // behind the counters.
    if (Ask(S().rescuesPerMode)) {
        FullBar(kSlotRescue, y, fade);
        FullBar(kSlotRescueFreePlay, y, fade);
        Counter(kSlotRescue, s.storyRescued, s.perilAreas, y, fade);
        Counter(kSlotRescueFreePlay, s.freePlayRescued, s.perilAreas, y, fade);
        ModeLabel(kSlotRescue, "STORY", y, fade);
        ModeLabel(kSlotRescueFreePlay, "FREEPLAY", y, fade);
    } else {
        FullBar(kSlotRescue, y, fade);
        Counter(kSlotRescue, s.rescued, s.rescues, y, fade);
    }
}

// The brick slot has two meanings: bricks held against the game's total for the sum of the
// episodes, and the episode's own completion count for a single one. The sum also drops bricks
// when the game has none and collectables outside challenge mode, while a single episode shows
// both without a test.
void EpisodeCounters(const HubEpisodeStats& s, float y, float fade, bool allEpisodes)
{
    RescueCounters(s, y, fade);
    Counter(kSlotSpecial, s.specialFound, s.specials, y, fade);
    Counter(kSlotSecond, s.secondFound, s.seconds, y, fade, kHubIconSecond);
    if (allEpisodes) {
        const uint32_t total = GoldBrickTotal();
        if (total > 0)
            Counter(kSlotBricks, GoldBricksHeld(), total, y, fade, kHubIconGoldBrick);
        if (gPlayState.challengeMode != 0)
            Counter(kSlotCollectables, s.collectablesFound, s.collectables, y, fade, kHubIconAlternate);
    } else {
        Counter(kSlotBricks, s.completionFound, s.completion, y, fade, kHubIconGoldBrick);
        Counter(kSlotCollectables, s.collectablesFound, s.collectables, y, fade, kHubIconAlternate);
    }
}

// Adds the two structs as runs of uint32_t starting at rescued. That member must stay first and
// each member must stay a uint32_t, or the later sums would shift.
void AddStats(HubEpisodeStats* sum, const HubEpisodeStats& s)
{
    uint32_t* a = &sum->rescued;
    const uint32_t* b = &s.rescued;
    for (size_t i = 0; i < sizeof s / sizeof(uint32_t); ++i)
        a[i] += b[i];
}

void DrawAllEpisodes(float fade)
{
    HubEpisodeStats sum;
    for (int32_t e = 0; e < gEpisodeCount; ++e) {
        HubEpisodeStats s;
        HubStats_Compute(e, -1, &s);
        AddStats(&sum, s);
    }
    EpisodeCounters(sum, kHubTitleLineY, fade, true);
}

// The areas of no episode that can still be finished.
void DrawLooseAreas(float fade)
{
    uint32_t have = 0, total = 0;
    for (int32_t a = 0; a < gAreaCount; ++a) {
        const uint32_t flags = gAreas[a].flags;
        // An area inside an episode is skipped along with endings, test areas and hubs, because
        // the episode counters deal with it.
        if (flags & (kAreaEnding | kAreaTest | kAreaHub) || Episode_FindByArea(a, nullptr) != -1)
            continue;
        if (flags & kAreaChallenge || EntryFlags(a) & kEntryBought || flags & kAreaSkipped)
            continue;
        // The token test comes before the time-trial test, so an area with both flags is judged by
        // its story bit. A time trial counts as done when its par is beaten, the others when their
        // story is finished.
        if (flags & kAreaToken) {
            if (!Ask(S().bonusAreasCount))
                continue;
            total += 1;
            have += StoryDone(a) ? 1 : 0;
        } else if (flags & kAreaTimeTrial) {
            total += 1;
            have += BeatenPar(a) ? 1 : 0;
        } else {
            total += 1;
            have += StoryDone(a) ? 1 : 0;
        }
    }
    gHubCounterIcon = kHubIconGoldBrick;
    HubPanel_DrawCounter(int32_t(have), int32_t(total), 0.0f, kHubDetailLineY, fade);
    if (S().looseAreasText)
        PrintTitle(S().looseAreasText(), kHubTitleLineY, kHubNameScale, fade);
}

void DrawEpisode(const EpisodeRecord& episode, float fade)
{
    HubEpisodeStats s;
    HubStats_Compute(episode.index, -1, &s);
    // Until one story area is completed the detail line holds the episode's name; from then on the
    // counters take its place. The description keeps the title line in both cases.
    if (s.storyCompleted == 0)
        Print(episode.nameText ? episode.nameText : "?", 0.0f, kHubDetailLineY, kHubSmallNameScale, 255, 191, 0,
              Alpha(fade));
    else
        EpisodeCounters(s, kHubDetailLineY, fade, false);
    if (!Missing(episode.descriptionText))
        PrintTitle(episode.descriptionText, kHubTitleLineY, kHubNameScale, fade);
}

void DrawEpisodeFocus()
{
    const HubFocus& focus = gHub.focus[kHubFocusEpisode];
    // An index of -1 means no focus. The negated comparison also turns away a fade that is not a
    // number.
    if (focus.index == -1 || !(focus.fade > 0.0f))
        return;
    // The hub's scale is meant for this focus alone. It goes back to 1 below because the
    // token-area panel, drawn later in the same frame, multiplies by the same global.
    gHubCounterScale = gHub.counterScale;
    // The special ids 100 and 102 are tested before the lookup, and an id that matches no episode
    // draws nothing.
    if (focus.index == kHubEpisodeAll)
        DrawAllEpisodes(focus.fade);
    else if (focus.index == kHubEpisodeLoose)
        DrawLooseAreas(focus.fade);
    else if (const EpisodeRecord* episode = Episode_FindById(focus.index))
        DrawEpisode(*episode, focus.fade);
    gHubCounterScale = 1.0f;
}

void DrawAreaFocus()
{
    const HubFocus& focus = gHub.focus[kHubFocusArea];
    const AreaRecord* area = Area(focus.index);
    if (!area || !(focus.fade > 0.0f))
        return;
    // The token flag wins over the time-trial flag. A time trial passes mode -1, which selects the
    // tally form of the records panel.
    if (area->flags & kAreaToken)
        HubPanel_DrawBonusArea(area, focus.fade);
    else if (area->flags & kAreaTimeTrial)
        HubPanel_DrawEpisodeRecords(focus.index, -1, -1, focus.fade);
    else
        HubPanel_DrawAreaSummary(focus.fade, focus.index);
}

void DrawOffer(int32_t area, float fade)
{
    const AreaRecord* r = Area(area);
    if (r && (r->flags & kAreaToken))
        HubPanel_DrawTokenArea(area, fade);
    else
        HubPanel_DrawAreaOffer(area, fade);
}

void DrawPurchase()
{
    const int32_t top = Menu_GetCurrentId();
    // An open purchase menu replaces the focus offer, and the return keeps both from being drawn
    // together. With a conveyor the offer follows the browsed area and its fade; without one it is
    // the chosen area at full strength.
    if (top == kMenuAreaPurchase || top == kMenuAreaPurchaseConfirm) {
        if (Hub_HasConveyor())
            HubPanel_DrawAreaOffer(gAreaPurchase.browseIndex, gAreaPurchase.browseFade);
        else
            DrawOffer(gAreaPurchase.area, 1.0f);
        return;
    }
    const HubFocus& focus = gHub.focus[kHubFocusPurchase];
    if (focus.index != -1 && focus.fade > 0.0f)
        DrawOffer(focus.index, focus.fade);
}

void DrawBricks()
{
    const HubFocus& focus = gHub.focus[kHubFocusBricks];
    if (focus.index == -1 || !(focus.fade > 0.0f))
        return;
    const int32_t built = S().buildItBricks ? S().buildItBricks(focus.index) : 0;
    // A negative count becomes 0 before the cast to unsigned. The fountain needs double its count:
    // 5 bricks make 10 needed, and 12 held then show as 10/10 because the held number is capped at
    // what is needed.
    const uint32_t needed = uint32_t(built > 0 ? built : 0) * (focus.index == kHubFountainDisplay ? 2u : 1u);
    const uint32_t held = GoldBricksHeld();
    gHubCounterIcon = kHubIconGoldBrick;
    HubPanel_DrawCounter(int32_t(held < needed ? held : needed), int32_t(needed), 0.0f, kHubTitleLineY, focus.fade);
}

// The 0x100 case of an offer: the area's character and its name in brackets.
void DrawCharacterOffer(int32_t area, float fade)
{
    const AreaRecord* r = Area(area);
    if (!r)
        return;
    // The character's line is optional: a negative id or a character without a display name leaves
    // it out, and the bracketed area name is printed all the same.
    if (r->zorezirChar >= 0) {
        const char* name = CharacterName(r->zorezirChar);
        if (!Missing(name))
            Print(name, 0.0f, kHubDetailLineY, kHubNameScale, 255, 191, 0, Alpha(fade));
    }
    char line[128];
    snprintf(line, sizeof line, "(%s)", AreaName(area));
    PrintTitle(line, kHubTitleLineY, kHubSmallNameScale, fade);
}

void PrintTime(float seconds, float x, float y, float fade)
{
    Print(Key("BESTTIME"), x, y + kRecordLabelRise, 0.5f, 191, 0, 127, Alpha(fade), 0.7f);
    char text[32];
    FormatTime(seconds, 0, 1, 1, text, sizeof text);
    Print(text, x, y, kHubNameScale, 255, 255, 255, Alpha(fade));
}

} // namespace

namespace {

// The save data's results entry of an episode: best time (f32), high score
// (u64), the challenge byte at 16; false outside the entries or without data.
bool EpisodeResult(int32_t episode, uint32_t* offset)
{
    // The three readers below share this check, so none of them reads the block without data or
    // past its entries. On failure the offset is left unwritten.
    if (!gSaveData.block.data || episode < 0 || episode >= int32_t(SaveLayout::kBestResultCount))
        return false;
    *offset = SaveLayout::kBestResults + SaveLayout::kBestResultBytes * uint32_t(episode);
    return true;
}

} // namespace

float Hub_EpisodeBestTime(int32_t episode)
{
    uint32_t at = 0;
    return EpisodeResult(episode, &at) ? gSaveData.block.F32(at) : 0.0f;
}
uint64_t Hub_EpisodeHighScore(int32_t episode)
{
    uint32_t at = 0;
    if (!EpisodeResult(episode, &at))
        return 0;
    // The score is stored as two 32-bit words, low word first. The high one is widened before the
    // shift because shifting a 32-bit value by 32 is undefined. The words 0x540BE400 and 2 join to
    // 10,000,000,000.
    return gSaveData.block.U32(at + 4) | uint64_t(gSaveData.block.U32(at + 8)) << 32;
}
bool Hub_EpisodeChallengeDone(int32_t episode)
{
    uint32_t at = 0;
    return EpisodeResult(episode, &at) && gSaveData.block.U8(at + 16) != 0;
}

bool Hub_Widescreen() { return gSaveData.options && gSaveData.options[kOptionsDisplayByte] == 1; }

HubHudSources HubHudSources_Defaults() { return HubHudSources{}; }

void Hub_DrawBar(float x, float y, uint64_t value, uint64_t total, float scale, float alpha)
{
    GamePanel_DrawBar(x, y, value, total, 1.0f, scale, alpha, 0);
}

// Takes most counts from the shared gEpisodeSummary, then walks the episode's areas for the two
// per-mode rescue counts. The result is cleared first, so an index outside the table leaves those
// two at 0.
void HubStats_Compute(int32_t episodeIndex, int32_t areaIndex, HubEpisodeStats* out)
{
    if (!out)
        return;
    *out = HubEpisodeStats{};
    // Has to run before the reads below, which copy the summary for this episode and area out of
    // the shared array.
    out->storyAreas = uint32_t(Episode_Summarise(episodeIndex, areaIndex));
    const uint32_t* s = gEpisodeSummary;
    out->rescued = s[kSumTrueHeroAchieved];
    out->rescues = s[kSumTrueHeroSlots];
    out->perilAreas = s[kSumTrueHeroAreas];
    out->specialFound = s[kSumZorezirCollected];
    out->specials = s[kSumZorezir];
    out->secondFound = s[kSumZorezirBit9];
    out->seconds = s[kSumZorezirAgain];
    out->collectablesFound = s[kSumDoravavuFound];
    out->collectables = s[kSumDoravavuPossible];
    out->completionFound = s[kSumAchieved];
    out->completion = s[kSumPossible];
    out->storyCompleted = s[kSumStoryComplete];
    if (!gEpisodes || episodeIndex < 0 || episodeIndex >= gEpisodeCount)
        return;
    // The per-mode rescues: the two bytes of each story peril area's entry.
    const EpisodeRecord& ep = gEpisodes[episodeIndex];
    for (int32_t i = 0; i < ep.areaCount; ++i) {
        const int32_t a = ep.areas[i];
        const AreaRecord* r = Area(a);
        if (!r || (areaIndex != -1 && a != areaIndex) || r->flags & kAreaNotCounted)
            continue;
        if (r->flags & (kAreaSuperBonus | kAreaBonus) || !(r->flags & kAreaPeril))
            continue;
        const uint16_t rescue = EntryRescue(a);
        // A rescue byte counts as one whenever it is not 0, whatever its value.
        out->storyRescued += (rescue & 0xFF) ? 1 : 0;
        out->freePlayRescued += (rescue >> 8) ? 1 : 0;
    }
}

float Hub_DisplayFactor(int32_t mode, float aspect)
{
    switch (mode) {
    case 1:
        return 0.75f;
    case 2:
        return 0.8333f;
    case 3:
        // Mode 3 works from the real aspect ratio: 1.3333 over 2.6666 gives 0.5. An aspect of 0 or
        // less gives 1 and avoids the division.
        return aspect > 0.0f ? 1.3333f / aspect : 1.0f;
    default:
        return 1.0f;
    }
}

void Hub_StartTitle()
{
    gHub.titleRunning = 1;
    gHub.titleTimer = 0.0f;
}

void Hub_TitleStep(float dt)
{
    if (!gHub.titleRunning)
        return;
    gHub.titleTimer += dt;
    // At exactly 8 seconds the title is still running, at alpha 0. The first step past it clears
    // the flag and leaves the timer where it stopped.
    if (gHub.titleTimer > kHubTitleUntil)
        gHub.titleRunning = 0;
}

void HubHud_Draw(WorldInfo* world)
{
    const float t = gHub.titleTimer;
    if (gHub.titleRunning && t >= kHubTitleFrom && t <= kHubTitleUntil) {
        float a = 1.0f;
        // Linear ramps of half a second at both ends: at 2.25 seconds a is 0.25 / 0.5 = 0.5,
        // printed at alpha 64, and 7.75 seconds gives the same.
        if (t < kHubTitleFrom + kHubTitleFade)
            a = (t - kHubTitleFrom) / kHubTitleFade;
        else if (t > kHubTitleUntil - kHubTitleFade)
            a = (kHubTitleUntil - t) / kHubTitleFade;
        Print(Key("HUB"), 0.0f, kHubHeadingY, 0.8f, 255, 191, 0, Alpha(a));
    }
    if (world && world->shop)
        Shop_DrawHud(world->shop);
    DrawEpisodeFocus();
    DrawAreaFocus();
    DrawPurchase();
    DrawBricks();
}

void HubPanel_DrawAreaSummary(float fade, int32_t area)
{
    const AreaRecord* r = Area(area);
    if (!r)
        return;
    PrintTitle(AreaName(area), kHubTitleLineY, kHubNameScale, fade);
    // The counters need a finished story on an area that is no time trial. Short of that, a
    // challenge area with a chapter number shows it, counted from 1, and other areas show their
    // name alone.
    if (!StoryDone(area) || r->flags & kAreaTimeTrial) {
        int32_t chapter = -1;
        Episode_FindByArea(area, &chapter);
        if (chapter >= 0 && (r->flags & (kAreaChallenge | kAreaTimeTrial)) == kAreaChallenge) {
            char line[128];
            snprintf(line, sizeof line, "%s %i", Key("CHAPTER"), chapter + 1);
            Print(line, 0.0f, kHubDetailLineY, kHubSmallNameScale, 255, 191, 0, Alpha(fade));
        }
        return;
    }
    const float y = kHubDetailLineY;
    if (r->flags & kAreaPeril) {
        const uint16_t rescue = EntryRescue(area);
        if (Ask(S().rescuesPerMode)) {
            Counter(kSlotRescue, (rescue & 0xFF) ? 1 : 0, 1, y, fade);
            ModeLabel(kSlotRescue, "STORY", y, fade);
            Counter(kSlotRescueFreePlay, (rescue >> 8) ? 1 : 0, 1, y, fade);
            ModeLabel(kSlotRescueFreePlay, "FREEPLAY", y, fade);
        } else {
            // Both bytes are tested together, so a rescue in either mode fills the single slot.
            Counter(kSlotRescue, rescue ? 1 : 0, 1, y, fade);
        }
    }
    const uint32_t entry = EntryFlags(area);
    if (r->flags & kAreaChallenge) {
        Counter(kSlotSpecial, (entry & kEntrySpecialFound) ? 1 : 0, 1, y, fade);
        Counter(kSlotSecond, (entry & kEntrySecondFound) ? 1 : 0, 1, y, fade, kHubIconSecond);
    }
    if (GoldBrickTotal() > 0) {
        HubEpisodeStats s;
        HubStats_Compute(Episode_FindByArea(area, nullptr), area, &s);
        Counter(kSlotBricks, s.completionFound, s.completion, y, fade, kHubIconGoldBrick);
    }
    if (gPlayState.challengeMode != 0)
        Counter(kSlotCollectables, EntryCollectables(area), 10, y, fade, kHubIconAlternate);
}

// The cases run in a fixed order. An area whose record has the 0x100 bit shows its character, one
// with collectables shows its count of ten, and the rest show 0/10, captioned with the area's name
// or, with a conveyor, with its episode and chapter.
void HubPanel_DrawAreaOffer(int32_t area, float fade)
{
    if (!Area(area))
        return;
    if (EntryFlags(area) & kEntryTokenArea) {
        DrawCharacterOffer(area, fade);
        return;
    }
    const uint8_t count = EntryCollectables(area);
    if (count > 0) {
        HubPanel_DrawCounter(count, 10, 0.0f, kHubDetailLineY, fade);
        PrintTitle(AreaName(area), kHubTitleLineY, kHubNameScale, fade);
        return;
    }
    if (!Hub_HasConveyor()) {
        // Every area passes the game's unlock test.
        HubPanel_DrawCounter(0, 10, 0.0f, kHubDetailLineY, fade);
        PrintTitle(AreaName(area), kHubTitleLineY, kHubNameScale, fade);
        return;
    }
    int32_t chapter = -1;
    const int32_t episode = Episode_FindByArea(area, &chapter);
    // With a conveyor, an area of no episode gets no offer. The test also protects the table
    // access below.
    if (episode < 0 || chapter < 0)
        return;
    HubPanel_DrawCounter(0, 10, 0.0f, kHubDetailLineY, fade);
    const char* name = gEpisodes[episode].nameText;
    char line[160];
    snprintf(line, sizeof line, "%s, %s %i", name ? name : "?", Key("CHAPTER"), chapter + 1);
    PrintTitle(line, kHubTitleLineY, kHubNameScale, fade);
}

// Goes by token count: nothing at 0, the count over a full bar from 1 to 14, and the character
// offer from 15. An area with neither set flag draws nothing.
void HubPanel_DrawTokenArea(int32_t area, float fade)
{
    const AreaRecord* r = Area(area);
    if (!r || !(r->flags & (kAreaTokenSetA | kAreaTokenSetB)))
        return;
    const int32_t set = (r->flags & kAreaTokenSetA) ? 0 : 1;
    const uint32_t tokens = S().tokenCount ? S().tokenCount(set) : 0;
    if (tokens >= uint32_t(kTokensForArea)) {
        DrawCharacterOffer(area, fade);
        return;
    }
    if (tokens == 0)
        return;
    Hub_DrawBar(0.0f, kHubDetailLineY + kBarRise, 100, 100, SinFade(fade), fade);
    char text[32];
    snprintf(text, sizeof text, "%u/%i", tokens, kTokensForArea);
    Print(text, 0.0f, kHubDetailLineY, 0.5f * gHubCounterScale, 255, 0, 127, Alpha(fade));
    PrintTitle(AreaName(area), kHubTitleLineY, kHubNameScale, fade);
}

// Mode 0 shows the episode's high score and best time side by side, modes 1 and 2 the best time of
// one special area, and other modes a tally of what is beaten. An episode of -1 is looked up from
// the area, and without a valid episode not even the title is drawn.
void HubPanel_DrawEpisodeRecords(int32_t area, int32_t episode, int32_t mode, float fade)
{
    if (episode == -1 && area != -1)
        episode = Episode_FindByArea(area, nullptr);
    if (episode < 0 || !gEpisodes || episode >= gEpisodeCount)
        return;
    const EpisodeRecord* ep = &gEpisodes[episode];
    // A negative result means the episode lacks that area. Modes 1 and 2 then stop after the
    // title, and the tally leaves it out of its total.
    const int32_t specials[2] = {Episode_FindAreaByFlags(ep, 5, 4), Episode_FindAreaByFlags(ep, 5, 5)};
    PrintTitle(GameText_Get(1), kHubTitleLineY, kHubNameScale, fade);
    const float y = kHubDetailLineY;
    float timeX = 0.0f;
    float seconds = 0.0f;
    if (mode == 1 || mode == 2) {
        const int32_t special = specials[mode - 1];
        if (special < 0)
            return;
        seconds = AreaSave_BestTime(special);
    } else if (mode == 0) {
        Print(Key("HIGHSCORE"), 0.4f, y + kRecordLabelRise, 0.5f, 191, 0, 127, Alpha(fade), 0.7f);
        char score[kGroupedNumberBytes];
        FormatNumberGrouped(Hub_EpisodeHighScore(episode), score);
        Print(score, 0.4f, y, kHubNameScale, 255, 255, 255, Alpha(fade));
        timeX = -0.4f;
        seconds = Hub_EpisodeBestTime(episode);
    } else {
        uint32_t have = 0, total = 0;
        for (int32_t special : specials)
            if (special >= 0) {
                total += 1;
                have += BeatenPar(special) ? 1 : 0;
            }
        if (Ask(S().episodeChallengesCount)) {
            total += 1;
            have += Hub_EpisodeChallengeDone(episode) ? 1 : 0;
        }
        gHubCounterIcon = kHubIconGoldBrick;
        HubPanel_DrawCounter(int32_t(have), int32_t(total), 0.0f, y, fade);
        return;
    }
    PrintTime(seconds, timeX, y, fade);
}

void HubPanel_DrawBonusArea(const AreaRecord* area, float fade)
{
    if (!area) {
        PrintTitle("?", kHubTitleLineY, kHubNameScale, fade);
        return;
    }
    PrintTitle(area->nameText ? area->nameText : "?", kHubTitleLineY, kHubNameScale, fade);
    // The index comes from a pointer difference, so area must point into gAreas.
    const int32_t index = gAreas ? int32_t(area - gAreas) : -1;
    if (!Area(index) || !StoryDone(index))
        return;
    PrintTime(AreaSave_BestTime(index), 0.0f, kHubDetailLineY, fade);
    if (Ask(S().bonusAreasCount))
        HubPanel_DrawIcon(kHubIconGoldBrick, 0.0f, kHubDetailLineY + kRecordLabelRise, SinFade(fade) * 0.25f,
                               0, 0, fade);
}

void HubPanel_DrawAreaInfo(WorldInfo*, int32_t area, float fade)
{
    const AreaRecord* r = Area(area);
    if (!r || !AreaSave_Record(area))
        return;
    const float a = SinFade(fade);
    Print(AreaName(area), 0.0f, kHubTitleLineY, kHubNameScale, 255, 255, 255, Alpha(a), 1.125f);
    Hub_DrawBar(0.0f, kHubDetailLineY, EntryRescue(area) ? 100 : 0, 100, 1.0f, a);
    // No area icon row or panel hook is built: the panel shows its counters only.
    int32_t n = 0;
    // The character list ends at its first -1 or at the array's length, whichever comes first.
    while (n < kAreaCharTokens && r->charTokens[n] != -1)
        ++n;
    if (n == 0)
        return;
    const float clock = HubPanel_Clock();
    // One full turn of the angle per half unit of the clock makes the size swing by 5 percent
    // either way. Spacing and icon scale share the pulse, so the row breathes as a whole.
    const float pulse = 1.0f + 0.05f * Angle_Sin16(uint32_t(int32_t(std::fmod(clock, 0.5f) * 2.0f * 65536.0f)));
    float w = 0.12f * pulse;
    // The game's character icon scale is the in-game panel's.
    float c = 0.8f * (gGamePanels[0] ? gGamePanels[0]->iconScale : 1.0f) * pulse;
    if (Hub_Widescreen()) {
        w *= Hub_DisplayFactor(gPanelLayout.aspectSetting, gPanelLayout.displayAspect);
        c *= 0.875f;
    }
    // The row slides with the eased fade, from 1.255 at 0 to 0.745 at 1.
    const float y = 1.255f - 0.51f * a;
    for (int32_t i = 0; i < n; ++i) {
        // Centres the row on 0: three icons spaced 0.12 apart stand at -0.12, 0 and 0.12.
        const float x = float(1 - n) * w / 2.0f + float(i) * w;
        const int16_t id = r->charTokens[i];
        HubPanel_DrawIcon(kHubIconBacking, x, y, 3.35f * c, 0, 0, a);
        CharIcon_Draw(id, 0, x, y, c, a, 0);
        // The flag is raised here and not lowered again, so whoever reads it has to clear it
        // before a fresh pass.
        if (!CharType_IsAvailable(id, -1, 0))
            gHubLockedCharacterShown = 1;
    }
}

void Hub_ShowPanelCounters(float seconds, int32_t count)
{
    // The counters follow the all-elements entry, the stud counter first.
    for (GamePanel* panel : gGamePanels)
        for (int32_t i = 1; panel && i <= count && i < kHudElements; ++i)
            panel->elements[i].showTimer = seconds;
}

void Hub_HidePanelCounters() { Hub_ShowPanelCounters(0.0f, 4); }
