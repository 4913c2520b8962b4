/*
 * Checks how events reach listeners, how listeners leave their lists, and which notices the
 * framework sends when objects are destroyed. The dispatch tests build a local list, push
 * recording listeners onto it and compare what each one received. Tests about locking first
 * install a real critical section as the framework-listener lock, and those that need a framework
 * use the FrameworkTest fixture. Handlers run test code through a callback, which is how nested
 * dispatches, appends and removals happen in the middle of a walk.
 */
#include "gameapi/framework/FrameworkEvent.h"

#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rylistenercs.h"
#include "ry2api/rycore/rythread_gen.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Records the type of each event it gets and returns a fixed answer. The type is stored before
// onEvent runs, so when the callback dispatches again, the received list still shows the events in
// the order they arrived.
class Listener : public IFrameworkEventListener {
public:
    Listener(uint32_t mask, uint32_t channel, int32_t answer = 1)
        : IFrameworkEventListener(mask, channel), answer(answer)
    {
    }
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        received.push_back(type);
        seenType = event->type;
        if (onEvent)
            onEvent();
        return answer;
    }
    int32_t answer;
    uint32_t seenType = 0;
    std::vector<uint32_t> received;
    std::function<void()> onEvent;
};

struct MaskCase {
    uint32_t mask;
    uint32_t type;
    bool delivered;
};

TEST(FrameworkListenerListDispatch, DeliversWhenTheMaskSharesABit)
{
    // A case delivers when mask & type is not zero. For example, 0x4100 & 0x4006 is 0x4000 and
    // 0x4100 & 0x101 is 0x100, but 0x4100 & 0x8001 is 0.
    const MaskCase cases[] = {
        {0x4100, 0x4006, true}, {0x4100, 0x101, true},        {0x4100, 0x8001, false},
        {0x1045000, 0x400B, true}, {0x1045000, 0x100000E, true}, {0x1045000, 0x20002, false},
        {0xFFFFFFFF, 0x8023, true}, {0, 0x8023, false},
    };
    for (const MaskCase& c : cases) {
        CMListBase list;
        Listener listener(c.mask, 0);
        CMListBase::PushBack(&list, &listener);
        ThingEventData event;
        // The result is 1 in both kinds of case: a matching listener answers 1, and a walk without
        // a match keeps its starting value of 1.
        EXPECT_EQ(FrameworkListenerList_Dispatch(&list, c.type, &event), 1);
        EXPECT_EQ(listener.received.size(), c.delivered ? 1u : 0u) << std::hex << c.mask << " " << c.type;
        if (c.delivered) {
            EXPECT_EQ(listener.seenType, c.type); // the dispatcher writes the type
        }
        // The listener's destructor searches only the framework's list and its containers' lists,
        // so it does not take itself off this local one.
        CMListBase::Clear(&list);
    }
}

TEST(FrameworkListenerListDispatch, ChannelMaskSelectsListenersByChannelModulo32)
{
    CMListBase list;
    Listener channel0(0xFFFFFFFF, 0), channel1(0xFFFFFFFF, 1), channel33(0xFFFFFFFF, 33);
    for (Listener* l : {&channel0, &channel1, &channel33})
        CMListBase::PushBack(&list, l);
    ThingEventData event;
    // Only bit 1 is set. Channel 0 tests bit 0 and is left out, while channels 1 and 33 both test
    // bit 1, since 33 & 31 is 1.
    event.channelMask = 1u << 1;
    FrameworkListenerList_Dispatch(&list, 0x4006, &event);
    EXPECT_TRUE(channel0.received.empty());
    EXPECT_EQ(channel1.received.size(), 1u);
    EXPECT_EQ(channel33.received.size(), 1u);
    CMListBase::Clear(&list);
}

TEST(FrameworkListenerListDispatch, ResultIsTheAndOfAnswersAndEveryListenerIsCalled)
{
    CMListBase list;
    EXPECT_EQ(FrameworkListenerList_Dispatch(&list, 0x4006, &gFrameworkEventData), 1); // empty list

    // The 0 answer sits between two listeners that answer 1, which shows both that the walk goes
    // on after it and that a later 1 does not restore the result.
    Listener yes(0xFFFFFFFF, 0, 1), no(0xFFFFFFFF, 0, 0), after(0xFFFFFFFF, 0, 1), other(0x8000, 0, 0);
    for (Listener* l : {&yes, &no, &after, &other})
        CMListBase::PushBack(&list, l);
    EXPECT_EQ(FrameworkListenerList_Dispatch(&list, 0x4006, &gFrameworkEventData), 0);
    EXPECT_EQ(yes.received.size(), 1u);
    EXPECT_EQ(no.received.size(), 1u);
    EXPECT_EQ(after.received.size(), 1u);
    EXPECT_TRUE(other.received.empty()); // a non-matching listener's 0 does not count
    CMListBase::Clear(&list);
}

// Holds an engine critical section as the framework-listener lock.
class ListenerLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        section = RyCriticalSectionCreate();
        // The exchange installs the new section and returns the previous index, which TearDown
        // puts back.
        saved = FrameworkListenerCSIndex.exchange(section);
    }
    void TearDown() override
    {
        // The old index is restored before the section is destroyed, so the global index never
        // names a destroyed section.
        FrameworkListenerCSIndex.store(saved);
        RyCriticalSectionDestroy(section);
    }
    int section = 0;
    int32_t saved = 0;
};

TEST_F(ListenerLock, AHandlerMayDispatchAndRegisterUnderTheReentrantLock)
{
    CMListBase list;
    Listener inner(0x8000, 0);
    Listener late(0xFFFFFFFF, 0);
    Listener outer(0x4000, 0);
    // The nested type 0x8001 does not match this listener's 0x4000 mask, so its handler is not
    // called again from inside itself. The append comes after the nested dispatch, which is why
    // the late listener sees 0x4006 but not 0x8001.
    outer.onEvent = [&] {
        EXPECT_EQ(FrameworkListenerList_Dispatch(&list, 0x8001, &gFrameworkEventData), 1);
        EXPECT_TRUE(CMListBase::PushBack(&list, &late));
    };
    CMListBase::PushBack(&list, &outer);
    CMListBase::PushBack(&list, &inner);
    FrameworkListenerList_Dispatch(&list, 0x4006, &gFrameworkEventData);
    EXPECT_EQ(inner.received, std::vector<uint32_t>{0x8001});
    // Appended during the walk, so the walk reaches it.
    EXPECT_EQ(late.received, std::vector<uint32_t>{0x4006});
    EXPECT_EQ(list.count, 3u);
    CMListBase::Clear(&list);
}

TEST_F(ListenerLock, AnotherThreadAppendingWaitsForTheDispatch)
{
    CMListBase list;
    Listener other(0xFFFFFFFF, 0);
    Listener slow(0xFFFFFFFF, 0);
    std::atomic<bool> appended{false};
    // Starts as true so that the final check fails if the handler never runs.
    bool appendedDuringHandler = true;
    std::thread appender;
    std::atomic<pid_t> appenderId{0};
    slow.onEvent = [&] {
        appender = std::thread([&] {
            // The thread publishes its id before it tries to append, so the handler can watch for
            // it to block.
            appenderId = gettid();
            CMListBase::PushBack(&list, &other);
            appended = true;
        });
        // The other thread waits at the lock.
        EXPECT_TRUE(ry::test::WaitUntilBlocked(appenderId));
        // Read while the dispatch still holds the lock, so a finished append here would mean that
        // the lock did not keep the other thread out.
        appendedDuringHandler = appended.load();
    };
    CMListBase::PushBack(&list, &slow);
    FrameworkListenerList_Dispatch(&list, 0x4006, &gFrameworkEventData);
    // The join has to wait until the dispatch has returned. Inside the handler it would deadlock,
    // because the appending thread needs the lock that the dispatch holds.
    appender.join();
    EXPECT_FALSE(appendedDuringHandler);
    EXPECT_TRUE(appended);
    EXPECT_EQ(list.count, 2u);
    // The append lands after the walk has ended, so this event does not reach the new listener.
    EXPECT_TRUE(other.received.empty());
    CMListBase::Clear(&list);
}

TEST(FrameworkListenerListDispatch, AListenerRemovedDuringTheWalkIsSkippedAndItsNodeFreedAfter)
{
    CMListBase list;
    Listener first(0xFFFFFFFF, 0), second(0xFFFFFFFF, 0), third(0xFFFFFFFF, 0);
    // Both removals only clear their nodes, because the list is being walked. The nested dispatch
    // then skips the two cleared nodes and reaches the third listener with 0x8001. Back in the
    // outer walk, the second node is skipped, the third listener gets 0x4006, and the sweep takes
    // the count from 3 to 1.
    first.onEvent = [&] {
        EXPECT_TRUE(FrameworkListenerList_Remove(&list, &second));
        EXPECT_TRUE(FrameworkListenerList_Remove(&list, &first)); // the one being called
        // Nested dispatch: the cleared nodes stay until the outer walk ends.
        FrameworkListenerList_Dispatch(&list, 0x8001, &gFrameworkEventData);
        EXPECT_EQ(list.count, 3u);
    };
    for (Listener* l : {&first, &second, &third})
        CMListBase::PushBack(&list, l);
    FrameworkListenerList_Dispatch(&list, 0x4006, &gFrameworkEventData);
    EXPECT_EQ(first.received, std::vector<uint32_t>{0x4006});
    EXPECT_TRUE(second.received.empty());
    EXPECT_EQ(third.received, (std::vector<uint32_t>{0x8001, 0x4006}));
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.first->item, &third);
    CMListBase::Clear(&list);
}

// Records the arguments of each destroy call instead of destroying anything, so a test can pass
// the address of a plain local variable as the object.
class Helper : public EdClassInterface {
public:
    void DestroyObject(void* object, uint32_t flags, uint32_t parameter, EdCreationContext* context) override
    {
        lastContext = context;
        destroyed.push_back(object);
        lastFlags = flags;
        lastParameter = parameter;
        // The flag is sampled here because it is set only around the call; the test expects 1 at
        // this point and 0 afterwards.
        destroyingDuringCall = gLevelEditor.destroying;
    }
    std::vector<void*> destroyed;
    uint32_t lastFlags = 0;
    uint32_t lastParameter = 0;
    EdCreationContext* lastContext = nullptr;
    uint8_t destroyingDuringCall = 0;
};

using FrameworkObjects = FrameworkTest;

TEST_F(FrameworkObjects, DestroyObjectSendsTheNoticeUnlessFlagsHaveBit1)
{
    Listener watcher(0x8000, 0);
    CMListBase::PushBack(&framework->listeners, &watcher);
    Helper helper;
    int object = 0;
    FrameworkContextRecord context{1, 5, 0};

    framework->DestroyObject(&helper, &object, &context, 3, 0, 9);
    EXPECT_EQ(watcher.received, std::vector<uint32_t>{kEventObjectDestroying});
    EXPECT_EQ(helper.destroyed, std::vector<void*>{&object});
    EXPECT_EQ(helper.lastParameter, 9u);
    EXPECT_EQ(helper.lastContext, &context);
    EXPECT_EQ(helper.destroyingDuringCall, 1);
    EXPECT_EQ(gLevelEditor.destroying, 0);

    // Flag value 2 is bit 1: it silences the notice, but the object is still destroyed and the
    // flags reach the helper unchanged.
    framework->DestroyObject(&helper, &object, &context, 3, 2, 9);
    EXPECT_EQ(watcher.received.size(), 1u); // no second notice
    EXPECT_EQ(helper.destroyed.size(), 2u);
    EXPECT_EQ(helper.lastFlags, 2u);

    // A null object causes neither a notice nor a call to the helper, so both counts stay as they
    // were.
    framework->DestroyObject(&helper, nullptr, &context, 3, 0, 9);
    EXPECT_EQ(watcher.received.size(), 1u);
    EXPECT_EQ(helper.destroyed.size(), 2u);
}

class DestroyWatcher : public IFrameworkEventListener {
public:
    DestroyWatcher() : IFrameworkEventListener(0x8000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)type;
        // The whole record is copied so it can be read after the dispatch. The cast holds only for
        // destroy notices, although the 0x8000 mask lets other object events through too, so a
        // test using this class must send no others.
        last = *static_cast<FrameworkEventDestroyData*>(event);
        return 1;
    }
    FrameworkEventDestroyData last;
};

TEST_F(FrameworkObjects, CreateAndDestroyNoticesCarryTheCallersWords)
{
    DestroyWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);
    int object = 0;
    FrameworkContextRecord context{1, 7, 0};
    // The numbers all differ, so a swap of two arguments on their way into the record would show
    // up.
    EXPECT_EQ(framework->SendDestroyEvent(&object, 12, 34, 5, 6, &context), 1);
    EXPECT_EQ(watcher.last.type, kEventObjectDestroying);
    EXPECT_EQ(watcher.last.classNumber, 12);
    EXPECT_EQ(watcher.last.object, &object);
    EXPECT_EQ(watcher.last.caller, 34);
    EXPECT_EQ(watcher.last.destroyFlags, 5u);
    EXPECT_EQ(watcher.last.destroyParam, 6);
    EXPECT_EQ(watcher.last.context, &context);
}

TEST_F(FrameworkObjects, TheListenerDestructorUnregistersOnceFromEachList)
{
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    framework->levelContainers.active.Append(container);
    // The framework's list may already hold listeners, so the checks compare with this count
    // instead of with zero.
    const uint32_t before = framework->listeners.count;
    {
        Listener listener(0xFFFFFFFF, 0);
        CMListBase::PushBack(&framework->listeners, &listener);
        CMListBase::PushBack(&framework->listeners, &listener);
        CMListBase::PushBack(&container->listeners, &listener);
        EXPECT_EQ(framework->listeners.count, before + 2);
    }
    // The second registration on the framework's list stays.
    EXPECT_EQ(framework->listeners.count, before + 1);
    EXPECT_EQ(container->listeners.count, 0u);
    // The node left over points to a listener that is already gone, so it has to leave the list
    // before another dispatch walks it.
    CMListBase::RemoveItem(&framework->listeners, framework->listeners.last->item);
    // The container is unlinked before it is deleted, so the framework's list does not keep a
    // pointer to freed memory.
    framework->levelContainers.active.Unlink(container);
    delete container;
}

TEST(IFrameworkEventListener, ADestructorWithoutAFrameworkOnlyGoes)
{
    GameFramework* saved = gGameFramework;
    // With no framework set, the destructor returns before it touches a list. The saved pointer is
    // put back afterwards for the tests that follow.
    gGameFramework = nullptr;
    Listener* listener = new Listener(1, 0);
    delete listener; // nothing to unregister from
    gGameFramework = saved;
}

TEST_F(FrameworkObjects, StartPressedRequestReturnsTheAnswerAListenerWrote)
{
    class Answerer : public IFrameworkEventListener {
    public:
        Answerer() : IFrameworkEventListener(0x40000, 0) {}
        int32_t HandleEvent(uint32_t, FrameworkEventData* event) override
        {
            auto* request = static_cast<FrameworkEventDataStartPressedRequest*>(event);
            value = request->value;
            request->answer = 42;
            return 1;
        }
        int32_t value = 0;
    } answerer;
    // No listener has answered yet, so the record's initial 0 comes back. The later 42 travels
    // through the record, not through the handler's return value of 1.
    EXPECT_EQ(PressStartScreen_SendStartPressedRequest(3), 0);
    CMListBase::PushBack(&framework->listeners, &answerer);
    EXPECT_EQ(PressStartScreen_SendStartPressedRequest(3), 42);
    EXPECT_EQ(answerer.value, 3);
}

} // namespace
