#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include "ry2api/rycore/ryfile/rypath.h"

#include <cmath>
#include <cstring>

RyIrradianceModifier* ryCurrentIrradianceModifier = nullptr;

RyIrradianceValues ryIrradianceDefaults = {};

RyIrradianceModifier::RyIrradianceModifier()
{
    keep = 0;
    ryCurrentIrradianceModifier = this;
    values = ryIrradianceDefaults;
}

RyIrradianceModifier::~RyIrradianceModifier()
{
    if (!keep && ryCurrentIrradianceModifier)
        ryCurrentIrradianceModifier = nullptr;
}

namespace {

unsigned char Fold(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
        return static_cast<unsigned char>(c + 32);
    return c;
}

} // namespace

int32_t RyFileSetPlatformExt(char* destination, uint32_t size, const char* source)
{
    if (!destination || size == 0)
        return 0;
    const size_t sourceLength = source ? std::strlen(source) : 0;
    const size_t n = sourceLength < size - 1 ? sourceLength : size - 1;
    if (n)
        std::memcpy(destination, source, n);
    destination[n] = 0;
    if (n < sourceLength)
        return 0;
    if (RyFilePlatformExtCount == 0)
        RyFileBuildPlatformExtTable();
    for (const RyFilePlatformExt& e : RyFilePlatformExtTable) {
        const size_t length = size_t(uint8_t(e.length));
        if (e.suffix[0] == 0)
            break;
        if (length == 0 || length > 12 || length > n)
            continue;
        bool match = true;
        for (size_t k = 0; k < length && match; ++k)
            match = Fold(static_cast<unsigned char>(destination[n - 1 - k])) ==
                    Fold(static_cast<unsigned char>(e.suffix[k]));
        if (!match)
            continue;
        if (e.platform == 4)
            return 1;
        for (const RyFilePlatformExt& own : RyFilePlatformExtTable) {
            if (own.suffix[0] == 0 && own.length != 0)
                break;
            if (own.platform != 4 || own.kind != e.kind)
                continue;
            const size_t ownLength = size_t(uint8_t(own.length));
            const size_t stem = n - length;
            if (ownLength > 12 || stem + ownLength > size - 1)
                return 0;
            for (size_t k = 0; k < ownLength; ++k)
                destination[stem + k] = own.suffix[ownLength - 1 - k];
            destination[stem + ownLength] = 0;
            return 1;
        }
        return 0;
    }
    return 0;
}

float RySegmentClosestPoint(const float a[3], const float b[3], const float p[3], float out[3])
{
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    const float t = ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) * inverse;
    float c[3];
    for (int i = 0; i < 3; ++i) {
        if (t <= 0.0f)
            c[i] = a[i];
        else if (t >= length)
            c[i] = b[i];
        else
            c[i] = a[i] + d[i] * t * inverse;
    }
    if (out)
        std::memcpy(out, c, sizeof c);
    const float e[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    return e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
}
