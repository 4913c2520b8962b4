#pragma once

// The reader of the GUI's tree text files: blocks from "begin" to "end", each
// naming its object by a keyword and followed by the object's properties, one a
// line, in the order its RegisterProperties asks for them, then its child
// blocks and "#include" lines. Objects read their own properties through the
// ISerialiser operations; the parse tree records where each object was read.

#include "gameapi/framework/CSList.h"
#include "gameapi/gui/GUIString.h"

#include <cstdint>
#include <string>
#include <vector>

class ISerialise;

// One block read: an object's node (empty name) or an object-less node named
// by its keyword. Nodes come from one process-wide pool.
struct ParseNode : CSListLink<ParseNode> {
    virtual ~ParseNode(); // returns the children to the pool, frees the string

    const GUITypeRecord* name = nullptr;
    ISerialise* object = nullptr;
    CSListHeader<ParseNode> children;
    ParseNode* parent = nullptr;
    GUIString* string = nullptr; // set by a page to its file name
};

// Takes a node from the pool (a new block of 1000 when it is empty), cleared.
ParseNode* ParseNode_Alloc();
// Returns every node of the list, and their descendants, to the pool.
void ParseNode_FreeList(CSListHeader<ParseNode>* list);
// Blocks the pool holds now.
uint32_t ParseNodePool_BlockCount();

// The property exchanger objects read their settings through. Every value
// operation keeps the value it was given when the property is absent.
class ISerialiser {
public:
    virtual bool IsSaving() = 0;
    virtual bool IsLoading() = 0;
    virtual void Vector2(const char* name, float* values);
    virtual void FixedString(const char* name, GUIFixedString* holder);
    virtual void String(const char* name, GUIString** string);
    // The index of the first table name the value equals; a null-terminated table.
    virtual void Enum(const char* name, int32_t* value, const char* const* names);
    virtual void Int(const char* name, int32_t* value);
    virtual void Float(const char* name, float* value);
    // x, y, z, w
    virtual void Quaternion(const char* name, float* values);
    virtual void Colour(const char* name, uint32_t* colour);
    virtual void Colour3(const char* name, float* values);
    virtual void Matrix(const char* name, float* values);
    virtual void Vector3(const char* name, float* values);
    // Four floats in their stored order (x, y, z, w).
    virtual void Vector4(const char* name, float* values);
    virtual void Bool(const char* name, uint8_t* value);
    virtual void FlagSet(const char* name, uint32_t* mask, const char* const* names);
    virtual void FileName(const char* name, GUIFixedString* holder);
    virtual void SetFlag1(uint8_t value);
    virtual uint8_t GetFlag1();
    virtual void SetFlag2(uint8_t value);
    virtual uint8_t GetFlag2();
    // An editor grouping marker; readers ignore it.
    virtual void BeginGroup(const char* group, int32_t level);
    virtual void SetVersion(float version);
    virtual float GetVersion();
    virtual void SetFlag3(uint8_t value);
    // The serialiser's name; null when it has none.
    virtual const char* GetName();

    int32_t mode = 0;
    uint8_t flags[3] = {};
    GUIFixedStringN<32> name;

protected:
    ISerialiser() = default;
    ~ISerialiser() = default;
};

class TreeParser : public ISerialiser {
public:
    static constexpr uint32_t kMaxToken = 255;
    static constexpr uint32_t kMaxIncludeDepth = 16;
    // Blocks nested deeper are passed over whole; copies of a tree stop there too.
    static constexpr int32_t kMaxBlockDepth = 64;

    TreeParser();
    TreeParser(const TreeParser&) = delete;
    TreeParser& operator=(const TreeParser&) = delete;
    virtual ~TreeParser();
    // The object a block keyword stands for, or a copy of `copy`; null here, so
    // a plain parser reads a tree of named nodes.
    virtual ISerialise* CreateObject(const GUIFixedString* keyword, const ISerialise* copy);

    // 1 loaded, -1 the file cannot be opened, -2 its version is below the minimum.
    // Starting a load invalidates the tree of every earlier load.
    int32_t Load(const char* path);

    bool IsSaving() override;
    bool IsLoading() override;
    void Vector2(const char* name, float* values) override;
    void FixedString(const char* name, GUIFixedString* holder) override;
    void String(const char* name, GUIString** string) override;
    void Enum(const char* name, int32_t* value, const char* const* names) override;
    void Int(const char* name, int32_t* value) override;
    void Float(const char* name, float* value) override;
    void Quaternion(const char* name, float* values) override;
    void Colour(const char* name, uint32_t* colour) override;
    void Colour3(const char* name, float* values) override;
    void Matrix(const char* name, float* values) override;
    void Vector3(const char* name, float* values) override;
    void Vector4(const char* name, float* values) override;
    void Bool(const char* name, uint8_t* value) override;
    void SetVersion(float version) override;
    float GetVersion() override;

    GUIFixedStringN<256> fileName;
    int32_t line = 1;
    int32_t column = 0;
    GUIFixedStringN<256> token;
    ParseNode root;
    float fileVersion = 0.0f;
    float minimumVersion = 0.0f;
    int32_t result = 0;

private:
    // One file being read: the loaded file or an include opened by a block.
    struct Source {
        uint8_t* data;
        uint32_t size;
        uint32_t position;
        int32_t line;
        int32_t column;
        std::string path;
    };

    bool AtEnd() const;
    void ReadToken();
    bool TokenIs(const char* text) const;
    bool FindProperty(const char* name);
    void Floats(const char* name, float* values, int count);
    ParseNode* ReadObject(ParseNode* parent);
    void ParseBlock(ParseNode* parent);
    void SkipBlock();
    void OpenInclude();
    void CloseInclude();
    void CloseAll();

    std::vector<Source*> sources_; // the current file last
    uint32_t tokenStart_ = 0;      // where the last token began in the current file
    uint32_t generation_ = 0;      // of the pool the root's children came from
    int32_t blockDepth_ = 0;       // blocks open in ParseBlock
};

// Exchanges one bit of a word as a Bool property.
void ISerialiser_BitBool(ISerialiser* serialiser, const char* name, uint32_t* word, uint32_t bit);

// Set by every load and never cleared; what IsLoading answers.
bool TreeParser_TreeLoaded();
