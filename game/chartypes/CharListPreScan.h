#pragma once

// The start-up pre-scan of a level's or area's text file for the characters
// it names: the lists go into the arena, their pointers into the words given.

#include <cstdint>

struct CharIdEntry;

// Word 0: the characters the level loads ("player" and "resident" lines);
// word 1: those it shows only in cutscenes; further words stay null. A list
// is ended by an 0xFFFF entry; a text naming none of a kind, or an arena
// without room, leaves its word null.
void CharLists_PreScan(const char* name, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                       CharIdEntry** outs, int32_t outCount);
