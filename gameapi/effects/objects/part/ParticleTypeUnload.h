#pragma once

// Unloading particle types. Each type-table slot has a busy word that whoever
// works on the type takes first (sleeping 1 ms between tries) and clears when
// done, so an emission on another thread never meets a half-removed type.

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <cstdint>

// Takes and clears the busy word of a type-table slot; out-of-range slots
// have none (take returns false).
bool ParticleType_TakeBusy(int32_t index);
void ParticleType_ClearBusy(int32_t index);

// Unloads the type at the index: its emitters and effects are released, and
// the table entry is cleared unless an emitter of the type is still held by
// an effect (its handle word is not -1): then the type stays loaded.
// Index 0, an empty entry or an index outside the table does nothing.
void ParticleTypes_UnloadType(int32_t index);

// g above 0: releases the effects of group g and leaves the types. g of 0 or
// below: unloads every type unconditionally.
void ParticleTypes_UnloadGroup(int8_t group);

// Releases the emitters of every loaded type; the types stay.
void ParticleTypes_ReleaseAll();

// The editor's delete of a type definition: unloads the type at its index.
// A definition not in the table is ignored.
void ParticleTypes_DestroyDefinition(const ParticleType* definition);

// The class helper of particle types: the editor creates types through it,
// and deleting a type definition unloads it.
class PtlTypeHelper : public EdClassInterface {
public:
    // A new type: the template in the first free slot, named Type%04d; null
    // when the table is full.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // The object is a type definition (a ParticleType).
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
PtlTypeHelper* PtlTypeHelper_Get();
