/*
 * Holds the game's table of actions, finds its rows by id or name, and at install time attaches
 * move handlers and passes action ids to the subsystems that need them. An id is a row's position
 * counted from the one after NoContext, so gActionTypes points one row into the array. Until
 * ActionTypes_Install has set that pointer and the count, a lookup by id gives NoContext and a
 * lookup by name gives -1. The install resolves ids by name but attaches handlers by row number,
 * so the two react differently when rows move.
 */
#include "game/actions/ActionTypes.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/Defence.h"
#include "game/builder/BuilderBuildAction.h"
#include "game/characters/CharacterPuzzle.h"
#include "game/characters/CharacterTechno.h"
#include "game/characters/CharacterThrowAim.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/SpellItCharacter.h"
#include "game/gizmos/DigCharacter.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/HatMachineCharacter.h"
#include "game/gizmos/LightBeamCharacter.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/characters/CharacterCombat.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Phobias.h"
#include "game/gizmos/PlantPots.h"
#include "game/characters/SocialActions.h"
#include "game/spells/SpellSelect.h"
#include "game/characters/Climbing.h"
#include "game/characters/Cloak.h"
#include "game/combat/Detonators.h"
#include "game/actions/WandLight.h"
#include "game/characters/Flattening.h"
#include "game/actions/Hanging.h"
#include "game/actions/Barrel.h"
#include "game/actions/SuperCarry.h"
#include "game/actions/Jumping.h"
#include "game/actions/WallContact.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Row 0 is NoContext, the record of action -1; the action ids follow from row 1.
// The handlers are filled in by the subsystems that own them.
ActionType gGameTable[kActionTypeCount + 1] = {
    {"NoContext", nullptr, 0x00001000u, 0, 0},
    {"Jump", nullptr, 0x01000000u, 0x00044880u, 0}, // 0
    {"LandJump", nullptr, 0x00000000u, 0x00000000u, 0}, // 1
    {"LandJump2", nullptr, 0x00000000u, 0x00000000u, 0}, // 2
    {"LandFlip", nullptr, 0x00000000u, 0x00000000u, 0}, // 3
    {"LandComboJump", nullptr, 0x00000000u, 0x00000000u, 0}, // 4
    {"Combo", nullptr, 0x00800010u, 0x00000801u, 0}, // 5
    {"WeaponIn", nullptr, 0x00000000u, 0x00000000u, 0}, // 6
    {"WeaponOut", nullptr, 0x00000000u, 0x00000000u, 0}, // 7
    {"Magic", nullptr, 0x00000232u, 0x00000804u, 0}, // 8
    {"ComboRotate", nullptr, 0x00000000u, 0x00000000u, 0}, // 9
    {"Shoot", nullptr, 0x00000011u, 0x00000800u, 0}, // 10
    {"Block", CharAction_BlockMove, 0x00000000u, 0x00000000u, 0}, // 11
    {"LandLunge", nullptr, 0x00000000u, 0x00000000u, 0}, // 12
    {"LandSlam", nullptr, 0x00000000u, 0x00000000u, 0}, // 13
    {"Teleport", nullptr, 0x00000000u, 0x00000000u, 0}, // 14
    {"Swipe", nullptr, 0x00000000u, 0x00000000u, 0}, // 15
    {"Tube", nullptr, 0x00000408u, 0x00040800u, 0}, // 16
    {"MagicThrow", nullptr, 0x00000000u, 0x00000000u, 0}, // 17
    {"HoverUp", nullptr, 0x00000000u, 0x00000000u, 0}, // 18
    {"Rocket", nullptr, 0x00000000u, 0x00000000u, 0}, // 19
    // The hit states play the animation the hit chose (their hit step waits
    // on it) and take no deactivation.
    {"TakeHit", nullptr, 0x10000010u, 0x00000000u, 0}, // 20
    {"Zap", nullptr, 0x00000000u, 0x00000000u, 0}, // 21
    {"Deactivated", nullptr, 0x00000000u, 0x00000000u, 0}, // 22
    {"Hold", CharAction_BlockMove, 0x00000000u, 0x00000000u, 0}, // 23
    {"LandSpecial", nullptr, 0x00000000u, 0x00000000u, 0}, // 24
    {"Communicate", nullptr, 0x00000000u, 0x00000000u, 0}, // 25
    {"MagicPush", nullptr, 0x00000000u, 0x00000000u, 0}, // 26
    {"MagicPushed", nullptr, 0x00000231u, 0x00040804u, 0}, // 27
    {"MagicDeflect", nullptr, 0x00000000u, 0x00000000u, 0}, // 28
    {"Frozen", nullptr, 0x00000000u, 0x00000000u, 0}, // 29
    {"BigJump", nullptr, 0x00000000u, 0x00000000u, 0}, // 30
    {"BackFlip", nullptr, 0x00000000u, 0x00000000u, 0}, // 31
    {"Recoil", nullptr, 0x00000000u, 0x00000000u, 0}, // 32
    {"ForcedBack", nullptr, 0x00000000u, 0x00000000u, 0}, // 33
    {"DropIn", nullptr, 0x00000000u, 0x00000000u, 0}, // 34
    {"DropOut", nullptr, 0x00000000u, 0x00000000u, 0}, // 35
    {"Dodge", nullptr, 0x00000000u, 0x00000000u, 0}, // 36
    {"Punch", nullptr, 0x00010032u, 0x00000001u, 0}, // 37
    {"Push", nullptr, 0x00000000u, 0x00000000u, 0}, // 38
    {"PushSpinner", nullptr, 0x00000000u, 0x00000000u, 0}, // 39
    {"LandCombatRoll", nullptr, 0x00000000u, 0x00000000u, 0}, // 40
    {"Turn", nullptr, 0x00000000u, 0x00000000u, 0}, // 41
    {"Doomed", nullptr, 0x00000000u, 0x00000000u, 0}, // 42
    {"Launch", nullptr, 0x00000000u, 0x00000000u, 0}, // 43
    {"BuildIt", nullptr, 0x00000000u, 0x00000000u, 0}, // 44
    {"ThrowDetonator", nullptr, 0x00000000u, 0x00000000u, 0}, // 45
    {"Grabbed", nullptr, 0x00000000u, 0x00000000u, 0}, // 46
    {"SpecialMoveVictim", nullptr, 0x00000000u, 0x00000000u, 0}, // 47
    {"Roll", nullptr, 0x00000010u, 0x00000810u, 0}, // 48
    {"UnRoll", nullptr, 0x00000000u, 0x00000000u, 0}, // 49
    {"Slide", nullptr, 0x40000030u, 0x00040800u, 0}, // 50
    {"Dragged", nullptr, 0x00000000u, 0x00000000u, 0}, // 51
    {"ZipDown", nullptr, 0x00000000u, 0x00000000u, 0}, // 52
    {"Loop", nullptr, 0x00000000u, 0x00000000u, 0}, // 53
    {"Poo", nullptr, 0x00000000u, 0x00000000u, 0}, // 54
    {"Grab", nullptr, 0x00000000u, 0x00000000u, 0}, // 55
    {"Eaten", nullptr, 0x00000000u, 0x00000000u, 0}, // 56
    {"BarrelRoll", nullptr, 0x00000000u, 0x00000000u, 0}, // 57
    {"BeenTakenOver", nullptr, 0x00000000u, 0x00000000u, 0}, // 58
    {"GetIn", nullptr, 0x00000000u, 0x00000000u, 0}, // 59
    {"Flatten", nullptr, 0x00000000u, 0x00000000u, 0}, // 60
    {"Buck", nullptr, 0x00000000u, 0x00000000u, 0}, // 61
    {"Eat", nullptr, 0x00000000u, 0x00000000u, 0}, // 62
    {"Disorientate", nullptr, 0x00000000u, 0x00000000u, 0}, // 63
    {"Activate", nullptr, 0x00000000u, 0x00000000u, 0}, // 64
    {"ZappedByFloor", nullptr, 0x00000000u, 0x00000000u, 0}, // 65
    {"Climb", nullptr, 0x00000000u, 0x00000000u, 0}, // 66
    {"WallShuffle", nullptr, 0x00000000u, 0x00000000u, 0}, // 67
    {"Grapple", nullptr, 0x00000000u, 0x00000000u, 0}, // 68
    {"ZipUp", nullptr, 0x00000000u, 0x00000000u, 0}, // 69
    {"PlaceDetonator", nullptr, 0x00000000u, 0x00000000u, 0}, // 70
    {"PickUpDetonator", nullptr, 0x00000000u, 0x00000000u, 0}, // 71
    {"Float", nullptr, 0x00020030u, 0x00260442u, 0}, // 72
    {"Signal", nullptr, 0x00000000u, 0x00000000u, 0}, // 73
    {"Hang", nullptr, 0x00000000u, 0x00000000u, 0}, // 74
    {"Glide", nullptr, 0x00000000u, 0x00000000u, 0}, // 75
    {"Catch", nullptr, 0x00000000u, 0x00000000u, 0}, // 76
    {"Techno", nullptr, 0x00000000u, 0x00000000u, 0}, // 77
    {"MixerTarget", nullptr, 0x00000000u, 0x00000000u, 0}, // 78
    {"MixerDeposit", nullptr, 0x00000000u, 0x00000000u, 0}, // 79
    {"Sonar", nullptr, 0x00000000u, 0x00000000u, 0}, // 80
    {"LedgeTerrain", nullptr, 0x00000000u, 0x00000000u, 0}, // 81
    {"Transform", nullptr, 0x00000000u, 0x00000000u, 0}, // 82
    {"WallJumpWait", nullptr, 0x00000000u, 0x00000000u, 0}, // 83
    {"SuperCarry", nullptr, 0x00000000u, 0x00000000u, 0}, // 84
    {"PushObstacle", nullptr, 0x00000000u, 0x00000000u, 0}, // 85
    {"Stunned", nullptr, 0x10000010u, 0x00000000u, 0}, // 86
    {"Ledge", nullptr, 0x00000431u, 0x004480C0u, 0}, // 87
    {"Security", nullptr, 0x00000000u, 0x00000000u, 0}, // 88
    {"Ballooning", nullptr, 0x00000000u, 0x00000000u, 0}, // 89
    {"ThrowQuick", nullptr, 0x00000000u, 0x00000000u, 0}, // 90
    {"DieAir", nullptr, 0x00000000u, 0x00000000u, 0}, // 91
    {"DieGround", nullptr, 0x00000000u, 0x00000000u, 0}, // 92
    {"PickingUpHat", nullptr, 0x00000000u, 0x00000000u, 0}, // 93
    {"NetWait", nullptr, 0x00000000u, 0x00000000u, 0}, // 94
    {"DigIt", nullptr, 0x00000000u, 0x00000000u, 0}, // 95
    {"Phobia", nullptr, 0x00000000u, 0x00000000u, 0}, // 96
    {"GizPuzzle", nullptr, 0x00000000u, 0x00000000u, 0}, // 97
    {"MindControl", nullptr, 0x00000000u, 0x00000000u, 0}, // 98
    {"GrappleCatch", nullptr, 0x00000000u, 0x00000000u, 0}, // 99
    {"InBarrel", nullptr, 0x00000000u, 0x00000000u, 0}, // 100
    {"wheelie", nullptr, 0x00000000u, 0x00000000u, 0}, // 101
    {"ZappedByFloor", nullptr, 0x00000000u, 0x00000000u, 0}, // 102
    {"RideObject", nullptr, 0x00000000u, 0x00000000u, 0}, // 103
    {"AIScriptAnimation", nullptr, 0x00000000u, 0x00000000u, 0}, // 104
    {"SpecialMoveAttacker", nullptr, 0x00000000u, 0x00000000u, 0}, // 105
    {"GrabThrow", nullptr, 0x00000000u, 0x00000000u, 0}, // 106
    {"MindControl_Enter", nullptr, 0x00000000u, 0x00000000u, 0}, // 107
    {"PushObstHelp", nullptr, 0x00000000u, 0x00000000u, 0}, // 108
    {"Cower", nullptr, 0x00000000u, 0x00000000u, 0}, // 109
    {"Detonate", nullptr, 0x00000000u, 0x00000000u, 0}, // 110
    {"ElectricZap", nullptr, 0x00000000u, 0x00000000u, 0}, // 111
    {"SideViewTurn", nullptr, 0x00000000u, 0x00000000u, 0}, // 112
    {"MixerMix", nullptr, 0x00000000u, 0x00000000u, 0}, // 113
    {"HatMachine", nullptr, 0x00000000u, 0x00000000u, 0}, // 114
    {"Ladder", nullptr, 0x00000433u, 0x00840000u, 0}, // 115
    {"SpellIt", nullptr, 0x00000000u, 0x00000000u, 0}, // 116
    {"Builder", nullptr, 0x00000000u, 0x00000000u, 0}, // 117
    {"Builder_Edit_Targeting", nullptr, 0x00000000u, 0x00000000u, 0}, // 118
    {"Builder_Edit_Editing", nullptr, 0x00000000u, 0x00000000u, 0}, // 119
    {"Builder_Wall_Target", nullptr, 0x00000000u, 0x00000000u, 0}, // 120
    {"Builder_Place", nullptr, 0x00000000u, 0x00000000u, 0}, // 121
    {"MixerDrink", nullptr, 0x00000000u, 0x00000000u, 0}, // 122
    {"PullChain", nullptr, 0x00000931u, 0x00080000u, 0}, // 123
    {"ShootTargetting", nullptr, 0x00000000u, 0x00000000u, 0}, // 124
    {"LightBeam", nullptr, 0x00000131u, 0x00000000u, 0}, // 125
    {"GizSwitch", nullptr, 0x00000000u, 0x00000000u, 0}, // 126
    {"GizItem", nullptr, 0x00000000u, 0x00000000u, 0}, // 127
    {"Locomote", nullptr, 0x00000010u, 0x00000804u, 0}, // 128
    {"Builder_Flow_Target", nullptr, 0x00000000u, 0x00000000u, 0}, // 129
    {"Builder_Action_Target", nullptr, 0x00000000u, 0x00000000u, 0}, // 130
    {"SpellCast", nullptr, 0x00000000u, 0x00000000u, 0}, // 131
    {"InPot", nullptr, 0x00000000u, 0x00000000u, 0}, // 132
    {"Cloaked", nullptr, 0x00000000u, 0x00000000u, 0}, // 133
    {"Potion Transformation", nullptr, 0x00000000u, 0x00000000u, 0}, // 134
    {"BuilderPushWall", nullptr, 0x00000000u, 0x00000000u, 0}, // 135
    {"Celebration", nullptr, 0x00000000u, 0x00000000u, 0}, // 136
    {"Congratulate", nullptr, 0x00000000u, 0x00000000u, 0}, // 137
    {"FlyToAIPos", nullptr, 0x00000000u, 0x00000000u, 0}, // 138
    {"Throw_Targeting", nullptr, 0x00000000u, 0x00000000u, 0}, // 139
    {"ForcedBackPhysicsGrab", nullptr, 0x00000000u, 0x00000000u, 0}, // 140
    {"Puppet", nullptr, 0x00000000u, 0x00000000u, 0}, // 141
    {"AlterEgo", nullptr, 0x00000000u, 0x00000000u, 0}, // 142
    {"Greet", nullptr, 0x00000000u, 0x00000000u, 0}, // 143
    {"Shrug", nullptr, 0x00000000u, 0x00000000u, 0}, // 144
    {"Purchase", nullptr, 0x00000000u, 0x00000000u, 0}, // 145
    {"Search", nullptr, 0x00000000u, 0x00000000u, 0}, // 146
    {"SpecialMoveTargeting", nullptr, 0x00000000u, 0x00000000u, 0}, // 147
    {"DieTargeted", nullptr, 0x00000000u, 0x00000000u, 0}, // 148
    {"PhysicsDeflect", nullptr, 0x00000000u, 0x00000000u, 0}, // 149
    {"VehicleJump", nullptr, 0x00000000u, 0x00000000u, 0}, // 150
    {"VehicleLand", nullptr, 0x00000000u, 0x00000000u, 0}, // 151
    {"VehicleFall", nullptr, 0x00000000u, 0x00000000u, 0}, // 152
    {"LightUp", nullptr, 0x00000000u, 0x00000000u, 0}, // 153
    {"Webbed", nullptr, 0x00000000u, 0x00000000u, 0}, // 154
    {"Choose", nullptr, 0x00000000u, 0x00000000u, 0}, // 155
    {"Waiting", nullptr, 0x00000000u, 0x00000000u, 0}, // 156
    {"Phobia2", nullptr, 0x00000000u, 0x00000000u, 0}, // 157
};

} // namespace

// Points at the row of action 0, not at the start of the array, and is null until the install.
ActionType* gActionTypes = nullptr;
// Leaves NoContext out: valid ids run from 0 to gActionTypeCount - 1.
int32_t gActionTypeCount = 0;

// Starts at NoContext, one row before gActionTypes, so action n is at index n + 1 here: Block,
// action 11, is at index 12. It can be called before the install, but the rows then lack the
// handlers added there.
const ActionType* ActionTypes_GameTable() { return gGameTable; }

// The result is never null, so a caller can read the row's flags without a check. The row's
// handler can still be null and has to be tested before a call.
const ActionType* ActionType_Get(int32_t id)
{
    // Covers -1 for no action, an id equal to the count, and the time before the install. The
    // fallback comes from the built-in array even if gActionTypes points at some other table.
    if (!gActionTypes || id < 0 || id >= gActionTypeCount)
        return &gGameTable[0];
    // No + 1 here, because the pointer has already stepped over NoContext.
    return &gActionTypes[id];
}

// Walks the rows from id 0, ignoring case, and stops at the first match. Two rows are named
// ZappedByFloor, 65 and 102, so that name gives 65 and the second row can be reached only by its
// id. A miss costs a pass over the whole table, so callers do better to keep the id than to ask
// again each frame.
int32_t ActionType_FindByName(const char* name)
{
    // A table that is not installed yet gives the same -1 as an unknown name, so a caller cannot
    // tell the two apart.
    if (!name || !gActionTypes)
        return -1;
    // NoContext lies in front of id 0 and is not searched. Asking for it by name gives -1, which
    // is also its id. Rows without a name are passed over before the comparison.
    for (int32_t id = 0; id < gActionTypeCount; ++id)
        if (gActionTypes[id].name && RyStrICmp(gActionTypes[id].name, name) == 0)
            return id;
    return -1;
}

namespace {

// The table's ids and the -1 of a miss both fit in 16 bits. A miss raises no error: the field
// simply holds -1, which ActionType_Get turns into NoContext. Renaming a row in the table
// therefore means changing the string passed here as well.
int16_t Fixed(const char* name) { return static_cast<int16_t>(ActionType_FindByName(name)); }

} // namespace

// The order of the steps matters. The table pointer and count must be set before the first Fixed
// call, an id must be resolved before it is copied to another subsystem, and where two steps write
// the same row's handler the later one stays.
void ActionTypes_Install()
{
    // Rows are written as 1 + id because NoContext takes index 0, so action 65 is at index 66. It
    // is the row that a search for the name finds too, as the search stops at the first of the
    // two.
    gGameTable[1 + 65].handler = ZappedByFloor_Move; // the first ZappedByFloor row
    gGameTable[1 + 0].handler = CharAction_JumpUpdate;
    gGameTable[1 + 48].handler = CharAction_RollUpdate;
    // On the first install gActionTypes is still null at this point, so a lookup by name made from
    // here would give -1. The direct assignments further down come later and replace anything set
    // here for the same rows.
    ActionHandlers_Install();
    // Lookups by name work from here on. The pointer and the count belong together: the array has
    // kActionTypeCount + 1 rows, so with NoContext skipped the last valid id lands exactly on the
    // last row.
    gActionTypes = &gGameTable[1];
    gActionTypeCount = kActionTypeCount;
    // A reference, not a copy: each id is visible in gFixedActions as soon as it is assigned, and
    // later steps of this function rely on that.
    FixedActionIds& f = gFixedActions;
    f.specialMoveVictim = Fixed("SpecialMoveVictim");
    f.specialMoveAttacker = Fixed("SpecialMoveAttacker");
    f.beenTakenOver = Fixed("BeenTakenOver");
    f.doomed = Fixed("Doomed");
    f.climb = Fixed("Climb");
    f.floatAction = Fixed("Float");
    f.getIn = Fixed("GetIn");
    f.eaten = Fixed("Eaten");
    f.superCarry = Fixed("SuperCarry");
    f.lightUp = Fixed("LightUp");
    f.shoot = Fixed("Shoot");
    f.wallShuffle = Fixed("WallShuffle");
    f.mindControl = Fixed("MindControl");
    f.slide = Fixed("Slide");
    f.jump = Fixed("Jump");
    f.grapple = Fixed("Grapple");
    // The id of Hold goes into two fields, holdBody here and hold further down. Both become 23, so
    // a test against either one matches the same action.
    f.holdBody = Fixed("Hold");
    f.waiting = Fixed("Waiting");
    f.landCombatRoll = Fixed("LandCombatRoll");
    f.frozen = Fixed("Frozen");
    f.deactivated = Fixed("Deactivated");
    f.loop = Fixed("Loop");
    f.turn = Fixed("Turn");
    f.wheelie = Fixed("wheelie");
    f.grappleCatch = Fixed("GrappleCatch");
    f.push = Fixed("Push");
    f.buildIt = Fixed("BuildIt");
    f.digIt = Fixed("DigIt");
    // Takes the value resolved just above, so it has to stay below that line; placed earlier it
    // would copy whatever the field held before.
    gDigIds.actionDigIt = f.digIt;
    gHatMachineIds.actionHatMachine = Fixed("HatMachine");
    gHatMachineIds.actionShrug = Fixed("Shrug");
    f.hang = Fixed("Hang");
    f.punch = Fixed("Punch");
    f.combo = Fixed("Combo");
    f.grab = Fixed("Grab");
    // This is GrabThrow, 106, a separate row from Grab, 55, and its id is kept in a global of its
    // own instead of in gFixedActions.
    gThrowCharacterAction = Fixed("GrabThrow");
    f.takeHit = Fixed("TakeHit");
    f.activate = Fixed("Activate");
    f.hold = Fixed("Hold");
    f.block = Fixed("Block");
    f.electricZap = Fixed("ElectricZap");
    f.teleport = Fixed("Teleport");
    // The door keeps its own copies of ids 42 and 14. They are read back from f, so both fields
    // must already be resolved here, and a later change to gFixedActions would not reach the door.
    gGizmoDoor.doomedAction = f.doomed;
    gGizmoDoor.teleportAction = f.teleport;
    gGizmoTube.tubeAction = Fixed("Tube");
    gSpellItCaster.spellItAction = Fixed("SpellIt");
    gLocomoteCaster.locomoteAction = Fixed("Locomote");
    // Looked up a second time by name, which gives 84, the same id as f.superCarry.
    gLocomoteCaster.superCarryAction = Fixed("SuperCarry");
    gChooseServices.chooseAction = Fixed("Choose");
    gChooseServices.alterEgoAction = Fixed("AlterEgo");
    f.dropIn = Fixed("DropIn");
    f.dropOut = Fixed("DropOut");
    f.ledge = Fixed("Ledge");
    // Gives 65, the first row of that name. A character in action 102 does not match this id
    // although its row has the same name.
    f.zappedByFloor = Fixed("ZappedByFloor");
    f.shootTargetting = Fixed("ShootTargetting");
    f.dodge = Fixed("Dodge");
    f.weaponIn = Fixed("WeaponIn");
    f.weaponOut = Fixed("WeaponOut");
    f.barrelRoll = Fixed("BarrelRoll");
    f.throwDetonator = Fixed("ThrowDetonator");
    f.placeDetonator = Fixed("PlaceDetonator");
    f.pickUpDetonator = Fixed("PickUpDetonator");
    f.ballooning = Fixed("Ballooning");
    // The landing actions are not one run of ids: LandJump to LandComboJump are 1 to 4, LandLunge
    // and LandSlam are 12 and 13, and LandCombatRoll is 40. Compare against the separate fields,
    // not against a range.
    f.landJump = Fixed("LandJump");
    f.landJump2 = Fixed("LandJump2");
    f.landFlip = Fixed("LandFlip");
    f.landComboJump = Fixed("LandComboJump");
    f.landLunge = Fixed("LandLunge");
    f.landSlam = Fixed("LandSlam");
    f.bigJump = Fixed("BigJump");
    f.wallJumpWait = Fixed("WallJumpWait");
    f.techno = Fixed("Techno");
    f.throwTargeting = Fixed("Throw_Targeting");
    f.lightBeam = Fixed("LightBeam");
    // A character waiting in NetWait uses the action whose id its used-object word holds.
    f.useObject = Fixed("NetWait");
    f.vehicleJump = Fixed("VehicleJump");
    f.vehicleLand = Fixed("VehicleLand");
    f.vehicleFall = Fixed("VehicleFall");
    f.pushSpinner = Fixed("PushSpinner");
    f.pushObstacle = Fixed("PushObstacle");
    f.pushObstHelp = Fixed("PushObstHelp");
    f.builderPushWall = Fixed("BuilderPushWall");
    // LedgeTerrain, 81, and Ledge, 87, are separate actions with different handlers, so code that
    // means both has to test both ids.
    f.ledgeTerrain = Fixed("LedgeTerrain");
    f.gizPuzzle = Fixed("GizPuzzle");
    f.gizSwitch = Fixed("GizSwitch");
    f.magic = Fixed("Magic");
    // By now the table is live and the ids above are filled in, so these two calls can use either.
    // Moved above the line that sets gActionTypes, a lookup by name inside them would fail on the
    // first install.
    SocialActions_ResolveIds();
    Phobias_ResolveIds();
    // The obstacles that answer only to a lit wand pull the caster of that light.
    gPotRules.castingAction = f.lightUp;
    // Comes before the direct assignments below, so if both write the same row, the handler below
    // is the one that stays.
    WallActions_Install();
    // From here the rows are picked by number: 1 + 74 is Hang. Inserting an action in the middle
    // of the table shifts the ids after it, and these numbers would then put handlers on the wrong
    // rows, while the ids resolved by name would follow the move. An action added at the end
    // leaves them all valid.
    gGameTable[1 + 74].handler = Hang_Move;
    gGameTable[1 + 75].handler = Glide_Move;
    gGameTable[1 + 81].handler = LedgeTerrain_Move;
    gGameTable[1 + 66].handler = Climb_Move;
    gGameTable[1 + 87].handler = LedgeAction_MoveCharacter;
    gGameTable[1 + 115].handler = LadderAction_MoveCharacter;
    // Tube is 16, and the id given to gGizmoTube above is found by name. The two must mean the
    // same row, or the tube would start an action that lacks this handler.
    gGameTable[1 + 16].handler = TubeAction_MoveCharacter;
    gGameTable[1 + 123].handler = PullChainAction_MoveCharacter;
    gGameTable[1 + 116].handler = SpellItAction_MoveCharacter;
    gGameTable[1 + 95].handler = DigAction_MoveCharacter;
    gGameTable[1 + 114].handler = HatMachineAction_MoveCharacter;
    // MixerDeposit, 79, and MixerDrink, 122, share one handler, so a change to it affects both
    // actions. MixerTarget, 78, and MixerMix, 113, are not assigned in this function.
    gGameTable[1 + 79].handler = MixerAction_MoveCharacter;
    gGameTable[1 + 122].handler = MixerAction_MoveCharacter;
    gGameTable[1 + 125].handler = LightBeamAction_MoveCharacter;
    gGameTable[1 + 68].handler = GrappleAction_MoveCharacter;
    gGameTable[1 + 77].handler = Character_TechnoActionMove;
    gGameTable[1 + 97].handler = Character_PuzzleActionMove;
    // GrappleCatch runs the same handler as Grapple, 68, although the two have separate ids in
    // gFixedActions.
    gGameTable[1 + 99].handler = GrappleAction_MoveCharacter;
    // Only the Builder action itself, 117, is set here. The targeting, editing and placing rows
    // after it, 118 to 121, are separate actions and do not inherit this handler.
    gGameTable[1 + 117].handler = Builder_ActionHandler;
    gGameTable[1 + 135].handler = Builder_PushWallAction;
    gGameTable[1 + 84].handler = SuperCarry_ActionMove;
    // Action 100 is InBarrel. BarrelRoll, 57, is another action, and its id is the one stored in
    // f.barrelRoll.
    gGameTable[1 + 100].handler = Barrel_ActionMove;
    gGameTable[1 + 133].handler = Cloak_ActionMove;
    // Of the three detonator actions whose ids are stored above, only PickUpDetonator, 71, gets
    // its handler on a line of this function; ThrowDetonator is 45 and PlaceDetonator 70.
    gGameTable[1 + 71].handler = PickUpDetonator_Move;
    // 153 is also the id that f.lightUp and gPotRules.castingAction hold, so the action that the
    // obstacles answer to is the one this handler moves.
    gGameTable[1 + 153].handler = LightUp_ActionMove;
    // Sets Phobia, 96, only. Phobia2, 157, is a row of its own and takes nothing from this line.
    gGameTable[1 + 96].handler = Phobia_ActionMove;
    // Flatten is 60 and ZipDown 52. These lookups need only the live table, so their place at the
    // end is not required by anything above them.
    gFlattenServices.flatten = Fixed("Flatten");
    gFlattenServices.zipDown = Fixed("ZipDown");
}
