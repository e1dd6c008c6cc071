// Building live objects from JSON object entries, for scenes and templates alike.
#include "platform/content/Template.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/content/ContentLimits.h"
#include "platform/content/Fields.h"

namespace platform {
namespace {

// What one scene or one template copy may still build: the chain of templates being placed inside each other
// (a template that places itself would otherwise recurse until the stack overflows) and the objects made so far
// (templates that each place a few copies of the next multiply).
struct BuildBudget {
    // BuildTemplateCopy pushes and pops these, so only templates still open are listed, not
    // finished siblings.
    std::vector<std::string> templates;  // the template files being built, outermost first
    // Counts only objects BuildObject creates itself; an entry that places a template adds
    // nothing, as the copy's root is counted inside the copy.
    size_t objects = 0;
};

// With files {a.json, b.json} and last a.json the result is "a.json -> b.json -> a.json".
std::string Chain(const std::vector<std::string>& files, const std::string& last) {
    std::string chain;
    for (const auto& f : files) chain += f + " -> ";
    return chain + last;
}

// Counts t itself and its ancestors, 0 for null, so DepthOf(parent) is the number of objects above
// a new child.
int DepthOf(const Transform* t) {
    int depth = 0;
    for (; t; t = t->parent()) ++depth;
    return depth;
}

// BuildObject refuses any key outside this list, so a misspelt one fails instead of being ignored.
// A new key must be added here as well as handled there.
constexpr const char* kObjectKeys[] = {"name",  "tag",        "active",   "position", "rotation",
                                       "scale", "components", "children", "template"};

// Only the keys present are applied, so a placed template keeps the position, rotation or scale of
// its own root where the entry gives none. The values are local to the parent.
void ApplyPlacement(GameObject& object, const nlohmann::ordered_json& entry, ReadContext& ctx) {
    Transform& t = object.transform();
    if (auto it = entry.find("position"); it != entry.end()) {
        ReadContext::Scope s(ctx, "position");
        Vector3 p;
        FieldCodec<Vector3>::Read(*it, p, ctx);
        t.SetLocalPosition(p);
    }
    if (auto it = entry.find("rotation"); it != entry.end()) {
        ReadContext::Scope s(ctx, "rotation");
        Quaternion q;
        FieldCodec<Quaternion>::Read(*it, q, ctx);
        t.SetLocalRotation(q);
    }
    if (auto it = entry.find("scale"); it != entry.end()) {
        ReadContext::Scope s(ctx, "scale");
        Vector3 sc;
        FieldCodec<Vector3>::Read(*it, sc, ctx);
        t.SetLocalScale(sc);
    }
}

// The fallback serves only an absent key; a key that is present goes through the string codec and
// its errors.
std::string ReadString(const nlohmann::ordered_json& entry, const char* key, ReadContext& ctx, std::string fallback) {
    auto it = entry.find(key);
    if (it == entry.end()) return fallback;
    ReadContext::Scope s(ctx, key);
    std::string value;
    FieldCodec<std::string>::Read(*it, value, ctx);
    return value;
}

// Declared ahead because the two build functions call each other: an entry may place a template,
// whose object is an entry again.
GameObject& BuildTemplateCopy(World& world, const Template& source, Transform* parent, AssetDatabase* assets,
                              bool dryRun, BuildBudget& budget);

// Builds one entry and, depth first, everything below it. Object references are only queued in ctx
// here, so whoever created ctx must call ResolveReferences once the outermost call has returned.
GameObject& BuildObject(World& world, const nlohmann::ordered_json& entry, Transform* parent, ReadContext& ctx,
                        BuildBudget& budget) {
    if (!entry.is_object()) ctx.Fail(std::string("expected an object entry, found ") + JsonKind(entry));
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys),
                         [&](const char* k) { return it.key() == k; }) == std::end(kObjectKeys)) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Fail("an object entry has no key named '" + it.key() + "'");
        }
    }

    GameObject* object = nullptr;
    if (auto it = entry.find("template"); it != entry.end()) {
        ReadContext::Scope s(ctx, "template");
        AssetRef<Template> source;
        FieldCodec<AssetRef<Template>>::Read(*it, source, ctx);
        if (!source) ctx.Fail("a template path is required here");
        // Must come before the copy is built, while the enclosing templates are still listed. If a
        // places b and b places a, the list is {a, b} when the second a is met, and the build
        // stops there.
        if (std::find(budget.templates.begin(), budget.templates.end(), source->path) != budget.templates.end())
            ctx.Fail("the template '" + source->path + "' places itself: " + Chain(budget.templates, source->path));
        // The list holds the templates around this entry. With a limit of 3, a third nested
        // template is built and a fourth, placed inside it, fails.
        if (budget.templates.size() >= static_cast<size_t>(ContentLimits::kTemplateDepth))
            ctx.Fail("templates are placed inside each other more than " +
                     std::to_string(ContentLimits::kTemplateDepth) + " deep: " + Chain(budget.templates, source->path));
        // The copy reads its own file through its own context, so only the assets, the dry-run
        // flag and the budget are handed on.
        object = &BuildTemplateCopy(world, *source, parent, ctx.assets(), ctx.dryRun, budget);
        // The entry may change the name, tag, placement and active state of the copy's root; what
        // is inside comes from the template file alone.
        if (entry.contains("components") || entry.contains("children"))
            ctx.Fail("a placed template takes no components or children of its own");
        object->SetName(ReadString(entry, "name", ctx, object->name()));
    } else {
        // The parent chain runs through template borders, so depth adds up across them. With a
        // limit of 3, a parent at depth 2 may take a child and one at depth 3 may not.
        if (DepthOf(parent) >= ContentLimits::kObjectDepth)
            ctx.Fail("objects nest more than " + std::to_string(ContentLimits::kObjectDepth) +
                     " deep (templates included)");
        // Counted before the object is created, so the world never receives one above the limit; a
        // count equal to the limit still passes.
        if (++budget.objects > ContentLimits::kObjects)
            ctx.Fail("more than " + std::to_string(ContentLimits::kObjects) + " objects in one build");
        object = &world.CreateObject(ReadString(entry, "name", ctx, "GameObject"), parent);
    }
    // The fallback is the tag the object already has, which keeps a template's tag when the entry
    // gives none.
    object->SetTag(ReadString(entry, "tag", ctx, object->tag()));
    ApplyPlacement(*object, entry, ctx);

    if (auto it = entry.find("components"); it != entry.end()) {
        ReadContext::Scope s(ctx, "components");
        if (!it->is_array()) ctx.Fail(std::string("expected a list of components, found ") + JsonKind(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            ReadContext::Scope si(ctx, i);
            const auto& c = (*it)[i];
            // The order matters: contains finds nothing in a non-object, and indexing a const JSON
            // object with a missing key is undefined, so "type" is read only after both tests.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                ctx.Fail("a component entry needs a \"type\" string");
            for (auto k = c.begin(); k != c.end(); ++k)
                if (k.key() != "type" && k.key() != "fields" && k.key() != "enabled") {
                    ReadContext::Scope sk(ctx, k.key());
                    ctx.Fail("a component entry has no key named '" + k.key() + "'");
                }
            const std::string typeName = c["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Get().Find(typeName);
            // RegisterComponent leaves create unset for an abstract class, so it is tested before
            // the call below.
            if (!type || !type->create) {
                ReadContext::Scope st(ctx, "type");
                ctx.Fail(type ? "'" + typeName + "' is abstract and cannot be placed"
                              : "there is no component type named '" + typeName + "'");
            }
            // Reference fields queue the address of their member for later. The component
            // therefore has to stay where it was allocated; moving the unique_ptr into the object
            // passes on ownership without moving the component.
            std::unique_ptr<Component> component = type->create();
            if (auto f = c.find("fields"); f != c.end()) {
                ReadContext::Scope sf(ctx, "fields");
                ReadFields(*type, component.get(), *f, ctx);
            }
            bool enabled = true;
            if (auto e = c.find("enabled"); e != c.end()) {
                ReadContext::Scope se(ctx, "enabled");
                FieldCodec<bool>::Read(*e, enabled, ctx);
            }
            Component& added = object->AddComponent(std::move(component));
            if (!enabled) added.SetEnabled(false);  // hooks of a batch run later, so no OnEnable has run yet
        }
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        ReadContext::Scope s(ctx, "children");
        if (!it->is_array()) ctx.Fail(std::string("expected a list of children, found ") + JsonKind(*it));
        for (size_t i = 0; i < it->size(); ++i) {
            ReadContext::Scope si(ctx, i);
            // Children share ctx, so their object references start at the same root as those of
            // this entry.
            BuildObject(world, (*it)[i], &object->transform(), ctx, budget);
        }
    }
    // Applied last, when the components and children are attached, so SetActive acts on the
    // complete subtree. Without the key the state stays as it was created or as the template set
    // it.
    if (auto it = entry.find("active"); it != entry.end()) {
        ReadContext::Scope s(ctx, "active");
        bool active = true;
        FieldCodec<bool>::Read(*it, active, ctx);
        object->SetActive(active);
    }
    return *object;
}

GameObject& BuildTemplateCopy(World& world, const Template& source, Transform* parent, AssetDatabase* assets,
                              bool dryRun, BuildBudget& budget) {
    // A context of its own makes errors name the template file and keeps its references apart from
    // those of the placing file. It starts with dryRun false, so the flag is set again.
    ReadContext ctx(source.path, assets);
    ctx.dryRun = dryRun;
    // LoadTemplate keeps only the value under "object"; this segment restores the full JSON path
    // in errors.
    ReadContext::Scope s(ctx, "object");
    // Listed only while its entry is being built, so two copies side by side do not count as
    // nested. An exception skips the pop, but it also ends the build that owns the budget.
    budget.templates.push_back(source.path);
    GameObject& root = BuildObject(world, *source.object, parent, ctx, budget);
    budget.templates.pop_back();
    // Runs after the whole copy exists, so a reference may name an object that comes later in the
    // file. Nested copies have resolved their own references by then.
    ctx.ResolveReferences(&root.transform());
    return root;
}

// Starts an outermost copy with an empty budget, so the limits apply to each such copy separately.
GameObject& BuildTemplateCopy(World& world, const Template& source, Transform* parent, AssetDatabase* assets,
                              bool dryRun) {
    BuildBudget budget;
    return BuildTemplateCopy(world, source, parent, assets, dryRun, budget);
}

// Checks only the outer shape; mistakes inside the object entry surface when a copy is built. The
// entry is copied into the template, which then no longer depends on the database's JSON.
std::shared_ptr<Template> LoadTemplate(AssetDatabase& db, const std::string& path) {
    const auto& json = db.Json(path);
    ReadContext ctx(path, &db);
    if (!json.is_object() || !json.contains("object")) ctx.Fail("a template file holds {\"object\": {...}}");
    auto t = std::make_shared<Template>();
    t->path = path;
    t->object = std::make_shared<const nlohmann::ordered_json>(json["object"]);
    return t;
}

}  // namespace

GameObject& Instantiate(const Template& source, Transform* parent) {
    World& world = parent ? parent->gameObject().world() : World::Current();
    world.BeginBuild();
    // Calls EndBuild on return and on an exception alike. On return it runs after the copy is
    // complete and its references are resolved.
    struct EndGuard {
        World& w;
        ~EndGuard() { w.EndBuild(); }
    } guard{world};
    // The database may be null here; a template that then reads an asset path fails in the asset
    // codec with a content error.
    return BuildTemplateCopy(world, source, parent, AssetDatabase::CurrentOrNull(), false);
}

GameObject& Instantiate(const AssetRef<Template>& source, Transform* parent) {
    if (!source) throw MissingReferenceError("Instantiate: the object template was never set");
    return Instantiate(*source, parent);
}

void BuildScene(World& world, AssetDatabase& assets, const std::string& path) {
    const auto& json = assets.Json(path);
    ReadContext ctx(path, &assets);
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array())
        ctx.Fail("a scene file holds {\"name\": ..., \"objects\": [...]}");
    ReadContext::Scope s(ctx, "objects");
    const auto& objects = json["objects"];
    // One budget for the whole scene: the objects of all root entries and of the templates they
    // place add up to a single count.
    BuildBudget budget;
    for (size_t i = 0; i < objects.size(); ++i) {
        ReadContext::Scope si(ctx, i);
        BuildObject(world, objects[i], nullptr, ctx, budget);
    }
    // With no scope root, paths start at the roots of the world. Resolving after the loop lets an
    // object refer to a root listed further down.
    ctx.ResolveReferences(nullptr, &world);
}

namespace {

struct SceneListEntry {
    std::string name;
    std::string path;
};

constexpr const char* kBuildFile = "build.json";

// The order of the result is the build order, so a position in it is a build index. The result is
// never empty, and each scene file is opened here to get its name.
std::vector<SceneListEntry> ReadBuildList(AssetDatabase& assets) {
    const auto& json = assets.Json(kBuildFile);
    ReadContext ctx(kBuildFile, &assets);
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array())
        ctx.Fail("build.json holds {\"scenes\": [\"scenes/NAME.json\", ...]}");
    std::vector<SceneListEntry> list;
    ReadContext::Scope s(ctx, "scenes");
    if (json["scenes"].empty()) ctx.Fail("the build list names no scene");
    for (size_t i = 0; i < json["scenes"].size(); ++i) {
        ReadContext::Scope si(ctx, i);
        const auto& e = json["scenes"][i];
        if (!e.is_string() || e.get<std::string>().empty()) ctx.Fail("expected the path of a scene file");
        const std::string path = e.get<std::string>();
        if (!assets.Exists(path)) ctx.Fail("there is no scene file '" + path + "' in the content folder");
        const auto& scene = assets.Json(path);
        if (!scene.is_object() || !scene.contains("name") || !scene["name"].is_string() ||
            scene["name"].get<std::string>().empty())
            ctx.Fail("the scene file '" + path + "' needs a name (\"name\": \"...\")");
        const std::string name = scene["name"].get<std::string>();
        // RegisterBuildScenes registers scenes by name, so two files with one name could not be
        // told apart.
        for (const auto& earlier : list)
            if (earlier.name == name)
                ctx.Fail("the scene name '" + name + "' of '" + path + "' is taken by '" + earlier.path + "'");
        list.push_back({name, path});
    }
    return list;
}

}  // namespace

// BuildIndex runs this after the field's own read, which has already refused anything but a whole
// number. With three scenes listed, 0 to 2 pass and 3 fails.
void CheckBuildIndex(const nlohmann::ordered_json& value, ReadContext& ctx) {
    if (!ctx.assets()) return;
    const int64_t index = value.get<int64_t>();
    const size_t count = ReadBuildList(*ctx.assets()).size();
    if (index < 0 || static_cast<size_t>(index) >= count)
        ctx.Fail("build index " + std::to_string(index) + " names no scene: build.json lists " + std::to_string(count) +
                 (count == 1 ? " scene" : " scenes"));
}

void RegisterBuildScenes(World& world, AssetDatabase& assets) {
    for (const auto& entry : ReadBuildList(assets)) {
        AssetDatabase* db = &assets;
        const std::string path = entry.path;
        // Captures a copy of the path, since the list ends with this loop, but only a pointer to
        // the database, which must outlive the registered scenes.
        world.RegisterScene(entry.name, [db, path](World& w) { BuildScene(w, *db, path); });
    }
}

std::vector<std::string> BuildListPaths(AssetDatabase& assets) {
    std::vector<std::string> paths;
    for (const auto& entry : ReadBuildList(assets)) paths.push_back(entry.path);
    return paths;
}

// Only queues work; nothing is checked until the steps run. The first step adds further steps, so
// both assets and steps must stay alive until then.
void CheckContent(AssetDatabase& assets, Steps& steps) {
    AssetDatabase* db = &assets;
    // Builds into a throwaway world and runs the build checks while the objects still exist. The
    // batch is discarded on success and on failure, never ended with EndBuild.
    auto dryBuild = [db](const std::string& file, bool scene, auto&& build) {
        World scratch;
        scratch.BeginBuild();
        try {
            build(scratch);
            for (const auto& check : db->buildChecks()) check({file, scene, scratch});
        } catch (...) {
            scratch.DiscardBuild();
            throw;
        }
        scratch.DiscardBuild();
    };
    steps.Then([db, &steps, dryBuild] {
        std::error_code ec;
        const auto& folder = db->contentDir();
        // The overloads with an error code return false on failure instead of throwing, so the
        // user gets the content error below.
        if (!std::filesystem::exists(folder, ec))
            throw ContentError("", "", "the content folder '" + folder.string() + "' does not exist");
        if (!std::filesystem::is_directory(folder, ec))
            throw ContentError("", "", "the content folder '" + folder.string() + "' is not a folder");
        // One step per scene, each with its own copy of the path, because the list is gone when
        // the step runs.
        for (const auto& entry : ReadBuildList(*db))
            steps.Then([db, path = entry.path, dryBuild] {
                dryBuild(path, true, [&](World& w) { BuildScene(w, *db, path); });
            });
        const auto dir = folder / "templates";
        if (std::filesystem::is_directory(dir, ec)) {
            std::vector<std::string> files;
            // Lexically: a path resolved through the file system costs a look-up per folder of it (a browser's).
            for (const auto& f : std::filesystem::recursive_directory_iterator(dir, ec))
                if (f.path().extension() == ".json")
                    files.push_back(f.path().lexically_relative(folder).generic_string());
            // Directory iteration has no fixed order; sorting makes the checks, and so the first
            // error reported, the same on every system.
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                steps.Then([db, file, dryBuild] {
                    // Loaded inside the step, so a broken template fails at its own turn and not
                    // while the steps are being queued.
                    auto source = db->Load<Template>(file);
                    dryBuild(file, false, [&](World& w) { BuildTemplateCopy(w, *source, nullptr, db, true); });
                });
        }
        // Queued after the scene and template steps. The number of checks is taken now, while each
        // check is looked up by index when its step runs.
        for (size_t i = 0; i < db->contentChecks().size(); ++i) steps.Then([db, i] { db->contentChecks()[i](*db); });
    });
}

void ValidateContent(AssetDatabase& assets) {
    Steps steps;
    CheckContent(assets, steps);
    steps.RunAll();
}

// BuildObject and CheckContent both load templates through the database, so this registration has
// to come before either.
void RegisterCoreAssetLoaders(AssetDatabase& assets) { assets.RegisterLoader<Template>(LoadTemplate); }

}  // namespace platform
