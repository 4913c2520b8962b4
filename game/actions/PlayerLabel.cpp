/*
 * Builds a floating text label over a character and draws it together with an icon of the
 * controlled type. Showing and drawing are separate steps: PlayerLabel_Show works out the place
 * and hands WorldText_Add a request that names PlayerLabel_Draw as its draw routine. That routine
 * gets the stored entry and not the character, so it finds the character again through the entry's
 * player number and PlayerSlots.
 */
#include "game/actions/PlayerLabel.h"

#include "game/actions/ActionIds.h"
#include "game/characters/ControlSwap.h"
#include "game/actions/TakeOver.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/hud/WorldText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PlayerLabelSettings gPlayerLabels;

namespace {
constexpr uint32_t kLabelOnLocators = 0x20; // of the input state word
constexpr int32_t kLabelLocators = 16;
} // namespace

namespace {

void DrawIcon(int32_t type, float x, float y, float size, float alpha) { CharIcon_Draw(type, 0, x, y, size, alpha, 0); }

// The request's user2 field takes the fade as a bit pattern. A plain conversion to an integer
// would turn 0.002 into 0.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

WorldTextEntry* PlayerLabel_Show(CharacterInstance* c, const char* text, uint8_t red, uint8_t green, uint8_t blue,
                                 uint32_t colour, float fade, uint8_t alpha)
{
    if (!c || !text)
        return nullptr;
    // A rider's label stands over what it rides.
    if (c->typeBlock.action.id == kActionBeenTakenOver && TakeOver_Partner(c))
        c = TakeOver_Partner(c);
    // An area label size of 2 gives a lift of 0.1; a size of 0 or less leaves the plain 0.05.
    const float lift =
        gPlayerLabels.areaLabelSize > 0.0f ? kPlayerLabelLift * gPlayerLabels.areaLabelSize : kPlayerLabelLift;
    const float height = c->bodyHeight > 0.0f ? c->bodyHeight : c->boxMax[1] - c->boxMin[1];
    float at[3] = {c->centre[0], c->position[1] + height + lift, c->centre[2]};
    // A character whose model says where its top is: halfway to its nearby locators, above the highest.
    if (c->controlFlags & kLabelOnLocators) {
        // The limit is tested on each axis by itself, so the reach is a box: a scaled radius of
        // 0.5 accepts locators up to 1.5 from the centre along x, y and z.
        const float half = gTagWideSearch ? 3.0f : c->scaledRadius + 1.0f;
        float sum[3] = {};
        float top = 0.0f;
        int32_t count = 0;
        for (int32_t id = 0; id < kLabelLocators; ++id) {
            const float* p = nullptr;
            if (!Character_GetLocatorPoint(c, id, &p) || !p)
                continue;
            if (std::fabs(p[0] - c->centre[0]) > half || std::fabs(p[1] - c->centre[1]) > half ||
                std::fabs(p[2] - c->centre[2]) > half)
                continue;
            for (int32_t k = 0; k < 3; ++k)
                sum[k] += p[k];
            // The first accepted locator sets the top. Comparing it with the starting 0 would put
            // the label too high wherever all locators lie below height 0.
            top = count ? std::max(top, p[1]) : p[1];
            ++count;
        }
        // With no locator accepted, the place worked out from the body height stands.
        if (count) {
            at[0] = 0.5f * (at[0] + sum[0] / float(count));
            at[2] = 0.5f * (at[2] + sum[2] / float(count));
            at[1] = top + kPlayerLabelLift;
        }
    }
    WorldTextRequest r;
    r.text = text;
    r.position = at;
    r.colour[0] = red;
    r.colour[1] = green;
    r.colour[2] = blue;
    r.colour[3] = alpha;
    r.flags = kPlayerLabelFlags;
    // A negative index would wrap to a large number in the unsigned byte, so it is stored as 0.
    r.player = uint8_t(c->playerIndex >= 0 ? c->playerIndex : 0);
    r.style = 3;
    r.user1 = colour;
    r.user2 = FloatBits(fade);
    r.draw = PlayerLabel_Draw;
    return WorldText_Add(&r);
}

WorldTextEntry* PlayerLabel_ShowForPlayer(CharacterInstance* c, const char* text)
{
    if (!c)
        return nullptr;
    // Index 0 and characters without a player share the first set of colours.
    if (c->playerIndex <= 0)
        return PlayerLabel_Show(c, text, 0, 127, 255, PlayerColours[0], 0.002f, 0x80);
    return PlayerLabel_Show(c, text, 63, 255, 0, PlayerColours[1], 0.0f, 0x80);
}

void PlayerLabel_Draw(void*, WorldTextEntry* e, const float* position, float size)
{
    if (!e || !position)
        return;
    const float scale = gPlayerLabels.scale * size;
    // The text is printed before the slot is looked up, so an empty slot costs only the icon.
    WorldText_PrintEntry(e, e->textPointer ? e->textPointer : e->text, position, scale, 0);
    const CharacterInstance* c = e->player < kMaxPlayers ? PlayerSlots[e->player] : nullptr;
    if (!c)
        return;
    // A rider shows the icon of what it steers.
    CharacterInstance* partner = TakeOver_Partner(const_cast<CharacterInstance*>(c));
    const int32_t type = partner ? partner->typeId : c->typeId;
    const float offset = (gPlayerLabels.wideIcons ? 0.15f : 0.13f) * scale;
    // An alpha of 0x80 becomes 1.0, full strength for the icon.
    DrawIcon(type, position[0], position[1] + offset, 0.16f * scale, float(e->alpha) / 128.0f);
}
