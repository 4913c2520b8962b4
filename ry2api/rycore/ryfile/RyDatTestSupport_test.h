/*
 * Builds whole archives in memory as byte strings, so tests need no stored files. BuildDat writes
 * the member data first, then the directory, and fills in the pre-header last, when the
 * directory's position and size are known. One ordering of the members governs the directory
 * entries, the entry numbers in the name tree and the hash list, so these must stay in step. The
 * block helpers pack member data, and PakBytes makes a separate pak image.
 */
#pragma once

// Writes DAT archives for tests: the pre-header, member data and a directory
// in the name-tree format (version -1) or the hash format (-2 and below).
// Compressed members (compression 2) are stored as chunks: a u32 length and
// one "Deflate_v1.0" or "LZ2K" block of at most 32,768 unpacked bytes each.

#include "ry2api/rycore/deflate/testdata/EngineDeflateForm.h"
#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ry::test {

// Only compression 2 changes the stored bytes; another value is recorded in the entry while the
// data goes in as given.
struct DatMember {
    std::string name;   // '\' separated, as stored
    std::string data;   // unpacked bytes
    int compression = 0;
    // Both sizes in the entry become 0, but the member's bytes are still written to the file.
    bool emptyEntry = false; // stored size 0
    bool lz2k = false;       // compressed chunks alternate LZ2K and Deflate blocks
};

// Lowest byte first whatever the host's order: 0x12345678 is stored as 78 56 34 12.
inline void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(char(v >> (8 * i)));
}
inline void PutU16(std::string& s, uint16_t v)
{
    s.push_back(char(v));
    s.push_back(char(v >> 8));
}

// A version-0 pak of (name, bytes) entries: header, 28-byte entries, names,
// then the data.
inline std::string PakBytes(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The header and entry table are reserved as zeros and patched later, because name and data
    // positions are known only once those parts are appended.
    std::string s(12 + entries.size() * RY_PAK_ENTRY_SIZE, '\0');
    auto put = [&s](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (8 * i));
    };
    std::vector<size_t> names;
    for (const auto& e : entries) {
        names.push_back(s.size());
        s += e.first;
        s.push_back('\0');
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each entry gets its name position, data position and size in the first 12 bytes; the
        // other 16 stay zero.
        put(12 + RY_PAK_ENTRY_SIZE * i, uint32_t(names[i]));
        put(12 + RY_PAK_ENTRY_SIZE * i + 4, uint32_t(s.size()));
        put(12 + RY_PAK_ENTRY_SIZE * i + 8, uint32_t(entries[i].second.size()));
        s += entries[i].second;
    }
    put(0, 0x12345678u);
    put(4, uint32_t(entries.size()));
    put(8, uint32_t(s.size()));
    return s;
}

// One "Deflate_v1.0" block of the bytes, in the engine's DEFLATE form.
inline std::string DeflateBlock(const std::string& raw)
{
    z_stream z{};
    // The negative window size makes zlib write a raw stream without its own header and checksum,
    // since the block brings its own header.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so the single deflate call below can finish the stream.
    Bytes out(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    const Bytes engine = ToEngineForm(out);
    std::string block = "Deflate_v1.0";
    // The tag is padded to 32 bytes and the unpacked size follows, so the packed data starts at
    // byte 36.
    block.resize(32, '\0');
    PutU32(block, uint32_t(raw.size()));
    block.append(engine.begin(), engine.end());
    return block;
}

// One "LZ2K" block of the bytes (they must compress).
inline std::string Lz2kBlock(const std::string& raw)
{
    RyLz2kInit(nullptr, nullptr, 1);
    std::string block(raw.size() + RY_LZ2K_HEADER, '\0');
    // Cuts the buffer to the length the compressor returns.
    block.resize(RyLz2kCompress(reinterpret_cast<const uint8_t*>(raw.data()), reinterpret_cast<uint8_t*>(block.data()),
                                uint32_t(raw.size())));
    return block;
}

// The chunks of a compressed member; lz2k alternates the two block kinds.
inline std::string CompressedMember(const std::string& raw, size_t chunk = 32768, bool lz2k = false)
{
    std::string out;
    bool odd = false;
    // 70,000 bytes make chunks of 32,768, 32,768 and 4,464. With lz2k the first and third are LZ2K
    // blocks and the second is Deflate. Empty data gives no chunk at all.
    for (size_t at = 0; at < raw.size(); at += chunk, odd = !odd) {
        const std::string piece = raw.substr(at, chunk);
        const std::string block = lz2k && !odd ? Lz2kBlock(piece) : DeflateBlock(piece);
        PutU32(out, uint32_t(block.size()));
        out += block;
    }
    return out;
}

// Brings a name into the form that is hashed, with ASCII capitals and backslashes: a/b.txt becomes
// A\B.TXT.
inline std::string DatKey(std::string name)
{
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c == '/')
            c = '\\';
    }
    return name;
}

// Carries the options into BuildDat and the data positions back out, which is why BuildDat takes
// it by reference.
struct DatLayout {
    int version = -3;
    bool negativeDirectory = false; // directory position in 256-byte units
    std::vector<std::pair<std::string, int16_t>> extraNames;
    std::vector<int64_t> starts; // out: each member's data start
};

inline std::string BuildDat(const std::vector<DatMember>& members, DatLayout& layout)
{
    const bool hashed = layout.version <= -2;
    // Reserves the first 256 bytes; the pre-header later fills 8 of them.
    std::string file(256, '\0');
    std::vector<std::string> stored;
    struct Row {
        uint32_t position, storedSize, fullSize;
        uint8_t compression, low;
        uint32_t hash;
    };
    std::vector<Row> rows;
    layout.starts.clear();
    for (const DatMember& m : members) {
        std::string bytes = m.compression == 2 ? CompressedMember(m.data, 32768, m.lz2k) : m.data;
        // Hash-format positions are stored in units of 256 bytes, so each start is rounded up.
        // From version -4 down, 16 bytes are added and go into the low byte: after 300 bytes the
        // start is 528, stored as 2 and 16.
        if (hashed)
            file.resize((file.size() + 255) / 256 * 256 + (layout.version <= -4 ? 16 : 0), '\0');
        const int64_t start = int64_t(file.size());
        layout.starts.push_back(start);
        Row r{};
        if (!hashed) {
            r.position = uint32_t(start);
        } else {
            r.position = uint32_t(start / 256);
            r.low = layout.version <= -4 ? uint8_t(start % 256) : 0;
        }
        r.storedSize = m.emptyEntry ? 0 : uint32_t(bytes.size());
        r.fullSize = m.emptyEntry ? 0 : uint32_t(m.data.size());
        r.compression = uint8_t(m.compression);
        r.hash = RyDatHash(DatKey(m.name).c_str());
        rows.push_back(r);
        file += bytes;
    }
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // From version -3 down the entries are in ascending hash order, and equal hashes keep the
    // members' order. Versions -1 and -2 keep the order given.
    if (layout.version <= -3)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a].hash < rows[b].hash; });

    // The directory opens with the version and the entry count; then each entry takes 16 bytes.
    std::string dir;
    PutU32(dir, uint32_t(layout.version));
    PutU32(dir, uint32_t(rows.size()));
    for (size_t i : order) {
        const Row& r = rows[i];
        PutU32(dir, r.position);
        PutU32(dir, r.storedSize);
        PutU32(dir, r.fullSize);
        dir.push_back(char(r.compression));
        dir.push_back('\0');
        dir.push_back('\0');
        dir.push_back(char(r.low));
    }
    // The name tree (kept for the hash format too; it is read and dropped).
    struct Node {
        std::string text;
        std::vector<int> kids;
        int entry = -1; // a file node's entry index
    };
    // Node 0 is the root and is nobody's child, so index 0 can stand for none in the search and
    // the links below. In the hash format the root is the only node.
    std::vector<Node> tree(1);
    if (!hashed) {
        for (size_t slot = 0; slot < order.size(); ++slot) {
            const std::string& name = members[order[slot]].name;
            int parent = 0;
            size_t from = 0;
            for (;;) {
                const size_t cut = name.find('\\', from);
                const std::string part = name.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
                int found = 0;
                // Directory parts reuse a node with the same text under the same parent. The last
                // part always gets a new node, so two members of the same name remain two files.
                if (cut != std::string::npos)
                    for (int k : tree[size_t(parent)].kids)
                        if (tree[size_t(k)].text == part && tree[size_t(k)].entry < 0)
                            found = k;
                if (!found) {
                    // A file node stores its place in the written order, not its index in members,
                    // because readers of the tree look up the entry by that place.
                    tree.push_back(Node{part, {}, cut == std::string::npos ? int(slot) : -1});
                    found = int(tree.size() - 1);
                    tree[size_t(parent)].kids.push_back(found);
                }
                if (cut == std::string::npos)
                    break;
                parent = found;
                from = cut + 1;
            }
        }
    }
    struct Packed {
        int16_t child, sibling;
        uint32_t name;
    };
    std::vector<Packed> nodes(tree.size(), Packed{0, 0, 0});
    // Begins with an empty name at offset 0, which the root refers to.
    std::string names(1, '\0');
    for (size_t i = 0; i < tree.size(); ++i) {
        const Node& n = tree[i];
        if (i > 0) {
            nodes[i].name = uint32_t(names.size());
            names += n.text;
            names.push_back('\0');
        }
        // A file holds its entry index negated, a directory the index of its first child. Both
        // must fit in 16 bits, and entry 0 is written as 0.
        nodes[i].child = n.entry >= 0 ? int16_t(-n.entry) : n.kids.empty() ? 0 : int16_t(n.kids[0]);
        // Links the children in a chain: children 1, 4 and 6 give 1 the sibling 4 and 4 the
        // sibling 6, while 6 keeps 0 as the end.
        for (size_t k = 0; k + 1 < n.kids.size(); ++k)
            nodes[size_t(n.kids[k])].sibling = int16_t(n.kids[k + 1]);
    }
    PutU32(dir, uint32_t(nodes.size()));
    for (const Packed& n : nodes) {
        PutU16(dir, uint16_t(n.child));
        PutU16(dir, uint16_t(n.sibling));
        PutU32(dir, n.name);
    }
    PutU32(dir, uint32_t(names.size()));
    dir += names;
    if (hashed) {
        // Follows the entries' order, so that the hash at a given place belongs to the entry at
        // the same place.
        for (size_t i : order)
            PutU32(dir, rows[i].hash);
        std::string extra;
        for (const auto& [name, index] : layout.extraNames) {
            extra += name;
            extra.push_back('\0');
            // Pads so that the 16-bit index starts at an even offset: ABCD and its terminator take
            // 5 bytes and get one more, ABC needs none.
            if (extra.size() & 1)
                extra.push_back('\0');
            PutU16(extra, uint16_t(index));
        }
        PutU32(dir, uint32_t(layout.extraNames.size()));
        PutU32(dir, uint32_t(extra.size()));
        dir += extra;
    }
    // Puts the directory on a 256-byte boundary, so that its position divides without remainder in
    // the negative form.
    file.resize((file.size() + 255) / 256 * 256, '\0');
    const int64_t dirPos = int64_t(file.size());
    file += dir;
    std::string pre;
    // A directory at 1024 is stored as -4 in the negative form and as 1024 otherwise.
    PutU32(pre, layout.negativeDirectory ? uint32_t(-int32_t(dirPos / 256)) : uint32_t(dirPos));
    PutU32(pre, uint32_t(dir.size()));
    std::memcpy(file.data(), pre.data(), 8);
    return file;
}

// For tests that need only a version; the members' start positions are dropped with the local
// layout.
inline std::string BuildDat(const std::vector<DatMember>& members, int version = -3)
{
    DatLayout layout;
    layout.version = version;
    return BuildDat(members, layout);
}

} // namespace ry::test
