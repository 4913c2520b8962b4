#pragma once

// The once-per-frame pass over every character of the level: throttling of
// far AI characters, their control and movement, the party and player passes.

#include "game/characters/Players.h"

#include <cstdint>

struct CharacterInstance;

// The zone value override that means none.
constexpr float kNoZoneValue = -1000.0f;

// Shared lighting wobble in 0.75..1.25 and the value it moves towards.
extern float gCharacterWobble;
extern float gCharacterWobbleTarget;
// The camera value of player slot 0's zone, and its override for this frame.
extern float gPlayerZoneValue;
extern float gZoneValueOverride;
// The builder-area word the area start sets (the vehicle-area word is the players').
extern int32_t gBuilderAreaFlag;
// Extras flag 0x2000 (hearts always regenerate).
extern int32_t gRegenerateHeartsExtra;

// The frames a fresh character is updated at full rate.
constexpr uint8_t kFullRateFrames = 20;

// A tag asked for between two characters: tried once while pending, else
// forgotten when its timer runs out or a character goes.
struct TagRequest {
    CharacterInstance* first = nullptr;
    CharacterInstance* second = nullptr;
    int32_t pending = 0;
    float timer = 0.0f;
};
extern TagRequest gTagRequest;

// A marker shown above a character this frame: a one-frame world text whose
// icon word is the text's flags.
constexpr int32_t kTagMarkerIcon = 4227;
constexpr int32_t kPlayerMarkerIcon = 131;
struct CharMarkerRequest {
    int32_t kind = 4;
    int32_t icon = 0;
    const char* text = nullptr; // null: the game's tag-icon text
    float size = 0.0f;
    float position[3] = {};
    uint8_t colour[3] = {255, 255, 255};
    uint8_t alpha = 0;
};

void Character_Update();
// The passes after the movement: doors, the tag marker's fade, lighting
// samples (spread over frames), tag markers and surface particles.
void Characters_ExtrasPass();
void Characters_TagStep();
// The players' markers in a vehicle area of a builder level.
void Characters_ShowPlayerMarkers();
// The throttling pass alone: decides each character's divider and whether it
// moves this frame (scheduling bits 0x800 and 0x1000).
void Characters_ThrottlePass();
// The divider a throttle candidate gets from its type's distance table.
uint8_t Character_ThrottleDivider(const CharacterInstance* character);
// Whether the character dies where it is (a ground vehicle afloat).
bool Character_DeathTest(const CharacterInstance* character);
