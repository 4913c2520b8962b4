/*
 * Keeps footprints in a fixed ring of marks that fade with age. Adding writes behind the newest
 * mark and, once the ring is full, replaces the oldest; updating counts each mark's time down, and
 * drawing turns the time left into its opacity. The start index and live count describe the ring,
 * and an expired mark keeps its place until it is overwritten or the ring is reset.
 */
#include "game/characters/FootMarks.h"

#include "game/characters/CharacterInstance.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include <cmath>

FootMarkSystem* gFootMarks = nullptr;

namespace {

// A full turn is 65536 units, so 0x4000 gives a quarter turn, about 1.5708 radians.
constexpr float kAngleToRadians = 6.2831853f / 65536.0f;

// out = a x b for row-vector 4x4 matrices.
void Multiply(const float* a, const float* b, float* out)
{
    // The output must not be either input, because entries of both are still read after the first
    // results are written.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int32_t k = 0; k < 4; ++k)
                s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

// A rotation about one axis (0 x, 1 y, 2 z).
void Rotation(int32_t axis, uint16_t angle, float* m)
{
    const float s = std::sin(angle * kAngleToRadians), c = std::cos(angle * kAngleToRadians);
    // Indices 0, 5, 10 and 15 are the diagonal, so this starts from the identity.
    for (int32_t i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    // The two axes that turn follow the fixed one in cyclic order: for y (1) they are z (2) and x
    // (0).
    const int32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
    m[a * 4 + a] = c;
    m[a * 4 + b] = s;
    m[b * 4 + a] = -s;
    m[b * 4 + b] = c;
}

} // namespace

void FootMarks_Reset(FootMarkSystem* system)
{
    if (!system)
        return;
    // The marks themselves can stay, since the loops visit only live ones.
    system->live = 0;
    system->oldest = 0;
}

void FootMarks_Update(FootMarkSystem* system, float dt)
{
    if (!system)
        return;
    for (int32_t i = 0; i < system->live; ++i) {
        FootMark& m = system->marks[(system->oldest + i) % kFootMarkCount];
        if (m.remaining > 0.0f)
            m.remaining -= dt;
    }
}

void FootMarks_Draw(FootMarkSystem* system)
{
    if (!system)
        return;
    for (int32_t i = 0; i < system->live; ++i) {
        const FootMark& m = system->marks[(system->oldest + i) % kFootMarkCount];
        if (m.remaining <= 0.0f || m.kind >= system->kindCount)
            continue;
        // Z first, then the X and Y pre-rotations, then the position.
        float rz[16], rx[16], ry[16], t[16], matrix[16];
        Rotation(2, m.angleZ, rz);
        Rotation(0, m.angleX, rx);
        Rotation(1, m.angleY, ry);
        // Row vectors meet the left factor first, so a point is turned about Y, then X, then Z.
        Multiply(rx, rz, t);
        Multiply(ry, t, matrix);
        matrix[12] = m.position[0];
        matrix[13] = m.position[1];
        matrix[14] = m.position[2];
        RySpecialDrawFaded(&system->kinds[m.kind].special, matrix, m.remaining / kFootMarkTime, nullptr);
    }
}

void FootMarks_Add(FootMarkSystem* system, const float* position, uint16_t angleX, uint16_t angleY, uint16_t angleZ,
                   const CharacterInstance* character)
{
    if (!system || !position || system->kindCount == 0)
        return;
    uint8_t kind = system->defaultKind;
    const int32_t kinds = system->kindCount < kFootMarkKinds ? system->kindCount : kFootMarkKinds;
    // The first kind matching the character's terrain wins; without a match or a character, the
    // default stays.
    for (int32_t k = 0; k < kinds; ++k)
        if (character && system->kinds[k].surfaceType == character->terrain) {
            kind = static_cast<uint8_t>(k);
            break;
        }
    if (kind >= kinds)
        return;
    // The slot is found before the start moves. In a full ring it wraps onto the oldest mark,
    // which is replaced while the start steps to the next.
    const int32_t slot = (system->oldest + system->live) % kFootMarkCount;
    if (system->live == kFootMarkCount)
        system->oldest = static_cast<uint16_t>((system->oldest + 1) % kFootMarkCount);
    else
        ++system->live;
    FootMark& m = system->marks[slot];
    m.position[0] = position[0];
    m.position[1] = position[1];
    m.position[2] = position[2];
    m.angleX = angleX;
    m.angleY = angleY;
    m.angleZ = angleZ;
    m.kind = kind;
    m.remaining = kFootMarkTime;
}
