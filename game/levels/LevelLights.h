#pragma once

// The lights of a loaded level: its light set (with the default lighting file
// as fallback), script changes to single lights and their restoration, and
// the two global shadow lights made at level start.

#include <cstdint>

struct WorldInfo;
struct RTLBlock;
struct RTLRecord;
struct RTLLightResult;
using LightData = RTLLightResult;
class LevelContainer;
class KuboIrradianceModifier;

// Saved values of up to four script-changed lights; id 0 marks a free place.
struct LightBackupRecord {
    float savedColour1[4][3];
    float savedColour2[4][3];
    uint8_t savedOff[4];
    int8_t savedId[4];
    int32_t count;
};

extern const char* const kGlobalShadowLight;        // "GlobalShadowLight"
extern const char* const kGlobalShadowLightCutscene; // "GlobalShadowLightCUTSCENE"
extern const char* const kDefaultLightingFile;       // "levels\\default_lighting.led"

// What a new global shadow light is given.
struct ShadowLightSetup {
    const char* name;
    int32_t kind;              // 2
    float intensity;           // "Shadow Intensity"
    float zBias;               // "Shadow Z Bias"
    float direction[3];        // unit vector of (-0.1, -1, -0.1)
    float cascades[4];         // 1, 2, 5, 10 (20 on a builder level)
    float falloffStart;        // 15
    float falloffEnd;          // 20
    uint8_t enabled;           // 1
};

// What the per-frame placement of the shadow lights reads and writes of a
// real-time light object.
struct ShadowLightFields {
    const char* name;
    int32_t kind;
    int32_t shadowMethodDir; // "Shadow Method (Dir)"
    int32_t shadowOptions;
    float zBias;             // "Shadow Z Bias"
    float position[3];       // "Position"
    uint8_t enabled;         // "Enabled"
    float viewPosition[4];   // the light's position for the current view
};


void Level_LoadLights(WorldInfo* world);

// A level light's first colour is its high colour, its second its low
// colour; it is off while its skip bit (flag bit 0) is set.
RTLRecord* LevelLight_FindById(int32_t id);
void LevelLight_SetOff(RTLRecord* light, int32_t off);
void LevelLight_SetColour(RTLRecord* light, const float colour[3]);
void LevelLight_SaveBackup(WorldInfo* world, const RTLRecord* light, int32_t id);
// The other names of the script light routines.
inline RTLRecord* RealTimeLight_FindById(int32_t id) { return LevelLight_FindById(id); }
inline void RealTimeLight_SetColour(RTLRecord* light, const float colour[3]) { LevelLight_SetColour(light, colour); }
inline void RealTimeLight_SetState(RTLRecord* light, int32_t off) { LevelLight_SetOff(light, off); }
void LevelLights_RestoreBackup(WorldInfo* world);

void Lighting_EnsureGlobalShadowLights();
// Places the shadow-casting lights at the frame's focus point and enables
// the main or the cutscene light.
void Lighting_UpdateGlobalShadowLights();
// The frame's focus point of the shadow lights.
void Lighting_ShadowFocusPoint(const WorldInfo* world, float out[3]);
// The setup of a new shadow light of this name for a builder level or not.
ShadowLightSetup Lighting_ShadowLightSetup(const char* name, bool builder);

// The light state the game's drawing code last set.
struct GameLightStateRecord {
    float directions[3][3];
    float colours[3][3];
    float ambient[3];
    float positional[4];
    float positionalColour[4];
    int32_t positionalFlag;
};
extern GameLightStateRecord GameLightState;

// The preset lights (writable game data; the routines never change them).
struct LightPreset {
    float directions[3][3];
    float colours[3][3];
    float ambient[3];
    float positional[3];
};
extern LightPreset gLightPreset;

// No directional or ambient light.
void Lighting_SetFlat();
// Makes the light data's directions, colours and ambient current.
void LightData_Apply(const LightData* data);
// The scene's lights at the position (the irradiance modifier taking part),
// not made current.
void Lighting_EvaluateAt(const float position[3], LightData* out);
// The scene's lights at the position (the irradiance modifier taking part)
// made current, and kept in out when given. Strength and reserved do not
// change the result (callers pass 1.0).
void Lighting_SetForPosition(const float position[3], float strength, int32_t reserved, LightData* out);
// Applies a copy of the light data with its colours and ambient scaled.
void Lighting_ApplyScaled(const LightData* data, float factor);
// The real-time lights of the source at the position (no light without a
// position).
void Lighting_FromRealTimeLights(const float* position, LightData* out, const RTLBlock* source);
// Captures the modifier's light source at the position into its stored
// irradiance and makes it the current light state (nothing without a
// light source).
void IrradianceModifier_CaptureFromLights(KuboIrradianceModifier* modifier, const float position[3]);
// The game's lighting update of the frame: the level lights' colours move
// on, then the framework captures them at the camera.
void Game_UpdateLighting();
// The time the level lights' colours follow.
extern float gLevelLightTime;
// The preset at half the strength (2.0: the preset colours as they are).
void Lighting_SetPreset(float strength);

// Level start: every record's light objects go and its level instance is
// forgotten; each record in use gets a new hidden level instance of type 2.
// Destroys a light object attached to a character.
void CharacterLights_DestroyObject(void* object);
void CharacterLights_Reset();
// Gives back the level instances and light objects of the records in use.
void CharacterLights_Release();
