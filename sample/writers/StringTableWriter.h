#pragma once

// Writes a string table as the string banks read it: a header naming the
// label, platform and type columns and one column per language, then a row
// per text with every cell in double quotes (an empty cell is a pair of
// them; the reader collapses separators).

#include <string>
#include <utility>
#include <vector>

namespace sample {

struct StringTableRow {
    StringTableRow(std::string label_, std::vector<std::string> texts_, std::string platform_ = "All",
                   std::string type_ = {})
        : label(std::move(label_)), texts(std::move(texts_)), platform(std::move(platform_)), type(std::move(type_))
    {
    }
    std::string label;
    std::vector<std::string> texts; // one per language, in the header's order
    std::string platform; // "All": every platform
    std::string type;     // empty: no type
};

// The table's text; empty when a cell holds a double quote or a line break,
// a label is empty, or a row's text count differs from the language count.
inline std::string StringTableText(const std::vector<std::string>& languages, const std::vector<StringTableRow>& rows)
{
    const auto cell = [](const std::string& s, std::string& out) {
        if (s.find_first_of("\"\r\n") != std::string::npos)
            return false;
        out += " \"" + s + "\"";
        return true;
    };
    std::string out = "LABEL PLATFORM TYPE";
    for (const std::string& language : languages)
        if (!cell(language, out))
            return {};
    out += "\n";
    for (const StringTableRow& row : rows) {
        if (row.label.empty() || row.texts.size() != languages.size())
            return {};
        std::string line;
        if (!cell(row.label, line) || !cell(row.platform, line) || !cell(row.type, line))
            return {};
        for (const std::string& text : row.texts)
            if (!cell(text, line))
                return {};
        out += line.substr(1) + "\n";
    }
    return out;
}

} // namespace sample
