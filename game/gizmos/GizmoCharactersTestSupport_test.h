#pragma once

// Characters for gizmo tests: an action-name table of plain numbered names
// (so a test definition may hold an entry for any action id below its size),
// and one named character in play, found by its name the way the level's
// scripts and gizmos look characters up.

#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gizmo_test {

// "a0" ... "a<count - 1>", null-terminated; the table lives as long as the program.
inline const char* const* NumberedActionNames(int32_t count)
{
    static std::vector<std::vector<std::string>> names;
    static std::vector<std::vector<const char*>> tables;
    names.emplace_back();
    tables.emplace_back();
    for (int32_t i = 0; i < count; ++i)
        names.back().push_back("a" + std::to_string(i));
    for (const std::string& n : names.back())
        tables.back().push_back(n.c_str());
    tables.back().push_back(nullptr);
    return tables.back().data();
}

// The level's only character in play, of the given name, with a level AI
// system to look it up through; the characters before come back afterwards.
class NamedCharacterInPlay {
public:
    explicit NamedCharacterInPlay(const char* name)
    {
        std::strncpy(entry_.name, name, sizeof entry_.name - 1);
        character.stateFlags = kCharInUse | kCharActive;
        character.entry = &entry_;
        gCharacterInstances = &character;
        gCharacterCount = 1;
        gLevelAISystem = &system_;
    }
    ~NamedCharacterInPlay()
    {
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        gLevelAISystem = savedSystem_;
    }
    NamedCharacterInPlay(const NamedCharacterInPlay&) = delete;
    NamedCharacterInPlay& operator=(const NamedCharacterInPlay&) = delete;

    CharacterInstance character;

private:
    CharacterInstance* savedInstances_ = gCharacterInstances;
    int32_t savedCount_ = gCharacterCount;
    AISystem* savedSystem_ = gLevelAISystem;
    CharListEntry entry_;
    AISystem system_{};
};

} // namespace gizmo_test
