#pragma once

// The character system's services from the engine: a character model is the
// scene its resource loaded, one detail level per skeleton record of the
// scene's chain; each level becomes a jointed model (the skeleton's joints,
// one layer per blend record) drawn by the model draw, and its skeleton
// samples the cached animations into the instance's pose.

#include <cstdint>

struct CharSysRenderServices;
struct ResourceRef;
struct RyGScene;
struct RyModel;
struct RySkeleton;

// The engine's render services (a table with static lifetime).
const CharSysRenderServices* CharSysEngine_RenderServices();
// Installs the engine's services unless some table is installed already.
void CharSysEngine_Install();

// The jointed model and skeleton of one detail level of a loaded character
// scene (null when the level has no skeleton). Built on first use, kept until
// the scene is forgotten.
const RyModel* CharSysEngine_Model(const RyGScene* scene);
// The same for a character model resource at a detail level (the first level when the
// chain is shorter); null while the resource is not loaded.
const RyModel* CharSysEngine_ModelOfResource(const ResourceRef* model, int32_t lod);
const RySkeleton* CharSysEngine_Skeleton(const RyGScene* scene);
// Drops what was built for the scene's chain (before the scene goes).
void CharSysEngine_ForgetScene(const RyGScene* scene);
// Drops everything built.
void CharSysEngine_ForgetAll();
