#include "game/front-end/CodeEntry.h"
#include "game/sound/GameSounds.h"

#include "game/characters/CharacterPool.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/chartypes/CharCollection.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/GameRules.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

const char kCutSkipCode[kCodeLength + 1] = "SKIPIT";

CodeEntryState gCodeEntry;

namespace {

constexpr int32_t kSoundMove = 68;
constexpr int32_t kSoundAccepted[2] = {56, 59};
constexpr float kTwoPi = 6.2831855f;

float Clock() { return gGameTimers.free.time; }

void Play(int32_t id) { GameSound_Play(id); }

// The menu stack's summary of the frame's input: the steps up, down, left
// and right, then accept and back.
void ReadMenuInput(const MenuState* state, CodeEntryInput* in)
{
    if (!state)
        return;
    in->up = state->outputs[8] != 0;
    in->down = state->outputs[9] != 0;
    in->left = state->outputs[10] != 0;
    in->right = state->outputs[11] != 0;
    in->accept = state->outputs[12] != 0;
    in->back = state->outputs[13] != 0;
}

void PrintGlyph(const char* glyph, float x, float y, float scale, uint8_t alpha)
{
    GUIText_PrintBoxEx(glyph, x, y, 0.0f, scale, scale, 1.0f, 0, 255, 255, 255, 2.0f, 1, nullptr, false, alpha, -1,
                       0, true);
}

void PrintText(const char* text, float y, uint8_t alpha)
{
    GUIText_PrintBoxEx(text, 0.0f, y, 0.0f, 0.5f, 0.5f, 1.0f, 0, 255, 255, 255, 1.6f, 3, nullptr, false, alpha, -1, 0,
                       true);
}

bool Suppressed() { return gMenuText.counting != 0 || gMenuText.hideText != 0; }

} // namespace


int32_t CodeEntry_Check(const char* code, const char** result)
{
    if (result)
        *result = nullptr;
    if (!code)
        return 0;
    if (gGameConfig.allowCutSkip == 0 && RyStrICmp(code, kCutSkipCode) == 0) {
        gGameConfig.allowCutSkip = 1;
        if (result)
            *result = "?";
        return 1;
    }
    for (int32_t row = 0; gExtras.list && row < gExtras.count; ++row) {
        const ExtraRecord& r = gExtras.list[row];
        if (!r.definition || RyStrICmp(code, r.code) != 0 || Extras_IsUnlocked(row))
            continue;
        Extras_Unlock(row, 1);
        if (result)
            *result = r.definition->displayText ? r.definition->displayText : r.definition->key;
        return 1;
    }
    for (int32_t i = 0; i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        if (!r.code[0] || RyStrICmp(code, r.code) != 0 || CharType_IsAvailable(r.type, r.conditionValue, 0) ||
            !CharType_Unlock(r.type))
            continue;
        static char name[64];
        const char* shown = Character_GetDisplayName(r.type, nullptr, name, sizeof name, 0);
        if (result)
            *result = shown ? shown : name;
        return 1;
    }
    // The hook always gets somewhere to write its message, wanted or not.
    const char* ignored = nullptr;
    if (gRuleSlots.checkEnteredCode)
        return gRuleSlots.checkEnteredCode(code, result ? result : &ignored);
    return 0;
}

void CodeEntry_Text(char out[kCodeLength + 1])
{
    for (int32_t i = 0; i < kCodeLength; ++i) {
        const int32_t k = gCodeEntry.slots[i];
        out[i] = kCodeAlphabet[k >= 0 && k < kCodeAlphabetSize ? k : 0];
    }
    out[kCodeLength] = 0;
}

void CodeEntry_Init(MenuState*)
{
    gCodeEntry.result = nullptr;
    gCodeEntry.resultTimer = 0.0f;
}

void CodeEntry_Update(MenuState* state)
{
    CodeEntryState& e = gCodeEntry;
    if (e.result && e.resultTimer > 0.0f)
        e.resultTimer -= Game_FrameTime;
    CodeEntryInput in;
    ReadMenuInput(state, &in);
    int8_t& slot = e.slots[e.cursor];
    if (in.accept) {
        char code[kCodeLength + 1];
        CodeEntry_Text(code);
        if (!CodeEntry_Check(code, &e.result)) {
            Play(kSoundRefused);
            return;
        }
        e.resultTimer = kCodeResultTime;
        for (int32_t id : kSoundAccepted)
            Play(id);
    } else if (in.back) {
        Menu_Pop();
    } else if (in.left || in.right || in.up || in.down) {
        Play(kSoundMove);
        if (in.left)
            e.cursor = e.cursor == 0 ? kCodeLength - 1 : e.cursor - 1;
        else if (in.right)
            e.cursor = e.cursor == kCodeLength - 1 ? 0 : e.cursor + 1;
        else if (in.up)
            slot = static_cast<int8_t>(slot >= kCodeAlphabetSize - 1 ? 0 : slot + 1);
        else
            slot = static_cast<int8_t>(slot <= 0 ? kCodeAlphabetSize - 1 : slot - 1);
    }
}

void CodeEntry_Draw(MenuState*)
{
    if (Suppressed())
        return;
    const CodeEntryState& e = gCodeEntry;
    const float fade = gMenuInput.fade;
    const float now = Clock();
    if (e.result && e.resultTimer > 0.0f && std::fmod(e.resultTimer, 0.5f) >= 0.2f) {
        const char* title = GameText_Get(kCodeEntryTitleText);
        PrintText(title ? title : "", 0.2f, static_cast<uint8_t>(128.0f * fade));
        PrintText(e.result, -0.2f, static_cast<uint8_t>(128.0f * fade));
    }
    // Each slot wobbles a sixth of a turn ahead of the one before it.
    const float phaseX = std::fmod(now, 2.5685f) / 2.5685f * kTwoPi;
    const float phaseY = std::fmod(now, 4.283945f) / 4.283945f * kTwoPi;
    const float pulse = std::sin(std::fmod(now, 0.5f) / 0.5f * kTwoPi);
    for (int32_t i = 0; i < kCodeLength; ++i) {
        const float ahead = static_cast<float>(0x2AAA * i) / 65536.0f * kTwoPi;
        const float x = -0.875f + 0.125f * static_cast<float>(i) + 0.0035f * std::sin(phaseX + ahead);
        const float y = 0.0035f * std::sin(phaseY + ahead);
        const char glyph[2] = {kCodeAlphabet[e.slots[i] >= 0 && e.slots[i] < kCodeAlphabetSize ? e.slots[i] : 0], 0};
        if (i != e.cursor) {
            PrintGlyph(glyph, x, y, 0.85f, static_cast<uint8_t>(112.0f * fade));
            continue;
        }
        const auto alpha = static_cast<uint8_t>(128.0f * (0.8f + 0.2f * pulse) * fade);
        PrintGlyph(glyph, x, y, 1.275f, alpha);
        PrintGlyph("^", x, y + 0.2f * 0.85f, 0.85f, alpha);
        PrintGlyph("v", x, y - 0.2f * 0.85f, 0.85f, alpha);
    }
}
