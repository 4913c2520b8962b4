/*
 * Draws the hub's menus afresh from global state: the episode list, the level and door options,
 * the builder door and the episode special menu. A menu's Draw function returns at once while menu
 * text is hidden; those that can close then turn their state and timer into one fade factor, which
 * scales panels, icons and list alike. The list functions build an array of HubMenuLine and pass
 * it to HubMenus_DrawLines, which places and colours the rows. Choices and timers are read from
 * gHub, gHubMenuOptions and gEpisodeSpecial and are not changed here.
 */
#include "game/hub/HubMenuDraw.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharIcons.h"
#include "game/front-end/HubMenuPages.h"
#include "game/hub/HubHud.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/basics/GameAngles.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/gui/MenuText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

uint16_t gEpisodeSpecialPrompts[2] = {kPromptSelect, kPromptBack};

namespace {

// Full line alpha, 128, which is also the upper bound HubMenus_DrawLines clamps to.
constexpr int32_t kLineOn = 0x80;
constexpr uint8_t kDoorFirst[3] = {0, 127, 255};
constexpr uint8_t kDoorSecond[3] = {255, 0, 191};
constexpr uint32_t kAreaTimeTrial = kAreaBonus;

// Gives -1 for a player out of range or an empty slot; HubMenus_DrawPlayerIcons skips negative
// characters.
int32_t SlotCharacter(int32_t player)
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    return c ? c->typeId : -1;
}

} // namespace

// The -1 for a bad episode or entry is also what ends the count in EpisodeMenu_EntryCount, so it
// must stay negative.
int32_t HubMenus_EpisodeArea(int32_t entry)
{
    const int32_t e = gHub.openEpisode;
    if (!gEpisodes || e < 0 || e >= gEpisodeCount || entry < 0 || entry >= gEpisodes[e].areaCount)
        return -1;
    return gEpisodes[e].areas[entry];
}

const char* HubMenus_DoorDestination(bool second)
{
    // The door's two destinations: the pending (selected) level and the second destination level.
    const int32_t i = second ? gHub.secondDestination : gHub.selectedLevel;
    const LevelRecord* r = gLevels && i >= 0 && i < gLevelCount ? &gLevels[i] : nullptr;
    if (!r)
        return nullptr;
    // A level inside the table yields a non-null string, as the record's own name stands in for an
    // absent text. Null therefore means that the index is outside the table.
    return r->nameText && !gKuboapiText.IsMissingText(r->nameText) ? r->nameText : r->name;
}

namespace {

bool Hidden() { return gMenuText.hideText != 0; }
// A partial fade counts as covered too, since the test is for a level above zero.
bool Covered() { return ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f; }
bool Present(int32_t player)
{
    return HubMenuPages_PlayerPad(player) != nullptr;
}
// 0 to 1: the menu system's title fade.
float SinceMove() { return gMenuInput.fade; }

const AreaRecord* Area(int32_t a) { return gAreas && a >= 0 && a < gAreaCount ? &gAreas[a] : nullptr; }
bool Missing(const char* text) { return !text || gKuboapiText.IsMissingText(text); }
// A key's text; null when the banks have none (the line is then not drawn).
const char* Key(const char* key)
{
    const char* text = GameText_GetByKey(key);
    return Missing(text) ? nullptr : text;
}
// An area's name text, or its own name when the text is missing.
const char* AreaLabel(int32_t area)
{
    const AreaRecord* r = Area(area);
    if (!r)
        return nullptr;
    return Missing(r->nameText) ? r->name : r->nameText;
}

// The alpha of a closing menu: 1 - sin(timer / delay x 90 degrees).
float ClosingFade(float timer, float delay)
{
    // The timer is held to the delay, so a late frame gives 0 and not a rising sine. Halfway
    // through the delay the result is 1 - sin 45°, about 0.29, which turns a full line's 128 into
    // 37. A delay of zero gives 0 without dividing.
    return delay > 0.0f ? 1.0f - Angle_SinQuarter(std::min(timer / delay, 1.0f)) : 0.0f;
}

// Lists shown over the episode menu fade in with the menu system's title fade.
float OverEpisodeList()
{
    const int32_t below = HubMenus_MenuBelow();
    return below == kMenuEpisodeList ? SinceMove() : 1.0f;
}

// The menu snapshot's character of a player is the one in the player's slot.
int32_t Snapshot(int32_t player) { return SlotCharacter(player); }

void HubPrompts() { HubMenus_DrawPrompts(kPromptSelect, kPromptBack, kPromptSelecting, kPromptBack); }

} // namespace

void HubMenus_DrawLines(const HubMenuLine* lines, int32_t n, int32_t highlighted, float alpha, float y)
{
    if (!lines)
        return;
    // Half the list's height goes above y. Three lines at y = 0 start at 0.2 and follow at 0 and
    // -0.2; four start at 0.3.
    const float top = y + 0.5f * kHubMenuLineStep * float(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        // A line without text leaves its row empty. The rows below keep their places, so the index
        // still matches the menu's option number.
        if (!lines[i].text)
            continue;
        uint8_t c[3];
        Menu_ItemColour(i == highlighted, c);
        // The clamp has to come before the cast to uint8_t, which can't hold a negative or large
        // product. A line at 0x20 with alpha 0.5 prints at 16.
        const float a = std::clamp(float(lines[i].alpha) * alpha, 0.0f, 128.0f);
        HubPanel_Print(lines[i].text, 0.0f, top - kHubMenuLineStep * float(i), kHubMenuLineScale, kHubMenuLineScale,
                       c[0], c[1], c[2], uint8_t(a), kHubMenuLineFactor);
    }
}

void HubMenus_DrawPlayerIcons(int32_t first, int32_t second, float alpha)
{
    const int32_t characters[2] = {first, second};
    for (int32_t player = 0; player < 2; ++player) {
        if (characters[player] < 0)
            continue;
        const float a = alpha * (Present(player) ? 1.0f : 0.5f);
        gCharIconDrawOptions.hat = true; // a character without an icon shows its hat
        CharIcon_Draw(characters[player], 0, player == 0 ? -kHubMenuIconX : kHubMenuIconX, kHubMenuIconY,
                      kHubMenuIconScale, a, 0);
    }
}

void HubMenus_DrawPrompts(int32_t first, int32_t third, int32_t fifth, int32_t secondPlayerThird)
{
    // Both entries are filled even for an absent player, whose strip is switched off by active
    // being 0.
    PanelPrompts players[2];
    for (int32_t player = 0; player < 2; ++player) {
        PanelPrompts& p = players[player];
        p.active = Present(player) ? 1 : 0;
        p.accept = first;
        p.circle = player == 0 ? third : secondPlayerThird;
        p.fifth = fifth;
    }
    Panel_DrawButtonPrompts(players, 0);
}

void HubMenus_FormatNumber(const char* text, int32_t number, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    // Terminated first, so that a null text leaves an empty string in the buffer.
    out[0] = '\0';
    if (!text)
        return;
    int32_t n = 0;
    bool done = false;
    // Drops characters once a single byte is left, which keeps room for the terminator. With size
    // 6, "Tutorial %d" becomes "Tutor".
    const auto put = [&](char c) {
        if (n + 1 < size)
            out[n++] = c;
    };
    for (const char* p = text; *p; ++p) {
        // The text is scanned by hand and not handed to snprintf as a format, so a "%s" or a
        // second "%d" is copied literally. Reading p[1] is within the string because p[0] is not
        // its terminator.
        if (!done && p[0] == '%' && (p[1] == 'd' || p[1] == 'i')) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", number);
            for (const char* d = digits; *d; ++d)
                put(*d);
            done = true;
            // Steps over the conversion letter; the loop's own increment steps over the rest of
            // the field.
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = '\0';
}

int32_t EpisodeMenu_EntryCount()
{
    int32_t n = 0;
    // The bound equals the size of the lines array in EpisodeMenu_Draw, which is filled up to this
    // count. A negative area stored in the episode also ends the list.
    while (n < kEpisodeAreas && HubMenus_EpisodeArea(n) >= 0)
        ++n;
    return n;
}

void EpisodeMenu_Draw()
{
    if (Hidden())
        return;
    HubMenuLine lines[kEpisodeAreas];
    const int32_t n = EpisodeMenu_EntryCount();
    for (int32_t i = 0; i < n; ++i)
        lines[i] = {AreaLabel(HubMenus_EpisodeArea(i)), kLineOn};
    HubMenus_DrawLines(lines, n, gEpisodeMenuEntry, 1.0f);
    // The player record's first character is the one in the player's slot.
    const auto record = [](int32_t player) { return SlotCharacter(player); };
    HubMenus_DrawPlayerIcons(record(0), record(1), 1.0f);
    HubPrompts();
}

void LevelOptions_DrawList(bool highlight, bool door, float alpha)
{
    // LevelOptions_Lines fills both arrays and returns how many entries it used, which must not
    // exceed the three allotted here and in lines.
    const char* keys[3] = {};
    int32_t alphas[3] = {};
    const int32_t n = LevelOptions_Lines(keys, alphas, gHub.twoOptionMode != 0, door);
    HubMenuLine lines[3];
    for (int32_t i = 0; i < n; ++i)
        lines[i] = {Key(keys[i]), alphas[i]};
    // An index of -1 matches no row, so the whole list takes the normal colour.
    HubMenus_DrawLines(lines, n, highlight ? gHubMenuOptions.option : -1, alpha);
}

void LevelOptions_Draw(bool door)
{
    const HubMenuOptions& m = gHubMenuOptions;
    if (Hidden())
        return;
    float f = 1.0f;
    // Fade and covering apply only once a choice is made or the menu is closing. While choosing,
    // the menu is drawn at full strength even under a transition.
    if (m.state != kHubMenuChoosing) {
        if (Covered() || m.timer >= kHubMenuFadeLimit)
            return;
        f = ClosingFade(m.timer, m.delay);
    }
    const int32_t area = gHub.mapHubArea; // the area door the menus were opened for
    if (!door) {
        const AreaRecord* r = Area(area);
        if (r && (r->flags & kAreaTimeTrial))
            HubPanel_DrawEpisodeRecords(area, gEpisodeSpecial.episode, -1, f);
        else
            HubPanel_DrawAreaSummary(f, area);
    } else {
        // Options other than the first show the second destination, in name and colour alike.
        const bool second = m.option != 0;
        const char* name = HubMenus_DoorDestination(second);
        const uint8_t* c = second ? kDoorSecond : kDoorFirst;
        // Clamped before scaling so that the cast stays within 0 to 128; an option fade of 0.5 on
        // an open menu gives 64.
        const float a = std::clamp(f * m.optionFade, 0.0f, 1.0f) * 128.0f;
        if (name)
            HubPanel_Print(name, 0.0f, kDoorNameY, kDoorNameScale, kDoorNameScale, c[0], c[1], c[2], uint8_t(a),
                           kHubMenuLineFactor);
        const bool done = HubMenus_LevelDone();
        // The bar has two positions only, empty or full, depending on whether the level is done.
        Hub_DrawBar(0.0f, kDoorBarY, done ? 100 : 0, 100, 1.0f, f);
    }
    LevelOptions_DrawList(true, door, f * OverEpisodeList());
    if (m.state == kHubMenuChoosing)
        HubPrompts();
}

void BuilderDoor_DrawList(bool highlight, float alpha)
{
    const char* keys[3] = {};
    const int32_t n = BuilderDoor_Lines(keys);
    HubMenuLine lines[3];
    // Declared outside the loop because the line keeps a pointer to it until HubMenus_DrawLines
    // has run.
    char tutorial[256];
    for (int32_t i = 0; i < n; ++i) {
        lines[i] = {Key(keys[i]), kLineOn};
        // Recognised by key, not by row, as the number of lines varies. A key without text stays
        // null and is skipped when drawn.
        if (lines[i].text && std::strcmp(keys[i], "BUILDTUTORIAL") == 0) {
            const auto step = gHubMenuServices.firstClearTutorialStep;
            HubMenus_FormatNumber(lines[i].text, step ? step() : 0, tutorial, int32_t(sizeof tutorial));
            lines[i].text = tutorial;
        }
    }
    HubMenus_DrawLines(lines, n, highlight ? gHubMenuOptions.option : -1, alpha);
}

void BuilderDoor_Draw()
{
    const HubMenuOptions& m = gHubMenuOptions;
    if (Hidden())
        return;
    float f = 1.0f;
    if (m.state != kHubMenuChoosing) {
        if (Covered())
            return;
        f = ClosingFade(m.timer, m.delay);
        // Drawing ends when the fade reaches zero, that is once the timer reaches the delay;
        // kHubMenuFadeLimit is not consulted here.
        if (f <= 0.0f)
            return;
    }
    HubMenus_DrawPlayerIcons(Snapshot(0), Snapshot(1), f);
    BuilderDoor_DrawList(true, f * OverEpisodeList());
    // The second player's strip has no back prompt.
    if (m.state == kHubMenuChoosing)
        HubMenus_DrawPrompts(kPromptSelect, kPromptBack, kPromptSelecting, 0);
}

void EpisodeSpecial_DrawList(bool highlight, float alpha)
{
    const EpisodeSpecialMenu& m = gEpisodeSpecial;
    const EpisodeRecord* episode = gEpisodes && m.episode >= 0 && m.episode < gEpisodeCount ? &gEpisodes[m.episode]
                                                                                            : nullptr;
    HubMenuLine lines[3];
    int32_t n = 0;
    // One buffer per bonus line, since both names must remain intact until the list is drawn.
    char named[2][256];
    // A bonus line names its area when the area and its name text exist.
    const auto bonus = [&](int32_t slot, const char* key, uint32_t flags) -> const char* {
        const char* text = Key(key);
        // The two bonus lines search with the same mask and differ in bit 0x1: 0x4 for the
        // character bonus, 0x5 for the vehicle bonus.
        const AreaRecord* r = Area(Episode_FindAreaByFlags(episode, 0x5, flags));
        if (!text || !r || Missing(r->nameText))
            return text;
        std::snprintf(named[slot], sizeof named[slot], "%s (%s)", text, r->nameText);
        return named[slot];
    };
    if (!episode) {
        const AreaRecord* r = Area(m.area);
        lines[n++] = {r ? r->nameText : GameText_Get(0), kLineOn};
    } else {
        int16_t one = -1;
        // Only the returned count matters here; the character written to one is not read.
        const bool anyVehicle = EpisodeSpecial_VehicleCharacters(&one) > 0;
        lines[n++] = {Key("SUPERSTORY"), kLineOn};
        lines[n++] = {bonus(0, "CHARACTER_BONUS", 0x4), kLineOn};
        // Without a vehicle character the line is dimmed to 32 and not left out, so the option
        // numbers stay the same.
        lines[n++] = {bonus(1, "VEHICLE_BONUS", 0x5), anyVehicle ? kLineOn : kLineOn / 4};
    }
    HubMenus_DrawLines(lines, n, highlight ? m.option : -1, alpha, kSpecialListY);
}

void EpisodeSpecial_Draw()
{
    const EpisodeSpecialMenu& m = gEpisodeSpecial;
    if (Hidden())
        return;
    float f = 1.0f;
    if (m.state != kSpecialChoosing) {
        if (Covered() || m.timer >= kHubMenuFadeLimit)
            return;
        f = ClosingFade(m.timer, m.delay);
    }
    // A negative episode means the menu stands for a single bonus area, matching the one-line list
    // in EpisodeSpecial_DrawList.
    if (m.episode >= 0)
        HubPanel_DrawEpisodeRecords(m.area, m.episode, m.option, f);
    else
        HubPanel_DrawBonusArea(Area(m.area), f);
    HubMenus_DrawPlayerIcons(Snapshot(0), Snapshot(1), f);
    // While the freeze fade runs, the list loses its highlight and fades: 0.5 leaves about 0.29 of
    // its alpha. From 1 on the list is not drawn, while the panel and icons still are.
    const float freeze = gFreezeFade;
    if (freeze <= 0.0f)
        EpisodeSpecial_DrawList(true, f);
    else if (freeze < 1.0f)
        EpisodeSpecial_DrawList(false, (1.0f - Angle_SinQuarter(freeze)) * f);
    // Prompts also wait for the freeze fade to be over. Both players get the same third prompt,
    // and 0 leaves the fifth one out.
    if (m.state == kSpecialChoosing && freeze <= 0.0f)
        HubMenus_DrawPrompts(gEpisodeSpecialPrompts[0], gEpisodeSpecialPrompts[1], 0, gEpisodeSpecialPrompts[1]);
}
