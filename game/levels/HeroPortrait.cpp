/*
 * Finds the hero among the player slots, gives it the portrait display, and draws its icon with a
 * border and sparkles. For the forest, start fills the shared state, the HUD draw advances it each
 * frame, and either exit readies it for a new emitter. The find, assign, fade and icon functions
 * take no forest state, so other levels can use them too.
 */
#include "game/levels/HeroPortrait.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharList.h"
#include "game/hud/CharacterHud.h"
#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"
#include "game/levels/GameWorld.h"
#include "game/levels/RestrictedRoute.h"
#include "game/extras/Extras.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>

const char* const kPortraitSparkle = "redSparkle_PAN";
const char* const kPortraitBorder = "dovanBorder1";

ForestPortraitState gForestPortrait;

namespace {

// Without a panel the state reads 0, which is not the portrait state, so the portrait fades out.
int32_t PanelScreenState() { return gGamePanels[0] ? gGamePanels[0]->screenState : 0; }
float PanelIconScale() { return gGamePanels[0] ? gGamePanels[0]->iconScale : 1.0f; }
bool IsFreePlay() { return gPlayState.freePlay != 0; }

// The unnamed depth argument is ignored, as the icon call takes only x and y.
void DrawIcon(int32_t characterId, float x, float y, float, float scale, float alpha)
{
    CharIcon_Draw(characterId, 0, x, y, scale, alpha, 0);
}

bool IsHero(const CharacterInstance* c)
{
    // A character without an entry is never the hero, and the name may hold the text anywhere, in
    // any case.
    return c && c->entry && RyStrIStr(c->entry->name, "dovan") != nullptr;
}

// The panel's anchor height.
float AnchorY()
{
    float y = 0.0f, x = 0.0f;
    // The call takes the height first. The x value is needed only to make the call and is dropped.
    Panel_GetAnchor(&y, &x);
    return y;
}

void LeavePortrait()
{
    ForestPortraitState& f = gForestPortrait;
    f.restart = 1;
    f.emitter = -1;
    // Only a hero that has a display record gets its plain code back.
    if (CharacterInstance* hero = HeroPortrait_Find(true))
        hero->hudDisplayCode = kHudDisplayPlain;
}

} // namespace

CharacterInstance* HeroPortrait_Find(bool withDisplay)
{
    for (CharacterInstance* c : PlayerSlots)
        if (IsHero(c) && (!withDisplay || c->hudDisplayMade))
            return c;
    return nullptr;
}

CharacterInstance* HeroPortrait_Assign()
{
    CharacterInstance* hero = HeroPortrait_Find(false);
    if (!hero)
        return nullptr;
    CharacterHud_EnsureDisplay(hero);
    hero->hudDisplayCode = kHudDisplayPortrait;
    CharacterHud_Assign(hero->typeId, kPortraitHudSlot);
    return hero;
}

void HeroPortrait_Fade(float* fade, float rate)
{
    const bool shown = PanelScreenState() == kPortraitScreenState;
    if (shown && *fade < 1.0f)
        *fade += rate * Game_FrameTime;
    else if (!shown && *fade > 0.0f)
        *fade -= rate * Game_FrameTime;
}

void HeroPortrait_DrawIcon(const CharacterInstance* character, float y, float fade)
{
    if (character)
        DrawIcon(character->typeId, 0.0f, y, 0.0f, PanelIconScale(), fade);
}

void ForestPortrait_Start(WorldInfo* world)
{
    ForestPortraitState& f = gForestPortrait;
    f.fade = 0.0f;
    // May be null when no hero is in the slots. Drawing then still runs the sparkles but stops
    // before the portrait.
    f.character = HeroPortrait_Assign();
    f.sparkle = Debris_FindByName(kPortraitSparkle);
    ForestRoute_Start(world);
}

void ForestPortrait_DrawHud(WorldInfo* world)
{
    if (IsFreePlay())
        return;
    ForestPortraitState& f = gForestPortrait;
    const float y = AnchorY();
    HeroPortrait_Fade(&f.fade, kForestPortraitFadeRate);
    // Either condition asks for a new emitter. If the handle is still negative after creation, the
    // move is skipped and the next frame tries again.
    if (f.restart || f.emitter < 0) {
        f.restart = 0;
        Particles_CreateEmitter(&f.emitter, f.sparkle, 0.0f, y - 0.2f, 2.0f);
    }
    if (f.emitter >= 0)
        Particles_MoveEmitter(f.emitter, 0.0f, y - 0.2f, 2.0f);
    if (!f.character)
        return;
    // Trims the overshoot of the fade step before the value is used as alpha for both border and
    // icon.
    f.fade = std::clamp(f.fade, 0.0f, 1.0f);
    const float scale = PanelIconScale();
    Game_DrawSceneSpecialAlpha(world, kPortraitBorder, 0.0f, y, 1.0f, scale, f.fade);
    HeroPortrait_DrawIcon(f.character, y, f.fade);
}

void ForestPortrait_ExitA(WorldInfo*) { LeavePortrait(); }
// Both exits reset the portrait, but only this one passes the exit on to the forest route.
void ForestPortrait_ExitB(WorldInfo* world)
{
    LeavePortrait();
    ForestRoute_ExitB(world);
}
