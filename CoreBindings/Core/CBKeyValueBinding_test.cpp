#include "CoreBindings/Core/CBKeyValueBinding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CBValue UInt(UInt32 v)
{
    CBValue value;
    value.SetUInt32(v);
    return value;
}

// Doubles numbers; notes its destruction.
class Doubler : public CBValueTransform {
public:
    explicit Doubler(bool* destroyed) : destroyed_(destroyed) {}
    ~Doubler() override { *destroyed_ = true; }
    CBValue TransformValue(const CBValue& value) override { return UInt(value.GetUInt32() * 2); }

private:
    bool* destroyed_;
};

class Halver : public CBValueTransform {
public:
    CBValue TransformValue(const CBValue& value) override { return UInt(value.GetUInt32() / 2); }
};

TEST(CBKeyValueBinding, ABoundPairFollowsBothWays)
{
    CBKeyValueBinding setting;
    CBKeyValueBinding control;
    setting.SetValue("volume", UInt(7));
    ASSERT_EQ(control.Bind("value", &setting, "volume"), noErr);
    EXPECT_EQ(control.GetValue("value").GetUInt32(), 7u);

    setting.SetValueForKeyPath("volume", UInt(9));
    EXPECT_EQ(control.GetValue("value").GetUInt32(), 9u);
    control.SetValueForKeyPath("value", UInt(3));
    EXPECT_EQ(setting.GetValue("volume").GetUInt32(), 3u);

    EXPECT_TRUE(setting.IsObserving("volume", &control));
    EXPECT_TRUE(control.IsObserving("value", &setting));
}

TEST(CBKeyValueBinding, UnbindingEitherSideRemovesBothEntries)
{
    for (int side = 0; side < 2; ++side) {
        CBKeyValueBinding a;
        CBKeyValueBinding b;
        ASSERT_EQ(a.Bind("x", &b, "y"), noErr);
        EXPECT_EQ(side == 0 ? a.Unbind("x", nullptr) : b.Unbind("y", nullptr), noErr);
        EXPECT_FALSE(a.IsObserving("x", &b)) << side;
        EXPECT_FALSE(b.IsObserving("y", &a)) << side;
        EXPECT_FALSE(a.AmObserving(&b, "y")) << side;
        for (const auto& [key, entries] : a.GetBindings())
            EXPECT_TRUE(entries.empty()) << key.GetCString();
        for (const auto& [key, entries] : b.GetBindings())
            EXPECT_TRUE(entries.empty()) << key.GetCString();
        a.SetValueForKeyPath("x", UInt(1));
        b.SetValueForKeyPath("y", UInt(2));
        EXPECT_EQ(a.GetValue("x").GetUInt32(), 1u) << side;
        EXPECT_EQ(b.GetValue("y").GetUInt32(), 2u) << side;
    }
}

TEST(CBKeyValueBinding, UnbindStatuses)
{
    CBKeyValueBinding a;
    CBKeyValueBinding b;
    CBKeyValueBinding c;
    EXPECT_EQ(a.Unbind("nothing", nullptr), -50);
    ASSERT_EQ(a.Bind("x", &b, "y"), noErr);
    // A binding with no entry under the key leaves the key in place.
    EXPECT_EQ(a.Unbind("x", &c), noErr);
    EXPECT_EQ(a.GetBindings().count("x"), 1u);
    EXPECT_EQ(a.GetBindings().at("x").size(), 1u);
    EXPECT_EQ(a.Unbind("x", &b), noErr);
    EXPECT_EQ(a.GetBindings().count("x"), 1u);
    EXPECT_TRUE(a.GetBindings().at("x").empty());
    EXPECT_EQ(a.Bind(kKeyAnyValue, &b, "y"), paramErr);
}

TEST(CBKeyValueBinding, ASharedTransformSurvivesTheFirstUnbinding)
{
    bool destroyed = false;
    auto* transform = new Doubler(&destroyed);
    CBKeyValueBinding source;
    CBKeyValueBinding first;
    CBKeyValueBinding second;
    source.SetValue("n", UInt(4));
    ASSERT_EQ(first.Bind("twice", &source, "n", transform, new Halver), noErr);
    ASSERT_EQ(second.Bind("twice", &source, "n", transform, new Halver), noErr);
    EXPECT_EQ(transform->GetRefCount(), 2u);
    EXPECT_EQ(first.GetValue("twice").GetUInt32(), 8u);
    source.SetValueForKeyPath("n", UInt(5));
    EXPECT_EQ(second.GetValue("twice").GetUInt32(), 10u);

    first.Unbind("twice", nullptr);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(transform->GetRefCount(), 1u);
    second.Unbind("twice", nullptr);
    EXPECT_TRUE(destroyed);
}

TEST(CBValueTransform, ReleaseWithoutOwnersReportsAndKeepsTheObject)
{
    bool destroyed = false;
    Doubler transform(&destroyed);
    testing::internal::CaptureStderr();
    transform.Release();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": mRefCount >= 1\n"), std::string::npos);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(transform.GetRefCount(), 0u);
}

TEST(CBKeyValueBinding, AReverseTransformKeepsThePairStill)
{
    CBKeyValueBinding source;
    CBKeyValueBinding view;
    source.SetValue("n", UInt(4));
    bool destroyed = false;
    ASSERT_EQ(view.Bind("twice", &source, "n", new Doubler(&destroyed), new Halver), noErr);
    view.SetValueForKeyPath("twice", UInt(20));
    EXPECT_EQ(source.GetValue("n").GetUInt32(), 10u);
    EXPECT_EQ(view.GetValue("twice").GetUInt32(), 20u);
}

TEST(CBKeyValueBinding, DestroyingOneSideUnbindsThePair)
{
    CBKeyValueBinding survivor;
    {
        CBKeyValueBinding passing;
        ASSERT_EQ(passing.Bind("x", &survivor, "y"), noErr);
        ASSERT_EQ(passing.Bind("z", &survivor, "w"), noErr);
    }
    for (const auto& [key, entries] : survivor.GetBindings())
        EXPECT_TRUE(entries.empty()) << key.GetCString();
    survivor.SetValueForKeyPath("y", UInt(1)); // reaches nobody (ASan would see a dead observer)
}

TEST(CBKeyValueBinding, DescriptionNamesTheStorePart)
{
    CBKeyValueBinding binding;
    char expected[64];
    std::snprintf(expected, sizeof expected, "[CBKeyValueBinding 0x%.8lX]",
                  (unsigned long)(uintptr_t) static_cast<CBKeyValueStore*>(&binding));
    EXPECT_STREQ(binding.GetDescription().GetCString(), expected);
}

TEST(CBKeyValueBinding, TraceShowsUpdatesIndentedUnderTheChange)
{
    CBKeyValueBinding a;
    CBKeyValueBinding b;
    ASSERT_EQ(a.Bind("x", &b, "y"), noErr);
    CBDebugObject::SetLogging(true);
    testing::internal::CaptureStderr();
    b.SetValueForKeyPath("y", UInt(1));
    std::string log = testing::internal::GetCapturedStderr();
    CBDebugObject::SetLogging(false);
    const std::string aName = a.GetDescription().GetCString();
    EXPECT_NE(log.find("CB:     Updating " + aName + ".x\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CB:         changing " + aName + ".x\n"), std::string::npos) << log;
    EXPECT_EQ(CBDebugObject::mIndent, 0u);
}

} // namespace
