#pragma once

// The pickup models as the game has them: rows of the game's things list
// loaded into a world's things table. Each loaded row is a special of its
// own; with drawn set they are specials of an engine scene whose draws are
// read back (which row, where, how opaque), otherwise plain specials of one
// scene for code that only needs them loaded. Every kind's models are loaded
// from the start, the other rows unresolved until loaded. The world's table,
// and the names when this made them, come back when it goes.

#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/pickups/PickupKinds.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pickup_test {

class LoadedModels {
public:
    static constexpr int32_t kSlots = 160;

    explicit LoadedModels(WorldInfo& world, bool drawn = true) : world_(world), kept_(world.specialHandles)
    {
        if (SpecialNames_Count() == 0) {
            cursor_ = arena_.data();
            SpecialNames_Init(kBuiltInSpecialNames, &cursor_, arena_.data() + arena_.size(), kSpecialNameCapacity,
                              kSpecialNamePoolBytes);
            madeNames_ = true;
        }
        handles_.resize(size_t(SpecialNames_Count()));
        if (drawn) {
            drawn_ = std::make_unique<ry::test::DrawnScene<kSlots>>();
            for (int32_t i = 0; i < kSlots; ++i)
                drawn_->Add().flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        } else {
            plain_.resize(size_t(kSlots));
        }
        world_.specialHandles = handles_.data();
        for (int32_t kind = 0; kind < kPickupKindCount; ++kind)
            if (const PickupKind* k = Pickups_Kind(kind); k && k->modelId >= 0)
                for (int32_t v = 0; v < 4; ++v)
                    Load(k->modelId + v);
    }
    ~LoadedModels()
    {
        world_.specialHandles = kept_;
        if (madeNames_)
            SpecialNames_Reset();
    }
    LoadedModels(const LoadedModels&) = delete;
    LoadedModels& operator=(const LoadedModels&) = delete;

    void Load(int32_t thing)
    {
        if (thing < 0 || thing >= int32_t(handles_.size()))
            return;
        SpecialHandle& h = handles_[size_t(thing)];
        if (!h.special.special) {
            if (things_.size() >= size_t(kSlots)) {
                std::fprintf(stderr, "the loaded models hold %d rows\n", int(kSlots));
                std::abort();
            }
            const int32_t slot = int32_t(things_.size());
            things_.push_back(thing);
            h.special = drawn_ ? drawn_->Handle(slot) : RyHSpecial{&scene_, &plain_[size_t(slot)]};
        }
        h.resolved = 1;
    }
    void Unload(int32_t thing)
    {
        if (thing >= 0 && thing < int32_t(handles_.size()))
            handles_[size_t(thing)].resolved = 0;
    }
    // The special a loaded row holds (whether or not it is loaded now).
    const RySpecial* Special(int32_t thing) const
    {
        return thing >= 0 && thing < int32_t(handles_.size()) ? handles_[size_t(thing)].special.special : nullptr;
    }

    // The rows drawn since the last Clear, in order, and the draws themselves.
    std::vector<int32_t> Drawn() const
    {
        std::vector<int32_t> out;
        for (const ry::test::SceneDraw& d : Draws())
            out.push_back(d.special >= 0 && d.special < int32_t(things_.size()) ? things_[size_t(d.special)] : -1);
        return out;
    }
    std::vector<ry::test::SceneDraw> Draws() const
    {
        return drawn_ ? drawn_->Draws() : std::vector<ry::test::SceneDraw>{};
    }
    void Clear()
    {
        if (drawn_)
            drawn_->Clear();
    }

private:
    WorldInfo& world_;
    SpecialHandle* kept_;
    bool madeNames_ = false;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(kSpecialNamePoolBytes + 64);
    uint8_t* cursor_ = nullptr;
    std::vector<SpecialHandle> handles_;
    std::vector<int32_t> things_;
    std::unique_ptr<ry::test::DrawnScene<kSlots>> drawn_;
    RyGScene scene_{};
    std::vector<RySpecial> plain_;
};

} // namespace pickup_test
