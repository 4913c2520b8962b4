/*
 * Supplies pooled memory for tasks, runs their queues, and manages the life of brains from
 * creation through registration and reset to teardown. AITask's operator new and delete end in the
 * pool functions here; a parent task owns its queued sub-tasks, and Update drives the head and
 * deletes it once it is done or has failed. A brain embeds a root task and holds a behaviour,
 * route and steering, which reset, deactivation, unregistering and destruction each drop.
 * Registration stores the manager that later behaviour changes are given, so teardown uses that
 * pointer before clearing it.
 */
#include "gameapi/ai/Brain.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGroup.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/ai/ObjectSteering.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstring>
#include <mutex>

// ---- task pool --------------------------------------------------------------

namespace {

RyBlockPool gTaskPool;
std::once_flag gTaskPoolOnce;
uint64_t gTaskPoolCarved = 0;

// Sizes round up to whole 8-byte classes, so a block fits its class's list.
uint32_t ClassBytes(size_t size)
{
    // Adding 7 and clearing the low three bits gives the next multiple of 8: 20 becomes 27, then
    // 24, while 24 stays 24.
    return uint32_t((size + 7) & ~size_t(7));
}

} // namespace

void TaskPool_Init()
{
    std::call_once(gTaskPoolOnce, [] { RyBlockPoolInit(&gTaskPool, 0, 16); });
}

void* TaskPool_Alloc(size_t size)
{
    // Initialising on each call lets a task be created before anyone has called TaskPool_Init;
    // call_once makes the repeats harmless.
    TaskPool_Init();
    const uint32_t bytes = ClassBytes(size);
    if (void* block = RyLockFreePop(RyBlockPoolFreeList(&gTaskPool, bytes)))
        return block;
    void* block = RyBlockPoolAlloc(&gTaskPool, bytes);
    if (block)
        ++gTaskPoolCarved;
    return block;
}

// The size must fall in the same class as the one allocated, or the block lands on the wrong free
// list. Deleting a task through an AITask pointer keeps this true, because the virtual destructor
// makes operator delete receive the size of the concrete type.
void TaskPool_Free(void* block, size_t size)
{
    if (block)
        RyLockFreePush(RyBlockPoolFreeList(&gTaskPool, ClassBytes(size)), block);
}

uint64_t TaskPool_CarvedCount()
{
    return gTaskPoolCarved;
}

// ---- tasks --------------------------------------------------------------------

AITask::~AITask()
{
    if (state == kTaskRunning) {
        state = kTaskNotStarted;
        AITask::ClearSubTasks();
    }
    AITask::ClearSubTasks();
}

// The queue takes ownership and overwrites both links, so the task must not be in another queue. A
// task added at the front becomes the head and runs next; the former head keeps its state and
// resumes once the new one is gone.
void AITask::AddSubTask(AITask* task, int32_t atFront)
{
    if (!task)
        return;
    if (atFront) {
        task->prev = nullptr;
        task->next = subTasks.head;
        if (subTasks.head)
            subTasks.head->prev = task;
        else
            subTasks.tail = task;
        subTasks.head = task;
    } else {
        task->next = nullptr;
        task->prev = subTasks.tail;
        if (subTasks.tail)
            subTasks.tail->next = task;
        else
            subTasks.head = task;
        subTasks.tail = task;
    }
    ++subTasks.count;
}

void AITask::RemoveSubTask(AITask* task)
{
    // Searching by address means a task that is not in this queue is neither unlinked nor deleted.
    AITask* t = subTasks.head;
    while (t && t != task)
        t = t->next;
    if (!t)
        return;
    if (t->prev)
        t->prev->next = t->next;
    else
        subTasks.head = t->next;
    if (t->next)
        t->next->prev = t->prev;
    else
        subTasks.tail = t->prev;
    --subTasks.count;
    t->next = t->prev = nullptr;
    delete t;
}

void AITask::ClearSubTasks()
{
    AITask* t = subTasks.head;
    // The queue is emptied before the first delete, so code reached from a sub-task's destructor
    // sees an empty list and not half-deleted links.
    subTasks = {};
    while (t) {
        AITask* next = t->next;
        delete t;
        t = next;
    }
}

void AITask::Start()
{
    // A task that is done or failed is not restarted; its state has to return to not started
    // first.
    if (state == kTaskNotStarted)
        state = kTaskRunning;
}

void AITask::Stop()
{
    if (state == kTaskRunning) {
        state = kTaskNotStarted;
        ClearSubTasks();
    }
}

// One call can get through several sub-tasks. With A and B queued, if A reports done it is deleted
// and B is started and updated in the same call, with the same frame time; if B is still running,
// the result is running. A failure deletes just the failed task and returns at once, leaving its
// siblings queued for the next call.
uint32_t AITask::Update(Brain* brain, const float* frameTime)
{
    for (;;) {
        AITask* head = subTasks.head;
        if (!head)
            return kTaskDone;
        if (head->state == kTaskNotStarted)
            head->Start();
        // The state is read after Start because an override may finish or fail right there; Update
        // is then skipped.
        uint32_t result = head->state;
        if (result == kTaskRunning)
            result = head->Update(brain, frameTime);
        switch (result) {
        case kTaskDone:
            RemoveSubTask(head);
            if (!subTasks.head)
                return kTaskDone;
            continue;
        case kTaskFailed:
            RemoveSubTask(head);
            return kTaskFailed;
        case kTaskRunning:
            return kTaskRunning;
        default:
            continue;
        }
    }
}

// ---- brains -------------------------------------------------------------------

Brain::Brain(AICreature* o) : owner(o) {}

Brain::~Brain()
{
    // The root task is a member, so its sub-tasks are destroyed after this body has run, when
    // behaviour, route and steering are already gone.
    Brain_SetBehaviour(manager, &behaviour, nullptr);
    delete route;
    delete steering;
    RyMemFree(0, spareBlock);
    Brain_LeaveGroup(this);
    if (brainList)
        brainList->Unlink(this);
    // The owner may have been given another brain since, and that link must stay.
    if (owner && owner->brain == this)
        owner->brain = nullptr;
}

void Brain::GetMatrix(float* out) const
{
    std::memcpy(out, matrix, sizeof matrix);
}

void Brain::SetMatrix(const float* in)
{
    std::memcpy(matrix, in, sizeof matrix);
}

void Brain::GetPosition(float* out) const
{
    std::memcpy(out, matrix + 12, 4 * sizeof(float));
}

void Brain::SetPosition(const float* in)
{
    // Three floats are read from the input and the fourth is forced to 1, whereas GetPosition
    // writes four and needs room for them.
    std::memcpy(matrix + 12, in, 3 * sizeof(float));
    matrix[15] = 1.0f;
}

Brain* Brain_Create(AICreature* owner)
{
    Brain* b = new (std::nothrow) Brain(owner);
    // On a failed allocation this stores null, so the owner does not keep an earlier pointer.
    if (owner)
        owner->brain = b;
    return b;
}

void Brain_ResetStatus(Brain* brain)
{
    brain->status = 0;
    brain->statusWeight = 0.5f;
    for (float& t : brain->timers)
        t = 0.0f;
}

namespace {

void DropRouteAndSteering(Brain* b)
{
    delete b->route;
    b->route = nullptr;
    delete b->steering;
    b->steering = nullptr;
}

void ClearRoot(Brain* b)
{
    // The root's Stop is overridden to do nothing, so its queue is cleared directly.
    b->root.ClearSubTasks();
    b->root.state = kTaskNotStarted;
}

const uint32_t kNoBehaviour = 1;

} // namespace

// Returns placement, target, sizes and movement state to defaults, but leaves list membership,
// manager, group, status and timers as they are.
void Brain_Reset(Brain* b)
{
    if (!b)
        return;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    b->SetMatrix(kIdentity);
    const float target[4] = {0, 0, 0, 1};
    std::memcpy(b->moveTarget, target, sizeof target);
    b->arrivalRadius = 0.25f;
    b->bodyRadius = 0.05f;
    b->thirdSize = 0.4f;
    b->allowedEdgeFlags = 0;
    b->zoneMask = 1;
    b->spareByte = 0;
    std::memcpy(b->desired, target, sizeof target);
    // Level 0 takes the default branch in Brain_UpdateSpeedLevel, so the next choice uses the same
    // thresholds as from level 1.
    b->speedLevel = b->previousSpeedLevel = 0;
    Brain_SetBehaviour(b->manager, &b->behaviour, &kNoBehaviour);
    DropRouteAndSteering(b);
    b->currentNode = b->targetNode = nullptr;
    ClearRoot(b);
    // The default 14 is 2 + 4 + 8: obstacle steering, low obstacles and avoiding characters. The
    // active bit is therefore cleared.
    b->flags = kBrainDefaultFlags;
}

void Brain_ResetList(CSListHeader<Brain>* list)
{
    if (list)
        for (Brain* b = list->First(); b; b = CSListHeader<Brain>::Next(b))
            Brain_Reset(b);
}

// Unlike Brain_Reset this also leaves the group and frees the spare block, but keeps the matrix
// and move target. The brain stays linked in its list, which lets Brain_DeactivateList step on
// from it.
void Brain_Deactivate(Brain* b)
{
    if (!b)
        return;
    Brain_ResetStatus(b);
    Brain_SetBehaviour(b->manager, &b->behaviour, &kNoBehaviour);
    DropRouteAndSteering(b);
    RyMemFree(0, b->spareBlock);
    b->spareBlock = nullptr;
    ClearRoot(b);
    b->currentNode = b->targetNode = b->previousTargetNode = nullptr;
    Brain_LeaveGroup(b);
    if (b->flags & kBrainActive)
        Brain_ResetStatus(b);
    b->flags &= ~kBrainActive;
}

void Brain_DeactivateList(CSListHeader<Brain>* list)
{
    if (list)
        for (Brain* b = list->First(); b; b = CSListHeader<Brain>::Next(b))
            Brain_Deactivate(b);
}

void Brain_Register(Brain* brain, AIManager* manager)
{
    // A non-null brainList marks a brain as registered, so moving to another manager takes
    // Brain_Unregister first.
    if (!brain || !manager || brain->brainList)
        return;
    manager->brains.Append(brain);
    brain->brainList = &manager->brains;
    brain->manager = manager;
    brain->flags |= kBrainActive;
}

void Brain_Unregister(Brain* b, AIManager* manager)
{
    if (!b || !manager)
        return;
    // The brain's own manager has priority; the argument stands in when none is stored. Likewise
    // the unlinking below uses the stored list, whichever manager was passed.
    Brain_SetBehaviour(b->manager ? b->manager : manager, &b->behaviour, &kNoBehaviour);
    DropRouteAndSteering(b);
    ClearRoot(b);
    if (b->flags & kBrainActive)
        Brain_ResetStatus(b);
    b->flags &= ~kBrainActive;
    if (b->brainList) {
        for (Brain* o = b->brainList->First(); o; o = CSListHeader<Brain>::Next(o))
            if (o == b) {
                b->brainList->Unlink(b);
                break;
            }
    }
    b->brainList = nullptr;
    b->manager = nullptr;
    Brain_LeaveGroup(b);
}

void Character_UnregisterBrain(AICreature* character, AIManager* manager)
{
    if (character && character->brain)
        Brain_Unregister(character->brain, manager);
}

namespace {

float Sq(float x)
{
    // The floor keeps a negative input from squaring into a real threshold: a radius of 0.01 less
    // the 0.03 margin is -0.02, which would otherwise give 0.0004.
    return x >= 0.0002f ? x * x : 0.0002f * 0.0002f;
}

} // namespace

// Picks level 1 to 4 by comparing squared distances, shifting the thresholds by a 0.03 margin
// according to the previous level so that small movements around a border do not flip it. With
// radius 0.25, level 2 is entered from level 1 beyond 0.28 but held down to 0.22, so at distance
// 0.25 either level stays as it was.
void Brain_UpdateSpeedLevel(Brain* b, const float* distanceSquared, const float* radius)
{
    if (!b)
        return;
    float d2;
    if (distanceSquared) {
        d2 = *distanceSquared;
    } else {
        const float* p = b->Position();
        const float dx = b->moveTarget[0] - p[0], dy = b->moveTarget[1] - p[1], dz = b->moveTarget[2] - p[2];
        d2 = dx * dx + dy * dy + dz * dz;
    }
    const float r = radius ? *radius : b->arrivalRadius;
    const float m = 0.03f;
    float t4, t3, t2;
    bool level2 = true;
    switch (b->previousSpeedLevel) {
    case 2:
        t4 = Sq(r + 0.5f + m), t3 = Sq(r + 0.05f + m), t2 = Sq(r - m);
        break;
    case 3:
        t4 = Sq(r + 0.5f + m), t3 = Sq(r + 0.05f - m), t2 = 0.0f;
        // From level 3 the brain skips level 2 and drops straight to 1 once the distance is no
        // more than radius + 0.02.
        level2 = false;
        break;
    case 4:
        t4 = Sq(r + 0.5f - m), t3 = Sq(r + 0.05f - m), t2 = Sq(r - m);
        break;
    default:
        t4 = Sq(r + 0.5f + m), t3 = Sq(r + 0.05f + m), t2 = Sq(r + m);
        break;
    }
    uint32_t level = 1;
    if (d2 > t4)
        level = 4;
    else if (d2 > t3)
        level = 3;
    else if (level2 && d2 > t2)
        level = 2;
    b->speedLevel = b->previousSpeedLevel = level;
}

// ---- groups -------------------------------------------------------------------

void Brain_LeaveGroup(Brain* b)
{
    if (!b)
        return;
    // Membership is judged by the owner's AI record, not by the brain's group pointer, which is
    // cleared in either case.
    if (b->owner && b->owner->ai && b->owner->ai->group)
        AIGroup_RemoveMember(b->owner);
    b->group = nullptr;
}

void Brain_JoinGroup(Brain* b, AIGroup* group)
{
    if (!b || !group || !b->owner || !b->owner->ai)
        return;
    AIGroup_AddMember(group, b->owner);
    // The brain's pointer is set after checking that the owner's record really names this group,
    // so the two agree.
    if (b->owner->ai->group == group)
        b->group = group;
}

Brain* AIGroup_MemberBrain(const AIGroup* group, int32_t index)
{
    if (!group)
        return nullptr;
    const AIGroupMember* m = group->first;
    // An index of zero or below yields the first member; one past the end runs off the list and
    // gives null.
    for (int32_t i = 0; m && i < index; ++i)
        m = m->next;
    return m && m->creature ? m->creature->brain : nullptr;
}
