#pragma once

// The game's collection holding one free record per type given, indexed as the
// collection's views index it; the collection before comes back when it goes.

#include "game/chartypes/CharCollection.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace chartypes::test {

class CollectedTypes {
public:
    explicit CollectedTypes(std::initializer_list<int16_t> types)
        : CollectedTypes(std::vector<int16_t>(types))
    {
    }
    explicit CollectedTypes(const std::vector<int16_t>& types) : kept_(std::make_unique<CollectionState>(gCollection))
    {
        gCollection = CollectionState{};
        for (int16_t type : types) {
            CollectionRecord r;
            r.type = type;
            records_.push_back(r);
        }
        gCollection.records = records_.data();
        gCollection.count = int32_t(records_.size());
        CollectionView view;
        CollectionView_InitAll(0, 0, &view, 1, 0);
    }
    ~CollectedTypes() { gCollection = *kept_; }
    CollectedTypes(const CollectedTypes&) = delete;
    CollectedTypes& operator=(const CollectedTypes&) = delete;

private:
    std::unique_ptr<CollectionState> kept_;
    std::vector<CollectionRecord> records_;
};

} // namespace chartypes::test
