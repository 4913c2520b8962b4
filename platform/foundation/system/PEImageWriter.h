#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Builds small Windows PE32 images with a resource section, following the
// published PE/COFF layout: a DOS header, the PE header with a PE32 optional
// header, one ".rsrc" section at RVA 0x1000 (file offset 0x200) holding the
// resource directory tree (type, name, language), its data entries, names
// and data. For tests and benchmarks of the resource reader.
namespace pe {

struct Id {
    uint32_t number = 0;
    std::u16string name;  // a name when not empty
    static Id Num(uint32_t n) { return Id{n, {}}; }
    static Id Name(const std::u16string& s) { return Id{0, s}; }
};

struct Language {
    Id id;
    std::string data;
};
struct Name {
    Id id;
    std::vector<Language> languages;
};
struct Type {
    Id id;
    std::vector<Name> names;
};

struct Layout {
    uint32_t sectionRva = 0x1000;
    uint32_t sectionFileOffset = 0x200;
    uint16_t optionalMagic = 0x10B;
};

inline void Put16(std::string& b, size_t at, uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void Put32(std::string& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The resource section's bytes; data RVAs are relative to sectionRva.
inline std::string BuildResourceSection(const std::vector<Type>& types, uint32_t sectionRva)
{
    std::string s;
    // Directory sizes first, so every offset is known before writing.
    size_t dirBytes = 16 + 8 * types.size();
    size_t leafCount = 0;
    for (const Type& t : types) {
        dirBytes += 16 + 8 * t.names.size();
        for (const Name& n : t.names) {
            dirBytes += 16 + 8 * n.languages.size();
            leafCount += n.languages.size();
        }
    }
    const size_t dataEntries = dirBytes;
    size_t strings = dataEntries + 16 * leafCount;
    std::string names;
    auto nameOffset = [&](const Id& id) -> uint32_t {
        const uint32_t at = uint32_t(strings + names.size());
        std::string n;
        Put16(n, 0, uint32_t(id.name.size()));
        for (size_t i = 0; i < id.name.size(); ++i)
            Put16(n, 2 + 2 * i, id.name[i]);
        names += n;
        return at | 0x80000000u;
    };
    auto idField = [&](const Id& id) { return id.name.empty() ? id.number : nameOffset(id); };

    // Pass 1 lays out directories; names are appended as they are met.
    std::string dirs(dirBytes, '\0');
    std::vector<std::pair<size_t, const std::string*>> leaves;
    size_t next = 16 + 8 * types.size();
    auto header = [&](size_t at, const auto& items) {
        uint32_t named = 0, ids = 0;
        for (const auto& item : items)
            (item.id.name.empty() ? ids : named)++;
        Put16(dirs, at + 12, named);
        Put16(dirs, at + 14, ids);
    };
    header(0, types);
    size_t leaf = 0;
    for (size_t ti = 0; ti < types.size(); ++ti) {
        const Type& t = types[ti];
        const size_t typeDir = next;
        next += 16 + 8 * t.names.size();
        Put32(dirs, 16 + 8 * ti, idField(t.id));
        Put32(dirs, 16 + 8 * ti + 4, uint32_t(typeDir) | 0x80000000u);
        header(typeDir, t.names);
        for (size_t ni = 0; ni < t.names.size(); ++ni) {
            const Name& n = t.names[ni];
            const size_t nameDir = next;
            next += 16 + 8 * n.languages.size();
            Put32(dirs, typeDir + 16 + 8 * ni, idField(n.id));
            Put32(dirs, typeDir + 16 + 8 * ni + 4, uint32_t(nameDir) | 0x80000000u);
            header(nameDir, n.languages);
            for (size_t li = 0; li < n.languages.size(); ++li) {
                const Language& l = n.languages[li];
                Put32(dirs, nameDir + 16 + 8 * li, idField(l.id));
                Put32(dirs, nameDir + 16 + 8 * li + 4, uint32_t(dataEntries + 16 * leaf));
                leaves.emplace_back(leaf++, &l.data);
            }
        }
    }
    s = dirs;
    s.resize(dataEntries + 16 * leafCount, '\0');
    s += names;
    while (s.size() % 4)
        s.push_back('\0');
    for (const auto& [index, data] : leaves) {
        Put32(s, dataEntries + 16 * index, uint32_t(sectionRva + s.size()));
        Put32(s, dataEntries + 16 * index + 4, uint32_t(data->size()));
        s += *data;
        while (s.size() % 4)
            s.push_back('\0');
    }
    return s;
}

inline std::string BuildImage(const std::vector<Type>& types, const Layout& layout = {})
{
    const std::string section = BuildResourceSection(types, layout.sectionRva);
    std::string b(layout.sectionFileOffset, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    const size_t pe = 0x40;
    Put32(b, 60, uint32_t(pe));
    b[pe] = 'P';
    b[pe + 1] = 'E';
    Put16(b, pe + 4, 0x14C);  // i386
    Put16(b, pe + 6, 1);      // one section
    Put16(b, pe + 20, 224);   // PE32 optional header
    Put16(b, pe + 22, 0x2102);
    const size_t opt = pe + 24;
    Put16(b, opt, layout.optionalMagic);
    Put32(b, opt + 92, 16);                       // NumberOfRvaAndSizes
    Put32(b, opt + 96 + 16, layout.sectionRva);   // resource directory
    Put32(b, opt + 96 + 20, uint32_t(section.size()));
    const size_t sec = opt + 224;
    std::memcpy(&b[sec], ".rsrc", 5);
    Put32(b, sec + 8, uint32_t(section.size()));
    Put32(b, sec + 12, layout.sectionRva);
    Put32(b, sec + 16, uint32_t(section.size()));
    Put32(b, sec + 20, layout.sectionFileOffset);
    b += section;
    return b;
}

} // namespace pe
