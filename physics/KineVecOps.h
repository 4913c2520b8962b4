#pragma once

// Small vector helpers of the geometry code, on the engine's maths.

#include "physics/KineEngine.h"
#include "physics/KineTypes.h"

namespace kine {

inline KineVec4 Sub(const KineVec4& a, const KineVec4& b)
{
    return KineVec(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline float Dot(const KineVec4& a, const KineVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline KineVec4 Cross(const KineVec4& a, const KineVec4& b)
{
    KineVec4 out;
    RyVecCross(out.Data(), a.Data(), b.Data());
    out.w = 1.0f;
    return out;
}

inline KineVec4 Normalised(const KineVec4& v)
{
    KineVec4 out;
    RyVecNormalise(out.Data(), v.Data());
    out.w = 1.0f;
    return out;
}

// o + t d.
inline KineVec4 Along(const KineVec4& o, const KineVec4& d, float t)
{
    return KineVec(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
}

// A direction in a matrix's local axes (dot products with its rows).
inline KineVec4 ToLocalDir(const KineVec4& d, const KineMatrix& m)
{
    return KineVec(Dot(d, m.row[0]), Dot(d, m.row[1]), Dot(d, m.row[2]), d.w);
}

// A point in an orthonormal matrix's local frame.
inline KineVec4 ToLocalPoint(const KineVec4& p, const KineMatrix& m)
{
    KineVec4 out, in = p;
    in.w = 1.0f;
    RyVecMtxInvMul(out.Data(), in.Data(), m.Data());
    out.w = p.w;
    return out;
}

inline KineVec4 ToWorldPoint(const KineVec4& p, const KineMatrix& m)
{
    KineVec4 out, in = p;
    in.w = 1.0f;
    RyVecMtxMul(out.Data(), in.Data(), m.Data());
    out.w = 1.0f;
    return out;
}

inline KineVec4 ToWorldDir(const KineVec4& d, const KineMatrix& m)
{
    KineVec4 out;
    RyVecMtxRotate(out.Data(), d.Data(), m.Data());
    out.w = 1.0f;
    return out;
}

inline KineMatrix Mul(const KineMatrix& a, const KineMatrix& b)
{
    KineMatrix out;
    RyMtxMul(out.Data(), a.Data(), b.Data());
    return out;
}

inline KineMatrix InverseRigid(const KineMatrix& m)
{
    KineMatrix out;
    RyMtxInvertRigid(out.Data(), m.Data());
    return out;
}

// Row 0 normalised, row 2 = row 0 x row 1, row 1 = row 2 x row 0; w 0, 0, 0, 1.
inline void Orthonormalise(KineMatrix& m)
{
    RyVecNormalise(m.row[0].Data(), m.row[0].Data());
    RyVecCross(m.row[2].Data(), m.row[0].Data(), m.row[1].Data());
    RyVecNormalise(m.row[2].Data(), m.row[2].Data());
    RyVecCross(m.row[1].Data(), m.row[2].Data(), m.row[0].Data());
    m.row[0].w = m.row[1].w = m.row[2].w = 0.0f;
    m.row[3].w = 1.0f;
}

}  // namespace kine
