#pragma once

// A level holding the vehicle weapons' item types, with the real flights the
// thrown items go into, for tests of what a vehicle throws: each throw read
// back as its item's type name, launch point and velocity.

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/LevelItemTypesTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/items/ThrownFlightsTestSupport_test.h"

#include <optional>
#include <string>
#include <vector>

namespace vehicletest {

inline constexpr GizmoTypeTableRow kThrowItemGizmos[] = {
    {gizmo_test::RegisterTestA, nullptr}, {GizItem_Register, "GizItems"}, {nullptr, nullptr}};

struct Throw {
    std::string item;
    float position[3] = {};
    float velocity[3] = {};
};

// Open() makes the level current; Close() ends the flights and lets the level go.
struct VehicleThrowables : gizmo_test::GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kThrowItemGizmos; }
    void TestBody() override {}
    void Open()
    {
        keptItemType_ = gGizItemType;
        SetUp();
        specials_.emplace(world);
        for (const char* object : {"banana_obj", "grenade_obj", "landmine_obj", "bad_obj", "dynamite_obj"})
            specials_->Add(object);
        static const char kText[] = "item_type Banana\n obj banana_obj\n}\nitem_type Grenade\n obj grenade_obj\n}\n"
                                    "item_type Landmine\n obj landmine_obj\n}\nitem_type LandmineBad\n obj bad_obj\n}\n"
                                    "item_type Dynamite\n obj dynamite_obj\n}\n";
        types_ = gizmo_test::LevelItemTypes(&world, region_, kText);
        ASSERT_NE(types_, nullptr);
    }
    void Close()
    {
        ItemsMade(true);
        flights_.Clear();
        TearDown();
        specials_.reset(); // after the items have let go of their instances
        ItemTypes_RemoveAll();
        gGizItemType = keptItemType_;
    }
    // Without the level's gizmo system no item can be made (as with a full
    // pool); with it again they can.
    void ItemsMade(bool made)
    {
        if (!made && world.gizmoSys)
            taken_ = world.gizmoSys;
        else if (made && taken_)
            world.gizmoSys = taken_;
        if (!made)
            world.gizmoSys = nullptr;
    }
    // The items in flight, oldest first.
    std::vector<Throw> Throws() const
    {
        std::vector<Throw> out;
        for (const itemtest::FlightSeen& f : flights_.Seen()) {
            Throw t;
            t.item = f.item && f.item->type ? f.item->type->name : "?";
            for (int k = 0; k < 3; ++k) {
                t.position[k] = f.part->position[k];
                t.velocity[k] = f.velocity[k];
            }
            out.push_back(t);
        }
        return out;
    }

private:
    itemtest::ThrownFlights flights_;
    std::optional<gizmo_test::LevelSpecials> specials_;
    ItemTypeTable* types_ = nullptr;
    alignas(16) uint8_t region_[16384] = {};
    int32_t keptItemType_ = -1;
    GizmoSys* taken_ = nullptr;
};

} // namespace vehicletest
