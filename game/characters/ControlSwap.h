#pragma once

// The control swap: everything that belongs to the controller of a body moves
// from one character to another, the body's own state stays. Tagging swaps in
// tag mode; a take-over swaps in take-over mode and links the two characters.

#include <cstdint>

struct CharacterInstance;

// What the swap exchanges of the side and control flag word in each mode.
constexpr uint32_t kSwapMaskTag = 0x000046F8u;
constexpr uint32_t kSwapMaskTakeOver = 0x000146FDu;
// The take-over link flag of the state flags word.
constexpr uint32_t kCharTakeOverLink = 0x400u;
// The movement state bits the swap sets and clears.
constexpr uint32_t kMoveStateTagged = 1u << 15;
constexpr uint32_t kMoveStateSwapClear = (1u << 27) | (1u << 28);
// Take-over state word: a target is available, a swap (or buck) is pending,
// the pending swap is a take-over, and the never-tag bit.
constexpr uint32_t kTakeOverAvailable = 0x1;
constexpr uint32_t kTakeOverSwapPending = 0x2;
constexpr uint32_t kTakeOverPendingMode = 0x4;
constexpr uint32_t kTakeOverNeverTag = 0x200;
constexpr float kPlayerIndicatorTime = 2.0f;

// An item-use block: what the controller's item use keeps between frames.
struct ItemUseBlock {
    uint32_t words[8] = {};
};

// The take-over module's game-wide values.
struct ControlSwapState {
    float swapCooldown = 1.0f;     // the game's start-up sets 0.25
    float takeOverCooldown = 1.0f;
    int32_t swappingDisabled = 0;  // blocks unforced tag swaps
    float indicatorSetting = 1.0f;
    float swapRumble = 0.0f;       // above 0: the receiver's pad rumbles
    int32_t playerChangeHookOn = 0;
    int32_t takeOutItemOnTag = 0;   // a tag takes the old body's item back out
};
extern ControlSwapState gControlSwap;

// The camera of the character's player slot blends over to it for the given seconds.
void ControlSwap_BlendCamera(CharacterInstance* c, float seconds);
// The camera of the character's player slot starts again at the character.
void ControlSwap_CutCamera(CharacterInstance* c);

// A: the giver, B: the receiver. 1 on success, 0 refused (nothing changed).
int32_t Character_SwapControl(CharacterInstance* a, CharacterInstance* b, int32_t takeOverMode, int32_t blend,
                              int32_t force);
// Swaps with the preferred target when eligible, else with the first eligible
// character of the player slots; 1 when control moved.
int32_t Character_TagTo(CharacterInstance* c, CharacterInstance* preferred, int32_t flag);
// Also known as Character_TagSwap.
inline int32_t Character_TagSwap(CharacterInstance* c, CharacterInstance* preferred, int32_t flag = 0)
{
    return Character_TagTo(c, preferred, flag);
}
// A confirmed two-player swap request: the two players exchange characters.
int32_t Character_TwoPlayerSwap(CharacterInstance* first, CharacterInstance* second);
// Clears every other active character's last take-over partner link to c.
void Character_ForgetTakeOverPartner(CharacterInstance* c);
// Puts the character's own AI script on again ("InActive" for an inactive one).
void Character_ResetAIScript(CharacterInstance* c);
// Rewrites the input state word after a release: the low byte and bits 8-14
// stay, the rest clear, and bit 16 skips the next frame's tag decoding.
void Character_ResetControlFlags(CharacterInstance* c);
// The take-over partner link (the rider's mount, the mount's rider).
CharacterInstance*& TakeOver_Partner(CharacterInstance* c);
// The rider in the mount's hands: each the other's partner, the mount the
// rider's last take-over object, the rider in "BeenTakenOver" with its ride
// animation, its cooldown, and its action point where it stands.
void TakeOver_BindRider(CharacterInstance* rider, CharacterInstance* mount);
