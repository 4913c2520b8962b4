// The wand light in play: the workshop played again, the walker given a
// wand of the level's own type; a frame is read back with the wand dark, then
// the walker holds the action button, its wand lights, and a frame read back
// with the light full shows the floor about the wand's tip lit blue; let go,
// the light fades and is destroyed.
#include "sample/testdata/probe/Probe.h"

#include "game/actions/WandLight.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "gameapi/lights/DeferredLights.h"
#include "game/specials/KuboSpecial.h"

#include <cstdio>
#include <string>
#include <vector>

namespace probe {
namespace {

enum class WandStep { Request, Loading, Give, Dark, TakeOut, Hold, Lit, Release, Done };
WandStep gWandStep = WandStep::Request;
uint32_t gWandFrom = 0;
int32_t gWandLevel = -1;
// The frame read back before the light.
std::vector<uint32_t> gDarkShot;
// The summed colour of the floor's pixels below the tip in the dark and the lit frame.
struct BoxColour {
    bool seen = false;
    long r = 0, g = 0, b = 0;
    int count = 0;
};
BoxColour gDark, gLit;
constexpr int kBoxReach = 24;

// The summed colour of a shot's pixels within reach of the point's pixel (the shot's view).
BoxColour ColourAbout(const std::vector<uint32_t>& shot, const float* point)
{
    BoxColour box;
    UINT x = 0, y = 0;
    if (!gShotHasView || shot.size() != size_t(gShotWidth) * gShotHeight ||
        !PixelOf(gShotViewProjection, point, gShotWidth, gShotHeight, &x, &y))
        return box;
    box.seen = true;
    for (int dy = -kBoxReach; dy <= kBoxReach; ++dy)
        for (int dx = -kBoxReach; dx <= kBoxReach; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            if (px < 0 || py < 0 || px >= int(gShotWidth) || py >= int(gShotHeight))
                continue;
            const uint32_t rgb = shot[size_t(py) * gShotWidth + size_t(px)];
            box.r += rgb >> 16 & 0xFF, box.g += rgb >> 8 & 0xFF, box.b += rgb & 0xFF;
            ++box.count;
        }
    return box;
}

std::string Mean(const BoxColour& box)
{
    if (!box.seen || box.count == 0)
        return "none";
    char text[48];
    std::snprintf(text, sizeof text, "%ld %ld %ld", box.r / box.count, box.g / box.count, box.b / box.count);
    return text;
}

} // namespace

bool WandLightWalk(uint32_t in)
{
    const uint32_t at = in - gWandFrom;
    const auto step = [&](WandStep next) {
        gWandStep = next;
        gWandFrom = in;
    };
    const auto stop = [](const char* what, const std::string& why) {
        Pad(0.0f, 0.0f, false);
        PadB(false);
        Saw(what, "never, " + why);
        return true;
    };
    CharacterInstance* c = PlayerSlots[0];
    switch (gWandStep) {
    case WandStep::Request:
        gWandLevel = LevelIndex("workshop");
        if (gWandLevel < 0)
            return stop("wand light on", "no workshop in the level list");
        RequestLevel(gWandLevel);
        step(WandStep::Loading);
        return false;
    case WandStep::Loading:
        if (LevelPlaying(gWandLevel) && at > 2)
            step(WandStep::Give);
        else if (at > 1500)
            return stop("wand light on", "the workshop never played again");
        return false;
    case WandStep::Give: {
        // The wand the level's item types hold, given as the game gives a character its items:
        // put away, not in the hand.
        ItemType* type = c ? ItemType_FindByName(gCurrentWorld, "wand") : nullptr;
        GizItem* wand = type ? GizItem_CreateFromType(gCurrentWorld, type, 0, 0, nullptr) : nullptr;
        if (!type)
            return stop("wand light on", "no wand type in the level");
        if (!wand) {
            std::string items;
            GizItemManager* m = GizItemManager_Get(gCurrentWorld);
            for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
                if (auto* item = dynamic_cast<GizItem*>(g))
                    items += std::string(" ") + item->name + ":" + (item->type ? item->type->name : "?") + ":" +
                             std::to_string(item->status) + ":" + (item->templateGizmo ? "t" : "-");
            items += std::string(" wand special ") +
                     (SpecialSystem_FindSpecial(gCurrentWorld->specialSystem, "wand", 1) ? "yes" : "no") + " pot special " +
                     (SpecialSystem_FindSpecial(gCurrentWorld->specialSystem, "pot_in_hand", 1) ? "yes" : "no");
            return stop("wand light on", (m ? "no wand made of its type;" : "no item manager") + items);
        }
        if (!Character_AddItem(c, wand, 0, 0, 1, type->lifetime, 1))
            return stop("wand light on", "the wand was not given");
        Saw("wand given", WandLight_FindWand(c) ? "the best light item" : "no light item");
        step(WandStep::Dark);
        return false;
    }
    case WandStep::Dark:
        // A frame read back before the light, the walker standing still.
        if (at < 30 || !PlayerViewShotReady())
            return false;
        gDarkShot = gShot;
        PadB(true);
        step(WandStep::TakeOut);
        return false;
    case WandStep::TakeOut:
        // The first press takes the wand out; once it is in the hand the next press lights it.
        if (at == 2)
            PadB(false);
        if (at < 60)
            return false;
        PadB(true);
        step(WandStep::Hold);
        return false;
    case WandStep::Hold: {
        // Held: the action lights the wand; the light grows full in 1.3 s.
        const CharWandLight* l = WandLight_For(c);
        if (l && l->level >= 1.0f && at > 10) {
            step(WandStep::Lit);
            return false;
        }
        if (at > 600) {
            char text[200];
            std::snprintf(text, sizeof text, "the light never grew full: action %d state %x level %.2f object %d ground %d "
                          "held %x pressed %x player %d blocked %d lightup %d",
                          c->typeBlock.action.id, c->spellState, l ? l->level : -1.0f, l && l->object ? 1 : 0, c->onGround,
                          c->typeBlock.control ? c->typeBlock.control->words[1] : 0,
                          c->typeBlock.control ? c->typeBlock.control->requested : 0,
                          (c->stateFlags & kCharPlayerControlled) ? 1 : 0, WandLight_ActionBlocksLight(c) ? 1 : 0,
                          gWandLight.lightUpAction);
            return stop("wand light on", text);
        }
        return false;
    }
    case WandStep::Lit: {
        if (!PlayerViewShotReady())
            return false;
        const CharWandLight* l = WandLight_For(c);
        const bool inAction = gWandLight.lightUpAction != -1 && c->typeBlock.action.id == gWandLight.lightUpAction;
        char text[160];
        std::snprintf(text, sizeof text, "action %s attached %d level %.2f object %s shining %d",
                      inAction ? "LightUp" : "other", (c->spellState & kLightAttached) ? 1 : 0, l ? l->level : 0.0f,
                      l && l->object ? "made" : "none", l && l->object ? int(l->object->light.enabled) : 0);
        Saw("wand light on", text);
        float tip[3] = {};
        WandLight_TipPoint(c, WandLight_FindWand(c), tip);
        const float* p = l && l->object ? l->object->light.position : nullptr;
        char where[96];
        std::snprintf(where, sizeof where, "tip %.2f %.2f %.2f light %s", tip[0], tip[1], tip[2],
                      p ? PositionText(p).c_str() : "none");
        Saw("wand light at", where);
        // The floor below the tip, the walker standing where it stood for the dark frame.
        const float floor[3] = {tip[0], c->position[1], tip[2]};
        gDark = ColourAbout(gDarkShot, floor);
        gLit = ColourAbout(gShot, floor);
        Saw("wand light picture", "dark " + Mean(gDark) + " lit " + Mean(gLit));
        PadB(false);
        step(WandStep::Release);
        return false;
    }
    case WandStep::Release: {
        // Let go: the hold runs out, the light fades over a second and is destroyed.
        const CharWandLight* l = WandLight_For(c);
        if (l && !l->object && l->level <= 0.0f) {
            const bool inAction = c->typeBlock.action.id == gWandLight.lightUpAction;
            Saw("wand light off", std::string(inAction ? "still in the action" : "action over") + " after " +
                                      std::to_string(at) + " frames");
            step(WandStep::Done);
            return true;
        }
        if (at > 600)
            return stop("wand light off", "the light stayed");
        return false;
    }
    case WandStep::Done:
        return true;
    }
    return true;
}

} // namespace probe
