// The preamble: the preprocessor symbols that describe one filtered request
// (material, pass, device and render options) before the graph is run.

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include <cstdio>

namespace {

// Translates the packed flag words of a material description, the request's pass settings, the
// device record and the global options into a run of Define calls on one interpreter. Write drives
// the steps in a fixed order. Those that need texture coordinates go through Assign, which claims
// varying slots in the shared used_ table. That order matters: at levels below 3 an earlier claim
// can push a later one to another slot. After the claims, Write turns the table into animation
// symbols and a set count, then describes the outputs. A motion-blur request ends early, before
// surfaces, layers and lighting are considered.
constexpr uint32_t kVendorNvidia = 0x10DE;
constexpr uint32_t kVendorAti = 0x1002;

// n must stay within 0 to 31, since shifting a 32-bit word further is undefined; the highest bit
// tested here is 31.
bool Bit(uint32_t word, unsigned n) { return (word >> n) & 1u; }

const char* const kNumbers[33] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                  "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
                                  "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};

// Clamps instead of failing: -1 gives "0" and 40 gives "32". The result points to static text, so
// it stays valid after the call.
const char* Number(int n) { return kNumbers[n < 0 ? 0 : n > 32 ? 32 : n]; }

// Lives for a single preamble. It holds references to the filter, interpreter and description, so
// it must not outlive them, and f.desc must not be null because the constructor dereferences it
// unchecked. A null material is allowed.
class Preamble {
public:
    Preamble(const ShaderMtlDescFilter& f, PreInterpretor& in)
        : f_(f), in_(in), d_(*f.desc), m_(f.material ? *f.material : neutral_), L_(in.level),
          pass_(RyMtlDescPassFlags(d_)), B_(RyMtlDescFeatureB(d_)), D_(RyMtlDescFeatureD(d_)),
          env_(RyMtlDescEnvFlags(d_)), shadow_(f.shadowPass != 0), shadowAlpha_(RyMtlDescShadowAlphaTest(d_) != 0),
          vendor_(ryDeviceRecord.gpuVendorId), hwDepth_(RyHardwareDepthTextures()),
          opts_(ryShaderPreambleInputs)
    {
    }

    void Write();

private:
    void Def(const char* name) { in_.Define(name, nullptr, 0); }
    void Def(const char* name, const char* value, bool shown = false) { in_.Define(name, value, shown ? 1 : 0); }
    // Builds numbered symbol names: "COMBINE_OP_%d" with k = 2 gives COMBINE_OP_2. The format must
    // take exactly one int, and a name beyond 63 characters would be cut off.
    void Deff(bool shown, const char* value, const char* format, int k)
    {
        char name[64];
        std::snprintf(name, sizeof name, format, k);
        in_.Define(name, value, shown ? 1 : 0);
    }

    // A texture counts as present when its id is above the request's lodLevel: with lodLevel 2, id
    // 2 is absent and id 3 is present. At lodLevel 0 this comes down to a positive id.
    bool Present(int32_t tid) const { return tid > f_.lodLevel; }
    bool Layer0Textured() const
    {
        // Without a diffuse map, the material's auxiliary texture can still make layer 0 textured.
        // f_.material is tested first so that the defaults in neutral_ never count as a texture.
        return Present(d_.diffuseMapTID[0]) || (f_.material && f_.lodLevel < RyMtlAuxTexture(m_));
    }
    // Assigns texture-coordinate set t (1-based) to purpose p; lower models pack sets.
    void Assign(int t, const char* p, bool pack, bool mark = true)
    {
        if (t < 1 || t > 7)
            return; // a description without the set its feature needs
        int s = t - 1;
        // Packing applies below level 3 and when the natural slot is taken. With L_ = 2, t = 1 and
        // slot 0 in use, the purpose moves to slot 1 if that is free: varying_uvSet1_source
        // becomes vs_uvSet0 and the purpose reads varying_uvSet1. If slots 0 to 5 are all taken, s
        // keeps its natural index and shares it.
        if (pack && L_ < 3 && used_[s]) {
            for (int k = 0; k <= 5; ++k)
                if (!used_[k]) {
                    s = k;
                    break;
                }
        }
        char value[40], name[64];
        std::snprintf(name, sizeof name, "varying_uvSet%d_source", s);
        // The source keeps the original vertex set t - 1 even when the varying slot s has moved;
        // using s here would feed the purpose another set's coordinates.
        std::snprintf(value, sizeof value, "vs_uvSet%d", t - 1);
        Def(name, value, true);
        std::snprintf(name, sizeof name, "%s_UVSET", p);
        std::snprintf(value, sizeof value, "varying_uvSet%d", s);
        Def(name, value, true);
        std::snprintf(name, sizeof name, "%s_UVSET_VAL", p);
        std::snprintf(value, sizeof value, "varying_uvSet%d.xy", s);
        Def(name, value, true);
        if (mark)
            used_[s] = true;
    }
    static const char* CombineName(uint8_t op)
    {
        static const char* const names[5] = {"DISABLE", "COMBINE_OVER", "COMBINE_ADD", "COMBINE_SUBTRACT",
                                             "COMBINE_MULTIPLY"};
        // Blend operations from 5 upwards fall back to DISABLE, which also keeps the lookup inside
        // the table.
        return op < 5 ? names[op] : "DISABLE";
    }
    // n indexes the table directly and must be 0 to 3. Layers calls this with 1 to 3; layer 0
    // takes set 1 without coming through here.
    uint8_t LayerTC(int n) const
    {
        static const RyMtlDescTC which[4] = {RY_TC_LIGHTMAP, RY_TC_DIFFUSE2, RY_TC_DIFFUSE3, RY_TC_DIFFUSE4};
        return RyMtlDescTexCoord(d_, which[n]);
    }

    bool WorldPositionAndMotionBlur();
    void Surfaces();
    void Layers();
    void Lighting();
    void Lightmaps();
    void EnvironmentAndSpecular(bool& env, bool& spec);
    void Outputs();

    // m_ is bound to this value-initialised material when the request has none, so reads through
    // m_ need no null check. Code that must tell the two cases apart tests f_.material.
    static inline const RYMTL neutral_{};
    const ShaderMtlDescFilter& f_;
    PreInterpretor& in_;
    // d_ has to stay declared ahead of pass_, B_, D_, env_ and shadowAlpha_: members are
    // initialised in declaration order, and those read d_.
    const RYMTLDESC& d_;
    const RYMTL& m_;
    const int32_t L_;
    const uint32_t pass_, B_, D_, env_;
    const bool shadow_, shadowAlpha_;
    const uint32_t vendor_;
    const bool hwDepth_;
    const RyShaderPreambleInputs& opts_;
    // Varying slots already claimed, zero-based, so set t occupies entry t - 1 unless Assign
    // packed it elsewhere.
    bool used_[7] = {};
};

void Preamble::Write()
{
    const bool opaque = ShaderMtlOpaque(m_);
    const bool skinned = ((pass_ >> 16) & 3u) != 0;

    Def("BUILD_EFFECT");
    // Vertex and pixel versions part ways at low levels: level 3 gives 20 for both, while level 2
    // keeps vertex 20 but drops the pixel shader to 14. Levels 4 and 5 use 21, and 6 upwards uses
    // 30.
    const char* vs = L_ >= 6 ? "30" : L_ >= 4 ? "21" : "20";
    const char* ps = L_ >= 6 ? "30" : L_ >= 4 ? "21" : L_ == 3 ? "20" : "14";
    Def("VERTEX_SHADER_VERSION", vs);
    Def("PIXEL_SHADER_VERSION", ps);

    if (RyMtlBlendMode(m_) != 0)
        Def("ALPHA_BLENDED");
    if (opaque)
        Def("OPAQUE");
    if (f_.level < 6 && opaque && !skinned && LayerPresent(&f_, 2))
        Def("FORCE_ALPHA_TO_ONE");

    Def("BACKBUFFER_INVERTED");
    if (vendor_ == kVendorAti)
        Def("ATI");
    if (opts_.animatedTextureOption)
        Def("QZ_ANIMATION");
    if (in_.namingMode == 0 && L_ > 5)
        Def("ADJUSTED_LIGHTING_SUPPORTED");

    const uint32_t header0 = RyMtlDescHeader0(d_);
    // The two compatibility symbols are cumulative: header value 0 defines both, 1 defines just
    // the second, and 2 or more defines neither.
    if (header0 == 0)
        Def("BEFORE_OPACITY_MOVED_TO_NORMALW");
    if (header0 < 2)
        Def("BEFORE_BAKED_SPECULAR_INTENSITY_FIX");

    if (Bit(D_, 19) && in_.namingMode != 1)
        Def("SWIZZLE_NORMAL_MAPS");
    Def("TARGET_OS_MAC");
    Def("_PS3_TOOL");
    Def("_WINPC");
    Def("SWIZZLE_PARALLAX_MAPS");

    if (!shadow_ && Bit(D_, 4)) {
        Def("FRACTAL");
        if (vendor_ != kVendorAti && Bit(D_, 15))
            Def("FRACTAL_BUMP");
    }

    switch (opts_.sceneDepthFormat) {
    case 2: Def("_SCENEZ_ARG"); break;
    case 3: Def("_SCENEZ_FLOAT"); break;
    case 1: Def("_SCENEZ_FROMCOLOR"); break;
    default: break;
    }
    switch (opts_.shadowDepthFormat) {
    case 2: Def("_SHADOWZ_ARG"); break;
    case 3: Def("_SHADOWZ_FLOAT"); break;
    case 1: Def("_SHADOWZ_FROMCOLOR"); break;
    default: break;
    }
    switch (ryDeviceRecord.shadowFilterMode) {
    case 1: Def("_FETCH4PCF"); break;
    case 2: Def("_HARDWAREPCF"); break;
    case 0: Def("_MANUALPCF"); break;
    default: break;
    }

    // Runs before Surfaces so that its slot is reserved before Assign hands out others. The slot
    // is never packed: t = 3 claims entry 2 and reads varying_uvSet2.
    if (!shadow_ && Bit(B_, 22)) {
        const int t = RyMtlDescTexCoord(d_, RY_TC_VTF);
        if (t >= 1 && t <= 7) {
            used_[t - 1] = true;
            // Defined here as well as in the closing loop of Write, because that loop stops at
            // slot 3 and t may reach 7.
            Deff(false, "UVSET_ANIMATION", "FUNC_UVSET_%d", t - 1);
            char value[32];
            std::snprintf(value, sizeof value, "vs_uvSet%d", t - 1);
            Deff(true, value, "varying_uvSet%d_source", t - 1);
            std::snprintf(value, sizeof value, "varying_uvSet%d", t - 1);
            Def("VTF_NORMAL_UVSET", value, true);
            std::snprintf(value, sizeof value, "varying_uvSet%d.xy", t - 1);
            Def("VTF_NORMAL_UVSET_VAL", value, true);
        }
        // Stays outside the range check, so the normal function is selected even when the
        // description gives no usable coordinate set.
        Def("FUNC_fs_computeVTFNormal", "VTF_SURFACE_NORMAL_MAP");
    }

    if (Bit(D_, 6)) {
        Def("SHADERTYPE_KUBO");
        Def("KUBO");
        Def("LAQUERED_SURFACE_BRDF");
    } else if (Bit(D_, 7)) {
        Def("SHADERTYPE_WATER");
    } else {
        Def("SHADERTYPE_CUSTOM");
    }

    // Symbols defined up to this point remain in a motion-blur preamble; anything added below is
    // skipped for it.
    if (!WorldPositionAndMotionBlur())
        return;

    if (Bit(pass_, 19))
        Def("VERTEX_GROUP");
    if (Bit(pass_, 24))
        Def("FUNC_WATERCOEF", "WATERCOEF_AMPLITUDE", true);

    Surfaces();
    Layers();
    Lighting();
    Def("LIGHTING_LIGHTS_COUNT", "2");
    // Both start false because EnvironmentAndSpecular returns without writing them in a shadow
    // pass.
    bool env = false, spec = false;
    EnvironmentAndSpecular(env, spec);

    if (shadow_) {
        Def("FRESNEL_STAGE", "DISABLE");
    } else {
        if (Bit(D_, 17)) {
            Def("FRESNEL_STAGE", "FRESNEL_PERPIXEL");
            Def("FRESNEL_EDGE_ALPHA");
        } else if (Bit(D_, 18) || Bit(D_, 20) || env || spec || Bit(B_, 18)) {
            // Reflection, refraction or an alpha variant alone does not enable the per-pixel
            // stage; bit 10 of B_ and a Fresnel value below 1 are needed too. With the bit set,
            // 0.5 selects FRESNEL_PERPIXEL and 1.0 selects DISABLE.
            Def("FRESNEL_STAGE", Bit(B_, 10) && RyMtlDescFresnel(d_) < 1.0f ? "FRESNEL_PERPIXEL" : "DISABLE");
        } else {
            Def("FRESNEL_STAGE", "DISABLE");
        }
        if (Bit(D_, 20))
            Def("FRESNEL_FIN_ALPHA");
        if (Bit(D_, 18))
            Def("FRESNEL_CENTRE_ALPHA");
    }

    if (!shadow_ && Bit(B_, 18)) {
        Def("REFRACTION_STAGE", Bit(B_, 17) ? "REFRACTION_WATER" : Bit(D_, 5) ? "REFRACTION_GLASS" : "REFRACTION_DEFAULT");
        Def("HORIZONTAL_ONLY_REFRACTION");
    } else {
        Def("REFRACTION_STAGE", "DISABLE");
    }

    // The count is the highest used index plus one, not the number of used slots, because the
    // indices may have gaps: slots 0 and 2 in use give "3", and none in use gives "0".
    int highest = -1;
    for (int k = 0; k < 4; ++k)
        if (used_[k]) {
            Deff(false, "UVSET_ANIMATION", "FUNC_UVSET_%d", k);
            highest = k;
        }
    Def("UVSET_COUNT", Number(highest + 1), true);

    Outputs();
}

// Steps of the world-position functions and the motion-blur pass; false when
// the preamble ends with the motion-blur pass.
bool Preamble::WorldPositionAndMotionBlur()
{
    const bool skinned = ((pass_ >> 16) & 3u) != 0;
    // Vertex texture fetch needs level 6 or higher. The Nvidia id qualifies by itself, the ATI id
    // also needs the interpreter's vertexFetchSupport, and other vendors do not qualify.
    const bool vertexFetch = L_ > 5 && (vendor_ == kVendorNvidia || (vendor_ == kVendorAti && in_.vertexFetchSupport));
    // The first match wins, so the order sets the priority: fast blend beats displacement, then
    // water, raw and finally skinning. When nothing matches, FUNC_computeWorldPosition is left
    // undefined.
    if (Bit(pass_, 28)) {
        Def("FUNC_computeWorldPosition", "VERTEX_FAST_BLEND");
    } else if (vertexFetch && !shadow_ && Bit(B_, 21)) {
        const int t = RyMtlDescTexCoord(d_, RY_TC_VTF);
        if (t >= 1 && t <= 7) {
            used_[t - 1] = true;
            Deff(false, "UVSET_ANIMATION", "FUNC_UVSET_%d", t - 1);
            char value[32];
            std::snprintf(value, sizeof value, "vs_uvSet%d", t - 1);
            Def("VERTEX_FETCH_UVSET", value, true);
            // Set 7 is read from the zw half of vs_uvSet6, while the others use xy: t = 3 gives
            // vs_uvSet2.xy. The value names the vertex input directly, so no varying source is
            // defined for it here.
            if (t == 7)
                std::snprintf(value, sizeof value, "vs_uvSet6.zw");
            else
                std::snprintf(value, sizeof value, "vs_uvSet%d.xy", t - 1);
            Def("VERTEX_FETCH_UVSET_VAL", value, true);
        }
        Def("FUNC_computeWorldPosition", "VERTEX_FETCH_DISPLACEMENT");
    } else if (!shadow_ && Bit(B_, 17)) {
        Def("FUNC_computeWorldPosition", "VERTEX_TRANSFORM_WATER");
    } else if (Bit(pass_, 18)) {
        Def("FUNC_computeWorldPosition", "VERTEX_RAW");
        if (Bit(m_.vertexFlags, 4))
            Def("USE2DW");
    } else if (skinned) {
        Def("FUNC_computeWorldPosition", "VERTEX_TRANSFORM_SKINNING");
        Def("FUNC_computeNormal", "VERTEX_TRANSFORM_SKINNING");
        Def("FUNC_computeTangent", "VERTEX_TRANSFORM_SKINNING");
        if (Bit(pass_, 22))
            Def("HAS_BLENDSHAPE");
    }
    if (Bit(m_.vertexFlags, 5))
        Def("PERSPECTIVE_DIVIDE_IN_VERTEX_SHADER");
    if (skinned && (env_ & 3u) == 0)
        Def("FOUR_WEIGHT_SKINNING");

    if (!f_.motionBlur)
        return true;
    Def("MOTION_BLUR_V2");
    // Zero samples is raised to 1, and Number caps the count at 32.
    Def("MOTION_BLUR_SAMPLES", Number(m_.motionBlurSamples ? m_.motionBlurSamples : 1), true);
    Def("RENDER_TARGET_COUNT", "1", true);
    Def("MOTION_BLUR_PASS");
    Def("LIGHTING_STAGE", "DISABLE");
    if (m_.prevWorldPosition)
        Def("COMPUTE_PREVIOUS_WORLD_POS");
    // Alpha clipping matters just for a textured material that is not opaque; otherwise the pass
    // ends here without defining a layer 0 coordinate set.
    if (!Layer0Textured() || ShaderMtlOpaque(m_))
        return false;
    Def("MOTION_BLUR_TEXTURED_ALPHA_CLIP", nullptr, true);
    // Slot 0 is wired by hand, together with its animation function and the count, because
    // returning false skips the code in Write that would derive them from used_.
    Def("varying_uvSet0_source", "vs_uvSet0", true);
    Def("LAYER0_UVSET", "varying_uvSet0", true);
    Def("LAYER0_UVSET_VAL", "varying_uvSet0.xy", true);
    Def("FUNC_UVSET_0", "UVSET_ANIMATION");
    Def("UVSET_COUNT", "1", true);
    return false;
}

void Preamble::Surfaces()
{
    const int normalTC = RyMtlDescTexCoord(d_, RY_TC_NORMAL);
    if (shadow_) {
        Def("SURFACE_TYPE", "SURFACE_SMOOTH");
        Def("SURFACE_TYPE2", "SURFACE_SMOOTH");
        return;
    }
    // Self-shadowing takes precedence over parallax, and parallax over a plain normal map, when
    // several bits are set.
    if (Bit(env_, 3)) {
        Assign(normalTC, "SURFACE", true);
        Def("SURFACE_TYPE", "SURFACE_SELF_SHADOW_NORMAL_MAP");
    } else if (Bit(B_, 9)) {
        // Parallax passes pack as false, so it keeps its natural slot even at levels below 3 where
        // that slot is already claimed.
        Assign(normalTC, "SURFACE", false);
        Def("SURFACE_TYPE", "SURFACE_PARALLAX_MAP");
    } else if (Bit(B_, 8)) {
        Assign(normalTC, "SURFACE", true);
        Def("SURFACE_TYPE", "SURFACE_NORMAL_MAP");
    } else {
        Def("SURFACE_TYPE", "SURFACE_SMOOTH");
    }

    // The second surface follows the same bits and priority as the first and additionally needs
    // its own map. It reads the DIFFUSE2 coordinate set, the one LayerTC returns for layer 1,
    // hence the LAYER1 prefix.
    const char* second = nullptr;
    if (Present(d_.normalMapTID2)) {
        if (Bit(env_, 3))
            second = "SURFACE_SELF_SHADOW_NORMAL_MAP";
        else if (Bit(B_, 9))
            second = "SURFACE_PARALLAX_MAP";
        else if (Bit(B_, 8))
            second = "SURFACE_NORMAL_MAP";
    }
    if (second) {
        Def("SURFACE_TYPE2", second);
        Assign(RyMtlDescTexCoord(d_, RY_TC_DIFFUSE2), "LAYER1", true);
    } else {
        Def("SURFACE_TYPE2", "SURFACE_SMOOTH");
    }
}

void Preamble::Layers()
{
    // A shadow pass needs texture samples just for alpha testing. Without it, the layers below
    // claim no coordinate sets and get the DIFFUSEENABLE symbols instead.
    const bool sampled = !shadow_ || shadowAlpha_;
    if (sampled && Bit(pass_, 8))
        Def("LAYER0_COLORSET", "0");

    if (LayerPresent(&f_, 0)) {
        Def("COMBINE_OP_0", "COMBINE_BASE");
        if (sampled) {
            if (Layer0Textured()) {
                Assign(1, "LAYER0", true);
                if (d_.texAnimMapTID >= 1 && d_.texAnimCurvesTID >= 1)
                    Def("TEXTURE_ANIMATION_MAP");
            } else {
                Def("LAYER0_DIFFUSEENABLE");
            }
        } else {
            Def("LAYER0_DIFFUSEENABLE");
        }
    }

    // A two-bit count, not a mask: the value 2 gives alpha to layers 1 and 2 but not to 3. These
    // layers share the one colour set defined under the LAYER1 name.
    const uint32_t alphaLayers = (pass_ >> 9) & 3u;
    for (int n = 1; n <= 3; ++n) {
        if (!LayerPresent(&f_, n))
            continue;
        Deff(true, CombineName(RyMtlDescBlendOp(d_, n)), "COMBINE_OP_%d", n);
        if (sampled && alphaLayers >= static_cast<uint32_t>(n)) {
            Deff(false, nullptr, "LAYER%d_ALPHA", n);
            Def("LAYER1_COLORSET", "varying_colorSet1", true);
        }
        char layer[24];
        std::snprintf(layer, sizeof layer, "LAYER%d", n);
        if (!sampled || !Present(d_.diffuseMapTID[n]))
            Deff(false, nullptr, "LAYER%d_DIFFUSEENABLE", n);
        else
            Assign(LayerTC(n), layer, true);
    }
}

void Preamble::Lighting()
{
    // Returning here also skips Lightmaps, so LIGHTMAP_STAGE has to be disabled on the spot.
    if (shadow_) {
        Def("LIGHTING_MODEL", "DISABLE");
        Def("LIGHTMAP_STAGE", "DISABLE");
        return;
    }
    if (Bit(D_, 13) || Bit(env_, 5))
        Def("INDEPENDENT_SPECULAR");
    if (Bit(B_, 27) && Bit(D_, 11)) {
        Def("DIFFUSE_ENV_SPECULAR");
        if (Bit(D_, 12))
            Def("DIFFUSE_ENV_FRESNEL");
    }
    if (Bit(D_, 8))
        Def("AMBIENT_OCCLUSION");
    // The emissive and disabled models skip the diffuse environment and ambient symbols but still
    // go on to Lightmaps.
    if (Bit(env_, 6)) {
        Def("LIGHTING_MODEL", "LIGHTING_EMISSIVE");
    } else if (Bit(B_, 20)) {
        Def("LIGHTING_MODEL", "DISABLE");
    } else {
        if (Bit(B_, 27))
            Def("DIFFUSE_ENV");
        if (Bit(D_, 14))
            Def("MODULATE_AMB_INC");
        if (Bit(env_, 5)) {
            Def("LIGHTING_MODEL", "LIGHTING_SKIN");
        } else if (Bit(B_, 12)) {
            Def("LIGHTING_MODEL", "LIGHTING_ANISO");
            if (Bit(D_, 1))
                Def("ANISO_FLIP");
        } else if (Bit(B_, 11)) {
            Def("LIGHTING_MODEL", "LIGHTING_PHONG");
        } else if (Bit(B_, 25)) {
            Def("LIGHTING_MODEL", "LIGHTING_BRDF");
        } else {
            Def("LIGHTING_MODEL", "LIGHTING_LAMBERT");
        }
    }
    Lightmaps();
}

void Preamble::Lightmaps()
{
    const int lightmapTC = RyMtlDescTexCoord(d_, RY_TC_LIGHTMAP);
    const bool k2 = Bit(D_, 2), k10 = Bit(D_, 10);
    // v selects the vertex-lit stages and can hold without a lightmap coordinate set, whereas lit
    // requires one. Either is enough to keep the stage enabled.
    const bool v = k2 && Bit(D_, 24);
    const bool lit = k2 && lightmapTC != 0;
    if (!lit && !v) {
        Def("LIGHTMAP_STAGE", "DISABLE");
        return;
    }
    if ((lit && !v) || (v && opts_.lightmapToDiffuseOption)) {
        // Above level 1 the lightmap reads set 1 unless bit 26 or 27 of D_ asks for the described
        // set. With lightmapTC = 2 at level 6, both bits clear gives set 1 and either one gives
        // set 2.
        const int set = L_ > 1 && !Bit(D_, 26) && !Bit(D_, 27) ? 1 : lightmapTC;
        Assign(set, "LIGHTMAP", true);
    }
    const bool phong = Bit(B_, 11), brdf = Bit(B_, 25);
    if (v) {
        Def("LIGHTMAP_STAGE", phong ? "LIGHTMAP_VERTEXLIT_PHONG" : "LIGHTMAP_VERTEXLIT_LAMBERT");
    } else if (k10 && lightmapTC != 0) {
        Def("LIGHTMAP_STAGE", phong ? "LIGHTMAP_SMOOTH_PHONG" : "LIGHTMAP_SMOOTH_LAMBERT");
    } else if (lightmapTC != 0) {
        if (!opts_.directionalLightmapOption)
            Def("LIGHTMAP_STAGE", phong ? "LIGHTMAP_SMOOTH_PHONG" : "LIGHTMAP_SMOOTH_LAMBERT");
        else
            Def("LIGHTMAP_STAGE", phong && brdf ? "LIGHTMAP_DIRECTIONAL_BRDF_PHONG"
                                  : phong       ? "LIGHTMAP_DIRECTIONAL_PHONG"
                                  : brdf        ? "LIGHTMAP_DIRECTIONAL_BRDF_LAMBERT"
                                                : "LIGHTMAP_DIRECTIONAL_LAMBERT");
    }
    // Has to follow the chain above, since it defines LIGHTMAP_STAGE a second time with the
    // directional Lambert value; moving it up would change which definition comes last.
    if (opts_.lightmapToDiffuseOption && k2 && !k10 && lightmapTC != 0) {
        Def("LMAPTODIFFUSEHACK");
        Def("LIGHTMAP_STAGE", "LIGHTMAP_DIRECTIONAL_LAMBERT");
    }
    if (Bit(B_, 26))
        Def("CAR_PAINT");
}

void Preamble::EnvironmentAndSpecular(bool& env, bool& spec)
{
    if (shadow_)
        return;
    // A cube environment map wins over the shine map. Bit 5 of D_, which also selects glass
    // refraction, brings in Phong specular as well.
    if (Bit(B_, 13) || Bit(D_, 6) || Bit(D_, 5)) {
        env = true;
        Def("ENVMAP_STAGE", L_ < 3 ? "ENVMAP_CUBE_SM11" : "ENVMAP_CUBE");
        if (Bit(D_, 5))
            Def("SPECULAR_STAGE", "SPECULAR_PHONG");
    } else if (Bit(B_, 23)) {
        Def("ENVMAP_STAGE", "PS2_SHINEMAP");
        env = true;
    }
    spec = Bit(B_, 11) || Bit(B_, 12) || Bit(D_, 11) || Bit(D_, 12) || Bit(env_, 5);
    if (!env && !spec)
        return;
    if (L_ > 2)
        Def("REFLECTIVITY_STAGE");
    if (Present(d_.specularMapTID))
        Assign(RyMtlDescTexCoord(d_, RY_TC_SPECULAR), "SPECULAR", true);
    else
        Def("SPECULAR_SPECULARENABLE");
    if (Bit(B_, 28)) {
        Def("REFLECTIVITY_STAGE2");
        // Neither packed nor recorded in used_, so this assignment does not affect UVSET_COUNT.
        if (Present(d_.specularMapTID2))
            Assign(RyMtlDescTexCoord(d_, RY_TC_DIFFUSE2), "LAYER1", false, false);
        else
            Def("SPECULAR_SPECULARENABLE2");
    }
}

void Preamble::Outputs()
{
    if (Bit(D_, 16))
        Def("DONT_RECEIVE_SHADOW");
    if (f_.deferred) {
        Def("DEFERRED_MATERIAL");
        Def("ALBEDO_OUTPUT", "2", true);
    }
    if (f_.normalOutput) {
        // Normal and depth outputs trade places: with hardware depth textures normals use target 1
        // and depth target 3, without them the reverse. Albedo holds target 2, so change these
        // values together to keep the three distinct.
        Def("NORMAL_OUTPUT", hwDepth_ ? "1" : "3", true);
        if (!Bit(pass_, 2) && !Bit(pass_, 3))
            Def("NORMAL_OUTPUT_IS_NULL");
    }
    if (f_.depthOutput)
        Def("DEPTHRT_OUTPUT", hwDepth_ ? "3" : "1", true);

    if (!shadow_ && Bit(B_, 24))
        Def("GLOW");
    if (Bit(D_, 30))
        Def("HDRALPHA_DIFFUSE");
    if (Bit(D_, 31))
        Def("HDRALPHA_ENVMAP");
    Def("HDR_OUTPUT");
    if (f_.alphaOutput)
        Def("MRT_ALPHABLEND");

    if (f_.shadowMapReceive) {
        Def("USE_SHADOWMAP");
        Def("CASCADE");
    }
    if (f_.forwardLights) {
        Def("USE_FORWARD_DYNAMIC_LIGHTS");
        if (RyMtlDescForwardLight(d_, 0))
            Def("USE_FORWARD_DIRECTIONAL_LIGHT");
        if (RyMtlDescForwardLight(d_, 1))
            Def("USE_FORWARD_POINT_LIGHT");
    }
    if (f_.shadowMapReceive) {
        const int sceneFmt = opts_.sceneDepthFormat, shadowFmt = opts_.shadowDepthFormat;
        if (!hwDepth_) {
            // Without hardware depth, formats 2 and 2 (shadow, scene) give ATI_SHADOWS. Shadow
            // format 1 with a scene format other than 3 gives _DEPTH_BOTH_RGB whatever the option
            // says. Scene format 3 gives it when depthBothOption is off, and no symbol when it is
            // on.
            if (shadowFmt != 1 && sceneFmt != 3)
                Def("ATI_SHADOWS");
            else if (!opts_.depthBothOption || (shadowFmt == 1 && sceneFmt != 3))
                Def("_DEPTH_BOTH_RGB");
        } else if (shadowFmt == 1) {
            if (!opts_.depthBothOption)
                Def("_DEPTH_BOTH_RGB");
        } else if (sceneFmt == 3) {
            Def("_DEPTH_BOTH_FLOAT");
            Def("NVIDIA_SHADOWS");
        } else {
            Def("_DEPTH_BOTH_ARG");
            Def("NVIDIA_SHADOWS");
        }
    }

    if (shadow_) {
        Def("RENDER_FOR_SHADOW");
        if (shadowAlpha_)
            Def("RENDER_FOR_SHADOW_ALPHATESTED");
        // Skipped when hardware depth is available and request bit 3 is clear. A cube shadow map
        // sets that bit, so it gets this symbol even on hardware-depth devices.
        if (!(hwDepth_ && !Bit(f_.requestFlags, 3)))
            Def("DEPTHRT_OUTPUT", "0", true);
        if (Bit(f_.requestFlags, 1))
            Def("GENERATE_DUAL_PARABOLOID_SHADOWMAP");
        if (Bit(f_.requestFlags, 3))
            Def("GENERATE_CUBE_SHADOWMAP");
    }

    // A count below 1 becomes 1, so the symbol never announces zero targets.
    Def("RENDER_TARGET_COUNT", Number(f_.renderTargetCount < 1 ? 1 : f_.renderTargetCount), true);
    if (Bit(env_, 4) && !Bit(pass_, 18) && !shadow_)
        Def("FOG_STAGE", "FOG_VERTEX_PLANAR_EXPONENTIAL2");
    if (!shadow_ && Bit(D_, 25))
        Def("FLIP_PARALLAX");
    if (!shadow_ && Bit(B_, 29))
        Def("DAPPLE");
    if (Bit(B_, 19))
        Def("DOUBLE_RANGE_NORMAL_MAP_1");
    if (Bit(D_, 9))
        Def("DOUBLE_RANGE_NORMAL_MAP_2");
    if (f_.lowCost)
        Def("LOW_COST_SHADER");
}

} // namespace

// Both pointers must be non-null. Each call builds a fresh Preamble, so slot claims from one
// request cannot leak into the next; the results remain in the interpreter's definitions.
void ShaderBuilderGen::WritePreamble(const ShaderMtlDescFilter* filter, PreInterpretor* interp)
{
    Preamble preamble(*filter, *interp);
    preamble.Write();
}
