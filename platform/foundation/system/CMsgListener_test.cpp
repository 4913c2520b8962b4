#include "platform/foundation/system/CMsgBroadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class Ear : public CMsgListener {
public:
    Ear(std::vector<std::string>* heard, std::string name) : heard_(heard), name_(std::move(name)) {}
    void ListenToMessage(UInt32 message, void*) override
    {
        heard_->push_back(name_ + (message == kMsgBroadcasterDied ? ":ebde" : ":msg"));
        if (onHear)
            onHear();
    }
    std::function<void()> onHear;

private:
    std::vector<std::string>* heard_;
    std::string name_;
};

TEST(CMsgListener, AttachesAndDetachesFromItsOwnSide)
{
    std::vector<std::string> heard;
    Ear first(&heard, "a");
    Ear second(&heard, "b");
    {
        CMsgBroadcaster broadcaster;
        first.AddBroadcaster(&broadcaster);
        second.AddBroadcaster(&broadcaster);
        // The first removes the next one while hearing: the next is not told.
        first.onHear = [&] { second.RemoveBroadcaster(&broadcaster); };
        broadcaster.BroadcastMessage(1, nullptr);
        EXPECT_EQ(heard, (std::vector<std::string>{"a:msg"}));
        first.onHear = nullptr;
        heard.clear();
        second.RemoveBroadcaster(&broadcaster); // not attached: nothing happens
        first.AddBroadcaster(nullptr);
        first.RemoveBroadcaster(nullptr);
    }
    // Only the listener still attached hears the goodbye, once.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:ebde"}));
}

} // namespace
