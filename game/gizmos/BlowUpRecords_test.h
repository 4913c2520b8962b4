#pragma once

// "Blowup" section records of .giz bytes in the layout of each file version.

#include "game/gizmos/GizmoFileBytes_test.h"

#include <cstdint>
#include <string>

namespace gizmo_test {

// The common gizmo record after the type's fields.
inline void Common(Giz& g, const std::string& name)
{
    g.str(name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0);
}

// One record in the layout of the version, from the field list of the type.
inline Giz Record(int32_t v, const std::string& name, const std::string& special, uint32_t typeFlags, int32_t studs,
                const std::string& sample, float respawn, uint8_t hits, const std::string& pieceOwner = "")
{
    Giz g;
    g.str(name).str(special).vec(1, 2, 3).i32(77).f32(1.5f);
    if (v > 2)
        g.str(pieceOwner);
    if (v > 3) {
        g.str("burst").str("").str("").str("return").str("").str("").str("");
        g.str("").str("");
        g.i32(5).i32(int32_t(typeFlags)).i32(studs).i8(2).i8(9);
    }
    if (v > 3 && v != 4)
        g.str("ScorchMark").i8(3).f32(0.5f).f32(0.02f);
    if (v > 5) {
        g.i8(1).i8(0);
        if (v > 7)
            g.i16(40);
        if (v >= 9)
            g.i8(int8_t(sample.size())).raw(sample.data(), sample.size());
    }
    if (v > 9)
        g.f32(respawn);
    if (v > 11)
        g.f32(0.0f).u8(hits);
    Common(g, name);
    return g;
}

} // namespace gizmo_test
