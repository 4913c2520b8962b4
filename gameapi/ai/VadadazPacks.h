#pragma once

// The per-frame step of the creature-swarm packs: each pack's timing block
// gets this frame's step values, its activity follows its controller, and
// the members of an active pack run; a member that reports done is removed
// and the pack's last member moves into its place.

#include <cstdint>

struct VadadazPack;
class KreepyKrawlyComplexBase;

// The object whose member chain holds a member (the chain starts here).
struct VadadazMemberChain {
    KreepyKrawlyComplexBase* firstMember = nullptr;
};

// A swarm member. Members live by value in their pack's array (one record
// size per pack), so a derived class must be movable into a freed place:
// MoveInto move-constructs the member at `place`; Relocate then lets the
// moved member re-point anything that held its old address.
class KreepyKrawlyComplexBase {
public:
    KreepyKrawlyComplexBase() = default;
    KreepyKrawlyComplexBase(const KreepyKrawlyComplexBase&) = delete;
    KreepyKrawlyComplexBase& operator=(const KreepyKrawlyComplexBase&) = delete;
    // Destroyed in place: the record's memory stays part of the array.
    virtual ~KreepyKrawlyComplexBase() = default;
    virtual void Relocate(KreepyKrawlyComplexBase* oldAddress) { (void)oldAddress; }
    // true: the member is done and leaves its pack.
    virtual bool Update(VadadazPack* pack, float dt) = 0;
    // The member drawn with its world matrix (4 x 4, rows are axes).
    virtual void Draw(const float* matrix) { (void)matrix; }
    virtual void MoveInto(void* place) = 0;

    VadadazMemberChain* owner = nullptr;
    KreepyKrawlyComplexBase* chainNext = nullptr;
    uint32_t flags = 0;
    float position[3] = {};
    uint8_t direction = 0; // index into the swarm's direction table

protected:
    // For the derived classes' move constructors: the chain place and the
    // state move with the record.
    KreepyKrawlyComplexBase(KreepyKrawlyComplexBase&& other) noexcept;
};

constexpr uint32_t kSwarmMemberRemove = 0x80000000u;

// Implements MoveInto for a member class with a move constructor.
template <typename Derived>
class KreepyKrawlyMovable : public KreepyKrawlyComplexBase {
public:
    void MoveInto(void* place) override;

protected:
    KreepyKrawlyMovable() = default;
    KreepyKrawlyMovable(KreepyKrawlyMovable&& other) noexcept : KreepyKrawlyComplexBase(static_cast<KreepyKrawlyComplexBase&&>(other)) {}
};

struct VadadazTiming {
    int32_t enabled = 0;
    float speedB = 0.0f, speedC = 0.0f, speedA = 0.0f;
    float rate = 0.0f; // 16-bit angle units per second
    float turnStep = 0.0f, rateStep = 0.0f, thirdStep = 0.0f, twelfthStep = 0.0f;
    uint16_t turnAngle = 0, rateAngle = 0, thirdAngle = 0, twelfthAngle = 0;
    float turnCot = 0.0f, rateCot = 0.0f, twelfthCot = 0.0f;
    float distanceA = 0.0f, distanceB = 0.0f, distanceC = 0.0f;
    float hundredthsCarry = 0.0f;
    int32_t hundredths = 0;
};

// The object a pack asks for its controller value.
class VadadazPackOwner {
public:
    virtual ~VadadazPackOwner() = default;
    virtual float ControllerValue(int32_t controllerId) = 0;
};

struct VadadazPack {
    VadadazPack* next = nullptr;
    VadadazPackOwner* owner = nullptr;
    void* members = nullptr; // memberCount records of memberSize bytes
    int32_t memberSize = 0;
    int32_t memberCount = 0;
    uint8_t active = 0;
    int32_t controllerId = 0; // 0: no controller
    VadadazTiming* timing = nullptr;
};

// The manager's pack list (first pack, each pack's next).
struct VadadazPackList {
    VadadazPack* first = nullptr;
};

// The cotangent of a 16-bit angle; 10000.0 where its sine is 0.
float Vadadaz_Cotangent(uint16_t angle);
void VadadazTiming_Step(VadadazTiming* timing, float dt);
void VadadazPack_Update(VadadazPack* pack, float dt);
void VadadazPacks_Update(VadadazPackList* manager, float dt);

template <typename Derived>
void KreepyKrawlyMovable<Derived>::MoveInto(void* place)
{
    new (place) Derived(static_cast<Derived&&>(*static_cast<Derived*>(this)));
}
