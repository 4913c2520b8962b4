// The LZ2K decoder's table builder on arbitrary code lengths.
#include "ry2api/rycore/rylz2k.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds a decode table of 2 to 4096 entries from code lengths taken from the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // A first byte of 14 gives 1 + 14 % 12 = 3 bits, hence 8 table entries.
    const int tableBits = 1 + data[0] % 12;
    std::vector<uint8_t> lengths;
    for (size_t i = 1; i < size && lengths.size() < 510; ++i) lengths.push_back(data[i] % 17);
    std::vector<uint16_t> table(size_t(1) << tableBits);
    static Lz2kDecodeTree tree;
    Lz2kMakeTable(static_cast<int>(lengths.size()), lengths.data(), tableBits, table.data(), &tree);
    return 0;
}
