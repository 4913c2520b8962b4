#pragma once

// Floating bricks: loose rigid bricks that a spell lifts to hover above
// their place for a few seconds; and the physics library's one callback
// object, through which impacts reach the moving-piece gizmos and bumped
// bricks drop at once.

#include "physics/KineScene.h"

#include <cstdint>

class KuboSpecial;
struct SpecialSystem;

struct FloatingBrick {
    virtual ~FloatingBrick() = default;
    KuboSpecial* special = nullptr;
    float timer = 0.0f;
    float duration = 0.0f;
    float target[4] = {0, 0, 0, 1};
};

struct FloatingBrickNode {
    FloatingBrickNode* next = nullptr;
    FloatingBrickNode* prev = nullptr;
    FloatingBrick* brick = nullptr;
};

// The hover drive's settings and running values.
struct HoverController {
    float base[4] = {0, 0, 0, 1};
    float scale[4] = {1, 1, 1, 1};
    float params[7] = {};
    float extra[3] = {};
    float reference[16] = {};
    int32_t counter = 0;
    uint8_t updateFlags[2] = {};
    uint8_t stepFlag = 0;
};

struct FloatingBrickManager {
    FloatingBrickNode* first = nullptr;
    FloatingBrickNode* last = nullptr;
    uint32_t count = 0;
    HoverController controller;
    float reference[16] = {};
    float bodyMass = 0.0f;
    struct KineBodyState* bodyState = nullptr;
};

extern FloatingBrickManager* gFloatingBricks;

void FloatingBricks_Init(FloatingBrickManager* manager);
void FloatingBricks_Clear(FloatingBrickManager* manager);
void FloatingBricks_Update(FloatingBrickManager* manager, float frameTime);
int32_t FloatingBrick_Float(FloatingBrickManager* manager, KuboSpecial* special, float value);
int32_t FloatingBrick_Remove(FloatingBrickManager* manager, KuboSpecial* special);
FloatingBrick* FloatingBrick_Find(FloatingBrickManager* manager, const KuboSpecial* special);

int32_t SpecialSystem_FloatBricks(SpecialSystem* system, const float* point, float radius);
int32_t SpecialSystem_PushBricks(SpecialSystem* system, const float* force, const float* point, float radius);

// The hover drive: for the body pose, velocities, mass and target, the force
// to apply, where to apply it and the angular velocity change.
void HoverController_Step(const HoverController* controller, const float* position, const float* velocity,
                          const float* angularVelocity, float mass, const float* target, float frameTime,
                          float* force, float* point, float* angularChange);

// A body faster than 3 units a second; the contacts report its special to the
// level's moving-piece gizmos, which it knocks loose.
bool FloatingBricks_MovesFast(Entity* e);

class CollisionCallBack : public KineCallBacks {
public:
    bool AllowPair(Entity*, Entity*) override { return true; }
    bool AllowContact(Entity*, Entity*) override { return true; }
    void OnContacts(EntityPair* pair, KineContactList* contacts) override;
    void OnCharacterHit(Character* character, Entity* entity, KineContact* contact) override;
    void OnPairStepped(EntityPair* pair) override;
};
extern CollisionCallBack gCollisionCallBack;

// Level start: a cleared manager and the callback object installed; level
// end: the bricks dropped and the callback object taken out.
void FloatingBricks_LevelStart();
void FloatingBricks_LevelEnd();

// The special of a physics entity's level object; null when none.
KuboSpecial* Special_OfEntity(Entity* entity);
