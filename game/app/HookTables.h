#pragma once

// The game's tables of hooks and services, in one list: each table by name
// with the names of its routine entries. After the start-up every entry that
// is not marked optional holds a routine; the check below names the ones that
// do not.

#include <functional>
#include <string>
#include <vector>

// "table.entry" for each required entry that is null now, in list order.
std::vector<std::string> HookTables_NullEntries();
// How many entries the list checks.
int HookTables_EntryCount();
// Logs each null entry as an error (debug builds; the start-up calls it).
void HookTables_LogNullEntries();

// Every listed table as it is now, put back when the keeper goes: for tests that run the
// start-up, which fills the tables for the rest of the process.
class HookTablesKept {
public:
    using Restores = std::vector<std::function<void()>>;
    HookTablesKept();
    ~HookTablesKept();
    HookTablesKept(const HookTablesKept&) = delete;
    HookTablesKept& operator=(const HookTablesKept&) = delete;

private:
    Restores restores_;
};
