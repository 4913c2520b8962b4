#pragma once

// The sparks a blade shows when it deflects a flying part.

struct CharacterInstance;

void Character_BladeDeflectSparks(CharacterInstance* character);
