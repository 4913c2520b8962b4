/*
 * Steps a list of packs for one frame: the timing block first, then the active state, then the
 * members. Members sit by value in a gapless array and can also be linked through their owner's
 * chain, so a removal has to mend both. The member is unlinked and destroyed, the last record
 * moves into the gap, and the link to that record is redirected to its new address.
 */
#include "gameapi/ai/VadadazPacks.h"

#include "ry2api/rycore/ryangle.h"

#include <new>

KreepyKrawlyComplexBase::KreepyKrawlyComplexBase(KreepyKrawlyComplexBase&& other) noexcept
    : owner(other.owner), chainNext(other.chainNext), flags(other.flags), direction(other.direction)
{
    for (int k = 0; k < 3; ++k)
        position[k] = other.position[k];
    // The moved-from record is about to be destroyed; it holds no chain place.
    other.owner = nullptr;
    other.chainNext = nullptr;
}

namespace {

constexpr float kNoCotangent = 10000.0f;

// Going through a 64-bit integer lets large steps wrap instead of leaving the range of the cast:
// 98304.0 becomes 32768.
uint16_t ToAngle(float value) { return static_cast<uint16_t>(static_cast<int64_t>(value)); }

KreepyKrawlyComplexBase* MemberAt(const VadadazPack* pack, int32_t index)
{
    return reinterpret_cast<KreepyKrawlyComplexBase*>(static_cast<uint8_t*>(pack->members) +
                                                     static_cast<intptr_t>(index) * pack->memberSize);
}

// The link of the member's owner chain that points at `member`, or null.
KreepyKrawlyComplexBase** ChainLinkTo(const KreepyKrawlyComplexBase* member)
{
    if (!member->owner)
        return nullptr;
    // Walks the links rather than the members, so the chain's head and a later place can be
    // changed by the same single store.
    KreepyKrawlyComplexBase** link = &member->owner->firstMember;
    while (*link && *link != member)
        link = &(*link)->chainNext;
    return *link ? link : nullptr;
}

} // namespace

float Vadadaz_Cotangent(uint16_t angle)
{
    const float s = RySinAngle(angle);
    if (s == 0.0f)
        return kNoCotangent;
    return RySinAngle(static_cast<int32_t>(angle) + 16384) / s;
}

void VadadazTiming_Step(VadadazTiming* t, float dt)
{
    const float x = dt * 100.0f + t->hundredthsCarry;
    // At dt 0.016 the first frame gives 1 and carries 0.6; the next reaches 2.2, gives 2 and
    // carries 0.2.
    t->hundredths = static_cast<int32_t>(x);
    t->hundredthsCarry = x - static_cast<float>(t->hundredths);
    t->turnStep = dt * 65536.0f;
    t->rateStep = dt * t->rate;
    t->thirdStep = dt * 21845.0f;
    t->twelfthStep = dt * 5461.0f;
    t->turnAngle = ToAngle(t->turnStep);
    t->rateAngle = ToAngle(t->rateStep);
    t->thirdAngle = ToAngle(t->thirdStep);
    t->twelfthAngle = ToAngle(t->twelfthStep);
    t->twelfthCot = Vadadaz_Cotangent(t->twelfthAngle);
    t->rateCot = Vadadaz_Cotangent(t->rateAngle);
    t->turnCot = Vadadaz_Cotangent(t->turnAngle);
    t->distanceA = dt * t->speedA;
    t->distanceB = dt * t->speedB;
    t->distanceC = dt * t->speedC;
}

void VadadazPack_Update(VadadazPack* pack, float dt)
{
    if (!pack || !pack->timing || !pack->timing->enabled)
        return;
    VadadazTiming_Step(pack->timing, dt);
    if (pack->controllerId != 0 && pack->owner)
        pack->active = pack->owner->ControllerValue(pack->controllerId) > 0.5f ? 1 : 0;
    if (!pack->active || !pack->members || pack->memberSize <= 0)
        return;
    int32_t index = 0;
    int32_t n = pack->memberCount;
    // Here index + n equals memberCount: n members have yet to run, starting at place index. A
    // removal lowers n and the count but not index, so the member moved in still gets its run.
    while (n >= 1) {
        KreepyKrawlyComplexBase* member = MemberAt(pack, index);
        if (member->Update(pack, dt))
            member->flags |= kSwarmMemberRemove;
        --n;
        if (!(member->flags & kSwarmMemberRemove)) {
            ++index;
            continue;
        }
        if (KreepyKrawlyComplexBase** link = ChainLinkTo(member))
            *link = member->chainNext;
        member->chainNext = nullptr;
        member->~KreepyKrawlyComplexBase();
        --pack->memberCount;
        // With n at 0 the freed record was the last one, and there is nothing to move in.
        if (n == 0)
            break;
        // The last record moves into the freed place and runs there next.
        KreepyKrawlyComplexBase* last = MemberAt(pack, pack->memberCount);
        // Must be looked up before MoveInto: the base move constructor clears the old record's
        // owner, and the search would then return null.
        KreepyKrawlyComplexBase** link = ChainLinkTo(last);
        last->MoveInto(member);
        last->~KreepyKrawlyComplexBase();
        // The old record is already destroyed, so Relocate may compare its address but must not
        // read through it.
        member->Relocate(last);
        if (link)
            *link = member;
    }
}

void VadadazPacks_Update(VadadazPackList* manager, float dt)
{
    if (!manager)
        return;
    for (VadadazPack* pack = manager->first; pack; pack = pack->next)
        VadadazPack_Update(pack, dt);
}
