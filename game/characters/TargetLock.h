#pragma once

// Locking a target: a character's own target list takes the target in front.

#include <cstdint>

struct CharacterInstance;
struct TargetRecord;

// The target the aim cursor rests on.
void Character_LockTarget(CharacterInstance* character, const TargetRecord* picked);
