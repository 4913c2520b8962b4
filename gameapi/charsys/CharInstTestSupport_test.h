#pragma once

// Character instances for tests: the game's configuration, a definition
// whose entries are made directly, and the action tables over them.

#include "gameapi/charsys/CharInstance.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <memory>
#include <vector>

namespace charsys::test {

inline uint16_t Half(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return uint16_t(RyFloatToHalf(bits));
}

struct EntryFields {
    int32_t action = 0;
    int16_t entryFrame = 0;
    int16_t exitFrame = 30;
    uint8_t fps = 30;
    float blendIn = 0.2f;
    float blendOut = 0.2f;
    uint8_t cycle = 1;
};

// The game's tables and a definition with one entry per field set; each entry's
// action is its own and the action tables map every action to its entries.
class CharWorld {
public:
    CharWorld()
    {
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSysConfig_SetGameTables(gCharSysGlobals);
    }
    ~CharWorld()
    {
        for (CharInst* i : instances)
            CharInst_Release(i);
        instances.clear();
        definition.model.resource = nullptr;
        CharSys_DestroyGlobals();
    }
    CharAnimEntry* Add(const EntryFields& s)
    {
        auto e = std::make_unique<CharAnimEntry>();
        e->actionNumber = s.action < 0 ? 0xFFFF : uint16_t(s.action);
        e->entryFrame = s.entryFrame;
        e->exitFrame = s.exitFrame;
        e->framesPerSecond = s.fps;
        e->blendIn = Half(s.blendIn);
        e->blendOut = Half(s.blendOut);
        e->cycle = s.cycle;
        entries.push_back(std::move(e));
        Index();
        return entries.back().get();
    }
    // Rebuilds the action tables: entries in the order added, grouped by action.
    void Index()
    {
        const size_t actions = size_t(CharSys_ActionCount());
        definition.entryTable.clear();
        definition.firstEntry.assign(actions, 0xFFFF);
        definition.variantCount.assign(actions, 0);
        for (size_t a = 0; a < actions; ++a)
            for (auto& e : entries)
                if (e->actionNumber == a) {
                    if (!definition.variantCount[a])
                        definition.firstEntry[a] = uint16_t(definition.entryTable.size());
                    ++definition.variantCount[a];
                    definition.entryTable.push_back(e.get());
                }
    }
    CharInst* NewInstance()
    {
        owned.push_back(std::make_unique<CharInst>());
        CharInst* inst = owned.back().get();
        CharInst_Init(inst, &definition, nullptr, nullptr);
        instances.push_back(inst);
        return inst;
    }
    std::vector<float> Weights(const CharInst* inst) const
    {
        std::vector<float> out;
        for (const CharAnimState* s = inst->stateHead; s; s = s->older)
            out.push_back(s->weight);
        return out;
    }

    CharDefinition definition;
    std::vector<std::unique_ptr<CharAnimEntry>> entries;
    std::vector<std::unique_ptr<CharInst>> owned;
    std::vector<CharInst*> instances;
};

} // namespace charsys::test
