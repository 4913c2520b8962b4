#pragma once

// The effect and particle holder objects the level editor places
// ("PartsHolder", "ParticlesHolder") and their keyed values: the effect or
// particle type's name (key 1), the rate (key 2), the state (3), the state at
// start (4), the scale (5) and the fixed effect (6).

#include "gameapi/framework/CSList.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/scene/Placeable.h"

#include <cstdint>

enum EffectHolderKind : int32_t {
    kEffectHolderParts = 0,
    kEffectHolderParticles = 1,
};

enum EffectHolderKey : uint32_t {
    kEffectHolderType = 1,
    kEffectHolderRate = 2,
    kEffectHolderState = 3,
    kEffectHolderStateAtInit = 4,
    kEffectHolderScale = 5,
    kEffectHolderFixedEffect = 6,
};

constexpr int EFFECT_HOLDER_TYPE_NAME = 32;

// Emits parts of a timed-effect definition at a rate and scale while active.
class PartsHolder : public Placeable, public CSListLink<PartsHolder> {
public:
    // The default holder: active, definition 0, no rate, scale 1, "partholder".
    explicit PartsHolder(const EdCreationContext* context);
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void SetPosition(const float* position) override;
    void ResetState() override { state = stateAtInit; }

    float matrix[16];
    int32_t state = 1;
    int32_t stateAtInit = 1;
    char typeName[EFFECT_HOLDER_TYPE_NAME] = {};
    int32_t definition = 0; // -1: the name matches no definition
    int32_t partsPerSecond = 0;
    float scale = 1.0f;
};

// Shows particles of a type at its place: through an emitter of its own
// (fixed effect) or by emitting at a rate while in view.
class ParticlesHolder : public Placeable, public CSListLink<ParticlesHolder> {
public:
    // The default holder: no emitter, active, type 0, no rate, "particleholder".
    explicit ParticlesHolder(const EdCreationContext* context);
    // A running emitter is detached: its particles finish.
    ~ParticlesHolder() override;
    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void SetPosition(const float* position) override;
    void ResetState() override { state = stateAtInit; }
    void DetachEmitter();

    float matrix[16];
    int32_t emitter = -1;
    int32_t fixedEffect = 0;
    int32_t state = 1;
    int32_t stateAtInit = 1;
    int32_t type = 0; // particle type index, -1 none
    int32_t particlesPerSecond = 0;
};

// The holder is the object the class system hands over (a Placeable). Int
// values are read and written as floats for ED_TYPE_FLOAT and the scale as
// an int for ED_TYPE_INT; "Type" is text of at most limit - 1 characters
// (31 without a limit). The bytes read (written); 0 when the holder has no
// such value.
int32_t EffectHolder_GetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, void* out,
                            int32_t limit);
int32_t EffectHolder_SetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, const void* in,
                            int32_t limit);
