/*
 * Reads a storm from level text into the world's buffer, then runs it frame by frame as a set of
 * countdown timers. Lightning_Update moves the timers, shows and hides bolts and starts sounds;
 * Lightning_DrawFlash changes none of the timers and only turns them into a full-screen colour. A
 * positive strikeDelay means waiting or fading and holds back a pending flash, while a positive
 * flashTimer with no delay means a flash is on screen. The parser's handlers receive only the
 * parser, so the storm and world being read pass to them through file-level pointers that are set
 * just for the length of the load.
 */
#include "game/levels/Lightning.h"

#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"

#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>


namespace {

// The storm and world the block's handlers fill.
LightningStorm* gReading = nullptr;
WorldInfo* gReadingWorld = nullptr;
// One voice handle shared by all thunder, handed to the sound system by address on every play.
uint32_t gThunderVoice = 0;

// The engine's and the game's own answers.
int32_t FindSpecial(RyGScene* scene, RyHSpecial* h, const char* name) { return scene ? RySpecialFind(scene, h, name) : 0; }

// The pointer is tested first, so an empty handle counts as invalid without reaching the engine.
int32_t SpecialValid(const RyHSpecial* h) { return h->special && RySpecialIsValid(h) ? 1 : 0; }

void ShowSpecial(const RyHSpecial* h, int32_t visible)
{
    if (SpecialValid(h))
        RySpecialSetVisible(h, visible, 0);
}

// The frame of the first playing cutscene of the world; false when none plays.
bool PlayingCutsceneFrame(WorldInfo* world, float* frame)
{
    const LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    for (int32_t i = 0; set && i < set->count; ++i) {
        const SceneAnimInstance* a = set->objects[i] ? set->objects[i]->instance : nullptr;
        if (a && (a->state & kSceneAnimAnimating)) {
            *frame = a->time;
            return true;
        }
    }
    return false;
}

bool Valid(const RyHSpecial& h) { return SpecialValid(&h) != 0; }

void SetVisible(const RyHSpecial& h, int32_t visible) { ShowSpecial(&h, visible); }

// Found and hidden; the handle stays empty when the name is not in the scene.
void FindHidden(const char* name, RyHSpecial* out)
{
    *out = RyHSpecial{};
    // Specials can be found only if the world's scene is already set when the text is read;
    // without a scene each name gives an empty handle.
    RyGScene* scene = gReadingWorld ? gReadingWorld->levelScene : nullptr;
    const int32_t found = FindSpecial(scene, out, name);
    if (!found)
        *out = RyHSpecial{};
    else
        SetVisible(*out, 0);
}

void HideLit(LightningStorm* s)
{
    if (s->litSpecial)
        SetVisible(*s->litSpecial, 0);
    // Forgetting the bolt here keeps a later strike without a bolt of its own from showing this
    // one again.
    s->litSpecial = nullptr;
}

int32_t FindSample(const char* name) { return gSoundSystem ? Sfx_FindSampleIndex(gSoundSystem, name) : -1; }

void PlayThunder(uint32_t sample)
{
    if (gSoundSystem)
        Sfx_Play(gSoundSystem, int32_t(sample), nullptr, &gThunderVoice, 1.0f, 1.0f, -1, 0, 8);
}

// The whole screen in the engine's 2-D sixteenths.
void DrawScreenRect(uint32_t colour, RYMTL* material)
{
    RyDrawRectUV(-32, -12, 10260, 3592, 0.0f, 0.0f, 1.0f, 1.0f, colour, material);
}

RYMTL* FlatMaterial(uint32_t blend)
{
    RyMtlLockEnter();
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlLockLeave();
    if (!m)
        return nullptr;
    // Clears the four-bit alpha field before putting the blend value in, leaving the other state
    // bits as they were.
    m->stateA = (m->stateA & ~(0xFu << RY_MTL_A_ALPHA_SHIFT)) | (blend << RY_MTL_A_ALPHA_SHIFT);
    m->colour[0] = m->colour[1] = m->colour[2] = 0.25f;
    RyMtlUpdate(m);
    return m;
}

void SetAutomate(RyParser*)
{
    gReading->flags |= kLightningAutomatic;
}

// A name that is not in the scene still takes a slot, with an empty handle. A strike that draws
// this slot flashes and sounds but shows no bolt.
void AddSpecial(RyParser* p)
{
    LightningStorm* s = gReading;
    char name[128];
    if (s->specialCount >= kLightningSpecials)
        return;
    if (RyParReadWord(p, name, sizeof name))
        FindHidden(name, &s->specials[s->specialCount]);
    ++s->specialCount;
}

void AddCutsceneStrike(RyParser* p)
{
    LightningStorm* s = gReading;
    if (s->cutsceneStrikeCount >= kLightningCutsceneStrikes)
        return;
    char word[256], special[256] = {};
    bool hasFrame = false, hasSpecial = false;
    int32_t frame = 0;
    while (RyParReadWord(p, word, sizeof word)) {
        const size_t n = std::strlen(word);
        if (RyStrIStr(word, "frame")) {
            // The number starts after the five letters and one separator, so "frame=120" gives 120
            // and a bare "frame" passes an empty string.
            frame = RyStrToInt(n > 6 ? word + 6 : "");
            hasFrame = true;
        } else if (RyStrIStr(word, "special")) {
            // The copy fits because both arrays hold 256 bytes and the source starts 8 characters
            // into its own.
            std::strcpy(special, n > 8 ? word + 8 : "");
            hasSpecial = true;
        }
    }
    // A strike without a frame has no moment to fire, so the line is dropped before it takes a
    // slot.
    if (!hasFrame)
        return;
    LightningCutsceneStrike& strike = s->cutsceneStrikes[s->cutsceneStrikeCount++];
    strike.fired = 0;
    strike.frame = frame;
    strike.special = RyHSpecial{};
    if (hasSpecial)
        FindHidden(special, &strike.special);
}

void AddSfx(RyParser* p)
{
    LightningStorm* s = gReading;
    char name[128];
    if (s->soundCount >= kLightningSounds || !RyParReadWord(p, name, sizeof name))
        return;
    // The game keeps no level sound list to add the name to; the sample is looked up as it is.
    const int32_t sample = FindSample(name);
    s->sounds[s->soundCount++] = uint32_t(sample);
}

// Words accepted between the start and end lines; the null row ends the table.
const RyParCommand kLightningCommands[] = {
    {"set_automate", SetAutomate},
    {"add_special", AddSpecial},
    {"add_cutscene_strike", AddCutsceneStrike},
    {"add_sfx", AddSfx},
    {nullptr, nullptr},
};

LightningStorm* Build(WorldInfo* world)
{
    auto* s = static_cast<LightningStorm*>(Game_BumpAlloc(&world->bufferCursor, &world->bufferEnd, sizeof(LightningStorm)));
    if (!s)
        return nullptr;
    // Zeroing sets the counts, timers and handles to empty, so an automatic storm draws its first
    // waiting time on its first update.
    std::memset(s, 0, sizeof *s);
    s->flags = kLightningArmed;
    s->flashMaterial = FlatMaterial(6);
    s->dimMaterial = FlatMaterial(3);
    return s;
}


void Play(uint32_t sample) { PlayThunder(sample); }

void DrawScreen(uint32_t colour, RYMTL* material) { DrawScreenRect(colour, material); }

} // namespace

void Lightning_LoadDefinitions(WorldInfo* world, const char* text)
{
    if (!world || !text || world->lightning)
        return;
    // strnlen keeps the parser inside the text limit even when no terminator comes before it.
    RyParser* p =
        RyParOpenMem("lightning", const_cast<char*>(text), uint32_t(strnlen(text, kLightningTextBytes)));
    if (!p)
        return;
    RyParPushCommands(p, kLightningCommands);
    gReadingWorld = world;
    gReading = nullptr;
    char word[64];
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        if (RyStrICmp(word, "lightning_start") == 0) {
            // Only the first block of the text is read.
            if (world->lightning)
                break;
            // Storing the storm in the world at once is what lets a second start line be noticed
            // above. On a full buffer the pointer stays null and reading stops.
            gReading = world->lightning = Build(world);
            if (!gReading)
                break;
        } else if (RyStrICmp(word, "lightning_end") == 0) {
            break;
        } else if (gReading) {
            // Reached only after a start line has built the storm, so the handlers can use
            // gReading without testing it.
            RyParDoCommand(p);
        }
    }
    gReading = nullptr;
    gReadingWorld = nullptr;
    RyParClose(p);
}

void Lightning_Reset(LightningStorm* s)
{
    if (!s)
        return;
    s->strikesLeft = 0;
    s->strikeDelay = 0.0f;
    s->flags &= uint8_t(~(kLightningFirstStrike | kLightningFadeRequested));
    for (int32_t i = 0; i < s->specialCount; ++i)
        SetVisible(s->specials[i], 0);
    for (int32_t i = 0; i < s->cutsceneStrikeCount; ++i) {
        // Clearing the mark lets the same cutscene strike again when it is played once more.
        s->cutsceneStrikes[i].fired = 0;
        if (Valid(s->cutsceneStrikes[i].special))
            SetVisible(s->cutsceneStrikes[i].special, 0);
    }
}

// The steps depend on their order: a burst begun at the top can launch its first strike in the
// same call, and the fade is set up before the next-strike test, which its delay then blocks.
void Lightning_Update(LightningStorm* s, float dt)
{
    if (!s)
        return;
    // Automatic bursts.
    if ((s->flags & kLightningAutomatic) && s->strikesLeft == 0 && s->flashTimer <= 0.0f && s->strikeDelay <= 0.0f) {
        if (s->burstTimer <= 0.0f) {
            // A draw of 0.5 gives a wait of 10. The countdown itself starts on the next update.
            s->burstTimer = RyRandFloat() * 10.0f + 5.0f;
        } else {
            s->burstTimer -= dt;
            if (s->burstTimer <= 0.0f) {
                // A draw of 0.5 gives int(1.5) + 3 = 4 strikes.
                s->strikesLeft = uint8_t(int32_t(RyRandFloat() * 3.0f) + 3);
                s->flags = uint8_t((s->flags | kLightningArmed | kLightningFirstStrike) & ~kLightningFading);
            }
        }
    }
    // Cutscene strikes.
    float frame = 0.0f;
    if (s->cutsceneStrikeCount && PlayingCutsceneFrame(gCurrentWorld, &frame)) {
        for (int32_t i = 0; i < s->cutsceneStrikeCount; ++i) {
            LightningCutsceneStrike& strike = s->cutsceneStrikes[i];
            // A strike fires on the first update at or past its frame, so a skipped frame number
            // does not lose it; the fired mark stops it from repeating.
            if (strike.fired || float(strike.frame) > frame)
                continue;
            if (Valid(strike.special))
                s->litSpecial = &strike.special;
            if (s->litSpecial)
                SetVisible(*s->litSpecial, 1);
            strike.fired = 1;
            s->flashTimer = 0.1f;
            // Kept slightly different from flashTimer so that the equality test further down
            // fails: a cutscene strike then picks no random bolt and plays no thunder.
            s->flashDuration = 0.0999f;
        }
    }
    // After-burst fade.
    if ((s->flags & kLightningFadeRequested) && s->flashTimer <= 0.0f) {
        // Waits for the last flash to end. A draw of 0.5 makes the fade last 2.5, and delayLength
        // keeps the full length so drawing can work out how far it has got.
        s->strikeDelay = s->delayLength = RyRandFloat() + 2.0f;
        s->flags = uint8_t((s->flags & ~kLightningFadeRequested) | kLightningFading);
    }
    // Next strike.
    if (s->strikesLeft && s->flashTimer <= 0.0f && s->strikeDelay <= 0.0f) {
        HideLit(s);
        // The first strike of a burst comes without a gap; a later one waits first, for example
        // 0.2 on a draw of 0.5.
        if (!(s->flags & kLightningFirstStrike))
            s->strikeDelay = s->delayLength = RyRandFloat() / 2.5f;
        else
            s->flags &= uint8_t(~(kLightningFirstStrike | kLightningFading));
        // Equal values mark a flash that has not begun. flashTimer is left alone while strikeDelay
        // runs, so the mark survives the gap.
        s->flashTimer = s->flashDuration = RyRandFloat() / 12.0f + 0.1f;
        // A draw of 0.5 gives 63 + 50 = 113 as the peak alpha.
        s->flashBrightness = float(int32_t(RyRandFloat() * 127.0f) + 50);
        if (--s->strikesLeft == 0 && (s->flags & kLightningArmed))
            s->flags |= kLightningFadeRequested;
        return;
    }
    if (s->strikeDelay > 0.0f)
        s->strikeDelay -= dt;
    if (s->strikeDelay <= 0.0f && s->flashTimer > 0.0f) {
        // True on the update where the flash begins, before flashTimer is first reduced, so the
        // bolt and thunder are chosen once per strike.
        if (s->flashTimer == s->flashDuration) {
            if (s->specialCount) {
                int32_t i = int32_t(float(s->specialCount) * RyRandFloat());
                // Guards against a draw of exactly 1: with 4 specials that would give index 4,
                // which is cut to 3.
                i = i >= s->specialCount ? s->specialCount - 1 : i;
                s->litSpecial = &s->specials[i];
                SetVisible(*s->litSpecial, 1);
            }
            if (s->soundCount) {
                int32_t i = int32_t(float(s->soundCount) * RyRandFloat());
                Play(s->sounds[i >= s->soundCount ? s->soundCount - 1 : i]);
            }
        }
        s->flashTimer -= dt;
        if (s->flashTimer <= 0.0f)
            HideLit(s);
    }
}

void Lightning_DrawFlash(LightningStorm* s)
{
    if (!s)
        return;
    if (s->flashTimer > 0.0f && s->strikeDelay <= 0.0f) {
        // Maps the remaining time onto half a turn, so the white rises and falls as a sine: at
        // half time the angle is 16384, the sine is 1 and the alpha equals flashBrightness.
        const uint32_t angle = uint32_t(int32_t(s->flashTimer / s->flashDuration * 32768.0f)) & 0xFFFFu;
        s->flashAlpha = int32_t(s->flashBrightness * Angle_Sin16(angle));
        const uint32_t colour = (uint32_t(s->flashAlpha & 0xFF) << 24) | 0xFFFFFFu;
        DrawScreen(colour, s->flashMaterial);
        DrawScreen(colour, s->flashMaterial);
    } else if (s->strikeDelay > 0.0f) {
        // Between the strikes of a burst the dimming stays at this fixed alpha; it varies only
        // during the closing fade.
        uint32_t alpha = 20;
        if (s->flags & kLightningFading) {
            // The quarter-turn offset makes the fade start dark and end clear: a full delay gives
            // sine -1 and alpha 40, half gives 0 and 20, and the end gives 1 and 0.
            const uint32_t angle =
                uint32_t(int32_t(s->strikeDelay / s->delayLength * 32768.0f) + 16384) & 0xFFFFu;
            const float sine = Angle_Sin16(angle);
            const int32_t a = int32_t((1.0f - (sine + 1.0f) / 2.0f) * 40.0f);
            alpha = uint32_t(a < 0 ? 0 : a);
        }
        DrawScreen((alpha << 24) | 0x3C3C3Cu, s->dimMaterial);
    }
}

// Gives back only the two materials, since the storm itself lies in the world's buffer. Nulling
// the pointers makes a second call harmless.
void Lightning_Release(LightningStorm* s)
{
    if (!s)
        return;
    for (RYMTL** m : {&s->flashMaterial, &s->dimMaterial}) {
        if (*m)
            RyMtlRelease(*m);
        *m = nullptr;
    }
}

// The world update's and pre-update's forms, for the current world's storm.
void Lightning_Step()
{
    if (gCurrentWorld && gCurrentWorld->lightning)
        Lightning_Update(gCurrentWorld->lightning, Game_FrameTime);
}

// Draws from the timers as the last update left them.
void Lightning_Draw()
{
    if (gCurrentWorld && gCurrentWorld->lightning)
        Lightning_DrawFlash(gCurrentWorld->lightning);
}
