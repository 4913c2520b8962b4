#pragma once

#include "host/cf/Bundle.h"

#include <string>
#include <utility>
#include <vector>

// Localised strings of a bundle: one strings file per table and language,
// "<Resources>/<language>.lproj/<table>.strings", in the text form
// ("key" = "value"; with comments) in UTF-8 or UTF-16 with a byte-order
// mark, or as an XML property list of strings.
namespace host::cf {

using StringTable = std::vector<std::pair<std::string, std::string>>;

// Parses a strings file into UTF-8 key and value pairs in file order (a
// repeated key keeps its last value). False, with the reason, on a syntax error.
bool ParseStringsFile(const void* bytes, size_t size, StringTable& out, std::string* error = nullptr);

// The languages searched, most preferred first: those set for the process,
// else the environment's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); the bundle's
// development region and English always follow.
void SetPreferredLanguages(const std::vector<std::string>& languages);

// The value of the key in the table ("Localizable" when empty) of the first
// language whose table holds it; found tells whether any did.
std::string CopyLocalizedString(const Bundle& bundle, const std::string& key, const std::string& table, bool* found);

// Told of each strings file that is refused (not UTF-8 or UTF-16, a syntax
// error, cut short); its lookups then fall back as for a missing file.
// Called with the cache's lock held: the handler must not look strings up.
using StringsFileRefusedHandler = void (*)(const std::string& path, const std::string& reason);
void SetStringsFileRefusedHandler(StringsFileRefusedHandler handler);

// Forgets the tables read so far and where their files were found (both are
// kept once read).
void FlushLocalizedStrings();

} // namespace host::cf
