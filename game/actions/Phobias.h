#pragma once

// Phobias: characters that fear a phobia kind (bits 1, 2, 4, 8) cower when
// they stand in a volume of that kind or come near a creature that is one,
// until the cause is gone, they stand in a safe circle round a character
// with the anti-fear ability, or they take out an anti-fear item.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

struct PhobiaName {
    const char* name;
    const char* secondName;
    int8_t row; // the layer row whose phobia bit the name stands for
};
// 1 selects the index of the four creature names; anything else the empty one.
void PhobiaNames_SetIndex(int32_t index);
extern uint8_t gPhobiaFourthBit; // the fourth name's bit while the four-name index is selected

struct PhobiaCircle {
    float x, y, z, radius, radiusSquared;
};
struct PhobiaSource {
    float x, y, z, radius, radiusSquared;
    uint32_t mask;
    CharacterInstance* character;
};
constexpr int32_t kPhobiaCircles = 16;
constexpr int32_t kPhobiaSources = 32;
struct PhobiaLists {
    PhobiaCircle circles[kPhobiaCircles];
    int32_t circleCount;
    PhobiaSource sources[kPhobiaSources];
    int32_t sourceCount;
};
extern PhobiaLists gPhobiaLists;
constexpr uint32_t kCharFrightening = 0x1000; // state bit: frightening someone now
constexpr uint32_t kAntiFearAbility = 0x1000000;

// Ids of the actions and animations the phobias use; -1 disables.
struct PhobiaIds {
    int16_t inPot = -1, alterEgo = -1;
    int32_t animIdle = -1, animWalk = -1, animIdle2 = -1, animIdle3 = -1, animWalk3 = -1, animFall = -1;
};
extern PhobiaIds gPhobiaIds;
// Fills the ids from the action-type and animation-name tables by name.
void Phobias_ResolveIds();

// What the phobias read of types, abilities and extras, and the calls they make.
// The hint a safe circle on a phobia-killing ground marks seen (-1 none).
struct PhobiaServices {
    int32_t phobiaHint = -1;
};
extern PhobiaServices gPhobiaServices;
// The animation's own forward speed, else the type's walk or tiptoe speed.
float Phobia_MoveSpeed(CharacterInstance* c, int32_t anim);

void Phobia_GatherSources();
int32_t Phobia_IsSafe(const float* position, CharacterInstance* c);
void Phobia_Update(CharacterInstance* c);
// 1 when it set the movement.
int32_t Phobia_Move(CharacterInstance* c);
// The Phobia row's movement handler over Phobia_Move.
uint32_t Phobia_ActionMove(CharacterInstance* character, uint16_t controlYaw, GamePadState* pad, float amount,
                           float rates[3]);
void Phobia_PickAnim(CharacterInstance* c);
// The fear mask once a worn protective object takes bit 1 away.
uint32_t PhobiaMask_Adjust(const CharacterInstance* c, uint32_t mask);
