/*
 * Converts controller descriptions to fixed-size rows and back, and moves the user table between a
 * context and the mapping file. Loading goes from file to byte buffer to decoded rows, so a
 * rejected or absent file ends as zeroed rows, while saving encodes the rows straight into one
 * file image. The setters, the getter and the hash work on the global RyPadContext; building a
 * description and loading a profile use the context passed in.
 */
#include "ry2api/rycore/rypadmappings.h"

#include "host/fs/ReplaceFile.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

uint8_t RyPadMappingsNoWrite;

namespace {

constexpr uint8_t kTag[4] = {'V', 'P', 'A', 'M'};

void Put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string MappingsPath(const char* folder)
{
    // A null or empty folder gives a bare file name, relative to the working directory; adding a
    // slash there would point at the root instead. "a\b" becomes "a/b/Mappings.dat".
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    for (char& ch : path)
        if (ch == '\\')
            ch = '/';
    return path + "Mappings.dat";
}

uint32_t Rotl1(uint32_t v)
{
    return v << 1 | v >> 31;
}

} // namespace

void RyPadDescriptionToBytes(const RyPadControllerDescription& d, uint8_t out[RY_PAD_ROW_BYTES])
{
    // Fields sit at fixed offsets: name 0, product id 64, words 68 and 72, GUID tail 76, eight
    // shorts 84, axis entries 100, button entries 124, ending at 156. Writing them one by one
    // keeps struct padding and host byte order out of the file.
    std::memset(out, 0, RY_PAD_ROW_BYTES);
    std::memcpy(out, d.name, 64);
    Put32(out + 64, d.productId);
    Put32(out + 68, d.words[0]);
    Put32(out + 72, d.words[1]);
    std::memcpy(out + 76, d.guidTail, 8);
    // This order is part of the file format and must match the pointer list in
    // RyPadDescriptionFromBytes.
    const int16_t shorts[8] = {d.buttons, d.povs, d.axes, d.deadZone, d.mouseSensitivity, d.variant, d.spare[0],
                               d.spare[1]};
    for (int i = 0; i < 8; ++i)
        Put16(out + 84 + 2 * i, uint16_t(shorts[i]));
    for (int i = 0; i < 8; ++i) {
        out[100 + 3 * i] = d.axisEntries[i].kind;
        out[101 + 3 * i] = d.axisEntries[i].first;
        out[102 + 3 * i] = d.axisEntries[i].second;
    }
    for (int i = 0; i < 16; ++i) {
        out[124 + 2 * i] = d.buttonEntries[i].kind;
        out[125 + 2 * i] = d.buttonEntries[i].index;
    }
}

void RyPadDescriptionFromBytes(const uint8_t in[RY_PAD_ROW_BYTES], RyPadControllerDescription* d)
{
    *d = {};
    std::memcpy(d->name, in, 64);
    // A stored name may fill all 64 bytes, so the last one is forced to zero to keep it a
    // terminated string.
    d->name[63] = 0;
    d->productId = Get32(in + 64);
    d->words[0] = Get32(in + 68);
    d->words[1] = Get32(in + 72);
    std::memcpy(d->guidTail, in + 76, 8);
    int16_t* shorts[8] = {&d->buttons, &d->povs, &d->axes, &d->deadZone, &d->mouseSensitivity, &d->variant,
                          &d->spare[0], &d->spare[1]};
    for (int i = 0; i < 8; ++i)
        *shorts[i] = int16_t(Get16(in + 84 + 2 * i));
    for (int i = 0; i < 8; ++i)
        d->axisEntries[i] = {in[100 + 3 * i], in[101 + 3 * i], in[102 + 3 * i]};
    for (int i = 0; i < 16; ++i)
        d->buttonEntries[i] = {in[124 + 2 * i], in[125 + 2 * i]};
}

size_t RyPadMappingsParse(const uint8_t* file, size_t size, uint8_t buffer[RY_PAD_MAPPINGS_BYTES])
{
    std::memset(buffer, 0, RY_PAD_MAPPINGS_BYTES);
    // The size test comes before the subtraction below, which would wrap round for fewer than 8
    // bytes.
    if (!file || size < 8 || std::memcmp(file, kTag, 4) != 0)
        return 0;
    if (Get32(file + 4) != RY_PAD_MAPPINGS_VERSION)
        return 0;
    // The length is not rounded to whole rows: a file cut inside a row gives that row's first
    // bytes and zeros for the rest. A bare 8-byte header is accepted but also returns 0.
    const size_t data = std::min(size - 8, RY_PAD_MAPPINGS_BYTES);
    std::memcpy(buffer, file + 8, data);
    return data;
}

void RyPadMappingsLoad(void*, uint8_t buffer[RY_PAD_MAPPINGS_BYTES], const char* folder)
{
    // Returns before the clearing, so with the flag set the caller's buffer keeps what it held.
    if (RyPadMappingsNoWrite)
        return;
    std::memset(buffer, 0, RY_PAD_MAPPINGS_BYTES);
    FILE* f = std::fopen(MappingsPath(folder).c_str(), "rb");
    if (!f)
        return;
    // Only the header and at most one buffer of rows are read.
    std::vector<uint8_t> image(8 + RY_PAD_MAPPINGS_BYTES);
    // The count read is handed on as the size, so a short file is judged by its real length and
    // not by the size of the image.
    const size_t got = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    RyPadMappingsParse(image.data(), got, buffer);
}

void RyPadMappingsWrite(RyPadInputContext*, const RyPadControllerDescription* rows, int32_t count,
                        const char* folder)
{
    if (RyPadMappingsNoWrite || !rows || count < 0)
        return;
    // Capped at the table size, so a full file is 8 + 64 * 156 = 9,992 bytes; a count of 0 still
    // writes the header.
    if (count > RY_PAD_DESCRIPTIONS)
        count = RY_PAD_DESCRIPTIONS;
    std::vector<uint8_t> image(8 + size_t(count) * RY_PAD_ROW_BYTES);
    std::memcpy(image.data(), kTag, 4);
    Put32(image.data() + 4, RY_PAD_MAPPINGS_VERSION);
    for (int32_t i = 0; i < count; ++i)
        RyPadDescriptionToBytes(rows[i], image.data() + 8 + size_t(i) * RY_PAD_ROW_BYTES);
    host::fs::ReplaceFile(MappingsPath(folder), {{image.data(), image.size()}});
}

void RyPadUserTableFromBuffer(RyPadInputContext* c, const uint8_t buffer[RY_PAD_MAPPINGS_BYTES])
{
    // Each of the rows is replaced, so a cleared buffer empties the user table.
    for (int i = 0; i < RY_PAD_DESCRIPTIONS; ++i)
        RyPadDescriptionFromBytes(buffer + size_t(i) * RY_PAD_ROW_BYTES, &c->userDescriptions[i]);
}

void RyPadSetDeadZone(int32_t slot, uint8_t value)
{
    if (!RyPadContext || slot < 0 || slot >= RY_PAD_SLOTS)
        return;
    // Keyboard slots hold a dead zone of 0 and the other slots a mouse sensitivity of 0, whatever
    // value is asked for; RyPadSetMouseSensitivity does the reverse choice.
    RyPadContext->devices[slot].deadZone = RyPadIsKeyboard(slot) ? 0 : value;
}

void RyPadSetMouseSensitivity(int32_t slot, uint8_t value)
{
    if (!RyPadContext || slot < 0 || slot >= RY_PAD_SLOTS)
        return;
    RyPadContext->devices[slot].mouseSensitivity = RyPadIsKeyboard(slot) ? value : 0;
}

uint8_t RyPadGetMouseSensitivity(int32_t slot)
{
    if (!RyPadContext || !RyPadIsKeyboard(slot))
        return 0;
    return RyPadContext->devices[slot].mouseSensitivity;
}

uint32_t RyPadPortMappingsHash()
{
    if (!RyPadContext)
        return 0;
    // The running value is rotated before each mix, which makes the result depend on the order of
    // entries as well as their contents. From h = 0, an entry with index 0 and kind 0 gives t =
    // 0x12345678, then h = 0x12345678 ^ 0x2468ACF0 = 0x365CFA88.
    uint32_t h = 0;
    for (const RyPadMapping& m : RyPadContext->portMappings) {
        for (const RyPadMappingEntry& e : m.entries) {
            const uint32_t t = uint32_t(int32_t(e.index)) ^ 0x12345678u ^ Rotl1(h);
            h = uint32_t(e.kind) ^ 0x12345678u ^ Rotl1(t);
        }
    }
    return h;
}

void RyPadMakeDescription(const RyPadInputContext* c, int32_t slot, RyPadControllerDescription* out, int fromPort,
                          int32_t port, int16_t variant)
{
    // The port is checked just when it is used; with fromPort 0 its value does not matter.
    if (!out || slot < 0 || slot >= RY_PAD_SLOTS || (fromPort && (port < 0 || port >= RY_PAD_PORT_COUNT)))
        return;
    const RyPadMapping& source = fromPort ? c->portMappings[port] : c->devices[slot].mapping;
    // 255 marks a half that no control has filled yet. The pass after the loop relies on it to
    // find incomplete axes.
    for (RyPadAxisEntry& a : out->axisEntries)
        a = {0, 255, 255};
    for (RyPadButtonEntry& b : out->buttonEntries)
        b = {0, 0};
    const int count = c->controlCount < 0 ? 0 : c->controlCount > RY_PAD_CONTROLS ? RY_PAD_CONTROLS : c->controlCount;
    for (int ci = 0; ci < count; ++ci) {
        const RyPadLogicalControl& control = c->controls[ci];
        const uint8_t k = source.entries[ci].kind;
        const uint8_t i = uint8_t(source.entries[ci].index);
        if (k == 0)
            continue;
        if (control.output >= 0 && control.output < 8) {
            RyPadAxisEntry& a = out->axisEntries[control.output];
            // One analogue control describes the whole axis, so both halves get the same index.
            // Directions 2 and 3 keep the source kind; for other directions the sign is swapped,
            // so a control read from the negative side yields the positive kind, meaning an axis
            // that is not reversed.
            auto halves = [&](uint8_t pos, uint8_t neg) {
                uint8_t kind;
                if (control.direction == 3)
                    kind = k;
                else if (control.direction == 2)
                    kind = k == pos ? pos : neg;
                else
                    kind = k == neg ? pos : neg;
                a = {kind, i, i};
            };
            switch (k) {
            case FORCEDMOUSEX:
            case FORCEDMOUSEY: a = {k, i, i}; break;
            case PADANALOGUEPOS:
            case PADANALOGUENEG: halves(PADANALOGUEPOS, PADANALOGUENEG); break;
            case MOUSEMOVEPOS:
            case MOUSEMOVENEG: halves(MOUSEMOVEPOS, MOUSEMOVENEG); break;
            case PADDIGITAL:
            case KEYDIGITAL:
                // A digital source covers one half, so two controls with the same output must meet
                // in one entry: directions 2 and 3 fill second, the others first. Keys 0x1E and
                // 0x20 on the two halves end as {KEYANALOGUEPAIR, 0x1E, 0x20}.
                a.kind = k == PADDIGITAL ? PADANALOGUEPAIR : KEYANALOGUEPAIR;
                if (control.direction == 2 || control.direction == 3)
                    a.second = i;
                else
                    a.first = i;
                break;
            default: break;
            }
        }
        // Separate from the axis part above: a control with both an output and a button bit fills
        // both tables.
        if (control.buttonBit >= 0 && control.buttonBit < 16 && ((k >= 1 && k <= 7) || k == 12 || k == 13))
            out->buttonEntries[control.buttonBit] = {k, i};
    }
    // An axis with one half missing is dropped whole, since an entry has no way to store half a
    // pair.
    for (RyPadAxisEntry& a : out->axisEntries)
        if (a.first == 255 || a.second == 255)
            a = {0, 0, 0};
    // The identity comes from the slot's device even when the mapping was taken from a port.
    const RyPadDeviceRecord& d = c->devices[slot];
    // Clearing all bytes and copying one fewer leaves a terminator after a name of full length.
    std::memset(out->name, 0, sizeof out->name);
    std::memcpy(out->name, d.name, sizeof out->name - 1);
    out->productId = RyPadDeviceProductId(d);
    out->words[0] = uint32_t(d.productGuid[4] | d.productGuid[5] << 8);
    out->words[1] = uint32_t(d.productGuid[6] | d.productGuid[7] << 8);
    std::memcpy(out->guidTail, d.productGuid + 8, 8);
    out->buttons = int16_t(d.buttonCount);
    out->povs = d.povCount;
    out->axes = d.axisCount;
    out->deadZone = d.deadZone;
    out->mouseSensitivity = d.mouseSensitivity;
    out->variant = variant;
}

void RyPadMappingsLoadProfile(RyPadInputContext* context)
{
    std::string folder;
    // When the folder cannot be resolved the table stays as it is, unlike a missing file, which
    // empties it.
    if (!context || RyPadMappingsNoWrite || !RySavePosixPath(RySaveProfileFolder(), folder))
        return;
    std::vector<uint8_t> buffer(RY_PAD_MAPPINGS_BYTES);
    RyPadMappingsLoad(nullptr, buffer.data(), folder.c_str());
    RyPadUserTableFromBuffer(context, buffer.data());
}

void RyPadMappingsSave()
{
    RyPadInputContext* context = RyPadContext;
    std::string folder;
    // The noFile setting stops saving but is not consulted when loading.
    if (!context || RyPadMappingsNoWrite || RyEngineSettings.noFile ||
        !RySavePosixPath(RySaveProfileFolder(), folder))
        return;
    RyPadMappingsWrite(context, context->userDescriptions, RY_PAD_DESCRIPTIONS, folder.c_str());
}
