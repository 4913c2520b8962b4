#pragma once

// Riders carried on a host character: the link, clearing it, the movement
// step that replaces the rider's own, and the draw-time snap onto the host's
// locator.

#include <cstdint>

struct CharacterInstance;

constexpr uint8_t kAttachNone = 0;
constexpr uint8_t kAttachHost = 1;
constexpr uint8_t kAttachRider = 2;
constexpr uint8_t kAttachNoSteer = 0x1;
constexpr uint8_t kAttachHostPad = 0x2;
constexpr uint8_t kAttachBySpawnGroup = 0x4;

// What the riders ask that the type files do not give yet; an empty entry
// answers "no".
struct RiderServices {
    // A host type's aim locator (-1 none) and aim arc (0 none); false when the type does not aim.
    int32_t (*hostAims)(const CharacterInstance* host, int32_t* locator, uint16_t* arc) = nullptr;
};
extern RiderServices gRiderServices;

void Character_AttachRider(CharacterInstance* host, CharacterInstance* rider, int16_t hostLocator, int16_t riderLocator);
// A created object carried by a character at one of its attachment points:
// the object rides the character (the rider locator -1 carries it by its centre).
inline void Character_AttachObject(CharacterInstance* parent, CharacterInstance* object, int16_t point,
                                   int16_t objectLocator)
{
    Character_AttachRider(parent, object, point, objectLocator);
}
void Character_ClearAttachment(CharacterInstance* character);
// The snap of a rider onto its host's locator before the rider is drawn.
void Character_PlaceRiderForDraw(CharacterInstance* rider, CharacterInstance* host);
// 1 when the character is a rider moved here (its own movement is skipped).
int32_t Character_UpdateRider(CharacterInstance* character);

// 1 while riding, in a take-over chain, a carrier no player controls.
int32_t Character_IsRidingNonPlayerCarrier(const CharacterInstance* character);
