/*
 * Checks the store together with its observers, using a recorder that writes each call it receives
 * into a journal of strings. Most expectations compare that journal as a whole, so they fix the
 * order of calls as well as their number. Hooks on the recorder let a test change registrations or
 * destroy observers in the middle of an announcement. The last tests read stderr to check
 * assertion messages and the change trace.
 */
#include "CoreBindings/Core/CBDebugObject.h"
#include "CoreBindings/Core/CBKeyValueObserver.h"
#include "CoreBindings/Core/CBKeyValueStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

CBValue Float(double v)
{
    CBValue value;
    value.SetFloat64(v);
    return value;
}

// Records every announcement in one shared journal.
class Recorder : public CBKeyValueObserver {
public:
    Recorder(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    // The entry is written before the hook runs, so the journal shows this call even when the hook
    // alters registrations.
    void ValueWillChange(CBKeyValueStore* store, const CBString& key) override
    {
        journal_->push_back(name_ + " will " + key.GetCString() + Read(store, key));
        if (onWill)
            onWill();
    }
    void ValueDidChange(CBKeyValueStore* store, const CBString& key) override
    {
        journal_->push_back(name_ + " did " + key.GetCString() + Read(store, key));
        if (onDid)
            onDid();
    }

    std::function<void()> onWill;
    std::function<void()> onDid;

private:
    static std::string Read(CBKeyValueStore* store, const CBString& key)
    {
        CBValue value = store->GetValue(key);
        // The number is truncated, so 1.7 is recorded as 1. A key without a numeric value, such as
        // "label", adds nothing after its name.
        return value.IsNumber() ? " " + std::to_string(value.GetSInt32()) : "";
    }

    // Not owned; it may be null for a recorder that is never told anything.
    std::vector<std::string>* journal_;
    std::string name_;
};

TEST(CBKeyValueStore, EqualValuesAnnounceNothingUnlessForced)
{
    std::vector<std::string> journal;
    CBKeyValueStore store;
    Recorder observer(&journal, "o");
    store.AddObserver("speed", &observer);
    store.AddDependentKey("speed", "label");
    store.AddObserver("label", &observer);

    store.SetValueForKeyPath("speed", Float(1.7));
    // "label" is a dependent key, so it gets only a "did" entry, and it has no value to print.
    EXPECT_EQ(journal, (std::vector<std::string>{"o will speed", "o did speed 1", "o did label"}));
    journal.clear();

    // 1.7 and 1.2 both compare as 1, so the call neither announces nor stores.
    store.SetValueForKeyPath("speed", Float(1.2));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(store.GetValue("speed").GetFloat64(), 1.7);

    // Force skips the comparison. Both entries show 1, because 1.7 before and 1.2 after are
    // truncated alike; only the GetFloat64 check tells them apart.
    store.SetValueForKeyPath("speed", Float(1.2), true);
    EXPECT_EQ(journal, (std::vector<std::string>{"o will speed 1", "o did speed 1", "o did label"}));
    EXPECT_EQ(store.GetValue("speed").GetFloat64(), 1.2);
}

TEST(CBKeyValueStore, BeforeAndAfterObserversSeeOldAndNewValues)
{
    std::vector<std::string> journal;
    CBKeyValueStore store;
    Recorder observer(&journal, "o");
    // SetValue tells nobody, so this sets up an old value without a journal entry.
    store.SetValue("count", Float(3));
    store.AddObserver("count", &observer);
    store.SetValueForKeyPath("count", Float(8));
    EXPECT_EQ(journal, (std::vector<std::string>{"o will count 3", "o did count 8"}));
}

TEST(CBKeyValueStore, AnyKeyObserversHearOnlyKeysWithARecord)
{
    std::vector<std::string> journal;
    CBKeyValueStore store;
    Recorder any(&journal, "any");
    store.AddObserver(kKeyAnyValue, &any);

    // "fresh" has a value after this but no record, so the "*" observer is not reached.
    store.SetValueForKeyPath("fresh", Float(1));
    EXPECT_TRUE(journal.empty());

    {
        Recorder passing(&journal, "passing");
        store.AddObserver("fresh", &passing);
    } // its record stays behind when it goes
    // The record left by the passing observer is enough: its own list is empty, and the "*" list
    // is told of the change from 1 to 2.
    store.SetValueForKeyPath("fresh", Float(2));
    EXPECT_EQ(journal, (std::vector<std::string>{"any will fresh 1", "any did fresh 2"}));
}

TEST(CBKeyValueStore, ObserversAreToldInAddressOrderAndTwiceWhenUnderBoth)
{
    std::vector<std::string> journal;
    auto first = std::make_unique<Recorder>(&journal, "a");
    auto second = std::make_unique<Recorder>(&journal, "b");
    // The allocator decides which object lies lower, so the expected order is worked out at run
    // time.
    Recorder* low = std::less<Recorder*>()(first.get(), second.get()) ? first.get() : second.get();
    Recorder* high = low == first.get() ? second.get() : first.get();
    const std::string lowName = low == first.get() ? "a" : "b";
    const std::string highName = low == first.get() ? "b" : "a";

    CBKeyValueStore store;
    // The higher address is registered first, to show that registration order does not matter.
    store.AddObserver("k", high);
    store.AddObserver("k", low);
    store.AddObserver(kKeyAnyValue, low);
    store.AddObserver("k", low); // already there: no second entry
    store.SetValueForKeyPath("k", Float(1));
    // Merging low and high under "k" with low under "*" gives low, low, high, and that list is
    // walked once for "will" and once for "did".
    EXPECT_EQ(journal, (std::vector<std::string>{lowName + " will k", lowName + " will k", highName + " will k",
                                                 lowName + " did k 1", lowName + " did k 1", highName + " did k 1"}));
}

TEST(CBKeyValueStore, AnnouncementRunsOverACopyOfTheObservers)
{
    std::vector<std::string> journal;
    CBKeyValueStore store;
    auto a = std::make_unique<Recorder>(&journal, "a");
    auto b = std::make_unique<Recorder>(&journal, "b");
    store.AddObserver("k", a.get());
    store.AddObserver("k", b.get());
    // Whichever is told first unregisters both; both still hear the
    // announcement in progress, and the next one reaches nobody.
    auto leave = [&] {
        if (store.IsObserving("k", a.get()))
            store.RemoveObserver("k", a.get());
        if (store.IsObserving("k", b.get()))
            store.RemoveObserver("k", b.get());
    };
    a->onWill = leave;
    b->onWill = leave;
    store.SetValueForKeyPath("k", Float(1));
    // Two "will" entries come from the copied list; by the "did" round the list is empty, so no
    // more follow.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_FALSE(a->AmObserving(&store, "k"));
    EXPECT_FALSE(b->AmObserving(&store, "k"));
    journal.clear();
    store.SetValueForKeyPath("k", Float(2));
    EXPECT_TRUE(journal.empty());
}

TEST(CBKeyValueStore, AnObserverDestroyedDuringAnAnnouncementIsSkipped)
{
    std::vector<std::string> journal;
    CBKeyValueStore store;
    auto a = std::make_unique<Recorder>(&journal, "a");
    auto b = std::make_unique<Recorder>(&journal, "b");
    store.AddObserver("k", a.get());
    store.AddObserver("k", b.get());
    Recorder* firstTold = std::less<Recorder*>()(a.get(), b.get()) ? a.get() : b.get();
    // The hook destroys the observer that is still waiting in the copied list, which IsAlive must
    // then pass over without touching its memory.
    firstTold->onWill = [&] {
        if (firstTold == a.get())
            b.reset();
        else
            a.reset();
    };
    store.SetValueForKeyPath("k", Float(1));
    EXPECT_EQ(journal.size(), 2u); // the survivor's will and did
}

TEST(CBKeyValueStore, EitherSideDetachesWhenDestroyed)
{
    std::vector<std::string> journal;
    Recorder observer(&journal, "o");
    {
        // Here the store goes first, and its destructor must clear both records held by the
        // longer-lived observer.
        CBKeyValueStore store;
        store.AddObserver("k", &observer);
        store.AddObserver(kKeyAnyValue, &observer);
        EXPECT_TRUE(observer.AmObserving(&store, "k"));
    }
    // The observer's own destruction at the end must not reach the store.

    CBKeyValueStore store;
    {
        Recorder passing(&journal, "passing");
        store.AddObserver("k", &passing);
        store.AddObserver("j", &passing);
        EXPECT_TRUE(store.IsObserving("k", &passing));
    }
    // The records for "k" and "j" still exist but their lists are empty, so the destroyed recorder
    // is not called.
    store.SetValueForKeyPath("k", Float(1));
    store.SetValueForKeyPath("j", Float(1));
    EXPECT_TRUE(journal.empty());
}

TEST(CBKeyValueStore, KeyChecksAndHasKey)
{
    CBKeyValueStore store;
    EXPECT_TRUE(store.HasKey(kKeyAnyValue));
    // A stored invalid value reads the same as a missing key.
    store.SetValue("empty", CBValue());
    EXPECT_FALSE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_FALSE(store.GetValue("missing").IsValid());

    // The calls below break preconditions on purpose; the test relies on a failed check writing
    // its text to stderr and letting execution go on.
    testing::internal::CaptureStderr();
    store.SetValue("", Float(1));
    store.GetValueForKeyPath(kKeyAnyValue);
    Recorder stranger(nullptr, "s");
    // RemoveObserver continues past its own failed check into StoppedObserving, whose check gives
    // the fourth expected text.
    store.RemoveObserver("k", &stranger);
    std::string log = testing::internal::GetCapturedStderr();
    for (const char* text : {": theKeyName.IsNotEmpty()\n", ": theKeyName != kKeyAnyValue\n",
                             ": IsObserving(theKeyPath, theObserver)\n", ": AmObserving(theStore, theKeyPath)\n"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

class StoreTraceTest : public testing::Test {
protected:
    // Logging and indentation are shared by all debug objects, so they are reset here even when a
    // test fails halfway.
    void TearDown() override
    {
        CBDebugObject::SetLogging(false);
        CBDebugObject::mIndent = 0;
    }
};

TEST_F(StoreTraceTest, ChangesWriteChangingAndChangedLines)
{
    CBKeyValueStore store;
    std::vector<std::string> journal;
    Recorder observer(&journal, "o");
    store.AddObserver("k", &observer);
    // This runs inside the store's own Indent, so "work" is one level deeper than the "changed"
    // line.
    observer.onDid = [] {
        CBDebugObject::Indent();
        CBDebugObject::Log("work");
        CBDebugObject::Outdent();
    };
    // Switched on after registration, so the captured text holds only what the change writes.
    CBDebugObject::SetLogging(true);
    testing::internal::CaptureStderr();
    store.SetValueForKeyPath("k", Float(1));
    std::string log = testing::internal::GetCapturedStderr();
    const std::string self = store.GetDescription().GetCString();
    // "changed " is padded to the length of "changing", which accounts for the two spaces before
    // the store's description.
    EXPECT_EQ(log, "CB: changing " + self + ".k\nCB: changed  " + self + ".k\nCB:     work\n");
    EXPECT_EQ(CBDebugObject::mIndent, 0u);
}

} // namespace
