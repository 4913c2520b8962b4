#pragma once

// The per-type records a character instance points at: the type's game record
// (its parameters), the loaded character record, the inline animation
// controller, and the table and definition lookups the characters make.

#include "game/chartypes/CharList.h"
#include "gameapi/levels/ResourceRef.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CharInst;
struct CharDefinition;
struct ResContext;
struct CharacterInstance;
struct CharacterPool;

// The type's game record: the values of its text file the characters read.
struct CharacterParams {
    float boxSize = 0.0f;        // half-size of the box-locator body
    uint8_t spawnedFlags = 0;    // bit 6: not counted as spawned
    uint32_t blockFlags = 0;     // bit 17: actions blocked in builder play
    uint32_t flags = 0;          // bit 3 hazard protection; bit 20 category A, bit 21 category B
    uint32_t regionFlags = 0;    // bits 12 and 14: not bound to the region
    uint32_t flags168 = 0;       // bit 0: fast build
    uint16_t spawnedValue = 0;
    uint8_t boxLocator = 255;    // 255 none
    uint8_t centreLocator = 255; // 255 none
    uint8_t recordable = 0;      // 0: the players' type records skip it
    uint8_t capeLayer = 255;     // "cape_layer", 255 none
    uint8_t backpackLayers[2] = {255, 255}; // "backpack_layer"
    // Traits of the type (kType* bits) and its set-up values.
    uint32_t traits = 0;
    uint8_t skinGroup = 255;     // "skin_group", 255 none
    uint8_t hitPoints = 0;       // "hit_points"
    uint8_t shieldHitPoints = 0; // "shield_hit_points"
    uint8_t viewRange = 0;       // "viewrange"
    uint8_t hearDistance = 0;    // "heardistance"
    float maxViewHeight = 0.0f;  // "max_viewheight"
    float minViewHeight = 0.0f;  // "min_viewheight"
    float hoverHeight = 0.0f;    // "hover_height"
    float runSpeed = 0.0f;       // "run_speed"
    float walkSpeed = 0.0f;      // "walk_speed"
    float tiptoeSpeed = 1.0f;    // "tiptoe_speed"
    // The time-base update table: a divider for each distance band, 0 ends it.
    uint8_t tbDistance[4] = {};
    uint8_t tbDivider[4] = {};
    // Security doors and classes.
    uint8_t variant = 255;       // variant group, 255 none
    uint16_t securityType = 0;   // door types the type guards
    uint16_t securityAccess = 0; // door types the type may pass
    uint8_t houseBits = 0;       // bits 0-3: the four houses
    uint8_t customisable = 0;
    // Switching: negative for a type outside the unlock list.
    int32_t unlockIndex = -1;
    float killSurfaceHeight = 0.0f;
    // The feet of a four-legged type: min x, min z, max x, max z about the
    // position; all 0 for a type that tilts on the movement step's normal.
    float footRect[4] = {};
    // Turning about another point than the feet.
    uint8_t wheelBase = 0;       // "wheel_base" mode: 0 none, 1 centre, 2 back_only, 3 front_only,
                                 // 4 back_to_front, 5 front_to_back
    uint8_t pivotLocators[2] = {255, 255}; // "pivot_locator", "pivot_locator_2"
    uint8_t platformLocator = 255; // "charplatform_locator", 255 none
    // Parts sticking out of the body ("awkward_shape"), null none.
    const struct CharAwkwardShapes* terrainPlacement = nullptr;
    uint8_t awkwardLocator = 255; // "awkward_locator", 255 none
    uint32_t awkwardFlags = 0;    // kAwkward* bits
    // The tag marker: where it shows, and whether it does.
    uint8_t markerLocator = 255;  // 255: above the head point
    uint32_t tagFlags = 0;        // kTag* bits
    // Riders and carried characters.
    uint32_t riderFlags = 0;      // kRider* bits
    uint32_t tiltFlags = 0;       // kTilt* bits
    uint32_t animFlags = 0;       // kAnimates* bits
    uint8_t fixedLayers = 0;      // "fixed_layers": the layer mask is never rebuilt
    // Blob shadows: "blobshadow_size" (99 or more: the list entry's radius),
    // "shadow_locators" (one bit per locator) and "blobshadow_alpha" (255: the level's).
    float blobShadowSize = 99.0f;
    uint64_t shadowLocators = 0;
    uint8_t blobShadowAlpha = 255;
    // Locators the extras are drawn at (-1 none): partner, tool, handle, number label.
    int8_t partnerLocator = -1;
    int8_t toolLocator = -1;
    int8_t handleLocator = -1;
    int8_t labelLocator = -1;
    uint8_t dieAirPunchChance = 0; // "DieAir_PunchChance", percent
    // The sound block: 24 sample ids, the two misc slots first; 0xFFFF none.
    uint16_t* sounds = nullptr;
    uint32_t abilities[2] = {}; // the ability set, low word then high word
    // Movement values of the text file.
    float stopSpeed = 0.0f;      // "stop_speed"
    float idleSpeed = 0.0f;      // "idle_speed"
    float hoverDownSpeed = 0.0f; // "hover_down_speed"
    float airGravity = -5.0f;    // "air_gravity"
    float jumpSpeed = 2.0f;      // "jump_speed"
    float jump2Speed = 0.0f;     // "jump_2_speed"
    float acceleration = 0.0f;   // "acceleration"
    float turnRate = 0.0f;       // "turn_rate"
    float turnRate2 = 0.0f;      // "turn_rate_2"; the first one when not given
    float jumpTime = 0.0f;       // from the gravity and jump speed
    float jumpHeight = 0.0f;
    float jump2Time = 0.0f;
    float jump2Height = 0.0f;
    uint8_t weight = 0;          // "weight"
    uint8_t loopHeight = 0;      // "loop_height"
    uint8_t hoverTime = 0;       // "hover_time"
    uint8_t torpedoCapacity = 1; // "torpedo_capacity", 1..5
    uint16_t coinValue = 0;      // "coinvalue", 0..10000 in tens
    uint8_t numShootTargets = 0; // "num_shoot_targets"
    uint8_t chatterDelay = 0;    // "chatter_delay"
    struct CharHeadLight* headLights = nullptr; // five, null until a head-light locator is given
    float speedUpTime = 0.0f;    // "speed_up_time"
    float slowDownTime = 0.0f;   // "slow_down_time"
    float banking[2] = {};       // "banking", "banking2"
    float swapDistance[2] = {};  // "mediumres_swapdist", "lowres_swapdist"
    uint8_t hairLayer = 255;     // "hair_layer"
    uint8_t hatLayer = 255;      // "hat_layer"
    uint8_t weaponLocators[4] = {255, 255, 255, 255};      // "weapon_locator_1".."_4"
    uint8_t weaponShootLocators[4] = {255, 255, 255, 255}; // "weapon_shoot_locator_1".."_4"
    uint8_t lightLocators[2] = {255, 255};                 // head and tail light
    // "rocket_locator" .. "grapple_gun_locator" in the text file's order
    // (slot 15, "charplatform_locator", is platformLocator above).
    uint8_t namedLocators[20] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // "define_locator": this type's locator for each of the first eight defined
    // locator names (255 none).
    uint8_t definedLocators[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    // The text file's flag words A-F (kFlagWord* indexes); the scattered bits
    // above that the characters read are kept in step with them.
    uint32_t flagWords[6] = {};
    // Its shots aim by the character's aim yaw rather than its facing.
    uint8_t aimsByAimYaw = 0;
    // Its bolts add its forward speed: bit 0 always, bit 1 while player-controlled.
    uint8_t inheritSpeed = 0;
    // The level builder classes the type may place ("builder_ability"); 0 is
    // an ordinary character.
    uint32_t builderAbilities = 0;
    // Action ids of the text file (-1 none): "rider_action", "rider_needs_action",
    // then "dance_action" .. "pilot_skill_special2_action" in kParamsAction* order.
    int16_t riderAction = -1;
    int16_t riderNeedsAction = -1;
    int16_t actions[24] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The game's ability-rule data: the rule-flag word (kRule* bits), attribute flag W (no part in
    // the spell rules), the wand marker (negative: no spells at all), the three default item
    // types (0xFFFF none), attribute bytes P and Q, the linked character (-1 none) and the role
    // byte (4 hero-like, 5 second-friend-like, 6 first-friend-like).
    uint32_t ruleFlags = 0;
    uint8_t noSpellRules = 0;
    int32_t wandMarker = 0;
    // Bits 0-15 the item type (0xFFFF none), bit 16 "always_got".
    uint32_t defaultItems[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    uint8_t attributeP = 0;
    uint8_t attributeQ = 0;
    // Attribute byte R (the obstacles' touch tests) and the creature-form id (-1 none): no type
    // file key sets them, so loaded types keep 0 and -1.
    uint8_t attributeR = 0;
    int16_t creatureForm = -1;
    int16_t linkedCharacter = -1;
    uint8_t role = 0;
    int32_t fixedBolt = -1; // the bolt a character without spells casts
    // Other characters a type names (-1 none): "alter_ego", "extra_char",
    // "fear", "customiser_identity" and the whip ("has_whip"). The loader
    // brings in the alter ego, the extra character, the whip and the face of
    // the super appearance with the type.
    int16_t alterEgo = -1;
    int16_t extraChar = -1;
    int16_t fearChar = -1;
    int16_t customiserIdentity = -1;
    int16_t whipChar = -1;
    uint8_t whipTexture = 0; // rope texture: 0 brown .. 5 whip, 6 snake
    // The hat object of the type's icon scene ("hat_" + the icon name).
    RyHSpecial hatHandle{nullptr, nullptr};
    // The "wheel_base" block (its mode is also wheelBase above) and the
    // light-locator block (bytes 0 and 1: head and tail light); null none.
    const struct CharWheelBase* wheelBaseBlock = nullptr;
    const uint8_t* lightLocatorBlock = nullptr;
    int16_t weaponObject = -1; // "weapon": its index in the icon name table
    // Motion streaks 1-4: colour (CharText_ColourByName, 255 none), locator
    // pairs (255 none) and times (0..128 for 0..1).
    uint8_t streakColours[4] = {255, 255, 255, 255};
    uint8_t streakLocators[4][2] = {{255, 255}, {255, 255}, {255, 255}, {255, 255}};
    uint8_t streakTimes[4] = {32, 32, 32, 32};
    // The abilities scripts ask about by name (kTypeAbility* bits).
    uint8_t namedAbilities = 0;
    // How the action update moves and turns the type (kMove* bits).
    uint32_t moveBits = 0;
    // The customiser's slot of a custom type (1 to 18, 0 for every other
    // type) and the type its parts are credited to, plus 1 (0 or less: itself).
    int8_t customSlot = 0;
    int16_t creditedType = 0;
    // How magic forces move the type: 0 freely, 1 in x and y, 2 in y only.
    uint8_t forceType = 0;
    uint8_t defaultStance = 0; // the stance a revived character starts in
    // Locators the draw extras place things at (-1 none): the carried target,
    // the shield sparkle, the disguise thing, the two hands (the second one
    // preferred), the detonators and the grapple hook; and kExtras* bits.
    int8_t carriedLocator = -1;
    int8_t sparkleLocator = -1;
    int8_t disguiseLocator = -1;
    int8_t handLocators[2] = {-1, -1};
    int8_t detonatorLocator = -1;
    int8_t grappleLocator = -1;
    uint8_t extrasFlags = 0;
    // "pilot_skill_speed", "pilot_skill_turn", "pilot_skill_lift": percentages a
    // rider's skill scales a "use_pilot_skill" vehicle by; 255 not given.
    uint8_t pilotSkill[3] = {255, 255, 255};
    uint8_t pilotSkillControl = 255;     // "pilot_skill_control", 255 not given
    uint8_t stunDieChance = 64;          // "stun_die_chance", 0..128 for 0..1
    uint16_t coupledAiControlCone = 0;   // "coupled_ai_control_cone", 16-bit angle
    uint8_t variantLimitsTakeOver = 255; // "variant_limits_take_over": a take-over class, 255 none
    int16_t boltType[2] = {-1, -1};      // "bolt_type" and its working copy, -1 none
    int16_t torpedoType[2] = {-1, -1};   // "torpedo_type" and its working copy
    uint8_t detonatorType = 255;         // "detonator_type", 255 none
    uint8_t phobia = 0;                  // "phobia": the fear bits the type has
    uint8_t phobiaArea = 0;              // "phobia_area"
    uint8_t debrisLocators[2] = {255, 255}; // "debris_locators", 255 none
    int8_t grappleSecondLocator = -1;    // the second "grapple_locator" value, -1 none
    // The zip line's hold: a third hand locator tried after the two hands (-1 none), and the
    // height above the centre the line starts at without any.
    int8_t thirdHandLocator = -1;
    float zipHeight = 0.0f;
    // A tag away from it leaves it its saved hit points, not its maximum.
    uint8_t keepsSavedHitPoints = 0;
    // Its tints follow the game's flickering light factor.
    uint8_t lightFactor = 0;
    // Its movement sound follows the speed twice as fast and from silence.
    uint8_t fastMoveSound = 0;
    // The "super_" appearance (copied from the read's arena; null none).
    const struct AppearanceRecord* superAppearance = nullptr;
    // "not_drivable": its vehicle follows the character and is never driven.
    uint8_t notDrivable = 0;
    // "no_eject": its rider stays on through a wipe-out.
    uint8_t noEject = 0;
    float restSpeed = 0.0f;  // +28: slower than this (times the scale) a character may rest
    // What a cutscene actor of the type wears: five attachment slots (255
    // unused), and its effect: a model (null none) and an id (0xFFFF none).
    uint8_t attachmentSlots[5] = {255, 255, 255, 255, 255};
    const void* effectModel = nullptr;
    uint16_t effectId = 0xFFFF;
    // +155: as a held item, it shows in the hand of a character another one draws.
    uint8_t shownInPartnersHand = 0;
};
constexpr uint8_t kExtrasNoDisguise = 0x1;     // never wears the disguise thing
constexpr uint8_t kExtrasNoProgressRing = 0x2; // draws no gizmo progress ring
constexpr uint32_t kMoveSteppedSpeeds = 0x1;  // moves in thirds of the run speed
constexpr uint32_t kMoveTurnsGradually = 0x2; // always the rate-limited turn
constexpr uint32_t kMoveNoFacing = 0x4;       // the stick never sets the facing
constexpr uint32_t kMoveHoverAlways = 0x8;    // "hover_always"
constexpr uint32_t kMoveNoJump = 0x10;        // "no_jump"
constexpr uint32_t kMoveSideViewAccel = 0x20; // its acceleration also in side-view zones
constexpr uint32_t kMoveHeadTurner = 0x40;     // the head turns with its look target
constexpr uint32_t kMoveSkipHeadTurn = 0x80;   // a head-turner whose head stays still
constexpr uint32_t kMoveSlideLook = 0x100;     // looks ahead while sliding
constexpr uint32_t kMoveJumpSteers = 0x200;    // a jump turns towards its action target
constexpr uint32_t kMoveShortHop = 0x400;      // the low, falling hop of the path stunts
constexpr uint8_t kTypeAbilityHazard = 0x1;
constexpr uint8_t kTypeAbilitySecurity = 0x2;
constexpr uint8_t kTypeAbilityHighJump = 0x4;
constexpr uint8_t kTypeAbilityGlide = 0x8;
constexpr uint8_t kTypeAbilityNoSwim = 0x10;
// The game-wide skin group names ("skin_group"), in order of first use.
constexpr int32_t kCharSkinGroups = 20;
extern char gCharSkinGroupNames[kCharSkinGroups][32];
extern int32_t gCharSkinGroupCount;
constexpr uint32_t kRuleLinkedCharacter = 1u << 5;
constexpr uint32_t kRuleShopSpells = 1u << 23;
constexpr uint32_t kRuleEverySpellGroup = 1u << 24;
constexpr uint32_t kRuleExtraBits = 1u << 25;
// The wheels a type turns about: front and back offsets and the pivot mode.
struct CharWheelBase {
    float frontX = 0.2f;
    float frontZ = 0.2f;
    float backX = 0.2f;
    float backZ = -0.2f;
    uint8_t mode = 0;  // as CharacterParams::wheelBase
    uint8_t flags = 0; // kWheelBaseOneBackWheel
};
constexpr uint8_t kWheelBaseOneBackWheel = 0x2;
enum : int { kParamsActionDance, kParamsActionIdle, kParamsActionTiptoe, kParamsActionWalk, kParamsActionRun,
    kParamsActionTurn, kParamsActionShoot, kParamsActionUp, kParamsActionDown, kParamsActionLeft, kParamsActionRight,
    kParamsActionLeft2, kParamsActionRight2, kParamsActionJump, kParamsActionSpecial1, kParamsActionSpecial2,
    kParamsActionPilotIdle, kParamsActionPilotWalk, kParamsActionPilotRun, kParamsActionPilotTurn,
    kParamsActionPilotUp, kParamsActionPilotDown, kParamsActionPilotSpecial1, kParamsActionPilotSpecial2 };
enum : int { kFlagWordA, kFlagWordB, kFlagWordC, kFlagWordD, kFlagWordE, kFlagWordF };
// Flag word C: "shoot_backwards" / "fire_backwards", its shots aim behind it.
constexpr uint32_t kFlagCFacesBackwards = 1u << 22;
constexpr uint32_t kBrawlerKindShift = 5; // flag word F bits 5-7
constexpr uint32_t kBrawlerKindMask = 0x7u << kBrawlerKindShift;
// Slots of CharacterParams::namedLocators.
constexpr int kNamedLocatorHead = 2;
constexpr int kNamedLocatorRide = 8;
constexpr int kNamedLocatorPoo = 9;
constexpr int kNamedLocatorTarget = 12; // "target_locator", "tgtsight_locator"
constexpr uint32_t kAnimatesAlongFacing = 0x1;   // "anim_speedmul_xz"
constexpr uint32_t kAnimatesByWheels = 0x2;      // "car_wheels"
constexpr uint32_t kAnimatesWhenTakenOver = 0x4; // "only_animate_when_taken_over"
constexpr uint32_t kTiltInFloatingAreas = 0x1; // leans on flagged terrain in floating vehicle areas
constexpr uint32_t kTiltHoverMarkDrops = 0x2;  // hover marks level out over raised ground
constexpr uint32_t kTiltActionHover = 0x4;     // the action gives the hover height
constexpr uint32_t kRiderDontDraw = 0x1;       // "dont_draw_rider"
constexpr uint32_t kRiderUseRidersItems = 0x2; // "vehicle_use_riders_items"
constexpr uint32_t kRiderDontFixToFloor = 0x4; // "dontfixtofloor"
constexpr uint32_t kTagCanTakeOver = 0x1; // "can_take_over"
constexpr uint32_t kTagNoIcon = 0x2;      // "no_tag_icon"
// Up to four spheres on locators; the list ends at the first locator 255.
struct CharAwkwardShapes {
    uint8_t locators[4] = {255, 255, 255, 255};
    uint8_t modes[4] = {};        // kAwkwardMode*
    float radii[4] = {};
};
// Sphere modes: 0 shoves characters only; the others also keep it out of walls.
constexpr uint8_t kAwkwardModeTerrain = 1;
constexpr uint8_t kAwkwardModeTerrainXZ = 2;
constexpr uint8_t kAwkwardModeTerrainXZRadius = 3;
constexpr uint8_t kAwkwardModeTerrainXZLocator = 4;
constexpr uint32_t kAwkwardAITerrain = 0x1;   // "ai_terrain_awkwardshape"
constexpr uint32_t kAwkwardUseShapes = 0x2;   // "use_awkward_shapes"
// One head light of a type (five per type, numbered 1-5).
struct CharHeadLight {
    float reserved = 0.0f;
    float colour[3] = {2.0f, 2.0f, 1.0f};
    float cosAngle = 0.82f;
    float flashOnTime = 0.0f;
    float flashOffTime = 0.0f;
    float nearPlane = 1.0f;
    float falloffStart = 1.0f;
    float falloffEnd = 2.0f;
    uint32_t reserved2 = 0;
    int32_t yrotSpeed = 0; // 16-bit angle units per second
    uint16_t xang = 0;     // 16-bit angle
    uint8_t locator = 255;
    uint8_t reserved3[5] = {};
};
static_assert(sizeof(CharHeadLight) == 56, "head-light record");
// Traits of a type (CharacterParams::traits).
constexpr uint32_t kTypeBaddie = 0x1;
constexpr uint32_t kTypeNeutral = 0x2;
constexpr uint32_t kTypeCanShootOffscreen = 0x4;
constexpr uint32_t kTypeCrowd = 0x8;
constexpr uint32_t kTypeGhost = 0x10;
constexpr uint32_t kTypeGirl = 0x20;
constexpr uint32_t kTypeCanDie = 0x40;
constexpr uint32_t kTypeNoShadow = 0x80;
constexpr uint32_t kTypeDontTbUpdate = 0x100;
constexpr uint32_t kTypeDontMoveOutOfWay = 0x200;
constexpr uint32_t kTypeTurningCircle = 0x400;
constexpr uint32_t kTypeVehicle = 0x800;
constexpr uint32_t kTypeCannon = 0x1000;
constexpr uint32_t kTypeNoTiptoe = 0x2000;
constexpr uint32_t kTypeWaterVehicle = 0x4000;
constexpr uint32_t kTypeFlyingVehicle = 0x8000;
constexpr uint32_t kTypeAlwaysRegenerateHearts = 0x10000;
constexpr uint32_t kTypeDragBomb = 0x20000;
constexpr uint32_t kTypeFourPointTilt = 0x40000;  // probes the ground under each foot
constexpr uint32_t kTypeSlopeTilt = 0x80000;      // leans to follow the slope
constexpr uint32_t kTypeGroundHugTilt = 0x100000; // leans fully only close to the ground
constexpr uint32_t kTypeDrawsTool = 0x200000;     // draws the tool thing while its timer runs
constexpr uint32_t kTypeDontDrawRider = 0x400000; // "dont_draw_rider"
constexpr uint32_t kTypeCritter = 0x800000;        // "critter"
constexpr uint32_t kTypeAlwaysTargetable = 0x1000000; // "always_targetable"
constexpr uint32_t kTypeCanTakeOver = 0x2000000;   // "can_take_over"
constexpr uint32_t kTypeCanFlatten = 0x4000000;    // "can_flatten"
constexpr uint32_t kTypeFlattenDie = 0x8000000;    // "flatten_die"
constexpr uint32_t kTypeExplodeOnImpact = 0x10000000; // "explode_on_impact"
constexpr uint32_t kTypeFlattenPush = 0x20000000;  // "flatten_push"
constexpr uint32_t kTypeNoCollision = 0x40000000;  // "no_collision"
constexpr uint32_t kTypeSuperStrength = 0x80000000u; // "super_strength"
// The switch's bits of flag word C.
constexpr uint32_t kSwitchAlwaysSelectable = 0x10;
constexpr uint32_t kSwitchWithAllCharacters = 0x20;
constexpr uint32_t kSwitchNever = 0x20000000;
constexpr uint32_t kParamsHazardProtection = 0x8;
constexpr uint32_t kParamsCategoryA = 0x100000;
constexpr uint32_t kParamsCategoryB = 0x200000;

// A type loaded into a resource context.
struct CharRecord {
    int16_t id = -1;
    uint16_t users = 0;
    uint8_t flags = 0; // kCharRecordModelsLoaded, kCharRecordVariants (CharLoading.h)
    CharDefinition* definition = nullptr;
    ResContext* context = nullptr;
    CharRecord* next = nullptr;
    CharRecord* prev = nullptr; // the table's record list
    ResourceRef definitionRef;  // the definition resource, held while the record lives
    float heights[3] = {};      // the type's low, middle and high body heights (the pads' height band)
};

// The animation controller inline in a character: its instance first.
struct CharAnimController {
    CharInst* instance = nullptr;
    float frame = 0.0f;       // +5024
    float previousFrame = 0.0f; // the frame before the last update
    float sourceFrame = 0.0f;   // while blending: the frame blended from
    float targetFrame = 0.0f; // +5036
    uint8_t events = 0;       // +5040: bit 0 reached the exit frame, bit 2 started the next action
    uint8_t state = 0;        // +5041: bit 4 blending
    int16_t source = -1;      // +5042, the action blended from
    int16_t current = -1;     // +5046
    int16_t previous = -1;    // +5048
    int16_t next = -1;        // +5050, the base in force
    int16_t target = -1;      // the action blended to
    uint8_t snap = 0;         // set: the next evaluation snaps to the pose
};

// What the set-up reads of a definition's animation (its game data and timing).
struct CharAnimInfo {
    float time = 0.0f;      // seconds
    float fps = 30.0f;
    float exitFrame = 0.0f;
    float blendOut = 0.0f;  // seconds
    uint8_t variationFlags = 0; // bit 4 idle variation
    uint8_t stanceFlags = 0;    // bit 5 weapon-stance variation
    uint8_t minCycles = 0;
    uint8_t maxCycles = 0;
    uint32_t runtimeFlags = 0;  // bit 17: counted by cycles
    uint32_t jumpArc = 0;       // set: a take-over jump rises at least to the jumper's jump height
};


// The type's list entry, null for an id outside the list.
CharListEntry* CharList_Entry(int32_t id);
// The type's game record, null for an id outside the list.
CharacterParams* CharList_Params(int32_t id);

// The loaded record of the id visible from the context, or null.
CharRecord* CharTable_FindRecord(void* table, ResContext* context, int32_t id);
// Whether a definition has the locator / the animation.
int32_t CharDef_HasLocator(const CharDefinition* definition, int32_t locator);
// The layers a definition shows by default (1 without a definition).
uint32_t CharDef_DefaultLayerMask(const CharDefinition* definition);
int32_t CharDef_HasAnim(const CharDefinition* definition, int32_t animation);

// Releases one record of the pool: its sight bits, customiser entry and
// brain, then the whole record. Nothing for a null pool or character.
void CharacterPool_Free(CharacterPool* pool, CharacterInstance* character);
