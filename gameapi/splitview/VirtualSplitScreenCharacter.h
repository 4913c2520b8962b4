#pragma once

// What the split-screen code asks about a player's character, without
// knowing the game's character record. The framework asks HasCharacter first
// and skips the view when it answers 0; the others assume a character.

#include <cstdint>

class VirtualSplitScreenCharacter {
public:
    virtual int32_t HasCharacter() = 0;
    virtual int32_t IsActive() = 0;
    virtual const float* GetFocusPoint() = 0;
    virtual int32_t InFlaggedZone() = 0;
    virtual int32_t GetZone() = 0;
    virtual int32_t GetPlayerIndex() = 0;

protected:
    ~VirtualSplitScreenCharacter() = default;
};
