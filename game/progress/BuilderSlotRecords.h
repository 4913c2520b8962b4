#pragma once

// The progress data's 26 builder level slots. The save data stores each
// record byte for byte (at an odd offset), so they are read and written with
// explicit byte loads and stores into native records.

#include <cstdint>

struct BuilderLevelRecord;

constexpr int32_t kBuilderSlotRecords = 26;
constexpr uint32_t kBuilderSlotRecordBytes = 1112;

// Reads one stored record into out; its texts always end within their
// fields and its counts and indexes are brought inside their ranges.
void BuilderSlotRecord_Parse(const uint8_t* bytes, BuilderLevelRecord* out);
// Writes the record in its stored form (kBuilderSlotRecordBytes bytes).
void BuilderSlotRecord_Serialize(const BuilderLevelRecord& record, uint8_t* bytes);

// The native record of a slot 0..25, read afresh from the current save
// data (null without save data or for another slot); its changes reach the
// save data through LevelProgress_StoreBuilderRecord.
BuilderLevelRecord* LevelProgress_BuilderRecord(int32_t slot);
void LevelProgress_StoreBuilderRecord(int32_t slot, const BuilderLevelRecord* record);
