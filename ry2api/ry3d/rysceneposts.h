#pragma once

// The passes that finish a loaded scene after its texture section: texture
// indices become handles, material links pointers, named special references
// {scene, special} pairs; grid volumes are normalised and the scene listed;
// mesh operands are bound, lightmaps combined, identity matrices marked.

#include <cstdint>

struct RyGScene;

// Texture index rules against the scene's texture table (texHandles, texCount).
int16_t RySceneTexIndex16(const RyGScene* scene, int16_t index);
int32_t RySceneTexIndex32(const RyGScene* scene, int32_t index);
int32_t RySceneTexIndexLightmap(const RyGScene* scene, int32_t index);

void RySceneBindMaterials(RyGScene* scene);
void RySceneBindLightmaps(RyGScene* scene);
// The texture-animation frame list's scene texture indices become handles.
void RySceneTexAnimFramesBind(RyGScene* scene);
void RySceneBindSpecialRefs(RyGScene* scene);
void RyVolumeSetPrepare(RyGScene* scene);
void RyDisplayFinalise(RyGScene* scene);

// Latin-1 names compared without case (a-z and 0xE0-0xFE fold to upper case).
bool RySceneNameEqual(const char* a, const char* b);

// Scenes with grid volumes, for the volume queries.
constexpr int RY_VOLUME_SCENES = 30;
struct RyVolumeSceneEntry {
    uint8_t flag;
    RyGScene* scene;
};
struct RyVolumeSceneTableRecord {
    RyVolumeSceneEntry entries[RY_VOLUME_SCENES];
    uint32_t changes;
    int32_t highest; // -1 when empty
};
extern RyVolumeSceneTableRecord RyVolumeSceneTable;
// Takes the scene off the table (scene destroy).
void RyVolumeSceneRemove(RyGScene* scene);
