#pragma once

// The puppet action: a character moved by something else for a while.

#include <cstdint>

struct CharacterInstance;

constexpr int16_t kActionPuppet = 141;

// During the puppet action counts its time down by the frame time.
void Puppet_Tick(CharacterInstance* character);
