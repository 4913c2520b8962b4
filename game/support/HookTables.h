#pragma once

// The game's tables of hooks and services, in one list: each table by name
// with the names of its routine entries. After the start-up every entry that
// is not marked optional holds a routine; the check below names the ones that
// do not.

#include <string>
#include <vector>

// "table.entry" for each entry of the filled tables that is null now, in list order.
std::vector<std::string> HookTables_NullEntries();
// How many entries of the filled tables the list checks.
int HookTables_EntryCount();
// The tables still listed as unfilled: their null entries, and the names of
// those that no longer hold any (they belong with the filled ones).
std::vector<std::string> HookTables_UnfilledNullEntries();
std::vector<std::string> HookTables_UnfilledTablesWithoutNulls();
// Logs each null entry as an error (debug builds; the start-up calls it).
void HookTables_LogNullEntries();
