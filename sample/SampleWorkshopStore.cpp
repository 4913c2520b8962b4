#include "sample/SampleWorkshopStore.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/pickups/GizmoPickup.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "sample/SampleGizmos.h"

#include <algorithm>
#include <cstring>

namespace sample {
namespace {

// The scene special a gizmo's row names its model by: the writer has no level
// loaded, so a named stand-in gives the row the name the level's loader finds
// the real one by.
class NamedModel {
public:
    explicit NamedModel(const char* name) : object_(nullptr, RyHSpecial{}, 0), special_(&object_)
    {
        object_.SetName(name);
    }
    ~NamedModel()
    {
        // The stand-in object is the writer's own, not a level's to destroy.
        special_.object = nullptr;
        object_.special = nullptr;
    }
    NamedModel(const NamedModel&) = delete;
    NamedModel& operator=(const NamedModel&) = delete;
    KuboSpecial* Special() { return &special_; }

private:
    SceneObject object_;
    KuboSpecial special_;
};

} // namespace

void SampleWorkshop_BoxModel(const WorkshopScene& scene, const char* name, const float* at, float half,
                             uint32_t colour)
{
    const float centre[3] = {0.0f, half, 0.0f};
    const float halves[3] = {half, half, half};
    scene.meshes->push_back(ry::test::BoxMesh(centre, halves, colour));
    scene.meshMaterials->push_back(uint32_t(scene.colours->size()));
    scene.colours->push_back(colour);
    ry::test::DisplayLevel level;
    scene.levels->push_back(level);
    scene.meshLevels->push_back(uint32_t(scene.levels->size() - 1));

    ry::test::SceneSpecial s;
    s.name = scene.names->Add(name);
    std::copy(at, at + 3, s.position);
    std::copy(halves, halves + 3, s.halfExtent);
    s.localBox = true;
    std::copy(centre, centre + 3, s.boxCentre);
    s.firstLevel = uint32_t(scene.levels->size() - 1);
    scene.specials->push_back(s);
}

const char* SampleWorkshopStore_ItemTypes()
{
    return "; the items of the workshop\n"
           "item_type pot\n"
           " obj pot_in_hand\n"
           " throw\n"
           " hold_locator\n"
           "  locator right_hand\n"
           " }\n"
           "}\n"
           "; a wand, which lights, held in the same hand\n"
           "item_type wand\n"
           " obj wand\n"
           " wand\n"
           " hold_locator\n"
           "  locator right_hand\n"
           " }\n"
           "}\n";
}

void SampleWorkshopStore_Models(const WorkshopScene& scene)
{
    SampleWorkshop_BoxModel(scene, kWorkshopCrateName, kWorkshopCrate, kWorkshopCrateHalf, kWorkshopCrateColour);
    SampleWorkshop_BoxModel(scene, kWorkshopPotName, kWorkshopPot, kWorkshopPotHalf, kWorkshopPotColour);
    SampleWorkshop_BoxModel(scene, kWorkshopPotTypeModel, kWorkshopPotTypeModelAt, kWorkshopPotHalf, kWorkshopPotColour);
    SampleWorkshop_BoxModel(scene, kWorkshopWandTypeModel, kWorkshopWandTypeModelAt, kWorkshopWandHalf, kWorkshopWandColour);
    SampleWorkshop_BoxModel(scene, kWorkshopWandSpecial, kWorkshopWandSpecialAt, kWorkshopWandHalf, kWorkshopWandColour);
}

// The stand-ins the crate's and the pot's rows name their models and the
// pot's its type by.
struct WorkshopStoreGizmos::Models {
    NamedModel crate{kWorkshopCrateName};
    NamedModel pot{kWorkshopPotName};
    ItemType potType;
    BlowUp* crateGizmo = nullptr;
    GizItem* potGizmo = nullptr;
};

WorkshopStoreGizmos::WorkshopStoreGizmos() : models_(new Models) {}

WorkshopStoreGizmos::~WorkshopStoreGizmos()
{
    // The crate outlives the stand-in in the writer's system: it keeps no pointer to it.
    if (models_->crateGizmo && models_->crateGizmo->data)
        models_->crateGizmo->data->special = nullptr;
    if (models_->potGizmo) {
        models_->potGizmo->special = nullptr;
        models_->potGizmo->type = nullptr;
    }
    delete models_;
}

bool WorkshopStoreGizmos::Make(SampleGizmos& gizmos)
{
    GizmoManager* blowUps = gizmos.BlowUps();
    GizmoManager* pickups = gizmos.Pickups();
    auto* crate = blowUps ? dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(blowUps, gizmos.World(), kWorkshopCrate, 0, 0))
                          : nullptr;
    auto* coin = pickups ? dynamic_cast<GizmoPickup*>(
                               GizmoManager::CreateGizmo(pickups, gizmos.World(), kWorkshopCoin, 0, 0))
                         : nullptr;
    GizmoManager* items = gGizItemType >= 0 ? GizmoSys_GetManager(gizmos.System(), gGizItemType) : nullptr;
    auto* pot = items ? dynamic_cast<GizItem*>(GizmoManager::CreateGizmo(items, gizmos.World(), kWorkshopPot, 0, 0))
                      : nullptr;
    if (!crate || !coin || !pot)
        return false;

    // The crate's record: its model, two hits, its studs; the gizmo owns it.
    if (!crate->data) {
        crate->data = new BlowUpData;
        crate->ownsData = true;
    }
    models_->crateGizmo = crate;
    crate->data->special = models_->crate.Special();
    crate->data->radius = kWorkshopCrateHalf;
    crate->data->hitCount = kWorkshopCrateHits;
    crate->data->studValue = kWorkshopCrateStuds;
    crate->data->typeFlags |= kBlowUpTypeNoDecal;
    std::strcpy(crate->name, kWorkshopCrateName);
    std::copy(kWorkshopCrate, kWorkshopCrate + 3, crate->position);

    std::strcpy(coin->name, kWorkshopCoinName);
    std::copy(kWorkshopCoin, kWorkshopCoin + 3, coin->position);
    coin->kindCode = 'g';

    // The pot: its type and model by name, for the level's loader to find again.
    std::strcpy(models_->potType.name, kWorkshopPotType);
    models_->potGizmo = pot;
    pot->type = &models_->potType;
    pot->special = models_->pot.Special();
    std::strcpy(pot->name, kWorkshopPotName);
    std::copy(kWorkshopPot, kWorkshopPot + 3, pot->position);

    return true;
}

} // namespace sample
