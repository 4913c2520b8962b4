/*
 * Tests the address object through its public calls: replacing components, the size reporting of
 * both lookups, and what Clear and Duplicate carry over. Each test builds its own address through
 * a small holder that keeps one reference for the length of the test. No network or event loop
 * takes part, so results are checked right after each call.
 */
#include "Tevra/Source/DirectPlay/DirectPlay8Address.h"
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Tevra::IDirectPlay8Address;
using Tevra::ImpDirectPlay8Address;

namespace {

const GUID kSP = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// Holds one reference from construction to destruction. The downcast relies on the factory
// creating an ImpDirectPlay8Address.
struct Address {
    ImpDirectPlay8Address* a = static_cast<ImpDirectPlay8Address*>(TvrCreateDirectPlay8Address());
    Address() { a->AddRef(); }
    ~Address() { a->Release(); }
    ImpDirectPlay8Address* operator->() { return a; }
};

// The call's result is ignored on purpose: with no data buffer it reports DPNERR_BUFFERTOOSMALL,
// but the name has been written by then. A bad index leaves the zeroed array, which gives an empty
// string.
std::u16string NameAt(IDirectPlay8Address* a, DWORD index)
{
    WCHAR name[32] = {};
    DWORD length = 32, size = 0, type = 0;
    a->GetComponentByIndex(index, name, &length, nullptr, &size, &type);
    return std::u16string(name);
}

} // namespace

TEST(DirectPlay8Address, AddingANameAgainKeepsOneComponentWithTheLaterValueAtTheEnd)
{
    Address a;
    const UInt32 first = 2302, second = 6073;
    ASSERT_EQ(a->AddComponent(u"port", &first, 4, DPNA_DATATYPE_DWORD), DPN_OK);
    // Sizes are in bytes: eight characters and the terminator, two bytes each, make 18.
    ASSERT_EQ(a->AddComponent(u"hostname", u"10.0.0.1", 18, DPNA_DATATYPE_STRING), DPN_OK);
    ASSERT_EQ(a->AddComponent(u"port", &second, 4, DPNA_DATATYPE_DWORD), DPN_OK);
    // Names compare with letter case.
    ASSERT_EQ(a->AddComponent(u"Port", &first, 4, DPNA_DATATYPE_DWORD), DPN_OK);
    DWORD n = 0;
    ASSERT_EQ(a->GetNumComponents(&n), DPN_OK);
    // Four adds but three names: the second "port" replaced the first and moved behind "hostname".
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(NameAt(a.a, 0), u"hostname");
    EXPECT_EQ(NameAt(a.a, 1), u"port");
    EXPECT_EQ(NameAt(a.a, 2), u"Port");
    UInt32 value = 0;
    DWORD size = 4, type = 0;
    ASSERT_EQ(a->GetComponentByName(u"port", &value, &size, &type), DPN_OK);
    EXPECT_EQ(value, second);
    EXPECT_EQ(type, DWORD(DPNA_DATATYPE_DWORD));
}

TEST(DirectPlay8Address, LookupsReportSizesAndMissingComponents)
{
    Address a;
    const UInt32 port = 2302;
    a->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
    // The absent case expects its size back unchanged, because a failed name lookup returns before
    // any size is written.
    const struct {
        const char* what;
        const char16_t* name;
        DWORD given;
        HRESULT result;
        DWORD size;
    } cases[] = {
        {"two bytes for four", u"port", 2, DPNERR_BUFFERTOOSMALL, 4},
        {"exact", u"port", 4, DPN_OK, 4},
        {"larger", u"port", 16, DPN_OK, 4},
        {"absent", u"hostname", 16, DPNERR_DOESNOTEXIST, 16},
    };
    for (const auto& c : cases) {
        UInt8 buffer[16] = {};
        DWORD size = c.given, type = 0;
        EXPECT_EQ(a->GetComponentByName(c.name, buffer, &size, &type), c.result) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
    }

    DWORD n = 0;
    a->GetNumComponents(&n);
    WCHAR name[8];
    DWORD length = 8, size = 4, type = 0;
    UInt32 value = 0;
    // With one component stored, n is 1, the first index past the end.
    EXPECT_EQ(a->GetComponentByIndex(n, name, &length, &value, &size, &type), DPNERR_DOESNOTEXIST);
    // No name buffer: the needed length (with the terminator).
    length = 0;
    EXPECT_EQ(a->GetComponentByIndex(0, nullptr, &length, &value, &size, &type), DPNERR_BUFFERTOOSMALL);
    EXPECT_EQ(length, 5u);
    // A short name buffer is filled and terminated within its length.
    length = 3;
    // Filled with x so that the terminator must come from the call: length 3 leaves room for two
    // characters, "po", and a zero.
    WCHAR small[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(a->GetComponentByIndex(0, small, &length, &value, &size, &type), DPN_OK);
    EXPECT_EQ(std::u16string(small), u"po");
    EXPECT_EQ(value, port);
}

TEST(DirectPlay8Address, ClearAndDuplicateLeaveTheServiceProviderNull)
{
    Address a;
    a->SetSP(&kSP);
    const UInt32 port = 47624;
    a->AddComponent(u"hostname", u"a", 4, DPNA_DATATYPE_STRING);
    a->AddComponent(u"port", &port, 4, DPNA_DATATYPE_DWORD);
    GUID sp = {};
    a->GetSP(&sp);
    EXPECT_EQ(sp, kSP);

    // Duplicate hands over one reference, which the Release further down gives back.
    IDirectPlay8Address* copy = nullptr;
    ASSERT_EQ(a->Duplicate(&copy), DPN_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRefCount(), 1);
    DWORD n = 0;
    copy->GetNumComponents(&n);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(NameAt(copy, 0), u"hostname");
    UInt32 value = 0;
    DWORD size = 4, type = 0;
    EXPECT_EQ(copy->GetComponentByName(u"port", &value, &size, &type), DPN_OK);
    EXPECT_EQ(value, port);
    // sp still holds kSP from the earlier read, so a null result proves that the call wrote it.
    copy->GetSP(&sp);
    EXPECT_EQ(sp, GUID{});
    // The copy's data is its own.
    a->Clear();
    EXPECT_EQ(copy->GetComponentByName(u"port", &value, &size, &type), DPN_OK);
    copy->Release();

    a->GetNumComponents(&n);
    EXPECT_EQ(n, 0u);
    a->GetSP(&sp);
    EXPECT_EQ(sp, GUID{});
    // Starts non-null so that the check below shows QueryInterface clearing it.
    void* out = &n;
    EXPECT_EQ(a->QueryInterface(kSP, &out), DP_E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(a->GetURLA(nullptr, nullptr), DP_E_NOTIMPL);
}
