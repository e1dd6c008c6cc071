// Loading scenes and templates from JSON: fields, references, placement, and errors that name file and path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/content/Fields.h"
#include "platform/content/Template.h"

namespace {

namespace fs = std::filesystem;
using platform::AssetDatabase;
using platform::ContentError;
using platform::World;

// The values have to agree with the name and number pairs that SetUp registers, because scenes may
// write either the name or the number: "High" is read as 1.
enum class Kind { Low = 0, High = 1 };

// A record that appears only as a list element inside Widget. It has no object of its own, so a
// fault in it is reported under the component's path, as in fields/entries/1/weight.
struct Entry {
    static constexpr const char* kRecordName = "TestEntry";
    static void Describe(platform::RecordBuilder<Entry>& r) {
        // Range bounds the field named just before it, so only weight is limited; label is text
        // and has no range.
        r.Field("label", &Entry::label).Field("weight", &Entry::weight).Range(0, 1);
    }
    std::string label = "none";
    // The default lies inside the range and is not zero, so a test can tell a kept default from a
    // value that was merely cleared.
    float weight = 0.5f;
};

// Carries one field for each kind of value under test: whole number, enum, colour, reference to a
// component, reference to a transform, list of records, asset and plain file.
class Widget : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<Widget>& t) {
        // The strings are the exact keys that JSON must use under "fields", and they end up as the
        // last part of the path in an error. A renamed key here breaks both the scenes and the
        // expected messages.
        t.Field("count", &Widget::count)
            .Range(0, 10)
            .Field("kind", &Widget::kind)
            .Field("tint", &Widget::tint)
            .Field("target", &Widget::target)
            .Field("holder", &Widget::holder)
            .Field("entries", &Widget::entries)
            .Field("spawn", &Widget::spawn)
            .Field("file", &Widget::file);
    }
    int count = 3;
    Kind kind = Kind::Low;
    platform::Color tint;
    // Written in JSON as an object path and resolved to the Widget on that object. Loading fails
    // both when the path leads nowhere and when the object is there but has no Widget.
    platform::Ref<Widget> target;
    platform::Ref<platform::Transform> holder;
    std::vector<Entry> entries;
    platform::AssetRef<platform::Template> spawn;
    // Holds a path that must exist in the content folder when the scene is built, so a missing
    // model is reported at load.
    platform::ContentFile file;
};

class ContentTest : public ::testing::Test {
protected:
    // Runs before each test, so the same names are registered again and again within one process;
    // registration has to tolerate that.
    void SetUp() override {
        platform::RegisterEnum<Kind>("Kind", {{"Low", 0}, {"High", 1}});
        platform::RegisterRecord<Entry>();
        platform::RegisterComponent<Widget>("Widget");
        // The process id keeps parallel runs apart and the test name keeps tests of one run apart,
        // so no two of them write into the same folder.
        dir = fs::temp_directory_path() / ("torvane-content-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a crashed run with the same process id may have left, since TearDown does
        // not run after a crash. A missing folder is no error here.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // Box refers to Lid, which appears later in the same text, so references can only be
        // resolved once the children exist. Paths in a template start at its root: the "." written
        // on Lid means Box, not Lid.
        Write("templates/Box.json", R"({"object": {"name": "Box", "position": [1, 2, 3], "scale": [2, 2, 2],
            "components": [{"type": "Widget", "fields": {"holder": "Lid"}}],
            "children": [{"name": "Lid", "components": [{"type": "Widget", "fields": {"target": "."}}]}]}})");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, so it is flushed and closed when the statement ends and the
    // loader can read the whole file at once. The folder must already exist, as a failed open is
    // silent.
    void Write(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }
    // Builds the text as a scene and returns the message of the ContentError it raises. Each call
    // has its own database and world, so nothing loaded by one case can hide a fault in the next.
    // Another kind of exception is not caught and fails the test.
    std::string ErrorOf(const std::string& sceneText) {
        Write("scenes/S.json", sceneText);
        AssetDatabase db(dir);
        platform::RegisterCoreAssetLoaders(db);
        World world;
        try {
            platform::BuildScene(world, db, "scenes/S.json");
        } catch (const ContentError& e) {
            return e.what();
        }
        // Matches none of the expected beginnings, so a scene that loads when it should not fails
        // its case and shows this text.
        return "no error";
    }
    fs::path dir;
};

TEST_F(ContentTest, ASceneLoadsFieldsRecordsEnumsAndReferences) {
    // A's references name B and B/C before the list reaches them, so this also covers forward
    // references. B is inactive, and the paths must still find it.
    Write("scenes/S.json", R"({"name": "S", "objects": [
        {"name": "A", "tag": "Player", "components": [{"type": "Widget", "fields": {
            "count": 7, "kind": "High", "tint": "#FF000080", "target": "B/C", "holder": "B",
            "entries": [{"label": "x"}, {"weight": 1}], "spawn": "templates/Box.json"}}]},
        {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Widget"}]}]}]})");
    AssetDatabase db(dir);
    platform::RegisterCoreAssetLoaders(db);
    World world;
    platform::BuildScene(world, db, "scenes/S.json");
    auto* a = world.Find("A")->GetComponent<Widget>();
    EXPECT_EQ(a->count, 7);
    EXPECT_EQ(a->kind, Kind::High);
    EXPECT_FLOAT_EQ(a->tint.r, 1.0f);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(a->tint.a, 0.5f, 0.01f);
    EXPECT_TRUE(world.Find("A")->CompareTag("Player"));
    EXPECT_EQ(a->target.Get(), world.Find("B/C")->GetComponent<Widget>());
    EXPECT_EQ(a->holder.Get(), &world.Find("B")->transform());
    // Has to stop the test on failure, because the next lines index into the list.
    ASSERT_EQ(a->entries.size(), 2u);
    EXPECT_EQ(a->entries[0].label, "x");
    EXPECT_FLOAT_EQ(a->entries[0].weight, 0.5f);  // unset fields keep their defaults
    // The JSON whole number 1 is accepted for a float field, and the upper end of the range counts
    // as inside.
    EXPECT_FLOAT_EQ(a->entries[1].weight, 1.0f);
    EXPECT_FALSE(world.Find("B")->activeSelf());
    EXPECT_TRUE(a->spawn);
}

TEST_F(ContentTest, InstantiateKeepsTheTemplatesLocalPlacementAndWiresReferencesWithinTheCopy) {
    AssetDatabase db(dir);
    platform::RegisterCoreAssetLoaders(db);
    World world;
    auto& parent = world.CreateObject("Parent");
    // Moves the parent off the origin so that local and world positions differ: local x stays 1
    // while world x becomes 10 + 1 = 11.
    parent.transform().SetLocalPosition({10, 0, 0});
    auto source = db.Load<platform::Template>("templates/Box.json");
    // Two copies of one source under one parent. With a single copy, a reference that wrongly
    // pointed into another copy could not be noticed.
    auto& first = platform::Instantiate(*source, &parent.transform());
    auto& second = platform::Instantiate(*source, &parent.transform());
    EXPECT_EQ(first.transform().parent(), &parent.transform());
    EXPECT_EQ(first.transform().localPosition(), (platform::Vector3{1, 2, 3}));
    EXPECT_EQ(first.transform().position(), (platform::Vector3{11, 2, 3}));
    EXPECT_EQ(first.transform().localScale(), (platform::Vector3{2, 2, 2}));
    // Each copy's references point into that copy.
    auto* lid = second.transform().Find("Lid")->gameObject().GetComponent<Widget>();
    EXPECT_EQ(lid->target.Get(), second.GetComponent<Widget>());
    EXPECT_EQ(second.GetComponent<Widget>()->holder.Get(), &lid->transform());
}

TEST_F(ContentTest, ErrorsNameTheFileTheJsonPathAndTheFault) {
    struct Case {
        const char* scene;
        // Only the beginning of the message. This leaves room for details after it, such as the
        // parser's own words behind "not valid JSON".
        const char* expected;
    };
    // Indices in the paths count from 0. Text that does not parse has no tree to point into, so
    // its path is just "/" and a line number locates the fault. The large numbers are picked for
    // what cutting would do: 4294967296 is 2^32 and would become 0 in 32 bits, and 4294967297
    // would become 1, a valid Kind. 1e400 exceeds even a double, while 1e308 and -1e39 fit a
    // double but not a float.
    const Case cases[] = {
        {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scenes/S.json: /objects/0/components/0/type: there is no component type named 'Nope'"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"cnt": 1}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/cnt: Widget has no field named 'cnt'"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"count": "3"}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/count: expected a whole number, found a string"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"count": 11}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/count: the value 11 is outside the range 0 to 10"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"kind": "Mid"}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/kind: 'Mid' is not a value of Kind"},
        {R"({"name": "S", "objects": [{"children": [{"components": [{"type": "Widget", "fields":
            {"entries": [{}, {"weight": 2}]}}]}]}]})",
         "scenes/S.json: /objects/0/children/0/components/0/fields/entries/1/weight: the value 2 is outside the "
         "range 0 to 1"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"target": "Ghost"}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/target: no object is at the path 'Ghost'"},
        {R"({"name": "S", "objects": [{"name": "X"}, {"components": [{"type": "Widget", "fields": {"target": "X"}}]}]})",
         "scenes/S.json: /objects/1/components/0/fields/target: the object 'X' has no Widget component"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"spawn": "templates/No.json"}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/spawn: the asset 'templates/No.json': the file does not "
         "exist"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"file": "models/No.glb"}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/file: there is no file 'models/No.glb' in the content folder"},
        {R"({"name": "S", "objects": [{"nmae": "A"}]})",
         "scenes/S.json: /objects/0/nmae: an object entry has no key named 'nmae'"},
        {"{\"name\": \"S\",\n \"objects\": [\n {\"name\": \"A\",}]}", "scenes/S.json: /: line 3: not valid JSON"},
        // Numbers beyond what their field holds are refused, never cut or turned into infinity.
        {"{\"name\": \"S\",\n \"objects\": [{\"components\": [{\"type\": \"Widget\", \"fields\": {\"count\": "
         "1e400}}]}]}",
         "scenes/S.json: /: line 2: not valid JSON"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"count": 4294967296}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/count: the number 4294967296 does not fit"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"count": 18446744073709551615}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/count: the number 18446744073709551615 does not fit"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"kind": 4294967297}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/kind: the number 4294967297 does not fit"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"tint": [1, 1e308, 1]}}]}]})",
         "scenes/S.json: /objects/0/components/0/fields/tint/1: the number 1e+308 is too large for a float"},
        {R"({"name": "S", "objects": [{"position": [0, 0, -1e39]}]})",
         "scenes/S.json: /objects/0/position/2: the number -1e+39 is too large for a float"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.scene);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "begins with" test. A failed case prints its message and the loop goes on to the others.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

// Content past the loader's limits is refused by name, never by a stack overflow, a hang or the memory running
// out: templates that place themselves, nesting, long lists, huge or endless files.
TEST_F(ContentTest, ContentPastTheLimitsIsRefusedWithoutRecursingWaitingOrRunningOutOfMemory) {
    // Wraps inner in depth objects, each the only child of the one around it: nested(2, "{}")
    // gives {"children": [{"children": [{}]}]}, three objects deep.
    auto nested = [](int depth, const std::string& inner) {
        std::string text = inner;
        for (int i = 0; i < depth; ++i) text = "{\"children\": [" + text + "]}";
        return text;
    };
    // A and B place each other. The loop closes in B, so the error names B's file, and the empty
    // first child there makes the reported index 1 and not 0.
    Write("templates/A.json", R"({"object": {"children": [{"template": "templates/B.json"}]}})");
    Write("templates/B.json", R"({"object": {"children": [{}, {"template": "templates/A.json"}]}})");
    Write("templates/Self.json", R"({"object": {"template": "templates/Self.json"}})");
    // Eight copies a level, six levels: 262,144 objects from a few lines.
    for (int level = 0; level < 6; ++level) {
        std::string children;
        for (int i = 0; i < 8; ++i)
            children +=
                std::string(i ? ", " : "") + "{\"template\": \"templates/M" + std::to_string(level + 1) + ".json\"}";
        // Each file holds eight placements of the next level's file, so the files stay tiny while
        // the object count multiplies by eight at every level.
        Write("templates/M" + std::to_string(level) + ".json", "{\"object\": {\"children\": [" + children + "]}}");
    }
    // The last level has to exist, or the build would fail on a missing file before it reached the
    // limit on objects.
    Write("templates/M6.json", R"({"object": {}})");
    // Fifteen objects a template, five templates inside each other.
    for (int i = 0; i < 5; ++i)
        Write("templates/D" + std::to_string(i) + ".json",
              "{\"object\": " +
                  nested(14, i < 4 ? "{\"template\": \"templates/D" + std::to_string(i + 1) + ".json\"}" : "{}") + "}");
    std::string longList = "[";
    // The bound is inclusive, so this makes 10001 entries, one more than the limit.
    for (int i = 0; i <= 10000; ++i) longList += i ? ",{}" : "{}";
    longList += "]";
#ifndef __EMSCRIPTEN__
    // A browser's file system has neither; node's emulation of the host's (NODERAWFS) reads a FIFO as empty.
    ASSERT_EQ(::mkfifo((dir / "templates/Fifo.json").c_str(), 0600), 0);
    // Reading this would never reach an end, and opening the FIFO would wait for a writer, so the
    // kind of file must be checked before any read. The expected message speaks of a character
    // device, so the check follows the link.
    fs::create_symlink("/dev/zero", dir / "templates/Zero.json");
#endif
    // 4 * 1048576 + 1 = 4194305 bytes, a single byte over the limit. It is all blanks, but the
    // size must be reported before any parsing.
    std::ofstream(dir / "templates/Huge.json") << std::string((4u << 20) + 1, ' ');

    auto Repeat = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += text;
        return out;
    };
    struct Case {
        // Owned strings, because several cases are put together at run time and pointers into
        // those temporaries would dangle.
        std::string scene;
        std::string expected;
    };
    // The counts in the two nesting cases: the scene's root is JSON level 1, the objects list 2
    // and the first object 3, and each /children/0 adds two, so 31 of them reach 3 + 62 = 65. For
    // objects, D0 to D3 add 14 levels each, since a placing entry is itself the root of the next
    // template; that is 56, and the ninth object in D4 is the 65th.
    const Case cases[] = {
        {R"({"name": "S", "objects": [{"template": "templates/A.json"}]})",
         "templates/B.json: /object/children/1/template: the template 'templates/A.json' places itself: "
         "templates/A.json -> templates/B.json -> templates/A.json"},
        {R"({"name": "S", "objects": [{"template": "templates/Self.json"}]})",
         "templates/Self.json: /object/template: the template 'templates/Self.json' places itself: "
         "templates/Self.json -> templates/Self.json"},
        {R"({"name": "S", "objects": [{"template": "templates/M0.json"}]})", "templates/M"},
        // The JSON nesting stops at its 64th level (an object and its children's list are two), the objects at
        // their 65th.
        {R"({"name": "S", "objects": [)" + nested(100, "{}") + "]}",
         "scenes/S.json: /objects/0" + Repeat("/children/0", 31) + ": the text nests more than 64"},
        {R"({"name": "S", "objects": [{"template": "templates/D0.json"}]})",
         "templates/D4.json: /object" + Repeat("/children/0", 8) + ": objects nest more than 64 deep"},
        {R"({"name": "S", "objects": [{"components": [{"type": "Widget", "fields": {"entries": )" + longList + "}}]}]}",
         "scenes/S.json: /objects/0/components/0/fields/entries: a list of 10001 entries, more than 10000"},
#ifndef __EMSCRIPTEN__
        {R"({"name": "S", "objects": [{"template": "templates/Fifo.json"}]})",
         "scenes/S.json: /objects/0/template: the asset 'templates/Fifo.json': it is a FIFO, not a regular file"},
        {R"({"name": "S", "objects": [{"template": "templates/Zero.json"}]})",
         "scenes/S.json: /objects/0/template: the asset 'templates/Zero.json': it is a character device, not a "
         "regular file"},
#endif
        {R"({"name": "S", "objects": [{"template": "templates/Huge.json"}]})",
         "scenes/S.json: /objects/0/template: the asset 'templates/Huge.json': the file is 4194305 bytes, more than "
         "the 4 MB"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.scene);
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
    // The table only checks that one of the M files is named, as the exact place where the count
    // runs out is not fixed. The reason is checked here.
    EXPECT_NE(ErrorOf(R"({"name": "S", "objects": [{"template": "templates/M0.json"}]})")
                  .find("more than 50000 objects in one build"),
              std::string::npos);
}

// Validation runs twice over the same folder: once with sound content, then with a bad template
// added. No scene places that template, so the check has to find templates by itself and not only
// through scenes.
TEST_F(ContentTest, ValidationBuildsEverythingWithoutRunningHooksAndStopsAtTheFirstBrokenFile) {
    Write("build.json", R"({"scenes": ["scenes/S.json"]})");
    Write("scenes/S.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Widget"}]}]})");
    {
        // This database ends with the block, so the second pass starts with a new one and cannot
        // reuse assets loaded before the broken file existed.
        AssetDatabase db(dir);
        platform::RegisterCoreAssetLoaders(db);
        EXPECT_NO_THROW(platform::ValidateContent(db));
    }
    // -1 lies just below the range 0 to 10 of count.
    Write("templates/Broken.json", R"({"object": {"components": [{"type": "Widget", "fields": {"count": -1}}]}})");
    AssetDatabase db(dir);
    platform::RegisterCoreAssetLoaders(db);
    try {
        platform::ValidateContent(db);
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        // The error also carries file and path separately from its text. A template's path starts
        // with /object, as it has a single root where a scene has a list.
        EXPECT_EQ(e.file(), "templates/Broken.json");
        EXPECT_EQ(e.jsonPath(), "/object/components/0/fields/count");
    }
}

}  // namespace
