#pragma once

// The real name tables the item-type reader looks names up in, filled from
// test text and emptied when the scope ends.

#include "game/chartypes/CharList.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/levels/SpecialNames.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ry::items_test {

// The defined-locator names, one a line: a name's line number is its locator id.
class DefinedLocatorNames {
public:
    explicit DefinedLocatorNames(std::string lines) : text_(std::move(lines))
    {
        uint8_t* cursor = arena_;
        RyParser* p = RyParOpenMem("defined_locators.txt", text_.data(), uint32_t(text_.size()));
        DefinedLocators_Read(p, &cursor, arena_ + sizeof arena_);
        RyParCloseFile(p);
    }
    ~DefinedLocatorNames() { DefinedLocators_Clear(); }
    DefinedLocatorNames(const DefinedLocatorNames&) = delete;
    DefinedLocatorNames& operator=(const DefinedLocatorNames&) = delete;

private:
    std::string text_;
    uint8_t arena_[512] = {};
};

// Named rows of a game-wide table start at `first`; the rows before them name nothing.

// The level-object names (the string table the types' obj and extra names index).
class SpecialNameRows {
public:
    SpecialNameRows(int32_t first, std::initializer_list<const char*> names) : rows_(size_t(first))
    {
        for (const char* name : names)
            rows_.push_back(SpecialNameEntry{0, 0, name});
        rows_.push_back(SpecialNameEntry{0xFF, 0, nullptr});
        uint8_t* cursor = pool_;
        SpecialNames_Init(rows_.data(), &cursor, pool_ + sizeof pool_, kSpecialNameCapacity, sizeof pool_);
    }
    ~SpecialNameRows() { SpecialNames_Reset(); }

private:
    std::vector<SpecialNameEntry> rows_;
    uint8_t pool_[256] = {};
};

// The effect-name list (entry 0 is never a named one).
class EffectNameRows {
public:
    EffectNameRows(int32_t first, std::initializer_list<const char*> names) : saved_(effectNames)
    {
        entries_.assign(size_t(first), nullptr);
        for (const char* name : names) {
            definitions_.emplace_back();
            RyStrNCpy(definitions_.back().name, name, int32_t(sizeof definitions_.back().name));
            entries_.push_back(&definitions_.back());
        }
        effectNames = EffectNameList{entries_.data(), int32_t(entries_.size())};
    }
    ~EffectNameRows() { effectNames = saved_; }

private:
    EffectNameList saved_;
    std::deque<EffectDefinition> definitions_;
    std::vector<EffectDefinition*> entries_;
};

// The character-type list.
class CharacterTypeRows {
public:
    CharacterTypeRows(int32_t first, std::initializer_list<const char*> names)
        : savedList_(gCharList), savedCount_(gCharListCount), entries_(size_t(first) + names.size())
    {
        int32_t i = first;
        for (const char* name : names)
            RyStrNCpy(entries_[size_t(i++)].name, name, int32_t(sizeof entries_[0].name));
        gCharList = entries_.data();
        gCharListCount = int32_t(entries_.size());
    }
    ~CharacterTypeRows()
    {
        gCharList = savedList_;
        gCharListCount = savedCount_;
    }

private:
    CharListEntry* savedList_;
    int32_t savedCount_;
    std::vector<CharListEntry> entries_;
};

// The sound system's sample table.
class SampleRows {
public:
    SampleRows(int32_t first, std::initializer_list<const char*> names) : saved_(gSoundSystem)
    {
        std::vector<std::string> all;
        for (int32_t i = 0; i < first; ++i)
            all.push_back("unnamed" + std::to_string(i));
        all.insert(all.end(), names.begin(), names.end());
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_InitSampleTable(sound_.get());
        for (const std::string& name : all) {
            SfxSample record = SfxSample_Defaults();
            record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(name.size() + 1), 1, "test"));
            std::memcpy(record.name, name.c_str(), name.size() + 1);
            Sfx_AddSample(sound_.get(), record);
        }
        gSoundSystem = sound_.get();
    }
    ~SampleRows() { gSoundSystem = saved_; }

private:
    SoundInterface* saved_;
    std::unique_ptr<SoundInterface> sound_;
};

} // namespace ry::items_test
