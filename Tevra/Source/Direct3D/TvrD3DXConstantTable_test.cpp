// Constant tables from the three kinds of shader function: constant-table
// comments in byte code, compiler parameter lines and register listings.

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace shadertest;
using Tevra::D3DXCONSTANT_DESC;
using Tevra::D3DXCONSTANTTABLE_DESC;
using Tevra::D3DXHANDLE;
using Tevra::ID3DXConstantTable;

// A constant-table block in the published layout: a 28-byte header, 20-byte
// constant records, 16-byte type records, offsets from the block's start.
struct Block {
    // Offsets stored in the block are positions in this vector, so data must only be appended.
    // Fields whose value is known later go in as zero and are patched with Set32.
    std::vector<uint8_t> bytes;

    // Appends four bytes, low byte first, and returns the position of the first. 28 becomes 1C 00
    // 00 00 whatever the host's byte order.
    size_t Put32(uint32_t v)
    {
        const size_t at = bytes.size();
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return at;
    }
    size_t Put16(uint16_t v)
    {
        const size_t at = bytes.size();
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return at;
    }
    // Stores the text with its terminator, then pads the block to a multiple of four: "Tint" takes
    // 5 bytes and grows to 8. Code() reads the block in whole words and would run past the end
    // without the padding.
    size_t PutText(const char* text)
    {
        const size_t at = bytes.size();
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        while (bytes.size() % 4)
            bytes.push_back(0);
        return at;
    }
    // Overwrites a word that is already there; the vector is indexed unchecked, so at + 4 must not
    // exceed its size.
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    }
    uint32_t Get32(size_t at) const
    {
        // The casts come before the shifts. A bare uint8_t is promoted to int, where a byte of
        // 0x80 or more shifted by 24 does not fit the positive range.
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
};

// One float4x4 "WorldViewProj" in float registers 0-3 with a default value,
// then a float4 "Tint" at register 6 without one.
struct MatrixTable {
    Block block;
    // Positions belonging to the first constant, kept so that a test can damage one field. The
    // record is at 28, its type at 68, its name at 100 and its default value at 148, in a block of
    // 212 bytes.
    size_t infoAt = 28, typeAt = 0, nameAt = 0, defaultAt = 0;

    MatrixTable()
    {
        Block& b = block;
        b.Put32(28);       // size
        b.Put32(0);        // creator, patched below
        b.Put32(VS(2, 0)); // version
        b.Put32(2);        // constants
        b.Put32(28);       // constant records
        b.Put32(0);        // flags
        b.Put32(0);        // target, patched below
        // A record holds the name at +0, register set at +4, index at +6, count at +8, type at +12
        // and default value at +16. The second record's default offset is never patched, and that
        // zero is what leaves "Tint" without a default.
        for (int i = 0; i < 2; ++i) {
            b.Put32(0);  // name
            b.Put16(2);  // register set
            b.Put16(i ? 6 : 0);
            b.Put16(i ? 1 : 4);
            b.Put16(0);
            b.Put32(0);  // type
            b.Put32(0);  // default value
        }
        typeAt = b.bytes.size();
        // Six 16-bit fields and a 32-bit offset make up the 16 bytes: class, type, rows, columns,
        // elements and member count. The matrix reads as class 3, type 3, 4 by 4, one element, no
        // members.
        for (uint16_t v : {3, 3, 4, 4, 1, 0})
            b.Put16(v);
        b.Put32(0);
        const size_t vectorType = b.bytes.size();
        for (uint16_t v : {1, 3, 1, 4, 1, 0})
            b.Put16(v);
        b.Put32(0);
        nameAt = b.PutText("WorldViewProj");
        const size_t tint = b.PutText("Tint");
        const size_t creator = b.PutText("test compiler");
        const size_t target = b.PutText("vs_2_0");
        defaultAt = b.bytes.size();
        for (int i = 0; i < 16; ++i)
            b.Put32(0x3F800000u);
        // These offsets are known only now that everything is laid out. 4 and 24 lie in the
        // header; the second record starts 20 bytes after the first, so its name is at infoAt + 20
        // and its type at infoAt + 32.
        b.Set32(4, uint32_t(creator));
        b.Set32(24, uint32_t(target));
        b.Set32(infoAt, uint32_t(nameAt));
        b.Set32(infoAt + 12, uint32_t(typeAt));
        b.Set32(infoAt + 16, uint32_t(defaultAt));
        b.Set32(infoAt + 20, uint32_t(tint));
        b.Set32(infoAt + 32, uint32_t(vectorType));
    }

    // vs_2_0 byte code carrying the block in a comment.
    std::vector<uint32_t> Code(const Block& b) const
    {
        // The comment token carries its length in words from bit 16 up: one tag word plus the
        // block, so 212 bytes give 1 + 53 = 54. The length is taken from the block passed in, so a
        // shortened block still sits in a well-formed comment.
        std::vector<uint32_t> words = {VS(2, 0), 0xFFFEu | (uint32_t(1 + b.bytes.size() / 4) << 16), 0x42415443};
        for (size_t at = 0; at < b.bytes.size(); at += 4)
            words.push_back(b.Get32(at));
        for (uint32_t t : {0x02000001u, Dst(kRastOut, 0), Src(kInput, 0), kEnd})
            words.push_back(t);
        return words;
    }
    std::vector<uint32_t> Code() const { return Code(block); }
};

// The table is a reference-counted interface, so the smart pointer gives back its reference with
// Release instead of deleting the object.
struct TableDeleter {
    void operator()(ID3DXConstantTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<ID3DXConstantTable, TableDeleter>;

// Accepts byte code or text through one untyped pointer and owns the table it gets. The checks are
// EXPECTs because gtest's ASSERTs need a void function, so callers that go on to use the table
// assert it themselves.
TablePtr Table(const void* function, HRESULT expected = D3D_OK)
{
    // A non-null dummy: a refused call has to clear the pointer itself for the check below to
    // pass.
    ID3DXConstantTable* table = reinterpret_cast<ID3DXConstantTable*>(uintptr_t(1));
    EXPECT_EQ(Tevra::D3DXGetShaderConstantTable(static_cast<const DWORD*>(function), &table), expected);
    if (expected != D3D_OK) {
        EXPECT_EQ(table, nullptr);
        return TablePtr();
    }
    return TablePtr(table);
}

// Looks a constant up by name and returns its description. The count starts at 0, so the 1 checked
// afterwards has to come from the call.
D3DXCONSTANT_DESC Describe(ID3DXConstantTable* table, const char* name)
{
    D3DXCONSTANT_DESC desc{};
    D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
    EXPECT_NE(handle, nullptr) << name;
    UINT count = 0;
    EXPECT_EQ(table->GetConstantDesc(handle, &desc, &count), D3D_OK) << name;
    EXPECT_EQ(count, 1u);
    return desc;
}

TEST(ConstantTable, ByteCodeBlockInThePublishedLayout)
{
    MatrixTable fixture;
    const std::vector<uint32_t> code = fixture.Code();
    TablePtr table = Table(code.data());
    ASSERT_TRUE(table);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(table->GetDesc(&desc), D3D_OK);
    EXPECT_STREQ(desc.Creator, "test compiler");
    EXPECT_EQ(desc.Version, VS(2, 0));
    EXPECT_EQ(desc.Constants, 2u);

    const D3DXCONSTANT_DESC matrix = Describe(table.get(), "WorldViewProj");
    EXPECT_STREQ(matrix.Name, "WorldViewProj");
    EXPECT_EQ(matrix.RegisterSet, 2u);
    EXPECT_EQ(matrix.RegisterIndex, 0u);
    EXPECT_EQ(matrix.RegisterCount, 4u);
    EXPECT_EQ(matrix.Class, 3u);
    EXPECT_EQ(matrix.Type, 3u);
    EXPECT_EQ(matrix.Rows, 4u);
    EXPECT_EQ(matrix.Columns, 4u);
    EXPECT_EQ(matrix.Elements, 1u);
    // Four rows of four 4-byte floats. Element 15 read below is the last of the sixteen words the
    // fixture wrote, so it shows that the whole default value is reachable.
    EXPECT_EQ(matrix.Bytes, 64u);
    ASSERT_NE(matrix.DefaultValue, nullptr);
    EXPECT_EQ(static_cast<const float*>(matrix.DefaultValue)[15], 1.0f);
    const D3DXCONSTANT_DESC tint = Describe(table.get(), "Tint");
    EXPECT_EQ(tint.RegisterIndex, 6u);
    // With no default value the size is expected to be 0, although the constant fills a register;
    // the rows of a register listing report 16 instead.
    EXPECT_EQ(tint.Bytes, 0u);
    EXPECT_EQ(tint.DefaultValue, nullptr);

    // Handles: by name exactly, and by position in the order of the block.
    EXPECT_EQ(table->GetConstantByName(nullptr, "WorldViewProj"), table->GetConstantByName(nullptr, "WorldViewProj"));
    EXPECT_EQ(table->GetConstantByName(nullptr, "worldviewproj"), nullptr);
    EXPECT_EQ(table->GetConstantByName(nullptr, "World"), nullptr);
    EXPECT_EQ(table->GetConstantByName(nullptr, nullptr), nullptr);
    EXPECT_EQ(table->GetConstant(nullptr, 0), table->GetConstantByName(nullptr, "WorldViewProj"));
    EXPECT_EQ(table->GetConstant(nullptr, 1), table->GetConstantByName(nullptr, "Tint"));
    EXPECT_EQ(table->GetConstant(nullptr, 2), nullptr);

    // The odd answers the interface gives.
    D3DXCONSTANT_DESC scratch{};
    EXPECT_EQ(table->GetDesc(nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(table->GetConstantDesc(table->GetConstant(nullptr, 0), nullptr, nullptr), D3DXERR_INVALIDDATA);
    // The name's text compiles as a handle but is refused here; a description needs the handle
    // that GetConstantByName or GetConstant returned.
    EXPECT_EQ(table->GetConstantDesc("WorldViewProj", &scratch, nullptr), D3DXERR_INVALIDDATA);
    EXPECT_EQ(table->GetBufferPointer(), nullptr);
    EXPECT_EQ(table->GetBufferSize(), 0u);
    // Starts out non-null so that the test can see the refused query clear it.
    void* out = &scratch;
    EXPECT_EQ(table->QueryInterface(IID{}, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(ConstantTable, FunctionsWithoutATable)
{
    ID3DXConstantTable* table = nullptr;
    EXPECT_EQ(Tevra::D3DXGetShaderConstantTable(nullptr, &table), D3DXERR_INVALIDDATA);
    MatrixTable fixture;
    const std::vector<uint32_t> code = fixture.Code();
    EXPECT_EQ(Tevra::D3DXGetShaderConstantTable(code.data(), nullptr), D3DXERR_INVALIDDATA);
    Program plain(VS(2, 0));
    // The comment has a different tag word, so the search has to pass over it. Finding no table is
    // a different answer from finding a damaged one.
    plain.Comment({0x12345678}).Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)});
    Table(plain.Finish(), D3DERR_NOTAVAILABLE);
    // Text without compiler lines or a listing: an empty table.
    TablePtr empty = Table("!!ARBvp1.0\nEND\n");
    ASSERT_TRUE(empty);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(empty->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Constants, 0u);
    EXPECT_EQ(empty->GetConstant(nullptr, 0), nullptr);
}

TEST(ConstantTable, BlocksThatReachOutsideTheirCommentAreRefused)
{
    MatrixTable fixture;
    struct Case {
        const char* what;
        std::function<void(Block&)> spoil;
    };
    const size_t info = fixture.infoAt;
    // The intact block has 212 bytes. A creator at 212 is one byte too far, two records at 192
    // need 232, a type record at 204 needs 220 and the 64-byte default at 180 needs 244. The count
    // 0x10000000 times 20 exceeds 32 bits, and the name offset 0xFFFFFFF0 lies just below the
    // wrap, so bounds sums in 32 bits could come out too small.
    const Case cases[] = {
        {"header cut short", [](Block& b) { b.bytes.resize(24); }},
        {"creator past the end", [](Block& b) { b.Set32(4, uint32_t(b.bytes.size())); }},
        {"constant records past the end", [](Block& b) { b.Set32(16, uint32_t(b.bytes.size() - 20)); }},
        {"a huge constant count", [](Block& b) { b.Set32(12, 0x10000000u); }},
        {"name past the end", [info](Block& b) { b.Set32(info, 0xFFFFFFF0u); }},
        {"name without its terminator",
         [info](Block& b) {
             // The name is pointed at the last four bytes, which are then filled with letters.
             // They held the float 1.0, whose zero bytes would have ended the string inside the
             // block.
             b.Set32(info, uint32_t(b.bytes.size() - 4));
             b.Set32(b.bytes.size() - 4, 0x41414141u);
         }},
        {"type record past the end", [info](Block& b) { b.Set32(info + 12, uint32_t(b.bytes.size() - 8)); }},
        {"default value past the end", [info](Block& b) { b.Set32(info + 16, uint32_t(b.bytes.size() - 32)); }},
        {"struct members past the end",
         [&fixture](Block& b) {
             // Sets the low byte of the member count, then the offset of the member records. With
             // a count of zero the bad offset would describe nothing.
             b.bytes[fixture.typeAt + 10] = 3;
             b.Set32(fixture.typeAt + 12, 0xFFFFFFFFu);
         }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up and the offsets kept in
        // the fixture stay right.
        Block spoilt = fixture.block;
        c.spoil(spoilt);
        const std::vector<uint32_t> code = fixture.Code(spoilt);
        SCOPED_TRACE(c.what);
        Table(code.data(), D3DXERR_INVALIDDATA);
    }
}

const char kListing[] = "!!ARBfp1.0\n"
                        "# Registers:\n"
                        "#\n"
                        "#   Name         Reg   Size\n"
                        "#   ------------ ----- ----\n"
                        "#   Tint         c0       1\n"
                        "#   Lights       c12      2\n"
                        "#   Flags        b3       1\n"
                        "#   Counts       i1       1\n"
                        "#   Diffuse      s2       1\n"
                        "#   Odd          x7       5\n"
                        "#\n"
                        "MOV result.color, program.local[0];\n"
                        "END\n";

TEST(ConstantTable, RegisterListingRows)
{
    TablePtr table = Table(kListing);
    ASSERT_TRUE(table);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(table->GetDesc(&desc), D3D_OK);
    // The row with the unfamiliar register letter is counted too.
    EXPECT_EQ(desc.Constants, 6u);
    EXPECT_EQ(desc.Creator, nullptr);
    struct Row {
        const char* name;
        uint32_t set, index, count, type;
    };
    // The numbers are set, index, count and type. "Lights c12 2" becomes set 2, index 12, count 2,
    // while "Odd x7 5" loses both its 7 and its 5 and comes out as zeros.
    const Row rows[] = {{"Tint", 2, 0, 1, 3},  {"Lights", 2, 12, 2, 3}, {"Flags", 0, 3, 1, 1},
                        {"Counts", 1, 1, 1, 2}, {"Diffuse", 3, 2, 1, 10}, {"Odd", 0, 0, 0, 0}};
    for (const Row& row : rows) {
        const D3DXCONSTANT_DESC d = Describe(table.get(), row.name);
        EXPECT_EQ(d.RegisterSet, row.set) << row.name;
        EXPECT_EQ(d.RegisterIndex, row.index) << row.name;
        EXPECT_EQ(d.RegisterCount, row.count) << row.name;
        EXPECT_EQ(d.Type, row.type) << row.name;
        EXPECT_EQ(d.Class, 1u) << row.name;
        // The size does not follow the register count: Lights with two registers and Odd with none
        // both report 16.
        EXPECT_EQ(d.Bytes, 16u) << row.name;
        EXPECT_EQ(d.Rows, 1u) << row.name;
    }
}

TEST(ConstantTable, ListingsCutShort)
{
    struct Case {
        const char* what;
        std::string text;
        UINT constants;
    };
    const std::string head = "!!ARBvp1.0\n# Registers:\n#\n#   Name    Reg   Size\n#   ------- ----- ----\n";
    // Without the bare # line that closes the listing, even a complete Tint row is dropped. A row
    // that breaks off before its register keeps the rows above it. In the last case one space
    // separates c4 from 2, so the columns need not line up with the heading.
    const Case cases[] = {
        {"no listing", "!!ARBvp1.0\n# Name Reg Size\nEND\n", 0},
        {"no size column", "!!ARBvp1.0\n# Registers:\n#   Name Reg\n", 0},
        {"no end of listing", head + "#   Tint    c0       1\nMOV a, b;\n", 0},
        {"a row without its register", head + "#   Tint    c0       1\n#   Lights\n#\n", 1},
        {"text ends after the last count", head + "#   Tint    c0       1\n#   Lights  c4 2\n#\n", 2},
    };
    for (const Case& c : cases) {
        TablePtr table = Table(c.text.c_str());
        ASSERT_TRUE(table) << c.what;
        D3DXCONSTANTTABLE_DESC desc{};
        ASSERT_EQ(table->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Constants, c.constants) << c.what;
    }
}

class ConstantTableOnDevice : public d3dtest::DrawTest {
protected:
    // Registers as the device keeps them (its getters answer INVALIDCALL).
    const float* Vertex(UINT r) { return Tevra::TvrDeviceFromInterface(device_)->GetVertexConstants() + r * 4; }
    const float* Pixel(UINT r) { return Tevra::TvrDeviceFromInterface(device_)->GetPixelConstants() + r * 4; }
};

TEST_F(ConstantTableOnDevice, SettersWriteTheRegistersOfTheirShaderKind)
{
    MatrixTable fixture;
    const std::vector<uint32_t> code = fixture.Code();
    TablePtr vertex = Table(code.data());
    TablePtr pixel = Table(kListing);
    ASSERT_TRUE(vertex);
    ASSERT_TRUE(pixel);

    Tevra::D3DXMATRIX matrix{};
    // Sixteen different values, so that a swapped row or column shows: register 1 must hold 5, 6,
    // 7, 8, the second row.
    for (int i = 0; i < 16; ++i)
        matrix.m[i / 4][i % 4] = float(i + 1);
    D3DXHANDLE wvp = vertex->GetConstantByName(nullptr, "WorldViewProj");
    EXPECT_EQ(vertex->SetMatrix(device_, wvp, &matrix), D3D_OK);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Vertex(0)[i], float(i + 1)) << i;
    EXPECT_EQ(Vertex(4)[0], 0.0f);

    const Tevra::D3DXVECTOR4 vectors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Lights spans two registers, so SetVector takes two vectors from the pointer although it has
    // no count argument. The registers next to it, and register 12 on the vertex side, must keep
    // their zeros.
    EXPECT_EQ(pixel->SetVector(device_, pixel->GetConstantByName(nullptr, "Lights"), vectors), D3D_OK);
    EXPECT_EQ(Pixel(11)[3], 0.0f);
    EXPECT_EQ(Pixel(12)[0], 1.0f);
    EXPECT_EQ(Pixel(13)[3], 8.0f);
    EXPECT_EQ(Vertex(12)[0], 0.0f);

    // Arrays count registers: vectors by n, matrices by n times the constant's count.
    EXPECT_EQ(vertex->SetVectorArray(device_, vertex->GetConstantByName(nullptr, "Tint"), vectors, 2), D3D_OK);
    EXPECT_EQ(Vertex(7)[3], 8.0f);

    // Null devices and data are refused; unknown handles do nothing.
    EXPECT_EQ(vertex->SetMatrix(nullptr, wvp, &matrix), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex->SetMatrix(device_, wvp, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertex->SetVector(device_, "WorldViewProj", vectors), D3D_OK);
    EXPECT_EQ(vertex->SetMatrixTranspose(device_, wvp, &matrix), D3D_OK);
}

} // namespace
