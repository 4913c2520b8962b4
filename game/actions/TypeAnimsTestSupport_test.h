#pragma once

// One character type in the real type table, its definition holding the
// loaded animation entries a test gives, so that the game's own animation
// queries (lengths, frame rates, game data) answer from it.

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/levels/ResourceLoader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace actiontest {

class TypeAnims {
public:
    static constexpr int32_t kActions = 878;

    // types: the table's size, for further ids of the same definition (AlsoAs).
    explicit TypeAnims(int32_t typeId = 0, int32_t types = 0) : keptTable_(gCharTable)
    {
        gCharTable = nullptr;
        CharTable_Create(std::max(typeId + 1, types), kActions, nullptr, nullptr);
        record.id = static_cast<int16_t>(typeId);
        record.definition = &definition;
        record.context = &context_;
        CharTable_AddRecord(nullptr, &record);
        CharTable_BindContext(nullptr, &context_);
        // The type is found from the loader's current context.
        if (!gResourceLoader)
            loader_ = std::make_unique<chartypes::test::LoaderScope>();
        keptCurrent_ = gResourceLoader->current;
        gResourceLoader->current = &context_;
        definition.firstEntry.assign(kActions, 0xFFFF);
        definition.variantCount.assign(kActions, 0);
        if (!gCharSysGlobals) {
            CharSys_CreateGlobals();
            madeGlobals_ = true;
        }
        keptDataClass_ = gCharSysGlobals->entryGameDataClass;
        gCharSysGlobals->entryGameDataClass = &dataClass_;
    }
    ~TypeAnims()
    {
        gResourceLoader->current = keptCurrent_;
        loader_.reset();
        if (gCharSysGlobals)
            gCharSysGlobals->entryGameDataClass = keptDataClass_;
        if (madeGlobals_)
            CharSys_DestroyGlobals();
        for (std::unique_ptr<CharRecord>& r : others_)
            CharTable_RemoveRecord(nullptr, r.get());
        CharTable_RemoveRecord(nullptr, &record);
        CharTable_Destroy();
        gCharTable = keptTable_;
    }
    TypeAnims(const TypeAnims&) = delete;
    TypeAnims& operator=(const TypeAnims&) = delete;

    // A loaded animation of the length in seconds at the frame rate; the
    // blend-out is what the game's lengths subtract when asked to.
    CharAnimEntry& Add(int32_t action, float seconds, int32_t fps = 30, float blendOut = 0.0f)
    {
        auto e = std::make_unique<CharAnimEntry>();
        e->actionNumber = static_cast<uint16_t>(action);
        e->framesPerSecond = static_cast<uint8_t>(fps);
        e->exitFrame = static_cast<int16_t>(std::lround(seconds * float(fps)) + 1);
        e->blendOut = charsys::test::Half(blendOut);
        e->loaded = 1;
        definition.firstEntry[size_t(action)] = static_cast<uint16_t>(definition.entryTable.size());
        definition.variantCount[size_t(action)] = 1;
        definition.entryTable.push_back(e.get());
        entries_.push_back(std::move(e));
        return *entries_.back();
    }
    // The game data of an added animation (made on first use).
    GameAnimData& Data(int32_t action)
    {
        std::unique_ptr<GameAnimData>& g = data_[action];
        if (!g) {
            g = std::make_unique<GameAnimData>();
            CharAnimEntry* e = const_cast<CharAnimEntry*>(CharDef_AnimEntry(&definition, action));
            e->gameData.classRecord = &dataClass_;
            e->gameData.object = g.get();
        }
        return *g;
    }
    void Remove(int32_t action) { definition.firstEntry[size_t(action)] = 0xFFFF; }
    // Exactly these animations, each of the length (none by default).
    template <typename Ids>
    void Have(const Ids& actions, float seconds = 0.0f)
    {
        definition.firstEntry.assign(kActions, 0xFFFF);
        definition.variantCount.assign(kActions, 0);
        definition.entryTable.clear();
        entries_.clear();
        data_.clear();
        for (int32_t a : actions)
            Add(a, seconds);
    }
    void Have(std::initializer_list<int32_t> actions, float seconds = 0.0f)
    {
        Have(std::vector<int32_t>(actions), seconds);
    }
    // A further type id (below the table's size) of the same definition, so
    // that characters of that type can be made.
    CharRecord& AlsoAs(int16_t id)
    {
        others_.push_back(std::make_unique<CharRecord>());
        CharRecord& r = *others_.back();
        r.id = id;
        r.definition = &definition;
        r.context = &context_;
        CharTable_AddRecord(nullptr, &r);
        return r;
    }
    // The character is of this type.
    void Give(CharacterInstance* c)
    {
        c->typeId = record.id;
        c->record = &record;
    }

    CharDefinition definition;
    CharRecord record;

private:
    CharTable* keptTable_ = nullptr;
    ResContext context_{};
    std::unique_ptr<chartypes::test::LoaderScope> loader_;
    ResContext* keptCurrent_ = nullptr;
    bool madeGlobals_ = false;
    EdClassRecord* keptDataClass_ = nullptr;
    EdClassRecord dataClass_{};
    std::vector<std::unique_ptr<CharAnimEntry>> entries_;
    std::map<int32_t, std::unique_ptr<GameAnimData>> data_;
    std::vector<std::unique_ptr<CharRecord>> others_;
};

} // namespace actiontest
