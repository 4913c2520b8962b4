#include "game/characters/CharacterWandLight.h"

#include "game/actions/WandLight.h"
#include "game/actions/ActionAsks.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterSounds.h"
#include "game/hud/GameTimers.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/specials/KuboSpecial.h"
#include "game/items/ItemTypes.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/actions/ActionBlock.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelLightPool.h"
#include "game/spells/SpellModeSteps.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rystring.h"
#include <cmath>

void Character_ToggleWandLight(CharacterInstance* c)
{
    if (c)
        c->spellState ^= kSpellWandLightState;
}

namespace {

WandLightServices& S() { return gWandLight; }

CharActionBlock& A(CharacterInstance* c) { return c->typeBlock.action; }

bool InLightUp(const CharacterInstance* c) { return S().lightUpAction != -1 && c->typeBlock.action.id == S().lightUpAction; }

void DestroyLight(CharacterInstance* c)
{
    CharWandLight* l = WandLight_For(c);
    if (!l || !l->object)
        return;
    DynamicLights_DestroyObject(l->lightList, l->object);
    l->object = nullptr;
}

} // namespace

void Character_ClearAttachedState(CharacterInstance* c)
{
    if (!c || !(c->spellState & kLightAttached))
        return;
    c->spellState &= ~kLightAttached;
    if (CharWandLight* l = WandLight_For(c)) {
        l->level = 0.0f;
        l->timer2 = 0.0f;
        l->stanceAnim = S().plainIdle;
    }
    DestroyLight(c);
    if (InLightUp(c))
        Character_SetAction(&A(c), -1);
}
