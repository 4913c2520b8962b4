#pragma once

// What the level scripts set on a character beyond its record: the
// vehicle's impact, layer and damage-stage settings, gravity height, zone
// speed multiplier, phobia kinds, combat-mode and stance pairs, the control
// system of its AI, its torpedo packet and its ground-collision and hair
// records. One record per pool index, cleared when the record is taken.
// Also the gravity switch (bit 0x40 of behaviour flags word 2 keeps gravity
// off) and the vehicle damage stages.

#include <cstdint>

struct CharacterInstance;
struct TorpedoPacket;

// A vehicle damage stage: flags bit 0 defined, bit 1 armour; the model
// layers it switches on and off.
struct VehicleDamageStageRecord {
    uint32_t flags = 0;
    uint32_t layersOn = 0;
    uint32_t layersOff = 0;
};
constexpr int32_t kVehicleDamageStages = 4;
constexpr uint32_t kDamageStageDefined = 0x1;
constexpr uint32_t kDamageStageArmour = 0x2;

// The character's ground-collision record: flags bit 6 skips the terrain.
struct CharGroundCollision {
    uint32_t flags = 0;
};
constexpr uint32_t kGroundCollisionNoTerrain = 1u << 6;

// The hair attached to a character, drawn unlit when its switch is set.
struct CharHairAttachment {
    uint8_t unlit = 0;
};

struct CharacterScriptSettings {
    // The custom impact's layers and filter and the model layers switched on
    // and off (bit n-1 for number n), and the damage stages (stage 1 first).
    uint8_t vehicleImpactLayers = 0;
    uint8_t vehicleImpactFilter = 0;
    uint32_t vehicleLayersOn = 0;
    uint32_t vehicleLayersOff = 0;
    VehicleDamageStageRecord vehicleDamageStages[kVehicleDamageStages];
    float gravityHeight = 1.0e9f; // 1.0e9 none
    float zoneSpeedMultiplier = 1.0f;
    uint8_t phobiaBits = 0;       // the phobia kinds it is (matched by its type)
    uint8_t combatModes[2] = {};  // the mode in force and the mode it goes back to
    uint8_t stances[2] = {};      // the stance and the stance it blends from
    uint8_t controlSystem = 0;    // its AI's control system: 0 standard, 1 rotational
    TorpedoPacket* torpedoPacket = nullptr;
    CharGroundCollision* groundCollision = nullptr; // null: none
    CharHairAttachment* hair = nullptr;             // null: none
};

// The settings of the character's pool index; null without a character.
CharacterScriptSettings* Character_ScriptSettings(const CharacterInstance* character);
// Back to the defaults (the record was taken or the pool cleared).
void Character_ResetScriptSettings(const CharacterInstance* character);
void Characters_ResetScriptSettings();

constexpr uint32_t kBehaviour2GravityOff = 0x40;

// On clears the gravity-off bit; off sets it and stops the vertical motion.
void Character_SetGravity(CharacterInstance* character, int32_t on);

// Marks the damage stage (0 the first) defined and gives it the vehicle's
// armour bit and its layers-on and layers-off masks; stages past the last
// record are ignored.
void Character_SetVehicleDamageStage(CharacterInstance* character, int32_t stage);
