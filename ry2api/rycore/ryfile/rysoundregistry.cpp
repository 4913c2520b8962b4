#include "ry2api/rycore/ryfile/rysoundregistry.h"

#include "ry2api/rycore/ryfile/ryfiledat.h"
#include "ry2api/rycore/ryfile/rypath.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

RySoundRegistry RySoundNames = {};

namespace {

uint8_t Upper(uint8_t c)
{
    return ((c >= 'a' && c <= 'z') || c >= 0xE0) ? uint8_t(c - 0x20) : c;
}

bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (Upper(uint8_t(*a)) != Upper(uint8_t(*b)))
            return false;
        if (!*a)
            return true;
    }
}

uint32_t Bucket(const char* upper)
{
    if (!*upper)
        return 5;
    uint32_t h = 5381;
    for (const char* p = upper; *p; ++p)
        h = h * 33 + uint32_t(int32_t(int8_t(*p)));
    return h & 0xFF;
}

// Quicksort by position with the middle element as pivot.
void SortByPosition(std::vector<std::pair<int64_t, uint16_t>>& v, int low, int high)
{
    while (low < high) {
        const int64_t pivot = v[size_t(low + (high - low) / 2)].first;
        int i = low, j = high;
        while (i <= j) {
            while (v[size_t(i)].first < pivot)
                ++i;
            while (v[size_t(j)].first > pivot)
                --j;
            if (i <= j)
                std::swap(v[size_t(i++)], v[size_t(j--)]);
        }
        if (j - low < high - i) {
            SortByPosition(v, low, j);
            low = i;
        } else {
            SortByPosition(v, i, high);
            high = j;
        }
    }
}

void EndRegistration(uint32_t index)
{
    RySoundRegistry& r = RySoundNames;
    if (index < RY_SOUND_RECORDS) {
        r.records[index] = RySoundRecord{nullptr, nullptr, {0, 0}, -1, 0, 0};
    }
    if (!r.order)
        return;
    std::vector<std::pair<int64_t, uint16_t>> placed;
    std::vector<uint16_t> all;
    for (uint32_t i = 0; i < index && i < RY_SOUND_RECORDS; ++i) {
        const RySoundRecord& record = r.records[i];
        if (record.number < RY_SOUND_SECOND_GROUP || !record.name)
            continue;
        all.push_back(uint16_t(i));
        const int64_t position = RyDatGetFileOffset(record.name);
        if (position >= 0)
            placed.push_back({position, uint16_t(i)});
    }
    size_t n = 0;
    if (placed.empty()) {
        for (uint16_t i : all)
            r.order[n++] = i;
    } else {
        SortByPosition(placed, 0, int(placed.size()) - 1);
        for (const auto& p : placed)
            r.order[n++] = p.second;
    }
    r.order[n] = 0xFFFF;
}

} // namespace

void RySoundRegistryFree()
{
    RySoundRegistry& r = RySoundNames;
    if (r.records)
        for (uint32_t i = 0; i < RY_SOUND_RECORDS; ++i)
            delete[] r.records[i].name;
    delete[] r.records;
    delete[] r.order;
    r = RySoundRegistry{};
}

void RySoundRegistryInit(bool withOrder)
{
    RySoundRegistryFree();
    RySoundRegistry& r = RySoundNames;
    r.records = new (std::nothrow) RySoundRecord[RY_SOUND_RECORDS]();
    if (withOrder)
        r.order = new (std::nothrow) uint16_t[RY_SOUND_RECORDS + 1]();
}

int32_t RySoundRegisterFile(const char* name, int firstGroup, uint32_t flag)
{
    RySoundRegistry& r = RySoundNames;
    if (r.locked || !r.records)
        return -1;
    // A first-group name after second-group ones would take a second-group record.
    if (firstGroup && r.secondCount)
        return -1;
    const uint32_t index = firstGroup ? r.firstCount : r.firstCount + r.secondCount;
    if (!name) {
        if (index >= RY_SOUND_RECORDS)
            return -1;
        EndRegistration(index);
        ++(firstGroup ? r.firstCount : r.secondCount);
        return int32_t(index);
    }
    if (index > RY_SOUND_RECORDS - 1)
        return -1;
    // Normalised within 128 bytes, or refused.
    char normal[1024];
    RyPathNormalise(normal, sizeof normal, name);
    const size_t length = strnlen(normal, sizeof normal);
    if (length >= RY_SOUND_NAME_BYTES)
        return -1;
    char upper[RY_SOUND_NAME_BYTES];
    for (size_t i = 0; i <= length; ++i)
        upper[i] = char(Upper(uint8_t(normal[i])));
    const uint32_t bucket = Bucket(upper);
    for (RySoundRecord* at = r.buckets[bucket]; at; at = at->next)
        if (at->name && SameName(at->name, normal))
            return int32_t(at - r.records);
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy)
        return -1;
    std::memcpy(copy, normal, length + 1);
    RySoundRecord& record = r.records[index];
    delete[] record.name;
    record = RySoundRecord{copy, r.buckets[bucket], {0, 0},
                           firstGroup ? int32_t(index) : RY_SOUND_SECOND_GROUP + int32_t(r.secondCount), flag & 1, 0};
    r.buckets[bucket] = &record;
    ++(firstGroup ? r.firstCount : r.secondCount);
    return int32_t(index);
}
