#pragma once

// The controller mapping file ("Mappings.dat": "VPAM", version 21, 64 rows
// of 156 bytes), descriptions made from mappings, and the device-record
// bytes the options read.

#include "ry2api/rycore/rypad.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t RY_PAD_MAPPINGS_VERSION = 21;
constexpr size_t RY_PAD_ROW_BYTES = 156;
constexpr size_t RY_PAD_MAPPINGS_BYTES = RY_PAD_DESCRIPTIONS * RY_PAD_ROW_BYTES; // 9,984

// While set nothing reads or writes the mapping file.
extern uint8_t RyPadMappingsNoWrite;

// A row in its stored little-endian form and back.
void RyPadDescriptionToBytes(const RyPadControllerDescription& description, uint8_t out[RY_PAD_ROW_BYTES]);
void RyPadDescriptionFromBytes(const uint8_t in[RY_PAD_ROW_BYTES], RyPadControllerDescription* out);

// The rows a file image holds: clears the buffer, then copies at most 9,984
// data bytes of a version-21 "VPAM" image; anything else leaves it cleared.
// Returns the data bytes taken.
size_t RyPadMappingsParse(const uint8_t* file, size_t size, uint8_t buffer[RY_PAD_MAPPINGS_BYTES]);
// Reads folder + "Mappings.dat" into the buffer (cleared when it cannot).
void RyPadMappingsLoad(void* unused, uint8_t buffer[RY_PAD_MAPPINGS_BYTES], const char* folder);
// Writes count rows to folder + "Mappings.dat" through a temporary file
// that replaces the old one only once it is complete; failures are silent.
void RyPadMappingsWrite(RyPadInputContext* context, const RyPadControllerDescription* rows, int32_t count,
                        const char* folder);
// The user table from "Mappings.dat" in the profile folder, and the engine
// context's user table back to it.
void RyPadMappingsLoadProfile(RyPadInputContext* context);
void RyPadMappingsSave();
// The user table from a loaded buffer.
void RyPadUserTableFromBuffer(RyPadInputContext* context, const uint8_t buffer[RY_PAD_MAPPINGS_BYTES]);

void RyPadSetDeadZone(int32_t slot, uint8_t value);
void RyPadSetMouseSensitivity(int32_t slot, uint8_t value);
uint8_t RyPadGetMouseSensitivity(int32_t slot);
uint32_t RyPadPortMappingsHash();

// A description that reproduces a slot's mapping (or port mapping).
void RyPadMakeDescription(const RyPadInputContext* context, int32_t slot, RyPadControllerDescription* out,
                          int fromPort, int32_t port, int16_t variant);
