#pragma once

// The InBarrel action: a character that takes a barrel item climbs inside,
// walks about in it and climbs out on the special button (or when pushed
// out). Phase 0 climbing in, 1 inside, 2 climbing out.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;
struct ItemSlot;
struct ItemType;
class GizItem;

// The type's walk speed and the stick's world yaw.
float Barrel_WalkSpeed(const CharacterInstance* c);
uint16_t Barrel_ControlYaw(const CharacterInstance* c);
// The InBarrel action id is gContactActions.inBarrel (-1: none).

// The item system's barrel entry: a barrel item (its type hides the holder
// inside) taken by the character starts InBarrel, climbing in; false
// for any other item.
bool Barrel_Enter(CharacterInstance* character, GizItem* barrel);
// Puts the character back inside the barrel of the slot (phase 1), as after a level change.
void Barrel_Resume(CharacterInstance* character, ItemSlot* slot);
void Barrel_Update(CharacterInstance* character);
int32_t Barrel_Move(CharacterInstance* character);
int32_t Barrel_Steer(CharacterInstance* character);
void Barrel_Release(CharacterInstance* character);
// Barrel_Move in the action table's handler form.
uint32_t Barrel_ActionMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float stick,
                           float blendRates[3]);
