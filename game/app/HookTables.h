#pragma once

// The game's tables of hooks and services, in one list: each table by name
// with the names of its routine entries. After the start-up every entry that
// is not marked optional holds a routine; the check below names the ones that
// do not.

#include <string>
#include <vector>

// "table.entry" for each required entry that is null now, in list order.
std::vector<std::string> HookTables_NullEntries();
// How many entries the list checks.
int HookTables_EntryCount();
// Logs each null entry as an error (debug builds; the start-up calls it).
void HookTables_LogNullEntries();
