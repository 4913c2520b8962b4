/*
 * Walks the character list once and gives each live, drawn character its bolts, trails, strike
 * effect and blade contact, in that order. Nearly every question and output goes through
 * gCharEffectsServices, so an empty entry switches its step off or falls back to a built-in call.
 * The characters share gBladeClankTimer, which this code tests and restarts but does not count
 * down.
 */
#include "game/actions/CharEffects.h"

#include "game/actions/BoltSupport.h"
#include "game/characters/CharacterInstance.h"
#include "game/hud/WorldText.h"
#include "game/support/EffectSlots.h"

const char* const kComicWords[kComicWordCount] = {"Pow!",  "Smack!", "Bing!", "KaPow!", "Krakt!", "Zowie!", "Clank!",
                                                  "Crunch!", "Zap!", "Slap!", "Zoink!", "Splat!", "Biff!",  "Crack!"};

CharEffectsServices gCharEffectsServices;
float gBladeClankTimer = 0.0f;

namespace {

using bolt::Ask;

float Random01(const CharEffectsServices& s)
{
    // Both ends are reachable: a draw of 0 gives 0.0 and 65535 gives 1.0.
    return static_cast<float>((s.random ? s.random() : bolt::Random16()) & 0xFFFFu) / 65535.0f;
}

void FrameBolts(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    // An installed hook replaces the default entirely, so fireBoltType is then not looked at here.
    if (s.characterHook) {
        s.characterHook(c);
        return;
    }
    if (c->fireBoltType >= 0)
        Character_ShootBolts(c, c->fireBoltType, Ask(s.gunMode, static_cast<const CharacterInstance*>(c)));
}

// The hit effect where a player's blow landed (or missed), and its comic word.
void StrikeEffects(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    float at[3] = {};
    if (c->hitLocator < 0 || !bolt::PlayerControlled(c) ||
        !Ask(s.locatorPosition, static_cast<const CharacterInstance*>(c), int32_t(c->hitLocator), at))
        return;
    // The effect and the word are separate switches: turning hit effects off still leaves the
    // word.
    if (Ask(s.hitEffectsOn)) {
        const int32_t id = c->strikeHit ? kEffectStrikeHit : kEffectStrikeMiss;
        if (s.spawnEffect)
            s.spawnEffect(id, at, 1);
        else
            Effect_Spawn(id, at, 1);
    }
    if (c->strikeHit && s.extraOn && s.extraOn("CHEAT_HITBUBBLES")) {
        // 65535 / 4682 is 13: the last word comes up slightly less often.
        const uint32_t word = ((s.random ? s.random() : bolt::Random16()) & 0xFFFFu) / 4682u;
        // A masked draw gives at most 13, the last entry, so the clamp matters only if the table
        // or the divisor shrinks.
        const char* text = kComicWords[word < kComicWordCount ? word : kComicWordCount - 1];
        // White, growing from nothing to twice its size over 0.2 s.
        if (s.showWord)
            s.showWord(text, at);
        else
            WorldText_AddSimple(text, at, 0.0f, nullptr, 2.0f, 255, 255, 255, 0x47, 0.2f);
    }
}

void BladeContact(CharacterInstance* c)
{
    const CharEffectsServices& s = gCharEffectsServices;
    const CharacterInstance* cc = c;
    if (!Ask(s.hasBlade, cc) || c->bladeIntensity != 1.0f || !bolt::PlayerControlled(c))
        return;
    for (int32_t pair = 0; pair < 4; ++pair) {
        float a[3], b[3];
        if (!s.bladePair || !s.bladePair(cc, pair, a, b))
            continue;
        float hit[3];
        bool touched = false;
        float at[3] = {};
        // Casts from a to b, then back from b to a. Each hit sparks, but only the first one places
        // the sound.
        for (int dir = 0; dir < 2; ++dir) {
            if (!s.castBlade || !s.castBlade(cc, dir ? b : a, dir ? a : b, hit))
                continue;
            if (s.contactSparks)
                s.contactSparks(c, hit);
            if (!touched)
                at[0] = hit[0], at[1] = hit[1], at[2] = hit[2];
            touched = true;
        }
        // Tested after the sparks, so a blade keeps sparking while the clank is silent.
        if (!touched || gBladeClankTimer > 0.0f || Ask(s.clankRefused, cc))
            continue;
        if (s.playSfx)
            s.playSfx(c, kSfxBladeClank, at);
        // Restarted inside the loop for 0.3 to 0.6 s, so later pairs and later characters in this
        // pass stay silent too.
        gBladeClankTimer = 0.3f + 0.3f * Random01(s);
        if (Ask(s.areaId) == -1 && s.rumble)
            s.rumble(c, 0.2f + 0.2f * Random01(s));
    }
}

} // namespace

void Characters_UpdateEffects()
{
    const CharEffectsServices& s = gCharEffectsServices;
    for (int32_t i = 0; gBoltWorldServices.character; ++i) {
        CharacterInstance* c = gBoltWorldServices.character(i);
        if (!c)
            break;
        const CharacterInstance* cc = c;
        // Passes only when both low bits are set and the top byte is zero: 0x00000003 passes,
        // 0x01000003 does not.
        if ((c->stateFlags & 0xFF000003u) != 3u || !Ask(s.drawn, cc))
            continue;
        const bool posed = Ask(s.posed, cc) != 0;
        if (posed)
            FrameBolts(c);
        if (posed && s.trails)
            s.trails(c);
        // Needs no posed model, unlike the steps around it.
        StrikeEffects(c);
        if (posed)
            BladeContact(c);
    }
}
