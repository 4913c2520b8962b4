/*
 * Checks the reference count, the base QueryInterface, GUID ordering and the creator registry.
 * Counted bumps gDestroyed in its destructor, which makes deletion observable. Registry entries
 * outlive the test that adds them, so a new test needs ids of its own.
 */
#include "Pellum/IUnknown.h"

#include <gtest/gtest.h>

namespace {

int gDestroyed = 0;

class Counted : public Pellum::IUnknown {
public:
    ~Counted() override { ++gDestroyed; }
};

TEST(IUnknown, CountStartsAtZeroAndLastReleaseDestroys)
{
    gDestroyed = 0;
    auto* object = new Counted;
    EXPECT_EQ(object->GetRefCount(), 0);
    EXPECT_EQ(object->AddRef(), 1u);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(gDestroyed, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(gDestroyed, 1);
}

TEST(IUnknown, BaseServesNoInterface)
{
    Counted object;
    const GUID ids[] = {{0, 0, 0, {}}, {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}}};
    for (const GUID& id : ids) {
        // Starts non-null, so the check below proves that QueryInterface wrote the null.
        void* out = &object;
        EXPECT_EQ(object.QueryInterface(id, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(E_NOINTERFACE, HRESULT(0x80000004));
}

TEST(IUnknown, GuidOrderIsFieldByFieldUnsigned)
{
    const GUID a{0x00000001, 0, 0, {}};
    const GUID b{0x80000000, 0, 0, {}};   // above a despite the sign bit
    const GUID c{0x80000000, 0xFFFF, 0, {}};
    // Differs from c only in the last byte of Data4, where 0x80 ranks above 0 because memcmp
    // compares unsigned bytes.
    const GUID d{0x80000000, 0xFFFF, 0, {0, 0, 0, 0, 0, 0, 0, 0x80}};
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c < d);
    EXPECT_FALSE(d < c);
    EXPECT_TRUE(d == d);
}

int gFirstCalls = 0;
int gSecondCalls = 0;
// Has static storage, so its count must not be released to 0: that would delete an object not made
// with new.
Counted gMade;

void* FirstCreator(const GUID*)
{
    ++gFirstCalls;
    return &gMade;
}

void* SecondCreator(const GUID*)
{
    ++gSecondCalls;
    return nullptr;
}

void* NullCreator(const GUID*)
{
    return nullptr;
}

TEST(CoCreateInstance, LooksUpTheInterfaceIdAndKeepsTheFirstCreator)
{
    const GUID iid{0xA1A1A1A1, 2, 3, {9, 9, 9, 9, 9, 9, 9, 9}};
    const GUID unrelatedClass{0xDEADBEEF, 0, 0, {}};
    RegisterClassCreator(FirstCreator, iid);
    // emplace leaves an existing key alone, so gSecondCalls stays 0 below.
    RegisterClassCreator(SecondCreator, iid);

    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(unrelatedClass, nullptr, 23, iid, &out), S_OK);
    EXPECT_EQ(out, &gMade);
    EXPECT_EQ(gFirstCalls, 1);
    EXPECT_EQ(gSecondCalls, 0);

    const GUID unknown{0xA1A1A1A2, 2, 3, {}};
    out = &gMade;
    // The registered iid is passed as the class id and the lookup still fails, which shows that
    // only the interface id is searched.
    EXPECT_EQ(CoCreateInstance(iid, nullptr, 0, unknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    const GUID nullIid{0xB2B2B2B2, 0, 0, {}};
    // A registered creator that returns null must give the caller the same result as an unknown
    // id.
    RegisterClassCreator(NullCreator, nullIid);
    out = &gMade;
    EXPECT_EQ(CoCreateInstance(nullIid, nullptr, 0, nullIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
}

} // namespace
