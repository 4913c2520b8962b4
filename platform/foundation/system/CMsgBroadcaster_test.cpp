/*
 * Checks message delivery by having listeners write what they hear into a string log and comparing
 * the whole log, order included, with the expected one. Recorder adds an entry and then runs an
 * optional action, through which a test attaches, detaches, broadcasts again or deletes the
 * broadcaster in the middle of a delivery. The log is declared before its listeners in each test,
 * since they keep a reference to it.
 */
#include "platform/foundation/system/CMsgBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A listener that records what it hears into a shared log and runs an
// optional action on each message.
class Recorder : public CMsgListener {
public:
    Recorder(std::string name, std::vector<std::string>& log) : fName(std::move(name)), fLog(log) {}

    void ListenToMessage(UInt32 message, void* parameter) override
    {
        fLog.push_back(fName + ":" + (message == kMsgBroadcasterDied ? "ebde" : std::to_string(message)));
        lastParameter = parameter;
        // Runs after the entry is written, so whatever the action sets off is logged behind it.
        if (action)
            action(message);
    }

    std::function<void(UInt32)> action;
    void* lastParameter = nullptr;

private:
    std::string fName;
    std::vector<std::string>& fLog;
};

using Log = std::vector<std::string>;

// Deletes itself on the first message it hears.
class SelfDestructing : public CMsgListener {
public:
    explicit SelfDestructing(Log& log) : fLog(log) {}
    void ListenToMessage(UInt32 message, void*) override
    {
        fLog.push_back("S:" + std::to_string(message));
        // Must come last, and the object must come from new. The base destructor detaches it,
        // which changes the broadcaster's count; the running broadcast then only compares the old
        // pointer and does not follow it.
        delete this;
    }

private:
    Log& fLog;
};

TEST(CMsgBroadcaster, DeliversInAttachmentOrderAndHandlesChangesDuringDelivery)
{
    Log log;
    CMsgBroadcaster b;
    Recorder a("A", log), bb("B", log), c("C", log), d("D", log);
    b.AddListener(&a);
    b.AddListener(&bb);
    b.AddListener(&c);
    int param = 0;
    b.BroadcastMessage(1, &param);
    EXPECT_EQ(log, (Log{"A:1", "B:1", "C:1"}));
    EXPECT_EQ(c.lastParameter, &param);

    // B detaches C before its turn and attaches D, who hears the same message.
    log.clear();
    bb.action = [&](UInt32 m) {
        if (m == 2) {
            // When B returns, the list is A, B, D. Taking out A and B, already heard, leaves D, so
            // C gets nothing.
            b.RemoveListener(&c);
            b.AddListener(&d);
        }
    };
    b.BroadcastMessage(2, nullptr);
    EXPECT_EQ(log, (Log{"A:2", "B:2", "D:2"}));
    bb.action = nullptr;
}

TEST(CMsgBroadcaster, DoubleAttachmentHearsTwiceAndOneRemoveDetachesAll)
{
    Log log;
    CMsgBroadcaster b;
    Recorder a("A", log);
    b.AddListener(&a);
    b.AddListener(&a);
    b.BroadcastMessage(7, nullptr);
    EXPECT_EQ(log, (Log{"A:7", "A:7"}));
    b.RemoveListener(&a);
    log.clear();
    b.BroadcastMessage(8, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(b.HasListeners());
}

TEST(CMsgBroadcaster, ListenerAttachedTwiceHearsTwiceEvenWhenListChangesMidway)
{
    Log log;
    CMsgBroadcaster b;
    Recorder a("A", log), x("X", log), y("Y", log);
    b.AddListener(&a);
    b.AddListener(&x);
    b.AddListener(&a);
    // After X acts the list is A, X, A, Y. The heard A and X use up one entry each, which leaves
    // the second A and then Y.
    x.action = [&](UInt32) { b.AddListener(&y); };
    b.BroadcastMessage(3, nullptr);
    EXPECT_EQ(log, (Log{"A:3", "X:3", "A:3", "Y:3"}));
    x.action = nullptr;
}

TEST(CMsgBroadcaster, ListenerWithListeningOffIsSkippedButStaysAttached)
{
    Log log;
    CMsgBroadcaster b;
    Recorder a("A", log);
    b.AddListener(&a);
    a.SetListening(false);
    b.BroadcastMessage(1, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(b.HasListeners());
    a.SetListening(true);
    // No new attachment is needed: skipping a listener leaves its list entry alone.
    b.BroadcastMessage(2, nullptr);
    EXPECT_EQ(log, (Log{"A:2"}));
}

TEST(CMsgBroadcaster, BroadcastingOffSendsNothing)
{
    Log log;
    auto* b = new CMsgBroadcaster;
    Recorder a("A", log);
    b->AddListener(&a);
    b->SetBroadcasting(false);
    b->BroadcastMessage(1, nullptr);
    // The goodbye returns at once, but the destructor still takes the broadcaster out of a's own
    // list, so a does not call it later.
    delete b; // no goodbye either
    EXPECT_TRUE(log.empty());
}

TEST(CMsgBroadcaster, DestroyedBroadcasterSaysGoodbyeAndListenersForgetIt)
{
    Log log;
    Recorder a("A", log);
    auto* b = new CMsgBroadcaster;
    b->AddListener(&a);
    void* address = b;
    delete b;
    EXPECT_EQ(log, (Log{"A:ebde"}));
    EXPECT_EQ(a.lastParameter, address);
    // a's own destructor must not reach the deleted broadcaster (ASan would tell).
}

TEST(CMsgBroadcaster, DestroyingDuringBroadcastEndsItAndEveryEnclosingOne)
{
    Log log;
    auto* b = new CMsgBroadcaster;
    Recorder a("A", log), killer("K", log), late("L", log);
    b->AddListener(&a);
    b->AddListener(&killer);
    b->AddListener(&late);
    // A re-broadcasts (nesting); K destroys the broadcaster in the inner one.
    a.action = [&](UInt32 m) {
        if (m == 1)
            b->BroadcastMessage(2, nullptr);
    };
    killer.action = [&](UInt32 m) {
        // The test for 2 also keeps the goodbye, which K hears during the delete, from deleting b
        // a second time. The destructor then marks the inner broadcast as ended and that one marks
        // the outer, so L hears neither 2 nor 1.
        if (m == 2) {
            delete b;
            b = nullptr;
        }
    };
    b->BroadcastMessage(1, nullptr);
    // The goodbye reaches everyone still attached; nobody hears anything after it.
    EXPECT_EQ(log, (Log{"A:1", "A:2", "K:2", "A:ebde", "K:ebde", "L:ebde"}));
    EXPECT_EQ(b, nullptr);
}

TEST(CMsgBroadcaster, DestroyedListenerIsRemovedFromEveryBroadcaster)
{
    Log log;
    CMsgBroadcaster b1, b2;
    Recorder keep("K", log);
    {
        Recorder gone("G", log);
        b1.AddListener(&gone);
        b2.AddListener(&gone);
        // The second attachment gives the listener two entries for b2, so its destructor calls
        // RemoveListener there twice; the second call finds nothing to remove.
        b2.AddListener(&gone);
        b1.AddListener(&keep);
    }
    b1.BroadcastMessage(1, nullptr);
    b2.BroadcastMessage(2, nullptr);
    EXPECT_EQ(log, (Log{"K:1"}));
    EXPECT_FALSE(b2.HasListeners());
}

TEST(CMsgBroadcaster, ListenerMayRemoveItselfOrDieWhileHearing)
{
    Log log;
    CMsgBroadcaster b;
    Recorder a("A", log), c("C", log);
    b.AddListener(&a);
    b.AddListener(new SelfDestructing(log));
    b.AddListener(&c);
    // Once S is gone the list is A, C; taking out A, already heard, leaves C.
    b.BroadcastMessage(1, nullptr);
    EXPECT_EQ(log, (Log{"A:1", "S:1", "C:1"}));
    log.clear();
    c.action = [&](UInt32) { b.RemoveListener(&c); };
    b.BroadcastMessage(2, nullptr);
    b.BroadcastMessage(3, nullptr);
    EXPECT_EQ(log, (Log{"A:2", "C:2", "A:3"}));
}

} // namespace
