#pragma once

// Routines over the two-player view record: culling a sphere against the
// views on screen and placing the split (the players' screen distance and
// view targets); and the matrix of a model locator of an animated object.

#include <cstdint>

struct VirtualSplitScreen;
struct RyJointLocator;
struct AISplinePoint;

// 1 when the sphere (radius doubled) is outside every tested view. player -1
// tests every slot's view; otherwise only the slots serving that player.
// Unless two views share the screen, the main view decides.
int32_t SplitView_CullSphere(VirtualSplitScreen* s, const float* centre, float radius, const float* matrix,
                             int32_t player);
// Two active views: stores the players' projected screen distance (which the
// split step compares with the merge threshold) and gives each player's view
// that player's position as its target.
void SplitView_PlaceSplit(VirtualSplitScreen* s, float frameTime, const float* first, const float* second);
// A view's part of the screen (the unit square) and how it is shown: mode 4
// the whole screen, 1 a region cut by the split line, 0 none.
struct SplitViewRegion {
    float points[8][2];
    int32_t count;
    int32_t mode;
    float corner[4]; // the region's bounds: left, top, right, bottom
};
extern SplitViewRegion gSplitViewRegions[4];
// Cuts the screen along the split line's clipped ends, keeping the view's
// side (its side normal; without one, the side of its anchor point); the
// number of corners of the region.
int32_t SplitView_ClipRegion(VirtualSplitScreen* s, int32_t view);
// Both players' regions while the screen is split; otherwise the view of
// the first slot with one gets the whole screen and the other none.
void SplitView_SetRegions(VirtualSplitScreen* s);
// The split rotation's 16-bit angle: a quarter turn less the arcsine of x.
uint16_t SplitView_SplitAngle(float x);

// An animated object's model as the locator look-up reads it.
struct AnimatedModel {
    const RyJointLocator* locators = nullptr;
    uint32_t locatorCount = 0;
    const uint8_t* indexMap = nullptr; // index -> locator number
    uint32_t mapSize = 0;
    const AnimatedModel* const* variants = nullptr;
    int32_t variantCount = 0;
};
constexpr int32_t kModelResourceLoaded = 2;
struct AnimatedObject {
    int32_t resourceState = 0;
    const AnimatedModel* model = nullptr;
    int32_t variant = -1; // -1 none
    const float* joints = nullptr;
    uint32_t jointCount = 0;
};
// 1 when the locator's matrix was written.
int32_t SceneObject_GetJointMatrix(const AnimatedObject* object, int32_t index, float* out);
