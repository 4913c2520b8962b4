#pragma once

// The sample's characters, the player's "walker" and the creature "prowler":
// the character-system projects the game loads at start-up (one listing both
// characters' definition and animation set files, the others empty), each
// definition and animation set written through the editor object streams,
// each model scene, and the animations in each set's pack.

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
// animation is what a character in the air shows ("fall"); its punches are
// the three blows of a punch chain; its cast is the Shoot action's; it holds
// a hand mirror in the mirror's pose and turns it with the pose's turns.
inline constexpr SampleAnimation kWalkerAnimations[] = {{"idle", "idle"},        {"walk", "walk"},
                                                        {"fall", "jump"},        {"punch1_1", "punch1"},
                                                        {"punch1_2", "punch2"}, {"punch1_3", "punch3"},
                                                        {"shoot", "cast"},       {"lightbeam", "mirror"},
                                                        {"lightbeam_left", "mirror_left"},
                                                        {"lightbeam_right", "mirror_right"}};
// The walker's hand: the model's one locator (its index 0), beside the body
// on its right at chest height and a little ahead, where a carried item is
// held and a throw leaves from.
inline constexpr int kWalkerHandLocator = 0;
inline constexpr float kWalkerHand[3] = {0.4f, 0.9f, 0.15f};

// The frame of a "shoot" animation whose key frame releases the bolt (its
// game data's hit frame), out of the animations' 30.
inline constexpr int kShootReleaseFrame = 12;

// The creature, listed in the walker's project. Its attack is the row of a
// punch's first blow, its hit the row a pushed character plays, its death
// the row of a character knocked flat; having a jump lets it take the links
// of a graph that need one.
inline constexpr const char* kProwlerDefinition = "chars\\prowler\\prowler.cd";
inline constexpr const char* kProwlerAnimSet = "chars\\prowler\\prowler.as";
inline constexpr const char* kProwlerAnimPack = "chars\\prowler\\prowler.pak";
inline constexpr const char* kProwlerModel = "prowler\\prowler";
inline constexpr SampleAnimation kProwlerAnimations[] = {
    {"idle", "idle"}, {"walk", "walk"}, {"punch1_1", "attack"}, {"pushed", "hit"}, {"splat", "death"},
    {"jump", "jump"}};

// The arena's caster, listed in the walker's project: a tall creature that
// casts spell bolts; hit, it rocks back, punched it reels (its stun, played
// once) and stands dazed (its stunned loop), and killed it falls flat.
inline constexpr const char* kCasterDefinition = "chars\\caster\\caster.cd";
inline constexpr const char* kCasterAnimSet = "chars\\caster\\caster.as";
inline constexpr const char* kCasterAnimPack = "chars\\caster\\caster.pak";
inline constexpr const char* kCasterModel = "caster\\caster";
inline constexpr SampleAnimation kCasterAnimations[] = {
    {"idle", "idle"}, {"walk", "walk"}, {"shoot", "cast"}, {"pushed", "hit"}, {"splat", "death"},
    {"stun", "reel"}, {"stunned", "dazed"}};

// The yard's cart, listed in the walker's project too: a vehicle character,
// its body a box the length of the vehicle's.
inline constexpr const char* kCartDefinition = "chars\\cart\\cart.cd";
inline constexpr const char* kCartAnimSet = "chars\\cart\\cart.as";
inline constexpr const char* kCartAnimPack = "chars\\cart\\cart.pak";
inline constexpr const char* kCartModel = "cart\\cart";
inline constexpr SampleAnimation kCartAnimations[] = {{"idle", "idle"}, {"walk", "walk"}};

// The builder's character, listed in the walker's project too: the figure
// each player controls while a level is built, the walker's moves in a
// look of its own.
inline constexpr const char* kBuilderCharacter = "KUBO_Props";
inline constexpr const char* kBuilderCharDefinition = "chars\\kubo_props\\kubo_props.cd";
inline constexpr const char* kBuilderCharAnimSet = "chars\\kubo_props\\kubo_props.as";
inline constexpr const char* kBuilderCharAnimPack = "chars\\kubo_props\\kubo_props.pak";
inline constexpr const char* kBuilderCharModel = "kubo_props\\kubo_props";
// Its body's colour (0xAARRGGBB), which a frame read back looks for.
inline constexpr uint32_t kBuilderCharColour = 0xFFE6A01Eu;

// A second builder character, the walker's moves again, that places props
// only: the one a player switches to for laying bricks.
inline constexpr const char* kBuilderPropsCharacter = "kubo_bricks";
inline constexpr const char* kBuilderPropsDefinition = "chars\\kubo_bricks\\kubo_bricks.cd";
inline constexpr const char* kBuilderPropsAnimSet = "chars\\kubo_bricks\\kubo_bricks.as";
inline constexpr const char* kBuilderPropsAnimPack = "chars\\kubo_bricks\\kubo_bricks.pak";
inline constexpr const char* kBuilderPropsModel = "kubo_bricks\\kubo_bricks";
inline constexpr uint32_t kBuilderPropsColour = 0xFF2896E6u;

// A third, that places base plates only: its palette is the base-plate wheel.
inline constexpr const char* kBuilderPlatesCharacter = "kubo_plates";
inline constexpr const char* kBuilderPlatesDefinition = "chars\\kubo_plates\\kubo_plates.cd";
inline constexpr const char* kBuilderPlatesAnimSet = "chars\\kubo_plates\\kubo_plates.as";
inline constexpr const char* kBuilderPlatesAnimPack = "chars\\kubo_plates\\kubo_plates.pak";
inline constexpr const char* kBuilderPlatesModel = "kubo_plates\\kubo_plates";
inline constexpr uint32_t kBuilderPlatesColour = 0xFF9A50C8u;

// Appends the character's files; false with a message when the character
// system's classes cannot be made or an object stream cannot be written.
bool SampleCharacter_Files(std::vector<SampleFile>* files, std::string* error);

// A model scene's game path: the characters' folder, the model name (the
// walker's by default) and the platform's model suffix.
std::string SampleCharacter_ModelPath(const char* model = kWalkerModel);

} // namespace sample
