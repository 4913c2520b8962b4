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
// The pot lying by the store's back wall: an item of the level's own type,
// which the player picks up, carries and throws.
inline constexpr const char* kWorkshopPotName = "store_pot";
inline constexpr const char* kWorkshopPotType = "pot";
inline constexpr float kWorkshopPot[3] = {-5.0f, 0.0f, -8.0f};
inline constexpr float kWorkshopPotHalf = 0.15f;
inline constexpr uint32_t kWorkshopPotColour = 0xFF30A8A0u;
// The pot type's own model, the one a character draws at its hand: a copy of
// the pot's look kept below the floor, out of sight, for the placed pot's
// model is hidden while the pot is carried. The level's objects are found
// by their names with the game's prefix, which the scene's name carries.
inline constexpr const char* kWorkshopPotTypeModel = "boo_pot_in_hand";
inline constexpr float kWorkshopPotTypeModelAt[3] = {kWorkshopPot[0], -4.0f, kWorkshopPot[2]};
// The wand type's model, the one a character draws at its hand: a small box kept below the
// floor beside the pot's, out of sight; no wand lies in the level.
inline constexpr const char* kWorkshopWandTypeModel = "boo_wand";
inline constexpr float kWorkshopWandTypeModelAt[3] = {kWorkshopPot[0] + 1.0f, -4.0f, kWorkshopPot[2]};
inline constexpr float kWorkshopWandHalf = 0.05f;
// The special a wand made of its type stands on (named as the type's object), also out of sight.
inline constexpr const char* kWorkshopWandSpecial = "wand";
inline constexpr float kWorkshopWandSpecialAt[3] = {kWorkshopPot[0] + 2.0f, -4.0f, kWorkshopPot[2]};
inline constexpr uint32_t kWorkshopWandColour = 0xFF6A4A2Au;
// The level's item-type file: the pot's type, which throws, and a wand's, which lights.
inline constexpr const char* kWorkshopItemTypesPath = "levels\\workshop\\PlayerItemTypes.txt";
const char* SampleWorkshopStore_ItemTypes();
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
// A box model of its own detail level, drawn only by its special, standing on
// the floor about the special's origin at the given place.
void SampleWorkshop_BoxModel(const WorkshopScene& scene, const char* name, const float* at, float half,
                             uint32_t colour);
// The crate's, the pot's and the wand's models: each a box about its own origin, a
// detail level and a material of its own that only its special draws, its
// special where it stands.
void SampleWorkshopStore_Models(const WorkshopScene& scene);

// The crate, the coin and the pot, made through the types' own managers of
// the workshop's gizmo system (its types include the destroyable, pickup and
// item types) and kept ready for its writer while this lives.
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
