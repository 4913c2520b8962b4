#pragma once

// The sample's one character, "walker": the character-system projects the
// game loads at start-up (one listing the walker's definition and animation
// set files, the others empty), the definition and the animation set written
// through the editor object streams, the model scene, and the idle, walk and
// jump animations in the set's pack.

#include "sample/SampleData.h"

#include <string>
#include <vector>

namespace sample {

// The characters' folder, under which every character-system file lies.
inline constexpr const char* kCharacterFolder = "chars\\";
// The project that lists the walker's files, and those files.
inline constexpr const char* kWalkerProject = "chars\\dovan_generic.apj";
inline constexpr const char* kWalkerDefinition = "chars\\walker\\walker.cd";
inline constexpr const char* kWalkerAnimSet = "chars\\walker\\walker.as";
inline constexpr const char* kWalkerAnimPack = "chars\\walker\\walker.pak";
// The model's name as the definition gives it (the folder and the platform
// suffix are the loader's).
inline constexpr const char* kWalkerModel = "walker\\walker";
// The set's entries, in set order: the action each plays, named as in the
// game's animation-name table, and its animation.
struct SampleAnimation {
    const char* action;
    const char* name;
};
// The entries name rows of the game's animation-name table; the jump's
// animation is what a character in the air shows ("fall").
inline constexpr SampleAnimation kWalkerAnimations[] = {{"idle", "idle"}, {"walk", "walk"}, {"fall", "jump"}};

// Appends the character's files; false with a message when the character
// system's classes cannot be made or an object stream cannot be written.
bool SampleCharacter_Files(std::vector<SampleFile>* files, std::string* error);

// The model scene's game path: the characters' folder, the model name and
// the platform's model suffix.
std::string SampleCharacter_ModelPath();

} // namespace sample
