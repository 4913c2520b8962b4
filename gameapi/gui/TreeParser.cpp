/*
 * Reads a text file of nested begin/end blocks into a tree of ParseNode, with a serialised object
 * on each node whose type CreateObject knows. Load opens the file and ParseBlock recurses through
 * the blocks; ReadObject makes each node and lets its object pull its properties through the typed
 * readers, which all rest on ReadToken. Included files are stacked in sources_, and reading takes
 * place in the top one. Nodes come from one pool shared by every parser, and each Load empties it,
 * which ends the trees of all other parsers too. A generation count tells a parser whether its
 * nodes still exist.
 */
#include "gameapi/gui/TreeParser.h"

#include "gameapi/gui/ISerialise.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <new>

namespace {

constexpr uint32_t kNodesPerBlock = 1000;

struct NodePool {
    // Nodes ready for use; they lie inside the blocks, so the list is only valid as long as the
    // blocks are.
    CSListHeader<ParseNode> free;
    std::vector<ParseNode*> blocks; // grows as loads need it
    uint32_t generation = 0;        // counts the times the pool was emptied
};

NodePool& Pool()
{
    static NodePool* pool = new NodePool; // outlives every parser
    return *pool;
}

// Shared by all parsers. The first Load that opens its file sets it and nothing sets it back;
// until then the property readers return without reading.
bool gTreeLoaded = false;

void ReleaseChildren(ParseNode* node)
{
    ParseNode_FreeList(&node->children);
}

// Frees every block; nodes handed out before are gone with them.
void EmptyPool()
{
    NodePool& pool = Pool();
    // The free nodes lie in the blocks about to be released, so the list is dropped first.
    pool.free = {};
    for (ParseNode* block : pool.blocks) {
        // Strings are freed by hand for used and free nodes alike. Running the node destructors
        // instead would put children back on the free list while their blocks are being released.
        for (uint32_t i = 0; i < kNodesPerBlock; ++i)
            GUIString_Free(&block[i].string);
        RyMemFree(0, block);
    }
    pool.blocks.clear();
    // Parsers holding an older number know that their nodes are gone.
    ++pool.generation;
}

bool IsSeparator(uint8_t c)
{
    // The first test takes in the zero byte, tab, line feed and carriage return.
    return c <= 13 || c == ' ' || c == ',' || c == ';';
}

// Reads one whole file into a new block; null when it cannot be opened.
uint8_t* LoadWhole(const char* path, uint32_t* size)
{
    uint32_t handle = RyFileOpen(path, 0);
    if (!handle)
        return nullptr;
    int64_t length = RyFileGetSize(handle);
    // A size that is unknown or too large is treated as 0, so the file reads as empty and not as
    // missing. The limit also keeps the casts and the extra byte below within range.
    if (length < 0 || length > 0x7FFFFFF0)
        length = 0;
    // The extra byte keeps the request above zero for an empty file. The caller owns the block and
    // gives it back with RyMemFree.
    auto* data = static_cast<uint8_t*>(RyMemAllocUnaligned(0, uint32_t(length) + 1, "TreeParser"));
    int32_t read = data ? RyFileRead(handle, data, int32_t(length)) : 0;
    RyFileClose(handle);
    if (!data)
        return nullptr;
    *size = read > 0 ? uint32_t(read) : 0;
    return data;
}

} // namespace

ParseNode::~ParseNode()
{
    ReleaseChildren(this);
    GUIString_Free(&string);
}

ParseNode* ParseNode_Alloc()
{
    NodePool& pool = Pool();
    if (!pool.free.first) {
        auto* block = static_cast<ParseNode*>(
            RyMemAlloc(0, uint32_t(sizeof(ParseNode) * kNodesPerBlock), alignof(ParseNode), "ParseNodePool"));
        if (!block)
            return nullptr;
        // Every new node goes on the free list and one is taken off below, so a first allocation
        // leaves 999 free.
        for (uint32_t i = 0; i < kNodesPerBlock; ++i)
            pool.free.Append(new (&block[i]) ParseNode);
        pool.blocks.push_back(block);
    }
    // Freed nodes are appended at the end, so the one freed last is reused first.
    ParseNode* node = pool.free.Last();
    pool.free.Unlink(node);
    node->parent = nullptr;
    node->object = nullptr;
    node->name = nullptr;
    ReleaseChildren(node);
    // A freed node keeps its string until it is handed out again here or the pool is emptied.
    GUIString_Free(&node->string);
    return node;
}

// Returns each node and everything below it to the pool, children before their parent. Objects
// held by the nodes are not deleted. The nodes must belong to the pool's present blocks.
void ParseNode_FreeList(CSListHeader<ParseNode>* list)
{
    NodePool& pool = Pool();
    while (ParseNode* node = list->Last()) {
        list->Unlink(node);
        ReleaseChildren(node);
        pool.free.Append(node);
    }
}

uint32_t ParseNodePool_BlockCount()
{
    return (uint32_t)Pool().blocks.size();
}

bool TreeParser_TreeLoaded()
{
    return gTreeLoaded;
}

// The exchanger's defaults: no value is read.
void ISerialiser::Vector2(const char*, float*) {}
void ISerialiser::FixedString(const char*, GUIFixedString*) {}
void ISerialiser::String(const char*, GUIString**) {}
void ISerialiser::Enum(const char*, int32_t*, const char* const*) {}
void ISerialiser::Int(const char*, int32_t*) {}
void ISerialiser::Float(const char*, float*) {}
void ISerialiser::Quaternion(const char*, float*) {}
void ISerialiser::Colour(const char*, uint32_t*) {}
void ISerialiser::Colour3(const char*, float*) {}
void ISerialiser::Matrix(const char*, float*) {}
void ISerialiser::Vector3(const char*, float*) {}
void ISerialiser::Vector4(const char*, float*) {}
void ISerialiser::Bool(const char*, uint8_t*) {}
void ISerialiser::FlagSet(const char*, uint32_t*, const char* const*) {}
// File names go through FixedString, so an exchanger that overrides only that one reads them as
// well.
void ISerialiser::FileName(const char* name, GUIFixedString* holder)
{
    FixedString(name, holder);
}
void ISerialiser::SetFlag1(uint8_t value)
{
    flags[0] = value;
}
uint8_t ISerialiser::GetFlag1()
{
    return flags[0];
}
void ISerialiser::SetFlag2(uint8_t value)
{
    flags[1] = value;
}
uint8_t ISerialiser::GetFlag2()
{
    return flags[1];
}
void ISerialiser::BeginGroup(const char*, int32_t) {}
void ISerialiser::SetVersion(float) {}
float ISerialiser::GetVersion()
{
    return 0.0f;
}
void ISerialiser::SetFlag3(uint8_t value)
{
    flags[2] = value;
}
const char* ISerialiser::GetName()
{
    return name.Length() ? name.Text() : nullptr;
}

TreeParser::TreeParser()
{
    generation_ = Pool().generation;
}

// The root's own destructor hands its children back to the pool. If the pool was emptied since,
// those nodes are freed memory, so the list is cut off first.
TreeParser::~TreeParser()
{
    CloseAll();
    // A tree from before the pool was last emptied went with its blocks.
    if (generation_ != Pool().generation)
        root.children = {};
}

// With no object made, ReadObject builds a plain node named after the block's type.
ISerialise* TreeParser::CreateObject(const GUIFixedString*, const ISerialise*)
{
    return nullptr;
}

bool TreeParser::IsSaving()
{
    return !gTreeLoaded;
}

bool TreeParser::IsLoading()
{
    return gTreeLoaded;
}

bool TreeParser::AtEnd() const
{
    if (sources_.empty())
        return true;
    // Only the innermost open file counts; the end of an include is not the end of the file that
    // includes it.
    const Source* s = sources_.back();
    // Outside quoted text a byte of 0x80 or above reads as the end of the file.
    return s->position >= s->size || s->data[s->position] >= 0x80;
}

// Reads the next token into token, joining quoted text to any characters directly before it.
// Characters beyond kMaxToken are consumed but dropped. The text 1,,2 gives "1", then an empty
// token, then "2". An empty token therefore does not prove the end of the file, and callers test
// AtEnd as well.
void TreeParser::ReadToken()
{
    char text[kMaxToken + 1];
    uint32_t length = 0;
    auto append = [&](uint8_t c) {
        if (length < kMaxToken)
            text[length++] = char(c);
    };
    Source* s = sources_.empty() ? nullptr : sources_.back();
    tokenStart_ = s ? s->position : 0;
    bool started = false;
    while (s && !AtEnd()) {
        uint8_t c = s->data[s->position++];
        ++column;
        if (c == '"') {
            started = true;
            // Separators and bytes of 0x80 or above are ordinary characters between quotes.
            while (s->position < s->size) {
                uint8_t q = s->data[s->position++];
                if (q == '"')
                    break;
                append(q);
            }
            // The byte after the closing quote ends the token; a non-separator is kept.
            if (s->position < s->size) {
                // Because this byte is consumed, the comma in "a","b" does not produce an empty
                // token between the two.
                uint8_t after = s->data[s->position++];
                ++column;
                if (after == '\n') {
                    ++line;
                    column = 0;
                } else if (!IsSeparator(after)) {
                    append(after);
                }
            }
            break;
        }
        if (IsSeparator(c)) {
            if (c == '\n') {
                ++line;
                column = 0;
            }
            if (started)
                break;
            if (c == ',')
                break; // a comma before the first character ends an empty token
            // Keeps the start on the token's first character, so that a caller can step back and
            // have the token read again.
            tokenStart_ = s->position;
            continue;
        }
        started = true;
        append(c);
    }
    text[length] = 0;
    GUIFixedString_Assign(&token, text);
}

bool TreeParser::TokenIs(const char* text) const
{
    return GUIFixedString_Equals(&token, text);
}

// Compares a token with the name, drops the text up to the next newline and tries again. With the
// lines Name "a" and Size 3 4, a search for Size passes the first line and stops before the 3.
// Passed lines are not read again, so properties must be asked for in the order the file has them.
bool TreeParser::FindProperty(const char* name)
{
    ReadToken();
    for (;;) {
        if (TokenIs(name))
            return true;
        Source* s = sources_.empty() ? nullptr : sources_.back();
        if (!s)
            return false;
        while (s->position < s->size && s->data[s->position++] != '\n') {
        }
        ReadToken();
        if (TokenIs("begin") || TokenIs("end")) {
            // Leave the keyword for the block reader.
            s->position = tokenStart_;
            return false;
        }
        if (!token.Length() && AtEnd())
            return false;
    }
}

// A property that is not found leaves the holder as it was, so the caller's default stands.
void TreeParser::FixedString(const char* name, GUIFixedString* holder)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    ReadToken();
    GUIFixedString_Assign(holder, token.Text());
}

void TreeParser::String(const char* name, GUIString** string)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    ReadToken();
    GUIString_Assign(string, token.Text(), token.Length());
}

// Stores the index of the matching name in a list ended by null: with "Left", "Right", the token
// Right gives 1. An unknown word leaves the value alone.
void TreeParser::Enum(const char* name, int32_t* value, const char* const* names)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    ReadToken();
    for (int32_t i = 0; names && names[i]; ++i)
        if (TokenIs(names[i])) {
            *value = i;
            return;
        }
}

void TreeParser::Int(const char* name, int32_t* value)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    ReadToken();
    *value = RyStrToInt(token.Text());
}

// Reads count tokens after the name; commas and spaces both part the numbers. If the name is not
// found, no element is written.
void TreeParser::Floats(const char* name, float* values, int count)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    for (int i = 0; i < count; ++i) {
        ReadToken();
        values[i] = RyStrToFloat(token.Text());
    }
}

void TreeParser::Float(const char* name, float* value)
{
    Floats(name, value, 1);
}

void TreeParser::Vector2(const char* name, float* values)
{
    Floats(name, values, 2);
}

void TreeParser::Vector3(const char* name, float* values)
{
    Floats(name, values, 3);
}

void TreeParser::Vector4(const char* name, float* values)
{
    Floats(name, values, 4);
}

void TreeParser::Colour3(const char* name, float* values)
{
    Floats(name, values, 3);
}

void TreeParser::Matrix(const char* name, float* values)
{
    Floats(name, values, 16);
}

void TreeParser::Quaternion(const char* name, float* values)
{
    // The file has w first, memory has it last: 1 0 0 0 is stored as 0, 0, 0, 1. Starting from the
    // present values makes the copy back harmless when the property is missing.
    float wxyz[4] = {values[3], values[0], values[1], values[2]};
    Floats(name, wxyz, 4);
    values[0] = wxyz[1];
    values[1] = wxyz[2];
    values[2] = wxyz[3];
    values[3] = wxyz[0];
}

void TreeParser::Colour(const char* name, uint32_t* colour)
{
    if (!IsLoading() || !FindProperty(name))
        return;
    // The first number goes to the top byte and the next three fill the word from the lowest byte
    // up: 255 1 2 3 gives 0xFF030201. Each is cut to its low eight bits, so 256 becomes 0.
    uint32_t argb[4];
    for (uint32_t& channel : argb) {
        ReadToken();
        channel = uint32_t(RyStrToInt(token.Text())) & 255;
    }
    *colour = argb[0] << 24 | argb[1] | argb[2] << 8 | argb[3] << 16;
}

void TreeParser::Bool(const char* name, uint8_t* value)
{
    // Goes through Int with the present value as default, so a missing property keeps its truth
    // value, though a 5 is written back as 1.
    int32_t integer = *value;
    Int(name, &integer);
    *value = integer != 0;
}

void TreeParser::SetVersion(float version)
{
    fileVersion = version;
}

float TreeParser::GetVersion()
{
    return fileVersion;
}

// Makes the node for the type name in token and returns the node that the inner blocks go under. A
// block named like the root adds no level: its children go straight under the root.
ParseNode* TreeParser::ReadObject(ParseNode* parent)
{
    ISerialise* object = CreateObject(&token, nullptr);
    if (!object && root.name && TokenIs(root.name->name.Text()))
        return &root;
    ParseNode* node = ParseNode_Alloc();
    // Without a node the parse still goes on, and the inner blocks end up under the root.
    if (!node) {
        if (object && !object->parent) // shared objects stay their owner's
            delete object;
        return &root;
    }
    node->name = GUITypeTable_Intern(object ? "" : token.Text());
    node->object = object;
    node->parent = parent;
    parent->children.Append(node);
    if (!object)
        return node;
    // The object calls back into this parser's readers, which moves the position on through the
    // block.
    object->RegisterProperties(this);
    // Lines the object did not ask for are passed over up to its first block
    // or include.
    Source* s = sources_.back();
    for (;;) {
        ReadToken();
        if (TokenIs("begin") || TokenIs("end") || TokenIs("#include")) {
            // ParseBlock expects to read this keyword itself.
            s->position = tokenStart_;
            break;
        }
        if (!token.Length() && AtEnd())
            break;
    }
    return node;
}

// The rest of a block whose "begin" was just read, to its matching "end".
void TreeParser::SkipBlock()
{
    // Counts nested blocks: with A begin B end end still to read, open goes 1, 2, 1, 0. The end of
    // the file also stops it.
    for (int32_t open = 1; open > 0;) {
        ReadToken();
        if (!token.Length() && AtEnd())
            return;
        if (TokenIs("begin"))
            ++open;
        else if (TokenIs("end"))
            --open;
    }
}

// Called with "begin" just read; the next token is the type name. Each inner block is a recursive
// call that puts its node under this one.
void TreeParser::ParseBlock(ParseNode* parent)
{
    // Limits the recursion. The block is read past its matching "end", so the caller goes on at
    // the right level.
    if (blockDepth_ >= kMaxBlockDepth) {
        SkipBlock();
        return;
    }
    struct Nest {
        int32_t& depth;
        // The destructor lowers the count again however the function is left.
        explicit Nest(int32_t& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(blockDepth_);
    // More open files than this later means that an include opened by this block is still open.
    const size_t depth = sources_.size();
    ReadToken();
    ParseNode* node = ReadObject(parent);
    ReadToken();
    if (TokenIs("#include"))
        OpenInclude();
    for (;;) {
        if (!TokenIs("begin"))
            break;
        // Noted before the call, while the token just tested is still the "begin" that may have
        // come from the include.
        bool fromInclude = sources_.size() > depth;
        ParseBlock(node);
        ReadToken();
        if (fromInclude && sources_.size() > depth) {
            // An include gives its first block only.
            CloseInclude();
            // The token read before closing came from the include; this one comes from the file
            // that named it.
            ReadToken();
        }
        if (TokenIs("#include")) {
            OpenInclude();
            continue;
        }
        if (TokenIs("end")) {
            // Bind runs after the inner blocks are in place. A block without any leaves the loop
            // at the test above, so its object is not bound here.
            if (node->object)
                node->object->Bind(node);
            break;
        }
    }
    // An include whose first block never came is left unread.
    while (sources_.size() > depth)
        CloseInclude();
}

void TreeParser::OpenInclude()
{
    ReadToken();
    // The main file is on the stack too, so at most kMaxIncludeDepth includes can be open above
    // it.
    if (!token.Length() || sources_.size() > kMaxIncludeDepth)
        return;
    char path[512];
    // Paths start from the folder of the file given to Load, even for an include within an
    // include. With ui\menus\main.txt loaded, common.txt becomes ui\menus\common.txt. Without a
    // folder part the name is used as it stands.
    const char* file = fileName.Text();
    const char* slash = nullptr;
    for (const char* p = file; *p; ++p)
        if (*p == '\\')
            slash = p;
    if (slash && slash != file)
        snprintf(path, sizeof path, "%.*s\\%s", int(slash - file), file, token.Text());
    else
        snprintf(path, sizeof path, "%s", token.Text());
    // A file already open in the chain would include itself for ever.
    for (const Source* open : sources_)
        if (RyStrICmp(open->path.c_str(), path) == 0)
            return;
    uint32_t size = 0;
    uint8_t* data = LoadWhole(path, &size);
    if (!data)
        return;
    // The source owns the data and keeps the including file's line and column, which CloseInclude
    // restores.
    auto* source = new Source{data, size, 0, line, column, path};
    sources_.push_back(source);
    line = 1;
    column = 0;
    // Callers test the include's first token right after this returns.
    ReadToken();
}

// Needs an open source. It also closes the main file when CloseAll empties the stack.
void TreeParser::CloseInclude()
{
    Source* source = sources_.back();
    sources_.pop_back();
    line = source->line;
    column = source->column;
    RyMemFree(0, source->data);
    delete source;
}

void TreeParser::CloseAll()
{
    while (!sources_.empty())
        CloseInclude();
}

// Returns 1 when read, -1 when the file cannot be opened and -2 when its version is below
// minimumVersion. Only -1 leaves the previous tree in place, because the file is opened before
// anything is released.
int32_t TreeParser::Load(const char* path)
{
    RyLoadStageBegin();
    uint32_t size = 0;
    uint8_t* data = LoadWhole(path, &size);
    if (!data) {
        RyLoadStageEnd();
        return result = -1;
    }
    // The old nodes can go back to the pool only if their blocks still exist.
    if (generation_ == Pool().generation)
        ParseNode_FreeList(&root.children);
    root.children = {};
    EmptyPool();
    generation_ = Pool().generation;
    // Must come before the FileVersion read below, since the readers do nothing until it is set.
    gTreeLoaded = true;
    line = 1;
    column = 0;
    GUIFixedString_Assign(&fileName, path);

    auto* source = new Source{data, size, 0, 1, 0, path};
    sources_.push_back(source);
    // If the file gives no version, the search steps back to the first "begin" and fileVersion
    // keeps its earlier value.
    Float("FileVersion", &fileVersion);
    if (minimumVersion > fileVersion) {
        result = -2;
    } else {
        // A file that does not go on with a block leaves the tree empty and still counts as read.
        ReadToken();
        if (TokenIs("begin"))
            ParseBlock(&root);
        result = 1;
    }
    CloseAll();
    RyLoadStageEnd();
    return result;
}

void ISerialiser_BitBool(ISerialiser* s, const char* name, uint32_t* word, uint32_t bit)
{
    // Bool works on a byte, so the bit is copied out and back. Starting from its present state
    // keeps it when nothing is read. For word 5 and bit 4, reading 0 leaves 1; the other bits are
    // untouched.
    uint8_t value = (*word & bit) != 0;
    s->Bool(name, &value);
    *word = value ? *word | bit : *word & ~bit;
}
