/*
 * Drives two shop counters frame by frame: a code entry with turning letter wheels, and a viewer
 * that replays story clips. Both Updates advance their fades by the frame time before they look at
 * the pad, so a null pad still moves the animation on, and both return 1 when the player backs
 * out. Wheels and message live in gCodeWheels, which Update writes and DrawHud reads. The viewer
 * leaves its choice in gShopShared, where a later viewer can pick it up.
 */
#include "game/shop/ShopCodes.h"
#include "game/controls/GamePads.h"

#include "game/camera/GameCamera.h"
#include "game/hud/KuboapiText.h"
#include "game/shop/ShopLevelSelect.h"

#include "game/cutscenes/ClipList.h"
#include "game/shop/ShopSales.h"
#include "game/front-end/CodeEntry.h"
#include "game/shop/EnteredCodes.h"
#include "game/progress/GameData.h"
#include "game/sound/GameSfx.h"

#include <cmath>
#include <new>

const char kCodeAlphabet[kCodeLetters + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
CodeWheelState gCodeWheels;

namespace {

// Red sits in the lowest byte, then green, then blue, so amber's FF is red and its BF green.
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kAmber = 0x00BFFF; // (255, 191, 0)
constexpr uint32_t kRed = 0x0000FF;

float FrameTime() { return gGameDataTimes.frameTime; }

void Play(int32_t sound) { GameSfx_Play(sound, nullptr, 0); }

float Dt() { return FrameTime(); }

void Rise(float* value, float dt)
{
    *value += kShopPulseRate * dt;
    if (*value > 1.0f)
        *value = 1.0f;
}
// Eases a pulse back down to 1 and leaves anything at or below 1 alone.
void Fall(float* value, float dt)
{
    if (*value > 1.0f) {
        *value -= kShopPulseRate * dt;
        if (*value < 1.0f)
            *value = 1.0f;
    }
}

void Print(const char* text, float x, float y, float size, uint32_t colour, float opacity)
{
    if (text)
        Shop_PrintCentred(text, x, y, size, 1.0f, opacity, colour);
}

} // namespace

// ---- codes -----------------------------------------------------------------

ShopCategory_Codes::ShopCategory_Codes() : ShopCategoryBase("Codes")
{
    // The wheels are global, so a new counter has to put them back to AAAAAA and drop any old
    // message.
    gCodeWheels = CodeWheelState{};
    columns = kCodeWheels;
}

uint8_t ShopCategory_Codes::Update(const MenuPadRecord* pad)
{
    const float dt = Dt();
    Rise(&fade, dt);
    Fall(&captionPulse, dt);
    CodeWheelState& w = gCodeWheels;
    if (w.message && w.messageTimer > 0.0f)
        w.messageTimer -= dt;
    if (!pad)
        return 0;
    int32_t& at = w.positions[cursor];
    // The wheel wraps both ways: 9 (index 35) goes up to A, and A goes down to 9.
    if (pad->up)
        at = at == kCodeLetters - 1 ? 0 : at + 1;
    else if (pad->down)
        at = at == 0 ? kCodeLetters - 1 : at - 1;
    w.code[cursor] = kCodeAlphabet[at];
    if (pad->right && cursor < kCodeWheels - 1)
        ++cursor;
    else if (pad->left && cursor > 0)
        --cursor;
    if (pad->accept) {
        // Seeded with the message on show and stored back only for a recognised code, so an
        // unknown one leaves that message and its timer running.
        const char* message = w.message;
        // The extras, the collection, then the game's own codes.
        const int32_t result = CodeEntry_Check(w.code, &message);
        if (result == 0) {
            Play(kShopSoundRefused);
        } else {
            w.message = message;
            w.messageTimer = kCodeMessageSeconds;
            if (result == 1) {
                Play(kShopSoundCodeOk1);
                Play(kShopSoundCodeOk2);
                GameCam_JoltSmall(nullptr);
                w.refused = 0;
            } else {
                w.refused = 1;
            }
        }
    }
    return pad->back ? 1 : 0;
}

void ShopCategory_Codes::DrawHud()
{
    const CodeWheelState& w = gCodeWheels;
    // The message blinks, lit for 0.3 of each half second: 4.3 seconds left gives 0.3 and shows,
    // 4.6 gives 0.1 and does not.
    if (w.message && w.messageTimer > 0.0f && std::fmod(w.messageTimer, 0.5f) >= 0.2f) {
        if (!w.refused)
            Print(GameText_Get(kShopTextUnlocked), 0.0f, 0.35f, 0.6f, kGreen,
                  128.0f);
        Print(w.message, 0.0f, -0.4f, 0.75f, kAmber, 128.0f);
    }
    DrawStudCounters();
}

// ---- the clip viewer -------------------------------------------------------

ShopCategory_CutScenesSelect::ShopCategory_CutScenesSelect() : ShopCategoryBase("Cut Scene Select")
{
    const int32_t count = ClipList_Count();
    lastClip = count - 1;
    columns = count;
    currentClip = gShopShared.returningFromClip ? gShopShared.chosenClipNumber : 0;
    // An empty list gives lastClip -1 and still starts at 0; the range test on accept then refuses
    // it.
    if (currentClip < 0 || currentClip > lastClip)
        currentClip = 0;
    gShopShared.chosenClip = 0;
}

void ShopCategory_CutScenesSelect::PrintLocked()
{
    const float saved = captionPulse;
    // The caption is printed with captionPulse, so the refusal's pulse is multiplied in for this
    // one call and taken out again afterwards.
    captionPulse *= gShopShared.lockedPulse;
    PrintCaption(GameText_Get(kShopTextLocked), 1, kRed);
    captionPulse = saved;
}

uint8_t ShopCategory_CutScenesSelect::Update(const MenuPadRecord* pad)
{
    const float dt = Dt();
    Rise(&fade, dt);
    Fall(&captionPulse, dt);
    Fall(&gShopShared.lockedPulse, dt);
    if (!pad)
        return 0;
    if (pad->right || pad->left) {
        if (lastClip >= 0) {
            if (pad->right)
                currentClip = currentClip >= lastClip ? 0 : currentClip + 1;
            else
                currentClip = currentClip <= 0 ? lastClip : currentClip - 1;
        }
        Play(kShopSoundMove);
        // Restarts the fade, which Rise brings back up over the next frames.
        fade = 0.0f;
    }
    if (pad->accept) {
        if (currentClip >= 0 && currentClip <= lastClip && ClipList_IsAvailable(currentClip)) {
            gShopShared.chosenClip = 1;
            gShopShared.chosenClipNumber = currentClip;
            Play(kShopSoundClipChosen);
            GamePad_RumbleAllPlayers(0.0f, 0.0f, 2);
            GameCam_JoltSmall(nullptr);
            ClipList_Play(currentClip);
            return 0;
        }
        Play(kShopSoundRefused);
        gShopShared.lockedPulse = 1.5f;
    }
    return pad->back ? 1 : 0;
}


// Null means either a slot with no counter here or a failed allocation, so the caller has to check
// the result.
ShopCategoryBase* ShopCategory_CreateBuilt(int32_t slot, ShopSpecialEntry*, int32_t, WorldInfo*)
{
    switch (slot) {
    case kShopSlotCodes: return new (std::nothrow) ShopCategory_Codes;
    case kShopSlotClips: return new (std::nothrow) ShopCategory_CutScenesSelect;
    case kShopSlotGoldBricks: return new (std::nothrow) ShopCategory_GoldBricks;
    case kShopSlotSpells: return new (std::nothrow) ShopCategory_Spells;
    case kShopSlotCharacters: return new (std::nothrow) ShopCategory_Characters;
    case kShopSlotExtras: return new (std::nothrow) ShopCategory_Extras;
    case kShopSlotLevelSelect: return new (std::nothrow) ShopCategory_LevelSelectMap;
    default: return nullptr;
    }
}
