/*
 * Gives the level editor's effect holders their values by key and keeps what depends on those
 * values in step. EffectHolder_GetKey and EffectHolder_SetKey choose the holder class by kind, and
 * the helpers below them convert between the stored value and the caller's type within a byte
 * limit. Setting a type name also looks up its definition or particle index. For particle holders,
 * a new type or fixed-effect value detaches the old emitter before StartFixedEffect may create
 * another.
 */
#include "gameapi/effects/objects/EffectHolders.h"

#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/levels/LevelEditor.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The void pointer holds a Placeable address, so it must become a Placeable first; the second cast
// then applies any offset between that base and the holder.
PartsHolder* AsParts(void* holder) { return static_cast<PartsHolder*>(static_cast<Placeable*>(holder)); }
ParticlesHolder* AsParticles(void* holder) { return static_cast<ParticlesHolder*>(static_cast<Placeable*>(holder)); }

// A limit of 0 or less means no limit. Limits of 1 to 3 cannot hold the four bytes, so nothing is
// written and 0 is returned.
int32_t PutInt(int32_t value, int32_t typeId, void* out, int32_t limit)
{
    if (limit > 0 && limit < 4)
        return 0;
    if (typeId == ED_TYPE_FLOAT) {
        const float f = float(value);
        std::memcpy(out, &f, 4);
    } else {
        std::memcpy(out, &value, 4);
    }
    return 4;
}

// On refusal the stored value is left as it was. A float loses its fraction: 2.7 is stored as 2.
bool TakeInt(int32_t* value, int32_t typeId, const void* in, int32_t limit)
{
    if (limit > 0 && limit < 4)
        return false;
    if (typeId == ED_TYPE_FLOAT) {
        float f;
        std::memcpy(&f, in, 4);
        // Out-of-range and non-finite values are refused rather than cast.
        if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f)
            return false;
        *value = int32_t(f);
    } else {
        std::memcpy(value, in, 4);
    }
    return true;
}

// The limit and the returned size both include the terminator: "sparkle" with a limit of 5 is
// written as "spar" and returns 5. Without a limit the caller's buffer must have room for 32
// bytes.
int32_t PutText(const char* text, void* out, int32_t limit)
{
    const size_t room = limit > 0 ? size_t(limit) : size_t(EFFECT_HOLDER_TYPE_NAME);
    size_t n = strnlen(text, room - 1);
    std::memcpy(out, text, n);
    static_cast<char*>(out)[n] = '\0';
    return int32_t(n + 1);
}

// The text of at most 31 characters (and limit - 1 with a limit), terminated.
int32_t TakeText(char (&to)[EFFECT_HOLDER_TYPE_NAME], const void* in, int32_t limit)
{
    size_t room = EFFECT_HOLDER_TYPE_NAME - 1;
    if (limit > 0 && size_t(limit - 1) < room)
        room = size_t(limit - 1);
    // The search stops at the room available, so the input needs no terminator when it fills the
    // limit. Unlike PutText, the result leaves out the terminator; empty text therefore returns 0
    // although it has been stored.
    const size_t n = strnlen(static_cast<const char*>(in), room);
    std::memcpy(to, in, n);
    to[n] = '\0';
    return int32_t(n);
}

int32_t GetParts(PartsHolder* h, uint32_t key, int32_t typeId, void* out, int32_t limit)
{
    switch (key) {
    case kEffectHolderType:
        return PutText(h->typeName, out, limit);
    case kEffectHolderRate:
        return PutInt(h->partsPerSecond, typeId, out, limit);
    case kEffectHolderState:
        return PutInt(h->state, typeId, out, limit);
    case kEffectHolderStateAtInit:
        return PutInt(h->stateAtInit, typeId, out, limit);
    case kEffectHolderScale:
        if (limit > 0 && limit < 4)
            return 0;
        // As an int the scale loses its fraction, 1.9 reading as 1, and a non-finite scale reads
        // as 0.
        if (typeId == ED_TYPE_INT)
            return PutInt(int32_t(std::isfinite(h->scale) ? h->scale : 0.0f), typeId, out, limit);
        std::memcpy(out, &h->scale, 4);
        return 4;
    // Parts holders have no fixed effect, so that key ends here.
    default:
        return 0;
    }
}

int32_t SetParts(PartsHolder* h, uint32_t key, int32_t typeId, const void* in, int32_t limit)
{
    switch (key) {
    case kEffectHolderType: {
        const int32_t n = TakeText(h->typeName, in, limit);
        // The definition is derived from the stored name and must be looked up again whenever the
        // name changes. The look-up uses the shortened text, not the caller's input.
        h->definition = TimedEffect_FindDefinitionByName(h->typeName);
        return n;
    }
    case kEffectHolderRate:
        return TakeInt(&h->partsPerSecond, typeId, in, limit) ? 4 : 0;
    case kEffectHolderState:
        return TakeInt(&h->state, typeId, in, limit) ? 4 : 0;
    case kEffectHolderStateAtInit:
        return TakeInt(&h->stateAtInit, typeId, in, limit) ? 4 : 0;
    case kEffectHolderScale: {
        if (limit > 0 && limit < 4)
            return 0;
        if (typeId == ED_TYPE_INT) {
            int32_t v;
            std::memcpy(&v, in, 4);
            // An int of 2 is stored as 2.0; any other type id is taken as the bytes of a float.
            h->scale = float(v);
        } else {
            std::memcpy(&h->scale, in, 4);
        }
        return 4;
    }
    default:
        return 0;
    }
}

int32_t GetParticles(ParticlesHolder* h, uint32_t key, int32_t typeId, void* out, int32_t limit)
{
    switch (key) {
    case kEffectHolderType: {
        const auto& types = particleModule.types;
        // A type outside the table, such as -1 for none, leaves the pointer null and the name
        // reads as "None".
        const ParticleType* t = h->type >= 0 && size_t(h->type) < types.size() ? types[size_t(h->type)] : nullptr;
        // One byte longer than the type's name field, so a name that fills the field still gets a
        // terminator.
        char name[sizeof t->name + 1] = "None";
        if (t) {
            std::memcpy(name, t->name, sizeof t->name);
            name[sizeof t->name] = '\0';
        }
        return PutText(name, out, limit);
    }
    case kEffectHolderRate:
        return PutInt(h->particlesPerSecond, typeId, out, limit);
    case kEffectHolderState:
        return PutInt(h->state, typeId, out, limit);
    case kEffectHolderStateAtInit:
        return PutInt(h->stateAtInit, typeId, out, limit);
    case kEffectHolderFixedEffect:
        return PutInt(h->fixedEffect, typeId, out, limit);
    // Particle holders have no scale, so that key ends here.
    default:
        return 0;
    }
}

// A fixed-effect holder of a loaded scene gets an emitter of its type (never
// of type 0) at its place.
void StartFixedEffect(ParticlesHolder* h)
{
    // A holder that still has an emitter is left alone, so callers must detach the old one first
    // or the new settings would start nothing.
    if (!h->fixedEffect || h->emitter != -1 || h->type <= 0 || !Particles_TypeAt(h->type))
        return;
    if (!SceneTable_IsLoaded(&gLevelEditor, int8_t(h->sceneSlot)))
        return;
    // Still -1 after the call if no emitter was created; the holder then stays without one, and a
    // later set of the type or fixed effect tries again.
    int16_t handle = -1;
    Particles_CreateEmitter(&handle, h->type, h->matrix[12], h->matrix[13], h->matrix[14]);
    if (handle == -1)
        return;
    h->emitter = handle;
    Particles_SetEmitterPos(handle, h->matrix[12], h->matrix[13], h->matrix[14]);
    Particles_SetEmitterMatrix(handle, kIdentity);
}

int32_t SetParticles(ParticlesHolder* h, uint32_t key, int32_t typeId, const void* in, int32_t limit)
{
    switch (key) {
    case kEffectHolderType: {
        char name[EFFECT_HOLDER_TYPE_NAME];
        const int32_t n = TakeText(name, in, limit);
        h->type = Particles_FindType(name);
        // The new type must be stored and the old emitter gone before the start, which reads both.
        // An unknown name thus ends the old emitter and starts none.
        h->DetachEmitter();
        StartFixedEffect(h);
        return n;
    }
    case kEffectHolderRate:
        return TakeInt(&h->particlesPerSecond, typeId, in, limit) ? 4 : 0;
    case kEffectHolderState:
        return TakeInt(&h->state, typeId, in, limit) ? 4 : 0;
    case kEffectHolderStateAtInit:
        return TakeInt(&h->stateAtInit, typeId, in, limit) ? 4 : 0;
    case kEffectHolderFixedEffect:
        // A refused value returns before the detach, so the present emitter keeps running.
        if (!TakeInt(&h->fixedEffect, typeId, in, limit))
            return 0;
        // Setting 0 only detaches; setting a nonzero value again replaces the emitter with a new
        // one.
        h->DetachEmitter();
        StartFixedEffect(h);
        return 4;
    default:
        return 0;
    }
}

} // namespace

// Without a context the holder is given scene slot -1.
PartsHolder::PartsHolder(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
    SetName("partholder");
}

void PartsHolder::GetMatrix(float* out) { std::memcpy(out, matrix, sizeof matrix); }
void PartsHolder::SetMatrix(const float* in) { std::memcpy(matrix, in, sizeof matrix); }
// Elements 12 to 14 hold the translation, so the orientation and scale in the matrix stay as they
// are.
void PartsHolder::SetPosition(const float* position) { std::memcpy(matrix + 12, position, 3 * sizeof(float)); }

ParticlesHolder::ParticlesHolder(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
    SetName("particleholder");
}

// The emitter is referred to by handle, so it has to be let go before the holder that stores the
// handle disappears.
ParticlesHolder::~ParticlesHolder() { DetachEmitter(); }

void ParticlesHolder::GetMatrix(float* out) { std::memcpy(out, matrix, sizeof matrix); }
void ParticlesHolder::SetMatrix(const float* in) { std::memcpy(matrix, in, sizeof matrix); }
void ParticlesHolder::SetPosition(const float* position) { std::memcpy(matrix + 12, position, 3 * sizeof(float)); }

// Can be called repeatedly: the stored handle becomes -1, and the next call returns at once.
void ParticlesHolder::DetachEmitter()
{
    if (emitter == -1)
        return;
    // The field is wider than a particle handle, so a value outside 0 to 32767 is passed as -1
    // instead of being cut to some other emitter's number.
    int16_t handle = emitter >= 0 && emitter <= 0x7FFF ? int16_t(emitter) : int16_t(-1);
    Particles_DetachEmitter(&handle);
    emitter = -1;
}

// The kind must match the object's real class, because the casts check nothing. An unknown kind,
// like a null holder or buffer, gives 0.
int32_t EffectHolder_GetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, void* out,
                            int32_t limit)
{
    if (!holder || !out)
        return 0;
    if (kind == kEffectHolderParts)
        return GetParts(AsParts(holder), key, typeId, out, limit);
    if (kind == kEffectHolderParticles)
        return GetParticles(AsParticles(holder), key, typeId, out, limit);
    return 0;
}

// Follows the same rule for kind as EffectHolder_GetKey. For particle holders a call can also
// detach or create an emitter, not just store a value.
int32_t EffectHolder_SetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, const void* in,
                            int32_t limit)
{
    if (!holder || !in)
        return 0;
    if (kind == kEffectHolderParts)
        return SetParts(AsParts(holder), key, typeId, in, limit);
    if (kind == kEffectHolderParticles)
        return SetParticles(AsParticles(holder), key, typeId, in, limit);
    return 0;
}
