/*
 * Checks replacement, case-blind lookup, base classes and reset of the view class registry.
 */
#include "platform/foundation/services/ViewClasses.h"

#include <gtest/gtest.h>

namespace {

// Not called by the test; this and SecondFactory serve as two different addresses to compare.
OSStatus FirstFactory(ViewObjectRef, void** out)
{
    *out = reinterpret_cast<void*>(1);
    return 0;
}

OSStatus SecondFactory(ViewObjectRef, void** out)
{
    *out = reinterpret_cast<void*>(2);
    return 0;
}

TEST(ViewClasses, RegistryKeepsTheLastFactoryAndMatchesWithoutCase)
{
    // The registry lasts for the whole process, so it is emptied before and after.
    ResetViewClasses();
    const CString bevel("com.apple.HIBevelButton");
    const CString mine("com.example.GameButton");
    EXPECT_EQ(RegisterViewClass(nullptr, bevel.GetCFString(), FirstFactory), 0);
    EXPECT_EQ(RegisterViewClass(bevel.GetCFString(), mine.GetCFString(), FirstFactory), 0);
    // The same identifier again: this factory must win over the one registered just above.
    EXPECT_EQ(RegisterViewClass(bevel.GetCFString(), mine.GetCFString(), SecondFactory), 0);

    EXPECT_EQ(FindViewClassFactory(CString("COM.APPLE.hibevelbutton")), &FirstFactory);
    EXPECT_EQ(FindViewClassFactory(mine), &SecondFactory);
    EXPECT_EQ(FindViewClassFactory(CString("com.example.Other")), nullptr);
    EXPECT_EQ(GetViewClassBase(mine).GetStdString(kCFStringEncodingUTF8), "com.apple.HIBevelButton");
    EXPECT_TRUE(GetViewClassBase(bevel).IsEmpty());
    ResetViewClasses();
    EXPECT_EQ(FindViewClassFactory(mine), nullptr);
}

} // namespace
