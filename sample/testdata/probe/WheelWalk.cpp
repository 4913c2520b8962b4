// The spell wheel in the sample level: the walker's type made one of the
// shop's spell users before the level starts (no character file gives a type
// its spells), so the level start's rules give it the spells the level
// allows and build its wheel. Holding the choose button (the pad's circle)
// opens the wheel, which the HUD draws around the walker's icon; the stick
// pulled back picks the sector below; letting go closes the wheel on that
// sector, which becomes the walker's spell slot and spell; a short press then
// steps on to the next usable sector.
#include "sample/testdata/probe/Probe.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/SpellWheel.h"
#include "game/spells/SpellSelect.h"
#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"
#include "game/hud/PlayerHud.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace probe {
namespace {

enum class WheelStep { Request, Loading, Closed, Hold, Pick, Open, Release, Chosen, Tap };
WheelStep gStep = WheelStep::Request;
uint32_t gFrom = 0;
int32_t gLevel = -1;
CharacterParams* gWalkerParams = nullptr;
uint32_t gRuleFlagsBefore = 0;
std::string gClosedColours;

// The choose button: the pad's circle.
constexpr SDL_GameControllerButton kChooseButton = SDL_CONTROLLER_BUTTON_B;
// The sector the stick pulled back points at: the bottom of the wheel.
constexpr int32_t kBackSector = 4;

// The wheel's slot colours, as the HUD draws its slot marks.
constexpr uint8_t kSlotColours[8][3] = {{255, 15, 31},   {31, 255, 15},   {255, 0, 255},   {191, 191, 191},
                                        {0, 159, 255},   {255, 223, 0},   {255, 255, 255}, {255, 127, 31}};
constexpr const char* kSlotColourNames[8] = {"red", "green", "magenta", "grey", "blue", "yellow", "white", "orange"};

// The pixels of the shot in each slot colour, by colour: a pixel counts when
// it is the colour at some brightness (the glyphs' soft edges over a dark
// ground), bright enough to tell its hue.
std::string SlotColoursText()
{
    int counts[8] = {};
    UINT box[8][4];
    for (auto& b : box)
        b[0] = gShotWidth, b[1] = gShotHeight, b[2] = 0, b[3] = 0;
    for (UINT y = 0; y < gShotHeight; ++y)
        for (UINT x = 0; x < gShotWidth; ++x) {
            const uint32_t p = gShot[size_t(y) * gShotWidth + x];
            const int rgb[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
            const int top = std::max({rgb[0], rgb[1], rgb[2]});
            if (top < 96)
                continue;
            for (int i = 0; i < 8; ++i) {
                const int ctop = std::max({int(kSlotColours[i][0]), int(kSlotColours[i][1]), int(kSlotColours[i][2])});
                bool near = true;
                for (int k = 0; k < 3 && near; ++k)
                    near = std::abs(rgb[k] * ctop - int(kSlotColours[i][k]) * top) <= 24 * ctop;
                if (near) {
                    ++counts[i];
                    box[i][0] = std::min(box[i][0], x), box[i][1] = std::min(box[i][1], y);
                    box[i][2] = std::max(box[i][2], x), box[i][3] = std::max(box[i][3], y);
                }
            }
        }
    std::string text;
    for (int i = 0; i < 8; ++i) {
        char one[80];
        std::snprintf(one, sizeof one, "%s%s %d", i ? " " : "", kSlotColourNames[i], counts[i]);
        text += one;
        if (counts[i]) {
            std::snprintf(one, sizeof one, " at %u %u to %u %u", box[i][0], box[i][1], box[i][2], box[i][3]);
            text += one;
        }
    }
    return text;
}

// Each wheel entry's slot, spell and state ("-" for a slot without a usable spell).
std::string EntriesText()
{
    const SpellSelectorObject* s = gSpellSelector;
    if (!s)
        return "no selector";
    std::string text;
    for (int32_t i = 0; i < kWheelSlots; ++i) {
        const WheelEntry& e = s->wheels[0][i];
        char one[32];
        std::snprintf(one, sizeof one, "%s%d:%d/%d", i ? " " : "", int(e.slot), int(s->entrySpells[0][i]),
                      int(e.state));
        text += one;
    }
    return text;
}

std::string SelectionText(const CharacterInstance* c)
{
    const SpellSelectState* s = gSpellSelect;
    char text[160];
    std::snprintf(text, sizeof text, "group %d current %d open %.2f slot %d spell %d action %s",
                  s ? s->group[0] : -9, s ? SpellSelect_CurrentId(s, 0) : -9, s ? s->openAmount[0] : -1.0f,
                  Character_SelectedSlot(c), int(c->selectedShopEntry),
                  c->typeBlock.action.id >= 0 ? ActionType_Get(c->typeBlock.action.id)->name : "none");
    return text;
}

bool Choosing(const CharacterInstance* c)
{
    return gChooseServices.chooseAction != -1 && c->typeBlock.action.id == gChooseServices.chooseAction;
}

void PutRulesBack()
{
    if (gWalkerParams)
        gWalkerParams->ruleFlags = gRuleFlagsBefore;
    gWalkerParams = nullptr;
    Pad(0.0f, 0.0f, false);
    PadButton(kChooseButton, false);
}

} // namespace

bool WheelWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](WheelStep next) {
        gStep = next;
        gFrom = in;
    };
    CharacterInstance* c = PlayerSlots[0];
    switch (gStep) {
    case WheelStep::Request: {
        gLevel = LevelIndex("sample");
        const CharListEntry* entry = c ? c->entry : nullptr;
        gWalkerParams = entry ? entry->params : nullptr;
        if (gLevel < 0 || !gWalkerParams) {
            Saw("wheel level", "no sample level or no walker type");
            return true;
        }
        gRuleFlagsBefore = gWalkerParams->ruleFlags;
        gWalkerParams->ruleFlags |= kRuleShopSpells;
        RequestLevel(gLevel);
        step(WheelStep::Loading);
        return false;
    }
    case WheelStep::Loading:
        if (LevelPlaying(gLevel) && at > 30) {
            char mask[40];
            std::snprintf(mask, sizeof mask, "allowed %016llx ",
                          static_cast<unsigned long long>(Character_AllowedSpells(c)));
            Saw("wheel level", mask + EntriesText() + " several " +
                                   std::to_string(gSpellSelect ? SpellSelect_HasMultipleUsableGroups(gSpellSelect, 0) : -1) +
                                   " " + SelectionText(c));
            step(WheelStep::Closed);
        } else if (at > 600) {
            Saw("wheel level", "the level never played");
            PutRulesBack();
            return true;
        }
        return false;
    case WheelStep::Closed:
        // The frame with the wheel shut, to hold the open one against.
        if (!PlayerViewShotReady())
            return false;
        gClosedColours = SlotColoursText();
        PadButton(kChooseButton, true);
        step(WheelStep::Hold);
        return false;
    case WheelStep::Hold:
        // Held past the tap, the character goes into the Choose action and the wheel opens.
        if (c && Choosing(c) && gSpellSelect && gSpellSelect->openAmount[0] > 0.2f) {
            Saw("wheel opened", "after " + std::to_string(at) + " frames " + SelectionText(c));
            Pad(0.0f, -1.0f, false);
            step(WheelStep::Pick);
        } else if (at > 120) {
            Saw("wheel opened", "never: " + SelectionText(c));
            PutRulesBack();
            return true;
        }
        return false;
    case WheelStep::Pick:
        if (gSpellSelect && gSpellSelect->group[0] == kBackSector && at > 10) {
            Saw("wheel picked", SelectionText(c));
            step(WheelStep::Open);
        } else if (at > 120) {
            Saw("wheel picked", "never: " + SelectionText(c));
            step(WheelStep::Open);
        }
        return false;
    case WheelStep::Open:
        // The open wheel as the HUD draws it.
        if (!PlayerViewShotReady())
            return false;
        {
            char hud[160];
            const CharacterInstance* shown = gPanelHudCharacters[0];
            std::snprintf(hud, sizeof hud, "character %s point %.2f %.2f height %.3f open %.2f of %u %u",
                          shown == c ? "walker" : shown ? "other" : "none", gPlayerHudPoints.point[0][0],
                          gPlayerHudPoints.point[0][1], GamePanel_Height(), PlayerHud_WheelOpen(0), gShotWidth,
                          gShotHeight);
            Saw("wheel hud", hud);
        }
        Saw("wheel colours", "closed " + gClosedColours + " open " + SlotColoursText() +
                                 (c && Choosing(c) ? " still open" : " shut"));
        Pad(0.0f, 0.0f, false);
        PadButton(kChooseButton, false);
        step(WheelStep::Release);
        return false;
    case WheelStep::Release:
        if (c && !Choosing(c) && gSpellSelect && gSpellSelect->openAmount[0] <= 0.0f) {
            Saw("wheel chose", "after " + std::to_string(at) + " frames " + SelectionText(c));
            step(WheelStep::Chosen);
        } else if (at > 120) {
            Saw("wheel chose", "never: " + SelectionText(c));
            PutRulesBack();
            return true;
        }
        return false;
    case WheelStep::Chosen:
        // A short press of the choose button steps to the next usable sector.
        if (at == 20)
            PadButton(kChooseButton, true);
        if (at == 23) {
            PadButton(kChooseButton, false);
            step(WheelStep::Tap);
        }
        return false;
    case WheelStep::Tap:
        if (at == 20) {
            Saw("wheel tapped", SelectionText(c));
            PutRulesBack();
            return true;
        }
        return false;
    }
    PutRulesBack();
    return true;
}

} // namespace probe
