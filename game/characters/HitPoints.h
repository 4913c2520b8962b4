#pragma once

// Hit points and their per-level limit, the protection tests, the hurt
// cooldown and the two charge clocks of finishing hits and launches.

#include <cstdint>

struct CharacterInstance;
struct WorldTextEntry;

// Game settings.
extern int32_t gNormalHeartMax;
extern int32_t gExtraHeartMax;
extern int32_t gExtraHeartsExtra; // extras index, -1 none
extern int32_t gShowPlayerHearts;
extern CharacterInstance* gFollowedCharacter;
extern uint8_t gHeartLayoutByte; // 0 or 1: which horizontal position
// The display's aspect value and whether the level shows its reduced HUD.
extern float gHeartAspect;
extern int32_t gReducedHud;

// The world-text request of one lost point.
struct HeartTextRequest {
    const void* effectRecord = nullptr;
    float height = 0.0f;
    float scaledHeight = 0.0f;
    uint8_t alpha = 0;
    uint32_t flags = 0;
    float spacing = 0.0f;
    float delay = 0.0f;
    int32_t icon = 0;
    // Run by the posted world text, with its own entry, as the heart shows.
    void (*callback)(WorldTextEntry* worldText) = nullptr;
    uint8_t owner = 255;
};

void Character_SetHitPoints(CharacterInstance* character, int8_t hitPoints);
// Also known as Player_MaxHitPoints.
int32_t Character_GetMaxHitPoints(const CharacterInstance* character);
int32_t Player_MaxHitPoints(const CharacterInstance* character);
void Players_ApplyHeartLimit();
void Character_LoseHitPoints(CharacterInstance* character, int32_t count);
// The owner byte of a heart's world text picks the pad to rumble.
void HeartText_Rumble(uint8_t owner);

int32_t Character_IsFastFixOrProtected(const CharacterInstance* character);
int32_t Character_IsFastDigOrProtected(const CharacterInstance* character);
int32_t Character_IsExtraFlag800OrProtected(const CharacterInstance* character);
// Also known as Character_HasFastBuild; the character must not be null.
int32_t Character_IsFastBuildOrProtected(const CharacterInstance* character);
int32_t Character_HasFastBuild(const CharacterInstance* character);
int32_t Character_IsInvulnerable(const CharacterInstance* character);
// The bolt's owner word: bit 0 player slot 0, bit 1 player slot 1.
int32_t Bolt_OwnerIsProtected(uint32_t ownerWord);

void Character_SetHurtCooldown(CharacterInstance* character, float seconds);
void Character_UpdateStunClock(CharacterInstance* character, float dt);
void Character_UpdateLaunchClock(CharacterInstance* character, float dt);
int32_t Character_TakeStunFinish(CharacterInstance* character);
int32_t Character_LaunchReady(const CharacterInstance* character);
float Character_GetStunFraction(const CharacterInstance* character);
float Character_GetLaunchFraction(const CharacterInstance* character);
