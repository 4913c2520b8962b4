/*
 * Turns shader description text into a linked graph of preprocessor nodes. Build resets the state
 * and hands the text to ParseText, which sends lines starting with '#' to Directive and gathers
 * the others in pending while active is set. FlushText turns the gathered text into a node, and
 * must run before another node is linked so that source order is kept. Nodes are appended through
 * tail, which points at the slot to fill next, and the two conditional stacks move it between
 * branches. Includes are found through SourceList and parsed recursively into the same graph.
 * Nodes and their strings live in the arena passed to Build.
 */
#include "ry2api/shaderbuilder/GraphBuilder.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Characters that FillClasses leaves out, such as ')' , ',' and '"', keep class 0. Next tests for
// those by value.
uint8_t g_classes[256];
std::once_flag g_classesOnce;

void FillClasses()
{
    for (int c = 'A'; c <= 'Z'; ++c)
        g_classes[c] = TOKEN_CLASS_NAME;
    for (int c = 'a'; c <= 'z'; ++c)
        g_classes[c] = TOKEN_CLASS_NAME;
    g_classes['_'] = TOKEN_CLASS_NAME;
    for (int c = '0'; c <= '9'; ++c)
        g_classes[c] = TOKEN_CLASS_DIGIT;
    for (unsigned char c : {'|', '&', '(', '<', '=', '>', '!', '-', '+'})
        g_classes[c] = TOKEN_CLASS_OPERATOR;
    // The group marker counts as an operator, so isOperator is true for a condition node that
    // holds it.
    g_classes[0x80] = TOKEN_CLASS_OPERATOR;
    g_classes[' '] = g_classes['\t'] = TOKEN_CLASS_BLANK;
    g_classes['\n'] = g_classes['\r'] = TOKEN_CLASS_LINE_END;
}

// Deeper include nesting than this can only be a file including itself.
constexpr int kMaxIncludeDepth = 32;

} // namespace

bool Token::Is(const char* word) const
{
    // Token text has no terminator, so the lengths are compared first. This also keeps "if" from
    // matching "ifdef".
    return text && static_cast<int32_t>(std::strlen(word)) == length && std::memcmp(text, word, length) == 0;
}

Tokenizer::Tokenizer() { std::call_once(g_classesOnce, FillClasses); }

uint8_t Tokenizer::Class(unsigned char c)
{
    // Class is static and may be called before a Tokenizer exists, so it fills the table itself if
    // needed.
    std::call_once(g_classesOnce, FillClasses);
    return g_classes[c];
}

// The token points into the line and is valid only as long as the line's text. On failure position
// has moved past blanks at most.
bool Tokenizer::Next(const Line& line, int32_t& position, Token& token) const
{
    // The cast keeps bytes from 0x80 up from becoming negative table indexes where char is signed.
    const auto at = [&](int32_t i) { return static_cast<unsigned char>(line.text[i]); };
    while (position < line.length && g_classes[at(position)] == TOKEN_CLASS_BLANK)
        ++position;
    if (position >= line.length)
        return false;
    const int32_t start = position;
    const unsigned char c = at(position);
    const uint8_t cls = g_classes[c];
    if (cls == TOKEN_CLASS_NAME) {
        // Digits may follow the first character of a name but not start it: "tex2D" is one token,
        // "2D" is "2" and then "D".
        while (position < line.length && (g_classes[at(position)] & (TOKEN_CLASS_NAME | TOKEN_CLASS_DIGIT)))
            ++position;
    } else if (cls == TOKEN_CLASS_DIGIT) {
        while (position < line.length && g_classes[at(position)] == TOKEN_CLASS_DIGIT)
            ++position;
    } else if (c == '(' || c == ')' || c == ',' || c == '*' || c == '[' || c == ']') {
        ++position;
    } else if (c == '&' || c == '|') {
        ++position;
        // Only a doubled character joins: "&&" is one token, "&|" is two.
        if (position < line.length && at(position) == c)
            ++position;
    } else if (c == '<' || c == '>' || c == '=' || c == '!') {
        ++position;
        if (position < line.length && at(position) == '=')
            ++position;
    } else if (c == '"') {
        ++position;
        // The token keeps its opening quote but not the closing one, on which position comes to
        // rest: "a.h" in quotes gives a token of length 4.
        while (position < line.length && at(position) != '"')
            ++position;
    } else {
        // A line end lands here too, so the newline kept at the end of a line reads as no further
        // token.
        return false;
    }
    token.text = line.text + start;
    token.length = position - start;
    return true;
}

// ---------------------------------------------------------------------------
// Source list

void SourceList::Add(const char* name, const char* text, int32_t length)
{
    if (!text) {
        text = "\n";
        length = 1;
    }
    // Each entry is allocated on its own, so the StringBuffer pointers given out by ResolveInclude
    // survive growth of the vector.
    auto* entry = static_cast<SourceEntry*>(RyMemAlloc(0, sizeof(SourceEntry), alignof(SourceEntry), "ShaderSource"));
    if (!entry)
        RyAssertFail("SourceList", __LINE__, "entry != NULL");
    entry->name = strdup(name);
    StringBufferCreate(&entry->text, length > 0 ? length : 1);
    StringBufferAppendChecked(&entry->text, text, static_cast<size_t>(length > 0 ? length : 0));
    entries_.push_back(entry);
}

// Looks among the listed texts first, ignoring case, then in the search folders. A file that is
// found joins the list, so the next include of that name does not open it again. Returns null when
// nothing usable is found.
StringBuffer* SourceList::ResolveInclude(const char* name)
{
    for (SourceEntry* entry : entries_)
        if (RyLatin1EqualNoCase(entry->name, name))
            return &entry->text;

    RyFile* file = nullptr;
    // Only the pointer was kept at construction, so folders written to the builder's searchPaths
    // array later are seen here.
    const char* folder = searchPaths_ ? searchPaths_ : "";
    for (;;) {
        const char* stop = std::strchr(folder, ';');
        const size_t folderLength = stop ? static_cast<size_t>(stop - folder) : std::strlen(folder);
        char path[600];
        // Folders are separated by ';' and tried in order: "a;b" tries a\name, then b\name. A path
        // that does not fit in 600 bytes is passed over.
        const int n = std::snprintf(path, sizeof path, "%.*s\\%s", static_cast<int>(folderLength), folder, name);
        if (n > 0 && static_cast<size_t>(n) < sizeof path)
            file = RyFileOpenObj(path, 0);
        if (file || !stop)
            break;
        folder = stop + 1;
    }
    if (!file)
        return nullptr;
    const int64_t size = file->GetSize();
    // An empty file counts as not found, and the upper limit keeps the int32_t casts below in
    // range.
    if (size < 1 || size > INT32_MAX / 2) {
        delete file;
        return nullptr;
    }
    auto* entry = static_cast<SourceEntry*>(RyMemAlloc(0, sizeof(SourceEntry), alignof(SourceEntry), "ShaderSource"));
    if (!entry) {
        delete file;
        RyAssertFail("SourceList", __LINE__, "entry != NULL");
    }
    entry->name = strdup(name);
    StringBufferCreate(&entry->text, static_cast<int32_t>(size));
    // A short read leaves the rest of the zero-filled block as it is.
    int32_t got = 0;
    // Read may deliver less than was asked for, so it is repeated until the size is reached or it
    // returns nothing.
    while (got < size) {
        const int32_t n = file->Read(entry->text.buffer + got, static_cast<int32_t>(size) - got);
        if (n <= 0)
            break;
        got += n;
    }
    entry->text.length = static_cast<int32_t>(size);
    delete file;
    entries_.push_back(entry);
    return &entry->text;
}

void SourceList::Destroy()
{
    for (SourceEntry* entry : entries_) {
        StringBufferDestroy(&entry->text);
        // The name came from strdup, so it goes back through free, while the entry itself returns
        // to the memory manager.
        std::free(entry->name);
        RyMemFree(0, entry);
    }
    // Emptying the list makes a second call harmless: the builder's destructor calls Destroy, and
    // the list's own destructor does so again.
    entries_.clear();
}

// ---------------------------------------------------------------------------
// Graph builder

GraphBuilder::GraphBuilder() : sources(searchPaths) { StringBufferCreate(&pending, 4096); }

GraphBuilder::~GraphBuilder()
{
    sources.Destroy();
    StringBufferDestroy(&pending);
}

void GraphBuilder::Fail(const char* what) const
{
    char text[400];
    std::snprintf(text, sizeof text, "%s(%d): %s", sourceName_, lineNumber_, what);
    RyAssertFail("GraphBuilder", static_cast<unsigned>(lineNumber_), text);
}

// Fills the open slot and names the next one: a plain node's next, or a conditional's trueList so
// that what follows lands inside the branch.
void GraphBuilder::Link(PreNode* node, PreNode** nextTail)
{
    *tail = node;
    tail = nextTail;
}

void GraphBuilder::FlushText()
{
    if (pending.length <= 0)
        return;
    auto* node = NewNode<PreNodeText>(PRE_NODE_TEXT);
    // Copied into the arena because pending is reused. The copy has no terminator, so node->length
    // is its only bound.
    char* text = static_cast<char*>(arena->Alloc(static_cast<size_t>(pending.length), 1));
    std::memcpy(text, pending.buffer, static_cast<size_t>(pending.length));
    node->text = text;
    node->length = pending.length;
    Link(node, &node->next);
    pending.length = 0;
}

void GraphBuilder::ParseText(const StringBuffer* buffer, int32_t offset, const char* sourceName)
{
    // An include re-enters this method, so name and line count are saved here and restored at the
    // end. Later messages then name the including text again.
    const char* savedName = sourceName_;
    const int32_t savedLine = lineNumber_;
    sourceName_ = sourceName;
    lineNumber_ = 0;
    StringBuffer line;
    StringBufferCreate(&line, 512);
    while (offset < buffer->length) {
        const char* start = buffer->buffer + offset;
        const void* newline = std::memchr(start, '\n', static_cast<size_t>(buffer->length - offset));
        // The newline belongs to the line, and a last line without one takes what remains: "a\nbc"
        // gives lengths 2 and 2.
        const int32_t length =
            newline ? static_cast<int32_t>(static_cast<const char*>(newline) - start) + 1 : buffer->length - offset;
        ++lineNumber_;
        line.length = 0;
        StringBufferAppendChecked(&line, start, static_cast<size_t>(length));
        // The view refers to a buffer that is overwritten for the next line, so whatever a node
        // keeps must be copied.
        const Line view{line.buffer, line.length};
        int32_t position = 0;
        while (position < view.length && (view.text[position] == ' ' || view.text[position] == '\t'))
            ++position;
        // Directives are handled whether or not active is set; only plain text depends on it.
        if (position < view.length && view.text[position] == '#')
            Directive(view, position + 1);
        else if (active)
            StringBufferAppendChecked(&pending, view.text, static_cast<size_t>(view.length));
        offset += length;
    }
    StringBufferDestroy(&line);
    sourceName_ = savedName;
    lineNumber_ = savedLine;
}

// Opens an #if, or with chain set an #elif, which becomes a conditional nested in the previous
// one's falseList. graphStack holds both kinds but firstIfStack only the #if: after "#if A",
// "#elif B" they hold A, B and A. That lets one #endif close the whole chain.
void GraphBuilder::OpenConditional(CondNode* condition, bool chain)
{
    FlushText();
    if (!chain) {
        if (graphStackSize >= GRAPH_STACK_MAX || firstIfStackSize >= GRAPH_STACK_MAX)
            Fail("graphStackSize < 100");
    } else {
        if (graphStackSize == 0)
            Fail("graphStackSize > 0");
        if (graphStackSize >= GRAPH_STACK_MAX)
            Fail("graphStackSize < 100");
        PreNodeConditional* top = graphStack[graphStackSize - 1];
        if (graphStackElse[graphStackSize - 1])
            Fail("#elif after #else");
        tail = &top->falseList;
    }
    auto* node = NewNode<PreNodeConditional>(PRE_NODE_CONDITIONAL);
    node->trueList = nullptr;
    node->falseList = nullptr;
    node->condition = condition;
    Link(node, &node->trueList);
    // The slot may still carry the mark of an earlier conditional that was popped.
    graphStackElse[graphStackSize] = 0;
    graphStack[graphStackSize++] = node;
    if (!chain)
        firstIfStack[firstIfStackSize++] = node;
}

// Works on the line from just after the '#'. Blanks before the keyword are skipped, and an unknown
// keyword leaves no trace in the graph.
void GraphBuilder::Directive(const Line& line, int32_t position)
{
    Token keyword;
    if (!tokenizer.Next(line, position, keyword))
        return;
    Token token;
    if (keyword.Is("define")) {
        Token name;
        if (!tokenizer.Next(line, position, name))
            return;
        // The value is a single token, and null when the name stands alone.
        const bool hasValue = tokenizer.Next(line, position, token);
        // The flush waits until the name has been read, so a define without one does not split the
        // surrounding text into two nodes.
        FlushText();
        auto* node = NewNode<PreNodeDefine>(PRE_NODE_DEFINE);
        node->name = arena->CopyString(name.text, static_cast<size_t>(name.length));
        node->value = hasValue ? arena->CopyString(token.text, static_cast<size_t>(token.length)) : nullptr;
        Link(node, &node->next);
    } else if (keyword.Is("undef")) {
        if (!tokenizer.Next(line, position, token))
            return;
        FlushText();
        auto* node = NewNode<PreNodeUndef>(PRE_NODE_UNDEF);
        node->name = arena->CopyString(token.text, static_cast<size_t>(token.length));
        Link(node, &node->next);
    } else if (keyword.Is("include")) {
        if (!tokenizer.Next(line, position, token) || token.text[0] != '"')
            return;
        char name[260];
        // Leaves out the opening quote, the token having no closing one: length 4 gives a
        // 3-character name. Longer names are cut to 259 characters to leave room for the
        // terminator.
        const int32_t n = token.length - 1 < static_cast<int32_t>(sizeof name) - 1 ? token.length - 1
                                                                                    : static_cast<int32_t>(sizeof name) - 1;
        std::memcpy(name, token.text + 1, static_cast<size_t>(n));
        name[n] = 0;
        StringBuffer* text = sources.ResolveInclude(name);
        // An include that cannot be resolved is passed over without a message.
        if (!text)
            return;
        if (includeDepth_ >= kMaxIncludeDepth)
            Fail("includes nested too deep");
        ++includeDepth_;
        // The list may grow while the text is parsed; the entry itself stays put.
        const char* entryName = name;
        // Messages use the name as it is listed, which may differ in case from the one in the
        // directive.
        for (int32_t i = 0; i < sources.Count(); ++i)
            if (&sources.At(i)->text == text)
                entryName = sources.At(i)->name;
        ParseText(text, 0, entryName);
        --includeDepth_;
    } else if (keyword.Is("pragma")) {
        Pragma(line, position);
    } else if (keyword.Is("if")) {
        CondNode* condition = ParseCondition(line, position);
        OpenConditional(condition, false);
    } else if (keyword.Is("elif")) {
        CondNode* condition = ParseCondition(line, position);
        OpenConditional(condition, true);
    } else if (keyword.Is("ifdef") || keyword.Is("ifndef")) {
        if (!tokenizer.Next(line, position, token) || Tokenizer::Class(static_cast<unsigned char>(*token.text)) != TOKEN_CLASS_NAME)
            Fail(keyword.Is("ifdef") ? "#ifdef without a name" : "#ifndef without a name");
        // Builds the tree for defined(NAME) by hand: "defined" above a group marker above the
        // name. #ifndef puts a "!" on top.
        auto* nameNode = static_cast<CondNode*>(arena->Alloc(sizeof(CondNode), alignof(CondNode)));
        nameNode->value = arena->CopyString(token.text, static_cast<size_t>(token.length));
        auto* group = static_cast<CondNode*>(arena->Alloc(sizeof(CondNode), alignof(CondNode)));
        group->value = arena->CopyString("\x80", 1);
        group->lc = nameNode;
        auto* defined = static_cast<CondNode*>(arena->Alloc(sizeof(CondNode), alignof(CondNode)));
        defined->value = arena->CopyString("defined");
        defined->lc = group;
        CondNode* root = defined;
        if (keyword.Is("ifndef")) {
            root = static_cast<CondNode*>(arena->Alloc(sizeof(CondNode), alignof(CondNode)));
            root->value = arena->CopyString("!");
            root->lc = defined;
        }
        OpenConditional(root, false);
    } else if (keyword.Is("else")) {
        // Text gathered so far still belongs to the true branch, so it is flushed before tail
        // moves to falseList.
        FlushText();
        if (graphStackSize == 0)
            Fail("graphStackSize > 0");
        PreNodeConditional* top = graphStack[graphStackSize - 1];
        if (graphStackElse[graphStackSize - 1])
            Fail("#else after #else");
        graphStackElse[graphStackSize - 1] = 1;
        tail = &top->falseList;
    } else if (keyword.Is("endif")) {
        FlushText();
        if (graphStackSize == 0)
            Fail("graphStackSize > 0");
        if (firstIfStackSize == 0)
            Fail("firstIfStackSize > 0");
        // The innermost #if names the end of the chain. Every #elif above it on graphStack is
        // popped, then the #if itself, and tail continues after it, outside both branches.
        PreNodeConditional* first = firstIfStack[--firstIfStackSize];
        while (graphStackSize > 0 && graphStack[graphStackSize - 1] != first)
            --graphStackSize;
        if (graphStackSize > 0)
            --graphStackSize;
        tail = &first->next;
    }
}

// Adds up to two declarations per table record, one for each stage in which the record has a name.
void GraphBuilder::AppendUniformDeclarations()
{
    for (const RyUniformRecord& record : ryUniformTable) {
        // Id 0 means the semantic was not recognised, and then its text is kept in the node
        // instead.
        const int32_t semanticId = SemanticLookup(record.semantic);
        const char* semanticText = semanticId != 0 ? nullptr : record.semantic;
        // Of the records with id -1 only the sampler types are declared, with "default" as their
        // semantic text.
        if (record.id == -1) {
            if (record.type < RY_STYPE_SAMPLER1D || record.type > RY_STYPE_SAMPLERCUBE)
                continue;
            semanticText = "default";
        }
        const auto declare = [&](const char* name, int32_t kind, int32_t vreg, int32_t preg) {
            // The first declaration pushes out the source text still pending, so that it stays
            // ahead. For later ones there is nothing left to flush.
            FlushText();
            auto* node = NewNode<PreNodeDeclaration>(PRE_NODE_DECLARATION);
            node->kind = kind;
            node->declType = record.type;
            node->arraySize = record.arrayCount;
            node->name = arena->CopyString(name);
            node->semanticId = semanticId;
            node->semanticText = semanticText ? arena->CopyString(semanticText) : nullptr;
            node->vertexRegister = vreg;
            node->pixelRegister = preg;
            Link(node, &node->next);
        };
        // 0x1020 is the pixel bit plus the uniform bit, and 0x5020 adds the shared bit 0x4000. The
        // vertex kinds below do the same with 0x2000. Register -1 marks the stage a node is not
        // for.
        if (record.pixelName[0])
            declare(record.pixelName, record.fixed ? 0x5020 : 0x1020, -1, record.pixelRegister);
        if (record.vertexName[0])
            declare(record.vertexName, record.fixed ? 0x6020 : 0x2020, record.vertexRegister, -1);
    }
}

PreNode* GraphBuilder::Build(StringBuffer* buffer, int32_t offset, bool activeFlag, RyBumpArena* graphArena,
                             const char* sourceName)
{
    arena = graphArena;
    active = activeFlag ? 1 : 0;
    head = nullptr;
    tail = &head;
    graphStackSize = 0;
    firstIfStackSize = 0;
    ParseText(buffer, offset, sourceName);
    // Balance is checked only here, so an #if opened inside an include may be closed by the text
    // that includes it. ParseText has restored the earlier source name by now, so it is set again
    // for the message.
    if (graphStackSize != 0) {
        sourceName_ = sourceName;
        Fail("this->graphStackSize == 0");
    }
    AppendUniformDeclarations();
    // Needed when no uniform was declared, as the last source text is then still pending.
    FlushText();
    // The builder lets go of the arena, but the returned nodes live in it and last only as long as
    // the caller keeps it.
    arena = nullptr;
    active = 0;
    return head;
}
