#pragma once

// The filtered view of one shader request: which pass, which extra render
// targets, which texture layers take part. The preamble and the code emitters
// read only this and the description it points to.

#include "ry2api/ry3d/rymaterial.h"

#include <cstdint>

// Request bits of a shader fetch.
enum : uint32_t {
    RY_SHADER_REQ_SHADOW = 1u << 0,
    RY_SHADER_REQ_PARABOLOID = 1u << 1,
    RY_SHADER_REQ_RECEIVE_SHADOWS = 1u << 2,
    RY_SHADER_REQ_CUBE_SHADOW = 1u << 3,
    RY_SHADER_REQ_DEFERRED = 1u << 4,
    RY_SHADER_REQ_MOTION_BLUR = 1u << 5,
    RY_SHADER_REQ_LOW_COST = 1u << 6,
    RY_SHADER_REQ_FORWARD_LIGHTS = 1u << 7,
};

// A layer's combine operation that removes the layer.
constexpr uint8_t RY_REMOVED_BLEND = 255;

// The description's fields under the names the shader code reads them by.
// Feature words B and D and the environment flags are views over the packed
// option bits; B's low byte is the byte before them (alpha-tested in shadow
// passes).
inline uint32_t RyMtlDescHeader0(const RYMTLDESC& d) { return d.word0; }
inline uint32_t RyMtlDescFeatureA(const RYMTLDESC& d) { return d.word1; }
inline uint32_t RyMtlDescPassFlags(const RYMTLDESC& d) { return d.bitsA; }
inline uint8_t RyMtlDescShadowAlphaTest(const RYMTLDESC& d) { return d.textured; }
inline uint32_t RyMtlDescFeatureB(const RYMTLDESC& d)
{
    return uint32_t(d.textured) | uint32_t(d.flags[0]) << 8 | uint32_t(d.flags[1]) << 16 |
           uint32_t(d.flags[2]) << 24;
}
inline uint32_t RyMtlDescFeatureD(const RYMTLDESC& d)
{
    return uint32_t(d.flags[3]) | uint32_t(d.flags[4]) << 8 | uint32_t(d.flags[5]) << 16 |
           uint32_t(d.flags[6]) << 24;
}
inline uint32_t RyMtlDescEnvFlags(const RYMTLDESC& d) { return d.flags[7]; }
// Combine operations of layers 1 to 3 (layer 1 is blendOp2).
inline uint8_t RyMtlDescBlendOp(const RYMTLDESC& d, int layer) { return d.bytes4[layer - 1]; }
// Texture-coordinate set numbers (1-based, 0 = none), in this order.
enum RyMtlDescTC : int {
    RY_TC_LIGHTMAP = 0,
    RY_TC_NORMAL,
    RY_TC_SPECULAR,
    RY_TC_DIFFUSE2,
    RY_TC_DIFFUSE3,
    RY_TC_DIFFUSE4,
    RY_TC_VTF,
};
inline uint8_t RyMtlDescTexCoord(const RYMTLDESC& d, RyMtlDescTC which)
{
    return which == RY_TC_LIGHTMAP ? d.layerCount : d.bytes6[which - 1];
}
inline float RyMtlDescFresnel(const RYMTLDESC& d) { return d.shading[3]; }
// The three forward-light bytes.
inline uint8_t RyMtlDescForwardLight(const RYMTLDESC& d, int i) { return d.bytes3[i]; }

// The material's render flags: blend mode bits 8-11, cull mode 20-21, depth
// mode 22-23, alpha-test mode 28-30; and the texture that can stand for layer 0's.
inline uint32_t RyMtlRenderFlags(const RYMTL& m) { return m.stateA; }
inline uint32_t RyMtlBlendMode(const RYMTL& m) { return (m.stateA >> 8) & 15u; }
inline uint32_t RyMtlDepthMode(const RYMTL& m) { return (m.stateA >> 22) & 3u; }
inline uint32_t RyMtlAlphaTestMode(const RYMTL& m) { return (m.stateA >> 28) & 7u; }
inline int32_t RyMtlAuxTexture(const RYMTL& m) { return m.textureId; }

// Whether the device samples depth textures directly.
bool RyHardwareDepthTextures();

struct ShaderMtlDescFilter {
    const RYMTLDESC* desc;
    const RYMTL* material;
    uint32_t level;
    uint32_t requestFlags;
    uint8_t shadowPass;
    uint8_t albedoOutput;
    uint8_t normalOutput;
    uint8_t motionBlur;
    uint8_t depthOutput;
    uint8_t deferred;
    uint8_t alphaOutput;
    uint8_t renderTargetCount;
    int32_t lodLevel;
    uint8_t shadowMapReceive;
    uint8_t forwardLights;
    uint8_t lowCost;

    // material may be null only where a neutral material stands in.
    ShaderMtlDescFilter(const RYMTLDESC* desc, const RYMTL* material, uint32_t requestFlags, int32_t lodLevel);
};

// Whether texture layer n (0-3) takes part in the request.
bool LayerPresent(const ShaderMtlDescFilter* filter, int n);
// The vertex streams the request reads.
uint32_t VertexInputMask(const ShaderMtlDescFilter* filter);
// The opaque class: alpha-test mode 1 and blend mode 0, 8, 11, 13 or 15.
bool ShaderMtlOpaque(const RYMTL& material);
