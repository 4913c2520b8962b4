// The shader manager's level adjustment of material descriptions: the feature
// bits the builder's shader-model level cannot draw are cleared in place.

#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"

#include <initializer_list>

namespace {

void Clear(uint32_t& word, std::initializer_list<unsigned> bits)
{
    for (unsigned b : bits)
        word &= ~(1u << b);
}
bool Bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

// Feature words B and D live in the description's flag bytes (B's low byte is
// the shadow alpha-test byte, which no level clears).
void SetFeatureB(RYMTLDESC& d, uint32_t b)
{
    // Bit n of B is bit n - 8 of the three bytes taken together: bit 18, for example, is bit 2 of
    // flags[1].
    d.flags[0] = uint8_t(b >> 8);
    d.flags[1] = uint8_t(b >> 16);
    d.flags[2] = uint8_t(b >> 24);
}
void SetFeatureD(RYMTLDESC& d, uint32_t v)
{
    // D is stored low byte first in flags[3] to flags[6], so bit 24 is bit 0 of flags[6].
    for (int i = 0; i < 4; ++i)
        d.flags[3 + i] = uint8_t(v >> (8 * i));
}

} // namespace

// Works on local copies of the three feature words and stores them at the end. Later tests see the
// bits that earlier steps cleared, so the order of the steps matters.
template <> void RyShaderManager<RyShaderObjectPC>::AdjustDesc(RYMTLDESC* desc, const RYMTL* material)
{
    if (!desc)
        return;
    RYMTLDESC& d = *desc;
    uint32_t A = RyMtlDescFeatureA(d);
    uint32_t B = RyMtlDescFeatureB(d);
    uint32_t D = RyMtlDescFeatureD(d);
    const int32_t L = RyShaderBuilderLevel(this);
    // The texture ids read through m come from the material when there is one, otherwise from the
    // description being changed.
    const RYMTLDESC& m = material ? material->desc : d;
    if (L >= 2 && L <= 5) {
        Clear(A, {3, 4, 13, 16, 23});
        Clear(B, {11, 12, 21, 26});
        Clear(D, {4, 6, 11, 12});
        // Trades bit 1 of A for bit 0, and its partner bit 9 of B for bit 8.
        if (Bit(A, 1)) {
            Clear(A, {1});
            A |= 1u;
            Clear(B, {9});
            B |= 1u << 8;
        }
        if (m.envMapCubicTID < 1) {
            Clear(A, {5});
            Clear(B, {13});
        }
        if (!Bit(B, 18)) {
            if (m.specularMapTID >= 1) {
                Clear(A, {5});
                Clear(B, {13});
            }
            if (Bit(D, 2) && !Bit(D, 24)) {
                Clear(A, {5});
                Clear(B, {13});
            }
            // Must follow the clears above: only if bit 5 survived them do the bits it excludes
            // go.
            if (Bit(A, 5)) {
                Clear(A, {0, 1, 17});
                Clear(B, {8, 9, 23});
            }
            if ((Bit(A, 5) && Bit(A, 6)) || Bit(A, 7) || d.diffuseMapTID[1] > 0) {
                Clear(A, {0});
                Clear(B, {8});
            }
            d.normalMapTID2 = 0;
            if (Bit(B, 11) && Bit(B, 27))
                Clear(B, {8, 9});
        } else {
            Clear(A, {5});
            Clear(B, {13});
            if (d.diffuseMapTID[1] > 0) {
                Clear(A, {6});
                Clear(B, {13, 14});
                d.diffuseMapTID[1] = 0;
            }
        }
    }
    // Applies at any level, and comes last because the block above still branches on bit 18 of B.
    if (RyShaderBuilderReducedOutput(this)) {
        Clear(A, {3, 5, 10});
        Clear(B, {11, 13, 18});
    }
    d.word1 = A;
    SetFeatureB(d, B);
    SetFeatureD(d, D);
}

