// The GUI's tree parser reading a generated page file beside pugixml parsing
// the same objects written as XML, and the GUI thing's frame over a page of
// draw objects with keyframes and nested clips beside a flat loop applying
// the same keyframes.
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <sys/stat.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// One object of a generated file: its keyword, property lines, and named child lists.
struct Node {
    // An empty keyword marks a node that only carries lists. The values are kept sorted by name in
    // the map, while lists keep the order in which they were added.
    std::string keyword;
    std::map<std::string, std::string> values;
    std::vector<std::pair<std::string, std::vector<Node>>> lists;
};

std::string TreeText(const Node& node)
{
    // Children are rendered first, depth first, because GUIBlock takes them as one finished string
    // to place inside the parent's block.
    std::string children;
    for (const auto& [list, items] : node.lists) {
        children += "begin\n" + list + "\n";
        for (const Node& item : items)
            children += TreeText(item);
        children += "end\n";
    }
    if (node.keyword.empty()) // an object-less list block
        return children;
    return GUIBlock(node.keyword.c_str(), node.values, children);
}

std::string XmlEscape(const std::string& text)
{
    // Attributes are written in double quotes, so an apostrophe can stay as it is, and a bare > is
    // legal in XML.
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;")
                                                                                           : std::string(1, c);
    return out;
}

// The same object as an element: every property line an attribute, every
// list a child element holding its objects.
std::string XmlText(const Node& node)
{
    // A real object of this keyword is created just to register its properties with the lister,
    // whose lines become the attributes. An unknown keyword that yields null gives an element
    // without attributes.
    ISerialise* object = GUIParser::Create(node.keyword.c_str());
    GUIBlockLister lister(node.values);
    if (object)
        object->RegisterProperties(&lister);
    // An object whose parent is the shared owner is left alone; any other belongs to this function
    // and is deleted once its properties have been listed.
    if (object && object->parent != GUIParser_SharedOwner())
        delete object;
    std::string out = "<" + node.keyword;
    std::istringstream lines(lister.lines);
    for (std::string line; std::getline(lines, line);) {
        // The first blank parts name from value, so a line Name "page0" becomes the attribute
        // Name="page0". A line without a blank gets an empty value.
        size_t blank = line.find(' ');
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        // The length check keeps a value made of a single quote mark from being taken as both the
        // opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        out += " " + line.substr(0, blank) + "=\"" + XmlEscape(value) + "\"";
    }
    out += ">";
    for (const auto& [list, items] : node.lists) {
        out += "<" + list + ">";
        for (const Node& item : items)
            out += XmlText(item);
        out += "</" + list + ">";
    }
    return out + "</" + node.keyword + ">\n";
}

// Builds four keys at frames 0, 10, 20 and 30 with values base, base + span, base + 2 * span and
// base again. Base 5 and span 16 give 5, 21, 37, 5. BM_FlatKeyframeLoop repeats these numbers, so
// change both together.
Node Track(int property, float base, float span)
{
    Node track{"KeyframeList", {{"Type", std::to_string(property)}}, {}};
    std::vector<Node> keys;
    const char* transitions[] = {"Interpolate", "Sine", "Interpolate", "Snap"};
    for (int k = 0; k < 4; ++k)
        keys.push_back({"SingleKeyframe",
                        {{"Frame", std::to_string(k * 10)},
                         {"FrameValue", std::to_string(base + span * float(k % 3))},
                         {"TransitionType", transitions[k]}},
                        {}});
    track.lists.push_back({"Keyframes", std::move(keys)});
    return track;
}

// A group animated along x, y and alpha.
Node AnimatedGroup(const std::string& name, int index)
{
    Node group{"group", {{"Name", name}, {"Position", std::to_string(index % 40) + " 0 0"}}, {}};
    // The x track's base equals the x of the group's Position, so the first key leaves the group
    // where it was placed.
    group.lists.push_back({"SingleKeyframes",
                           {Track(0, float(index % 40), 16), Track(1, 0, 8), Track(16, 255, -128)}});
    return group;
}

Node LoopingClip(const std::string& name, int finishFrame)
{
    return {"clip",
            {{"Name", name}, {"FinishFrame", std::to_string(finishFrame)}, {"FPS", "60"},
             {"InitialPlayMode", "Looping"}},
            {}};
}

// A page of `clips` clips, each holding 4 clips of 30 animated groups: with
// 4, 500 draw objects below the page and 1440 keyframe tracks.
Node AnimatedPage(const std::string& name, int clips)
{
    Node page{"page",
              {{"Name", name}, {"FinishFrame", "120"}, {"FPS", "60"}, {"InitialPlayMode", "Looping"}},
              {}};
    std::vector<Node> outer;
    int index = 0;
    for (int c = 0; c < clips; ++c) {
        Node clip = LoopingClip(name + "_c" + std::to_string(c), 60);
        std::vector<Node> inner;
        for (int n = 0; n < 4; ++n) {
            // The four nested clips finish at frames 30 to 33, so their loops drift apart instead
            // of all wrapping in the same frame. The name is read from clip here, before clip is
            // moved into outer.
            Node nested = LoopingClip(clip.values["Name"] + "_" + std::to_string(n), 30 + n);
            std::vector<Node> groups;
            // index runs on across all clips of the page while g restarts in each, so names stay
            // unique through the clip's name and positions follow the running count.
            for (int g = 0; g < 30; ++g, ++index)
                groups.push_back(AnimatedGroup(nested.values["Name"] + "_g" + std::to_string(g), index));
            nested.lists.push_back({"objects", std::move(groups)});
            inner.push_back(std::move(nested));
        }
        clip.lists.push_back({"objects", std::move(inner)});
        outer.push_back(std::move(clip));
    }
    page.lists.push_back({"objects", std::move(outer)});
    return page;
}

// A project whose one collection holds `pages` animated pages.
Node Project(int pages, int clipsPerPage)
{
    Node collection{"collection", {{"Name", "bench"}}, {}};
    std::vector<Node> list;
    // Pages are named from page0 upwards; BM_GUIThingUpdate shows its page by that name.
    for (int p = 0; p < pages; ++p)
        list.push_back(AnimatedPage("page" + std::to_string(p), clipsPerPage));
    collection.lists.push_back({"Pages", std::move(list)});
    return collection;
}

std::string ProjectTree(const Node& collection)
{
    return "FileVersion 40\nbegin\ngui\nbegin\nPageCollections\n" + TreeText(collection) + "end\nend\n";
}

std::string ProjectXml(const Node& collection)
{
    return "<gui FileVersion=\"40\"><PageCollections>" + XmlText(collection) + "</PageCollections></gui>\n";
}

const std::string& DataRoot()
{
    // The static makes the directory and its gui folder on the first call only; later calls return
    // the same path.
    static const std::string& root = [] () -> const std::string& {
        const std::string& r = FuzzDataRoot("/tmp/bench_gui_XXXXXX");
        mkdir((r + "/gui").c_str(), 0700);
        return r;
    }();
    return root;
}

void WriteFile(const std::string& path, const std::string& text)
{
    FuzzDataRootWrite(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Pages of one clip each, as many as make about 1 MB in the tree format.
struct LoadFiles {
    size_t treeBytes = 0, xmlBytes = 0;
    LoadFiles()
    {
        // One page is rendered to measure it, then 1 MiB is divided by its size, rounding to
        // nearest. A page of 400000 bytes gives (1048576 + 200000) / 400000 = 3 pages, where plain
        // division would give 2. The max keeps at least one page if a page outgrows the target.
        const size_t onePage = ProjectTree(Project(1, 1)).size();
        const Node project = Project(int(std::max<size_t>(1, ((1u << 20) + onePage / 2) / onePage)), 1);
        const std::string tree = ProjectTree(project);
        const std::string xml = ProjectXml(project);
        WriteFile(DataRoot() + "/gui/load.gix", tree);
        WriteFile(DataRoot() + "/gui/load.xml", xml);
        treeBytes = tree.size();
        xmlBytes = xml.size();
    }
};

const LoadFiles& Files()
{
    // Both load benchmarks share this object, so the files are generated once, by whichever runs
    // first, and before its timed loop.
    static LoadFiles files;
    return files;
}

void BM_GUITreeParserLoad(benchmark::State& state)
{
    const LoadFiles& files = Files();
    GUIParser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Load("gui\\load.gix"));
        // One parser serves all iterations, so its objects and then its parse nodes are freed
        // after each load, with the clock stopped. Without this, each load would pile up on the
        // one before.
        state.PauseTiming();
        parser.DeleteUnclaimedObjects();
        ParseNode_FreeList(&parser.root.children);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.treeBytes));
    state.counters["file_bytes"] = double(files.treeBytes);
}
BENCHMARK(BM_GUITreeParserLoad)->Unit(benchmark::kMillisecond);

void BM_GUIPugixmlLoad(benchmark::State& state)
{
    const LoadFiles& files = Files();
    const std::string path = DataRoot() + "/gui/load.xml";
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(path.c_str()).status);
        // The tree is released while the clock is stopped, so that only parsing is timed, as in
        // the tree parser's benchmark.
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    // The rate is measured against the XML file's own size, which differs from the tree file's. To
    // compare the cost of loading the same objects, use the time per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.xmlBytes));
    state.counters["file_bytes"] = double(files.xmlBytes);
}
BENCHMARK(BM_GUIPugixmlLoad)->Unit(benchmark::kMillisecond);

void BM_GUIThingUpdate(benchmark::State& state)
{
    DataRoot();
    WriteFile(DataRoot() + "/gui/frame.gix", ProjectTree(Project(1, 4)));
    // The play engine's state is static, so it is reset before the page loads and again after the
    // thing is deleted, to keep runs apart.
    PlayEngine::Reset();
    auto* gui = new GameGUIThing;
    gui->skipCounter = 0;
    // The page is shown only if the file loaded, as || stops at the first failure. Either failure
    // skips the benchmark instead of timing an empty page.
    if (!gui->LoadGUIFile("gui\\frame.gix", false, false) || !PlayEngine::ShowPage("page0", false, true, 2, false)) {
        state.SkipWithError("the page did not load");
        delete gui;
        return;
    }
    // A step of 1/60 s is one frame of clips running at 60 FPS, matching the 1.0f added per
    // iteration in the flat loop.
    for (auto _ : state)
        gui->UpdateFrame(1.0f / 60.0f);
    delete gui;
    PlayEngine::Reset();
}
BENCHMARK(BM_GUIThingUpdate)->Unit(benchmark::kMicrosecond);

// The same 1440 tracks as plain arrays, each clip's frame stepped by hand.
struct FlatTrack {
    float frames[4], values[4];
    int transitions[4];
    float* target;
    int clip;
};

float FlatValue(const FlatTrack& t, float frame)
{
    // Frames up to the first key hold its value, and those at or past the last key fall through to
    // the final return. Key frames must rise strictly, or the division below could be by zero.
    if (frame <= t.frames[0])
        return t.values[0];
    for (int k = 1; k < 4; ++k)
        if (frame < t.frames[k]) {
            // The transition of the key being approached decides the curve. A snap holds the
            // earlier value until that key's frame is reached.
            if (t.transitions[k] == 1)
                return t.values[k - 1];
            float u = (frame - t.frames[k - 1]) / (t.frames[k] - t.frames[k - 1]);
            // Eases in and out with a half cosine. With values 8 and 16 at frames 10 and 20, frame
            // 12.5 has u = 0.25, which becomes about 0.146 and gives 9.17 instead of the linear
            // 10.
            if (t.transitions[k] == 2)
                u = 0.5f - 0.5f * std::cos(u * 3.14159265f);
            return t.values[k - 1] + (t.values[k] - t.values[k - 1]) * u;
        }
    return t.values[3];
}

void BM_FlatKeyframeLoop(benchmark::State& state)
{
    std::vector<float> properties(480 * 3);
    std::vector<FlatTrack> tracks;
    // 0 is linear, 1 snap and 2 sine, in the same order as the transition names in Track.
    const int transitions[4] = {0, 2, 0, 1};
    for (int g = 0; g < 480; ++g)
        for (int p = 0; p < 3; ++p) {
            FlatTrack t{};
            const float base = p == 0 ? float(g % 40) : p == 1 ? 0.0f : 255.0f;
            const float span = p == 0 ? 16.0f : p == 1 ? 8.0f : -128.0f;
            for (int k = 0; k < 4; ++k) {
                t.frames[k] = float(k * 10);
                t.values[k] = base + span * float(k % 3);
                t.transitions[k] = transitions[k];
            }
            // The tracks keep raw pointers into properties, which is sized in full beforehand and
            // must not grow afterwards.
            t.target = &properties[size_t(g * 3 + p)];
            // Thirty groups share a clip, so the 480 groups map to clips 0 to 15; group 95 belongs
            // to clip 3.
            t.clip = g / 30;
            tracks.push_back(t);
        }
    float clipFrames[16] = {};
    for (auto _ : state) {
        // Loop lengths of 30 to 33 frames follow the nested clips of the page: clip 0 goes from 29
        // back to 0, while clip 3 runs on to 32.
        for (int c = 0; c < 16; ++c)
            clipFrames[c] = std::fmod(clipFrames[c] + 1.0f, float(30 + c % 4));
        for (const FlatTrack& t : tracks)
            *t.target = FlatValue(t, clipFrames[t.clip]);
        // Makes the stores through target count as observed, so the compiler cannot drop them.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlatKeyframeLoop)->Unit(benchmark::kMicrosecond);

} // namespace
