/*
 * Converts a session record to and from its fixed 344-byte layout in either byte order. Writer and
 * Reader each keep a cursor that advances with every field, so both functions must visit the
 * fields in the same order. Going field by field keeps the layout independent of structure padding
 * and of the machine's own byte order.
 */
#include "Tevra/Source/DirectPlay/DirectPlayTypes.h"

#include <algorithm>
#include <cstring>

const GUID kTvrGuidNull = {};

// flags, two GUIDs, two counts, 64 + 32 text units, three sized data areas.
static_assert(4 + 16 + 16 + 4 + 4 + 64 * 2 + 32 * 2 + 3 * (4 + 32) == kTvrSessionRecordSize);

namespace {

// Does no bounds checking; the caller must supply room for everything it writes.
class Writer {
public:
    Writer(UInt8* out, bool big) : fOut(out), fBig(big) {}
    void U32(UInt32 v)
    {
        // For 0x01020304 the big-endian shifts 24, 16, 8, 0 give bytes 01 02 03 04; the
        // little-endian shifts 0, 8, 16, 24 give 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            fOut[fAt + i] = UInt8(v >> (fBig ? 24 - 8 * i : 8 * i));
        fAt += 4;
    }
    void U16(UInt16 v)
    {
        fOut[fAt] = UInt8(fBig ? v >> 8 : v);
        fOut[fAt + 1] = UInt8(fBig ? v : v >> 8);
        fAt += 2;
    }
    void Bytes(const UInt8* p, size_t n)
    {
        std::memcpy(fOut + fAt, p, n);
        fAt += n;
    }
    // Only the first three fields follow the byte order; Data4 is a byte array and is copied as it
    // is.
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        Bytes(g.Data4, 8);
    }
    size_t At() const { return fAt; }

private:
    UInt8* fOut;
    bool fBig;
    size_t fAt = 0;
};

class Reader {
public:
    Reader(const UInt8* in, bool big) : fIn(in), fBig(big) {}
    UInt32 U32()
    {
        UInt32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= UInt32(fIn[fAt + i]) << (fBig ? 24 - 8 * i : 8 * i);
        fAt += 4;
        return v;
    }
    UInt16 U16()
    {
        const UInt16 v = fBig ? UInt16(fIn[fAt] << 8 | fIn[fAt + 1]) : UInt16(fIn[fAt + 1] << 8 | fIn[fAt]);
        fAt += 2;
        return v;
    }
    void Bytes(UInt8* p, size_t n)
    {
        std::memcpy(p, fIn + fAt, n);
        fAt += n;
    }
    void Guid(GUID& g)
    {
        g.Data1 = U32();
        g.Data2 = U16();
        g.Data3 = U16();
        Bytes(g.Data4, 8);
    }

private:
    const UInt8* fIn;
    bool fBig;
    size_t fAt = 0;
};

} // namespace

void TvrSessionRecordToBytes(const TvrSessionRecord& r, bool bigEndian, UInt8 out[kTvrSessionRecordSize])
{
    Writer w(out, bigEndian);
    w.U32(r.flags);
    w.Guid(r.instance);
    w.Guid(r.application);
    w.U32(r.maxPlayers);
    w.U32(r.currentPlayers);
    for (char16_t u : r.name)
        w.U16(u);
    for (char16_t u : r.password)
        w.U16(u);
    w.U32(r.appReservedSize);
    // All 32 bytes are written whatever the size field says, which keeps later fields at fixed
    // offsets.
    w.Bytes(r.appReserved, 32);
    w.U32(r.responseSize);
    w.Bytes(r.response, 32);
    w.U32(r.reservedSize);
    w.Bytes(r.reserved, 32);
}

bool TvrSessionRecordFromBytes(const UInt8* bytes, size_t length, bool bigEndian, TvrSessionRecord* r)
{
    // Checked once up front, because Reader itself never tests for the end; *r is untouched on
    // failure.
    if (!bytes || length < kTvrSessionRecordSize)
        return false;
    Reader in(bytes, bigEndian);
    r->flags = in.U32();
    in.Guid(r->instance);
    in.Guid(r->application);
    r->maxPlayers = in.U32();
    r->currentPlayers = in.U32();
    for (char16_t& u : r->name)
        u = in.U16();
    // Forces a terminator in case the sender used all 64 units, so at most 63 survive.
    r->name[63] = 0;
    for (char16_t& u : r->password)
        u = in.U16();
    r->password[31] = 0;
    // A received size of 1000 becomes 32, the capacity of the array, so users of the size stay
    // inside it.
    r->appReservedSize = std::min<UInt32>(in.U32(), 32);
    in.Bytes(r->appReserved, 32);
    r->responseSize = std::min<UInt32>(in.U32(), 32);
    in.Bytes(r->response, 32);
    r->reservedSize = std::min<UInt32>(in.U32(), 32);
    in.Bytes(r->reserved, 32);
    return true;
}

// Returns 0 for a null text, and max when no terminator is found within max units.
size_t TvrWideLength(const char16_t* text, size_t max)
{
    size_t n = 0;
    if (text)
        while (n < max && text[n])
            ++n;
    return n;
}
