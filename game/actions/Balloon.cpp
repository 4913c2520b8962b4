// Balloons: starting, steering speed, popping and letting go.

#include "game/actions/Balloon.h"

#include "game/actions/CharFacing.h"
#include "game/characters/Coupling.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/hud/GameTimers.h"
#include "game/actions/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

BalloonServices gBalloonServices;

namespace {

const BalloonServices& S() { return gBalloonServices; }
// A missing service counts as no valid part, so a start finds no variant and a pop releases
// nothing.
bool Valid(int32_t index) { return S().partValid && S().partValid(index); }

} // namespace

void Character_StartBallooning(CharacterInstance* c, int32_t mode)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kActionBallooning);
    a.subState = uint8_t(mode);
    const int32_t anim = CharAnim_FindActionByName("ballooning");
    a.animation = int16_t(anim >= 0 && Character_ModelHasAnim(c, anim) ? anim : c->baseIdle);
    a.speed = kBalloonNoSpeed;
    const int32_t locator = S().balloonLocator ? S().balloonLocator(c) : -1;
    // The id must fit one byte with 255 kept for none: 7 is stored as 7, while -1 or 300 becomes
    // 255.
    a.bytes[0] = uint8_t(locator >= 0 && locator < 255 ? locator : 255);
    a.subState = 1;
    a.value = 1.0f;
    a.scratch = -1;
    // The lowest valid variant wins: with 259 and 260 valid, 259 is kept. With none, the -1 makes
    // the later pop release nothing.
    for (int32_t v = kBalloonPartFirst; v <= kBalloonPartLast; ++v)
        if (Valid(v)) {
            a.scratch = int16_t(v);
            break;
        }
}

void Character_SetBalloonSpeed(CharacterInstance* c, float speed)
{
    if (c && c->typeBlock.action.id == kActionBallooning)
        c->typeBlock.action.speed = speed;
}

void Character_PopBalloon(CharacterInstance* c)
{
    if (!c || c->typeBlock.action.id != kActionBallooning)
        return;
    CharActionBlock& a = c->typeBlock.action;
    const int32_t variant = a.scratch;
    const uint8_t locator = a.bytes[0];
    // The action ends before the checks below, so the character comes off even when no part can be
    // made. Variant and locator were copied out first for the same reason.
    Character_SetAction(&a, -1);
    float m[16];
    if (variant < kBalloonPartFirst || !Valid(variant) || locator == 255 || !S().locatorMatrix ||
        !S().locatorMatrix(c, locator, m) || !S().createPart)
        return;
    // (0, 0, 0.2) through the locator's orientation.
    const float velocity[3] = {m[8] * 0.2f, m[9] * 0.2f, m[10] * 0.2f};
    const float clock = S().levelClock ? S().levelClock() : 0.0f;
    uint16_t phase = 0;
    int32_t spin = 0;
    if (Valid(kBalloonPartFirst)) {
        // At clock 0.5 the remainder is 0.1, a quarter of the period, so the phase is about 16384.
        // The spin 0x28000 is 2.5 turns of 65536, which matches one turn per 0.4 seconds; 0x5555
        // below is a third of a turn, matching 3 seconds.
        phase = uint16_t(int32_t(std::fmod(clock, 0.4f) / 0.4f * 65536.0f));
        spin = 0x28000;
    } else if (Valid(kBalloonPartLast)) {
        phase = uint16_t(int32_t(std::fmod(clock, 3.0f) / 3.0f * 65536.0f));
        spin = 0x5555;
    }
    S().createPart(c, variant, m, velocity, phase, spin);
}

void Character_LetGoOfBalloon(CharacterInstance* character)
{
    if (!character || gHitActions.ballooning < 0 || character->typeBlock.action.id != gHitActions.ballooning)
        return;
    // An installed ending takes over completely. The pop acts only on kActionBallooning, so a
    // different configured id is just cleared.
    if (gCharacterHitServices.endBallooning)
        gCharacterHitServices.endBallooning(character);
    else if (character->typeBlock.action.id == kActionBallooning)
        Character_PopBalloon(character);
    else
        Character_SetAction(&character->typeBlock.action, -1);
}

void BalloonServices_Install()
{
    // A clock that is already installed is kept, so repeated calls change nothing.
    if (!gBalloonServices.levelClock)
        gBalloonServices.levelClock = [] { return gGameTimers.levelClock.time; };
}
