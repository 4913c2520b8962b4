#pragma once

#include <string>
#include <string_view>

// Catalog names as HFS treats them: compared without regard to case, and
// with ':' and '/' trading places between catalog names and POSIX names.
namespace host::fs {

// Case-folded form of a UTF-8 name (ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic letters fold; invalid bytes are kept as they are).
std::u32string FoldName(std::string_view utf8);

// Three-way comparison in catalog order: folded names first, then the bytes,
// so that names differing only in case still have a stable order.
int CompareNames(std::string_view a, std::string_view b);

// True when the two names are the same catalog name.
bool NamesEqualNoCase(std::string_view a, std::string_view b);

// A catalog name ('/' allowed) as a POSIX file name (':' in its place), and back.
std::string CatalogToPosixName(std::string_view name);
std::string PosixToCatalogName(std::string_view name);

// A name that may be created in a folder: not empty, not "." or "..", no NUL.
bool IsUsableName(std::string_view name);

// A POSIX path with every byte outside the unreserved set and '/' written
// as %XX, as in a file URL; and back (malformed escapes are kept).
std::string PercentEncodePath(std::string_view path);
std::string PercentDecode(std::string_view text);

} // namespace host::fs
