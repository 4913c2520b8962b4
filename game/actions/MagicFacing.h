#pragma once

struct CharacterInstance;
// A player's camera eases over the time when a spell or a cast starts or ends.
void Magic_EaseCamera(CharacterInstance* character, float time);
