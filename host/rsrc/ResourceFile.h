#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Classic resource files: a resource map kept in the data fork of a file
// (".rsrc" files in a bundle's Contents/Resources). Big-endian throughout,
// laid out as the published Resource Manager format: a 16-byte header, the
// resource data (each a 4-byte length and its bytes) and the map (header copy,
// type list, reference lists, name list).

namespace host::rsrc {

// Four-character code, most significant byte first.
using ResType = uint32_t;

constexpr ResType MakeType(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Errors, as the Resource Manager numbers them.
constexpr int kFileNotFound = -43;   // fnfErr
constexpr int kMapReadError = -199;  // mapReadErr: the map is malformed
constexpr int kResNotFound = -192;   // resNotFound
constexpr int kBadRefNum = -51;      // rfNumErr

struct Resource {
    ResType type = 0;
    int16_t id = 0;
    uint8_t attributes = 0;
    std::string name;                 // Pascal name bytes, empty when unnamed
    std::vector<uint8_t> data;
};

// One parsed resource file.
class ResourceFile {
public:
    // Parses a whole file image; every offset and length is checked.
    // Null and *error set when the bytes are not a well-formed resource file.
    static std::unique_ptr<ResourceFile> Parse(const std::vector<uint8_t>& bytes, int* error);
    // Reads and parses a file by POSIX path.
    static std::unique_ptr<ResourceFile> Load(const std::string& posixPath, int* error);

    // Types in map order.
    std::vector<ResType> Types() const;
    int Count(ResType type) const;
    // 1-based index within the type, in map order; null when out of range.
    const Resource* GetIndexed(ResType type, int index) const;
    const Resource* Get(ResType type, int16_t id) const;
    const Resource* GetNamed(ResType type, const std::string& name) const;
    const std::vector<Resource>& All() const { return resources_; }

private:
    std::vector<Resource> resources_;
};

// Builds resource file images; the inverse of ResourceFile::Parse.
class ResourceWriter {
public:
    // Replaces an earlier resource of the same type and id.
    void Add(ResType type, int16_t id, std::vector<uint8_t> data, const std::string& name = {},
             uint8_t attributes = 0);
    // Empty when the resources do not fit the format (16 MiB of data, 64 KiB of map).
    std::vector<uint8_t> Build() const;
    bool WriteTo(const std::string& posixPath) const;

private:
    std::vector<Resource> resources_;
};

// Resource data helpers.
std::vector<uint8_t> MakeStringList(const std::vector<std::string>& strings);   // 'STR#'
std::vector<uint8_t> MakePString(const std::string& text);                      // 'STR '
// The n-th (1-based) Pascal string of a 'STR#' image; empty when out of range.
std::string StringListItem(const std::vector<uint8_t>& data, int index);

// Compiles the resource description text into a writer. Returns false with a
// message naming the line on the first error. The text, one item per line
// ("#" starts a comment):
//   resource 'TYPE' <id> ["name"]
//     string "text"        a Pascal string (\" \\ \n \xHH escapes)
//     strings              a 16-bit count of the Pascal strings that follow
//     cstring "text"       the bytes, no length, no terminator
//     byte|word|long <n>   8-, 16-, 32-bit big-endian integers (decimal, 0x hex or 'abcd')
//     hex <digits>         raw bytes
//   end
bool CompileResourceText(const std::string& text, ResourceWriter& out, std::string* message);

// The resource chain: files opened by reference number, searched from the
// current file towards the ones opened before it, as the Resource Manager does.
// Each call is made on one thread at a time (the main thread).

// Opens a file read-only and makes it current; a positive reference number,
// or a negative error.
int OpenResourceFile(const std::string& posixPath);
// Adds an already parsed file to the chain; its reference number.
int AddResourceFile(std::unique_ptr<ResourceFile> file);
int CloseResourceFile(int refNum);
// The current file; 0 when none is open.
int CurrentResourceFile();
// Makes a file current; kBadRefNum for an unknown number.
int UseResourceFile(int refNum);
const ResourceFile* GetResourceFile(int refNum);

// Searches the chain from the current file; copies of the resource, or null.
std::shared_ptr<const Resource> GetResource(ResType type, int16_t id);
// Counts and indexes the resources of a type across the whole chain.
int CountResources(ResType type);
std::shared_ptr<const Resource> GetIndResource(ResType type, int index);
// Only the current file.
std::shared_ptr<const Resource> Get1Resource(ResType type, int16_t id);
// The n-th string of 'STR#' list id along the chain; empty when missing.
std::string GetIndString(int16_t listId, int index);

// The main bundle's resource file: the ".rsrc" file named after the program in
// the bundle's Contents/Resources folder (else the first there by name),
// opened once. The folder is the running program's bundle's Contents/Resources
// (or the bundle folder itself when flat) unless set for the process.
void SetMainBundleResourcesFolder(const std::string& posixFolder);
int OpenMainBundleResourceMap();

// Forgets every open file (tests).
void ResetResourceChain();

} // namespace host::rsrc
