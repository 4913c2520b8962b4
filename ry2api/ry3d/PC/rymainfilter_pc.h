#pragma once

// The main filter: depth of field, bloom, exposure control, colour processing
// with film grain and water distortion, finished in one composite draw whose
// program the active components choose. Also the down-sampling and blur
// routines the bloom and depth-of-field passes (and other filters) share.

#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

namespace Tevra {
class IDirect3DQuery9;
}
struct RyTexture;

// Component indices of the change flags.
enum RyMainComponent : int {
    RY_MAIN_COMPONENT_DOF,
    RY_MAIN_COMPONENT_BLOOM,
    RY_MAIN_COMPONENT_EXPOSURE,
    RY_MAIN_COMPONENT_COLOUR,
    RY_MAIN_COMPONENT_WATER,
    RY_MAIN_COMPONENTS,
};

constexpr int RY_EXPOSURE_BINS_MAX = 40;
constexpr int RY_EXPOSURE_VIEWS = 3;

// One view's exposure measurement.
struct RyExposureView {
    float exposure;
    float measuredLuminance;
    float bins[RY_EXPOSURE_BINS_MAX];
    float binsCopy[RY_EXPOSURE_BINS_MAX];
    float exposureAtMeasurement;
    int32_t thresholdIndex;
    uint8_t queryPending;
    int32_t pixelTotal;
};

// The depth-of-field quality rows.
struct RyDofQuality {
    int32_t size;
    int32_t levels;
    float blurRadius;
    int32_t blurPasses;
    int32_t downsampleTaps;
    float chainRadius;
    int32_t chainPasses;
    float blendRadiusScale;
};
extern const RyDofQuality kRyDofQuality[2];

class RyMainFilterGen : public RyPostFilter {
public:
    virtual void CreateColourTable() {}
    virtual void ReleaseTargets() {}
    virtual void DestroyColourTable() {}
    virtual void IssueLuminanceQuery(RyTexture* source, int32_t level, RyTexture* target) = 0;
    virtual bool ReadLuminanceQuery() = 0;
    virtual void BindColourTable(uint32_t) {}
    virtual void BindNoise(uint32_t) {}

    int32_t compositePrograms[24] = {};
    int32_t chainBlurProgram = 0;
    int32_t luminanceProgram = 0;
    int32_t cocPrograms[2] = {}; // absolute, far only
    int32_t mipBlendPrograms[2] = {}; // near and far, far only
    uint8_t changed[RY_MAIN_COMPONENTS] = {};
    int32_t componentCount = 0;
    RyTexture* noiseTexture = nullptr;
    RyBloomParameters bloom;
    RyTexture* bloomChain[10] = {};
    int32_t bloomBase = 512;
    int32_t bloomLevels = 5;
    int32_t bloomMinLevel = 1;
    RyTexture* bloomTexture = nullptr;
    uint8_t dofEnabled = 1;
    int32_t dofQuality = 0;
    uint8_t dofQualityBuilt = 0;
    float fStop = 0.0f;
    float focalScale = 0.0f;
    float focalPlane = 0.0f;
    float blurRadius = 4.0f;
    int32_t blurPasses = 2;
    int32_t technique = 0;
    int32_t dofSize = 512;
    int32_t dofLevels = 3;
    RyTexture* dofColour = nullptr; // A
    RyTexture* dofHalf = nullptr;   // B
    RyTexture* dofCoC = nullptr;    // C
    RyTexture* dofResult = nullptr; // D
    uint8_t shaderLevelAbove1 = 0;
    int32_t grainRegister = 0;
    uint8_t resizePending = 0;
    RYPROCESSCOLOURPARAMETERS colour;
    RYPROCESSCOLOURPARAMETERS colourBuilt;
    RyTexture* colourTable = nullptr;
    // Exposure control: the block's values (the filter's own until a view
    // supplies one), the bin count and the per-view records and queries.
    float maxExposure = 1.25f;
    float minExposure = 0.5f;
    float idealLuminance = 0.5f;
    float brightAdaptSpeed = 25.0f;
    float darkAdaptSpeed = 10.0f;
    float contrastControl = 1.0f;
    int32_t binCount = 8;
    RyExposureView exposureViews[RY_EXPOSURE_VIEWS] = {};
    Tevra::IDirect3DQuery9* queries[RY_EXPOSURE_VIEWS] = {};
    RYWATERDISTORTIONPARAMETERS water;
};

class RyMainFilter : public RyMainFilterGen {
public:
    RyMainFilter();

    void CreateShaders() override;
    void ReleaseQueries() override;
    void Create(int32_t width, int32_t height, void* arena) override;
    void Release() override;
    void Resize(int32_t width, int32_t height) override;
    void Render() override;
    void EndFrame() override;
    bool IsActive() override { return componentCount != 0; }

    void CreateColourTable() override;
    void ReleaseTargets() override;
    void DestroyColourTable() override;
    void IssueLuminanceQuery(RyTexture* source, int32_t level, RyTexture* target) override;
    bool ReadLuminanceQuery() override;
    void BindColourTable(uint32_t stage) override;
    void BindNoise(uint32_t stage) override;

    // Rebuilds the colour table from the current colour block.
    void BuildColourTable();
    // The composite program index of the active components; depth of field
    // counts only when effective.
    int32_t CompositeIndex() const;
    // Depth of field is wanted, possible here and not wide open.
    bool DofEffective() const;
    // Takes the component flags and values the render core handed over for
    // the view.
    void TakeInputs();

    // The three exposure steps of a frame: read, issue, adapt.
    void ExposureFrame(RyTexture* source);
    void ExposureAdapt();
    void ExposureInactive(bool bloomActive);
    // Rebuilds the colour table when an input changed or a resize is pending.
    bool ColourTableRefresh();
    void CreateDofTextures();
    void DestroyDofTextures();
    void Composite(RyTexture* scene);
    void GrainConstants(uint32_t milliseconds);
    void WaterDraw(uint32_t milliseconds);
};

// Engine-wide film-grain offsets (old x, old y, new x, new y) and the time of
// the last change.
struct RyFilmGrainState {
    float oldOffset[2];
    float newOffset[2];
    uint32_t lastChange;
};
extern RyFilmGrainState ryFilmGrain;
// The luminance the exposure control last measured (engine-wide).
extern float ryLastMeasuredLuminance;
// The milliseconds clock the grain and the water read (the engine's timer
// unless a test replaces it).
extern uint32_t (*ryPostMilliseconds)();

// The noise: w x h texels of 4 bytes (blue, green, red, alpha) from the C
// library's rand, blurred with wrap-around so it tiles.
void RyPostNoiseBuild(uint8_t* out, uint8_t* scratch, int32_t width, int32_t height);
// Grain offsets for the frame: c28 to c30 from the output size, the time and
// the colour block.
void RyFilmGrainConstants(const RYPROCESSCOLOURPARAMETERS& colour, float exposure, float hdr, int32_t width,
                          int32_t height, uint32_t milliseconds, float out[12]);
// The histogram's luminance estimate M.
float RyExposureMeasure(const float* bins, int32_t count, float exposure, float contrast);
// One adaptation step of E towards ideal / M with the block's speeds and clamps.
float RyExposureStep(float exposure, float& measured, float ideal, float darkSpeed, float brightSpeed,
                     float minimum, float maximum, float frameSeconds, bool repeat);
// One colour-table texel (ARGB) for the cell (r / 63, g / 31, b / 15).
uint32_t RyColourTableCell(const RYPROCESSCOLOURPARAMETERS& c, float r, float g, float b);
// Fills 64 x 32 x 16 texels (red fastest, then green, then blue).
void RyColourTableFill(const RYPROCESSCOLOURPARAMETERS& c, uint32_t* texels);
// The 256-entry gamma table for a gamma (entries for bytes 0 to 255).
const uint8_t* RyGammaTable(float gamma);
// The nine circle-of-confusion inputs to c5.
void RyDofCoCConstants(float fStop, float focalScale, float focalPlane, float nearClip, float farClip,
                       float unitScale, float blurRadius, float out[4]);
// The bloom level weights w[0..levels] for a next-generation factor.
void RyBloomLevelWeights(float factor, int32_t levels, float out[8]);

// Shared passes (render thread).
void RyPostDownsample(RyTexture* source, int32_t sourceLevel, RyTexture* target, int32_t targetLevel, int32_t taps,
                      bool bright, float red, float green, float blue);
void RyPostBlur(RyTexture* source, int32_t sourceLevel, RyTexture* target, int32_t targetLevel, float weight,
                float red, float green, float blue);
void RyPostAdd(RyTexture* target, int32_t targetLevel, RyTexture* a, int32_t aLevel, RyTexture* b, int32_t bLevel);
void RyPostBlurChain(RyTexture* a, RyTexture* b, int32_t levels, float radius, int32_t program, int32_t passes);
void RyMainFilterCoCPass(RyMainFilter* filter, RyTexture* depth);
void RyMainFilterPrePass(RyMainFilter* filter, RyTexture* scene);
void RyMainFilterMipBlend(RyMainFilter* filter);

// The exposure overlay (debug drawing, once per frame while its mode is set).
void RyExposureDebugDraw(RyMainFilter* filter);
