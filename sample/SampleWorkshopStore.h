#pragma once

// The workshop's store room, the first room's -x side: a crate the player's
// punches break, which spills studs, and a gold coin. The crate's model is a
// special of the workshop's scene, its gizmos rows of the workshop's gizmo file.

#include "sample/SampleData.h"
#include "sample/writers/RySceneWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

class SampleGizmos;

// The crate: a destroyable object of two hits, standing on the floor, its
// model a box of its own colour; broken, it spills its studs.
inline constexpr const char* kWorkshopCrateName = "store_crate";
inline constexpr float kWorkshopCrate[3] = {-3.0f, 0.0f, -5.5f};
inline constexpr float kWorkshopCrateHalf = 0.35f;
inline constexpr uint8_t kWorkshopCrateHits = 2;
inline constexpr int32_t kWorkshopCrateStuds = 30;
inline constexpr uint32_t kWorkshopCrateColour = 0xFF8E2CC8u;
// The gold coin lying south-east of the crate.
inline constexpr const char* kWorkshopCoinName = "store_coin";
inline constexpr float kWorkshopCoin[3] = {-0.8f, 0.5f, -7.8f};
// What the workshop's scene is made of, for the store to add its models to:
// its meshes, the colour of each material, the display levels, the name
// table, the specials, and each mesh's detail level and material.
struct WorkshopScene {
    std::vector<ry::test::SceneMesh>* meshes;
    std::vector<uint32_t>* colours;
    std::vector<ry::test::DisplayLevel>* levels;
    ry::test::SceneNames* names;
    std::vector<ry::test::SceneSpecial>* specials;
    std::vector<uint32_t>* meshLevels;
    std::vector<uint32_t>* meshMaterials;
};
// The crate's model: a box about its own origin, a detail level of its own
// that only its special draws, its special where the crate stands.
void SampleWorkshopStore_Models(const WorkshopScene& scene);

// The crate and the coin, made through the types' own managers of the
// workshop's gizmo system (its types include the destroyable and pickup
// types) and kept ready for its writer while this lives.
class WorkshopStoreGizmos {
public:
    WorkshopStoreGizmos();
    ~WorkshopStoreGizmos();
    WorkshopStoreGizmos(const WorkshopStoreGizmos&) = delete;
    WorkshopStoreGizmos& operator=(const WorkshopStoreGizmos&) = delete;
    // False when a type is missing.
    bool Make(SampleGizmos& gizmos);

private:
    struct Models;
    Models* models_;
};

} // namespace sample
