// torvane-author: the designers' commands on the data asset and the save store. Without --write it runs the
// command on copies (the asset in memory, the store's entries in an in-memory store) and only says what would
// change; with it, the asset is patched where the command changed it, keeping the file's own layout.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "Cli.h"
#include "game/GameTypes.h"
#include "game/progression/ResourcesManager.h"
#include "platform/app/App.h"
#include "platform/app/ProgramMain.h"
#include "platform/content/Fields.h"
#include "platform/content/Template.h"
#include "platform/save/SaveStore.h"

namespace {

namespace fs = std::filesystem;
using Torvane::ResourcesManager;

constexpr const char* kDescription =
    R"(Runs one designers' command on the data asset and the save store, prints what it changed, and writes the
asset back only with --write.

Commands:
  ResetResources       coins field 100, then RLevel, RWeapon, RSkin, RAgents, ResetUpgradableData
  RCoins               the asset's coins field to 100 (the store's coins are not touched)
  RLevel               level IDs "Level i", every phase stored as 1, completion marks cleared
  RWeapon              selected weapon stored as 0, IDs "Weapon_i", weapons 1 and up stored as locked
  RSkin                selected skin field 0, IDs "Skin_i", skins 1 and up stored as locked
  RAgents              opponent IDs "Agent_i"
  ResetUpgradableData  the growing numbers stored at their starting values
  SetUnlocked          store one item's authored unlock and claim flags (needs --item)
  T                    capture a weapon's placement from --reference (needs --item weapon INDEX)

Without --write nothing is written, neither the asset nor the store: the command runs on copies and the
changes it would make are printed.)";

// Main itself returns codes 0, 1 and 2. Codes 3 and 4 appear nowhere in it: exceptions pass
// through Main to RunProgram, which turns them into an exit code.
constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the asset could not be written, 2 bad usage, 3 a content error, 4 an unexpected error\n"
    "(named in one line on standard error).";

// Callers write "return Fail(...)", so the 2 that BadUsage returns becomes the result of Main and
// nothing after the failed check runs.
int Fail(const std::string& message) { return cli::BadUsage("torvane-author", message); }

using Json = nlohmann::ordered_json;

// Whole numbers as the asset writes them: a float that holds a whole number becomes an integer again, so that an
// unchanged 180 stays 180 and does not come back as 180.0.
Json Whole(const Json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // A double holds whole numbers exactly up to 2^53, about 9.007e15, so the bound keeps the
        // cast exact. NaN and infinity have no integer form and are screened out first. Thus 180.0
        // becomes 180, while 0.5 and 1e16 come back as floats.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15) return Json(static_cast<int64_t>(v));
        return j;
    }
    if (!j.is_structured()) return j;
    // The recursion works on a copy and covers both array elements and object values, so [1.0,
    // 0.5] becomes [1, 0.5] and the caller's JSON keeps its floats.
    Json out = j;
    for (auto& item : out) item = Whole(item);
    return out;
}

// Flattens JSON into JSON pointer -> value, so that a change can be printed field by field (a list of plain values
// counts as one field) and patched into the file where it happened.
void Flatten(const Json& j, const Json::json_pointer& path, std::map<std::string, Json>& out) {
    // {"coins": 100, "skins": [{"id": "a"}]} gives "/coins" -> 100 and "/skins/0/id" -> "a". The
    // keys are real JSON pointers, escapes included, because Main turns them back into pointers
    // when it patches the file.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) Flatten(it.value(), path / it.key(), out);
    } else if (j.is_array() && !j.empty() && (j[0].is_object() || j[0].is_array())) {
        for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], path / i, out);
    } else {
        // The first element alone decides whether a list is split, so a list is expected to hold
        // one sort of element. [1, 2] under "p" becomes the single entry "/p", and changing one of
        // its numbers reports the whole list. An empty list also lands here, while an empty object
        // leaves no entry.
        out[path.to_string()] = Whole(j);
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error here; Json::parse in Main then throws on it.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The indentation of the file's first indented line (2 if none): the asset is written back the same way.
int IndentOf(const std::string& text) {
    const size_t line = text.find('\n');
    if (line == std::string::npos) return 2;
    // Measures just the line after the first newline, and counts spaces only. For "{\n    \"a\""
    // the newline is at 1 and the quote at 6, so the indent is 6 - 1 - 1 = 4. A line that starts
    // without a space, a tab included, gives the default of 2.
    const size_t first = text.find_first_not_of(' ', line + 1);
    return first == std::string::npos || first == line + 1 ? 2 : static_cast<int>(first - line - 1);
}

// The store's entries as a store of its own in memory, so that a dry run can write into it freely. The file is
// read from a copy: opening it in place could create it, convert it or set a damaged one aside.
std::unique_ptr<platform::SaveStore> SnapshotOf(const fs::path& path) {
    auto copy = std::make_unique<platform::SaveStore>(platform::SaveStore::OpenInMemory());
    std::error_code ec;
    // With no store on disk the copy stays empty, so whatever the command saves is later printed
    // as "absent -> value".
    if (!fs::exists(path, ec)) return copy;
    // The process ID keeps two runs at the same moment out of each other's folder, and the
    // remove_all below clears what an earlier process with the same ID may have left.
    const fs::path scratch = fs::temp_directory_path() / ("torvane-author-" + std::to_string(::getpid()));
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    // SQLite keeps committed changes in the "-wal" file until they are moved into the main one.
    // Both are copied, under matching names, so that the snapshot also holds the latest saves.
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(path.string() + suffix, ec))
            fs::copy_file(path.string() + suffix, scratch / ("save.db" + std::string(suffix)), ec);
    {
        // The inner block closes this store before its folder is removed below.
        auto source = platform::SaveStore::Open(scratch / "save.db");
        // Each entry is saved again through the call for its type, so the copy reports the same
        // types as the source. A type other than "int" and "bool" is taken as the name of an enum.
        for (const auto& e : source.Entries()) {
            if (e.type == "int")
                copy->SaveInt(e.key, e.value);
            else if (e.type == "bool")
                copy->SaveBool(e.key, e.value != 0);
            else
                copy->SaveEnum(e.key, e.type, e.value);
        }
    }
    fs::remove_all(scratch, ec);
    return copy;
}

// The form in which Main both compares and prints store values. An enum value shows its registered
// name; a plain int, an unregistered type or a value without a name falls through to the number.
std::string StoredText(const platform::SaveEntry& e) {
    if (e.type == "bool") return e.value ? "true" : "false";
    if (const auto* info = platform::TypeRegistry::Get().FindEnum(e.type))
        if (auto name = info->NameOf(e.value)) return *name;
    return std::to_string(e.value);
}

}  // namespace

// Checks the command line first, then loads the asset, takes a picture of asset and store, runs
// the command, and prints the differences between the pictures. The dry run and the real one share
// this path; they differ in which store the app gets and in whether the asset file is patched at
// the end.
static int Main(int argc, char** argv) {
    std::string command, assetPath, itemKind, reference;
    std::optional<std::string> contentDir, savePath;
    long itemIndex = -1;
    bool write = false;
    std::vector<std::string> item;
    auto parser = cli::MakeApp("torvane-author", "torvane-author COMMAND [options]", kDescription, kFooter);
    CLI::App& app = *parser;
    app.add_option("command", command, "the command to run (see Commands)")->type_name("COMMAND");
    app.add_option("--asset", assetPath, "the data asset (default: resources.json of the content folder)")
        ->type_name("FILE");
    app.add_option("--content", contentDir, "the content folder (default: the built-in content)")->type_name("DIR");
    app.add_option("--save", savePath, "the save store (default: the game's own save, see README)")->type_name("PATH");
    app.add_option("--item", item, "the record for SetUnlocked and T")->option_text("skin|weapon INDEX")->expected(2);
    app.add_option("--reference", reference, "for T: the object in a template whose local placement the weapon takes")
        ->option_text("TEMPLATE#PATH");
    app.add_flag("--write", write, "write the asset back (stable formatting and key order)");
    if (auto exit = cli::Parse(app, argc, argv)) return *exit;
    if (!item.empty()) {
        itemKind = item[0];
        const std::string& index = item[1];
        char* end = nullptr;
        itemIndex = std::strtol(index.c_str(), &end, 10);
        // strtol alone would take " 5" or "+5", so the digits-only test is needed as well. An
        // index too large for a long is clamped by strtol and fails later, against the number of
        // records.
        if ((itemKind != "skin" && itemKind != "weapon") || index.empty() || *end || itemIndex < 0 ||
            index.find_first_not_of("0123456789") != std::string::npos)
            return Fail("--item takes skin or weapon and an index of 0 or more, found '" + itemKind + " " + index +
                        "'");
    }
    // Commands that act on the whole asset. SetUnlocked and T are absent because they need a
    // record, and are handled by their own branch below.
    static const std::map<std::string, std::function<void(ResourcesManager&)>> kAssetCommands = {
        {"ResetResources", [](ResourcesManager& r) { r.ResetResources(); }},
        {"RCoins", [](ResourcesManager& r) { r.RCoins(); }},
        {"RLevel", [](ResourcesManager& r) { r.RLevel(); }},
        {"RWeapon", [](ResourcesManager& r) { r.RWeapon(); }},
        {"RSkin", [](ResourcesManager& r) { r.RSkin(); }},
        {"RAgents", [](ResourcesManager& r) { r.RAgents(); }},
        {"ResetUpgradableData", [](ResourcesManager& r) { r.ResetUpgradableData(); }},
    };
    // These checks come before the app is built, so a mistyped command ends without the store
    // being opened or copied.
    if (command.empty()) return Fail("no command given");
    const bool itemCommand = command == "SetUnlocked" || command == "T";
    if (!itemCommand && !kAssetCommands.count(command)) return Fail("unknown command '" + command + "'");
    if (itemCommand && itemKind.empty()) return Fail(command + " needs --item skin|weapon INDEX");
    if (command == "T" && itemKind != "weapon") return Fail("T works on weapons: --item weapon INDEX");
    if (command == "T" && reference.empty())
        return Fail("T needs --reference TEMPLATE#OBJECT/PATH, the object whose placement the weapon takes");
    if (command != "T" && !reference.empty()) return Fail("--reference goes with T only");

    platform::AppOptions options;
    if (contentDir) options.contentDir = *contentDir;
    options.registerTypes = Torvane::RegisterGameTypes;
    options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    const fs::path storePath = savePath ? fs::path(*savePath) : platform::SaveStore::DefaultPath();
    // The real store path reaches the app only with --write. Otherwise the app is handed the
    // in-memory snapshot, and this option stays unset.
    if (write) options.savePath = storePath;
    const std::string asset = assetPath.empty() ? "resources.json" : fs::absolute(assetPath).string();
    {  // what fails in here reaches RunProgram, which reports it
        platform::App app(options, write ? nullptr : SnapshotOf(storePath));
        auto resources = app.assets().Load<ResourcesManager>(asset);
        const auto* type = platform::TypeRegistry::Get().Find<ResourcesManager>();
        // Must be taken before the command runs: the command changes the loaded object in place,
        // and this is the only record of the earlier values.
        const auto before = platform::WriteFields(*type, resources.get());
        const auto storeBefore = app.store().Entries();

        if (itemCommand) {
            const size_t count = itemKind == "skin" ? resources->skins.size() : resources->weapons.size();
            // The upper bound can be checked only now that the asset is loaded. The cast is sound
            // because parsing refused negative indexes and itemCommand guarantees that --item was
            // given. With 3 skins, 0 to 2 pass and 3 is refused.
            if (static_cast<size_t>(itemIndex) >= count)
                return Fail("--item " + itemKind + " " + std::to_string(itemIndex) + " is outside the " +
                            std::to_string(count) + " " + itemKind + "s of the asset");
            if (command == "SetUnlocked") {
                if (itemKind == "skin")
                    resources->skins[static_cast<size_t>(itemIndex)].SetUnlocked();
                else
                    resources->weapons[static_cast<size_t>(itemIndex)].SetUnlocked();
            } else {
                auto& weapon = resources->weapons[static_cast<size_t>(itemIndex)];
                weapon.reference = reference;
                // Splits at the first '#': "A#B/C" loads template "A" and looks for "B/C" below
                // its root.
                const auto hash = reference.find('#');
                if (hash == std::string::npos) return Fail("--reference takes TEMPLATE#OBJECT/PATH");
                auto source = app.assets().Load<platform::Template>(reference.substr(0, hash));
                // The template is instantiated in a world of its own, which is discarded once the
                // placement is read, so the command needs the objects only for a moment.
                platform::World scratch;
                scratch.BeginBuild();
                platform::GameObject& root = platform::Instantiate(*source);
                platform::Transform* t = root.transform().Find(reference.substr(hash + 1));
                if (!t) return Fail("no object '" + reference.substr(hash + 1) + "' in " + reference.substr(0, hash));
                // Read before DiscardBuild, because t points into the instance that the discard
                // gives up.
                const Torvane::WeaponData::Placement placement{t->localPosition(), t->localEulerAngles(),
                                                               t->localScale()};
                scratch.DiscardBuild();
                weapon.T(placement);
            }
        } else {
            // at() cannot throw here: a command that is neither an item command nor in the table
            // was refused above.
            kAssetCommands.at(command)(*resources);
        }

        // Both snapshots go through the same flattening, so a float and an integer of equal value
        // do not count as a change. The paths collected in changed are exactly those that are
        // patched into the file further down.
        std::map<std::string, Json> a, b;
        Flatten(before, Json::json_pointer(), a);
        Flatten(platform::WriteFields(*type, resources.get()), Json::json_pointer(), b);
        std::vector<std::string> changed;
        for (const auto& [path, value] : b) {
            const auto it = a.find(path);
            if (it != a.end() && it->second == value) continue;
            std::cout << "asset " << path << ": " << (it == a.end() ? "absent" : it->second.dump()) << " -> "
                      << value.dump() << '\n';
            changed.push_back(path);
        }
        // Store values are compared as text, so an entry is listed when what would be printed for
        // it differs.
        std::map<std::string, std::string> storeA;
        for (const auto& e : storeBefore) storeA[e.key] = StoredText(e);
        for (const auto& e : app.store().Entries()) {
            const auto it = storeA.find(e.key);
            const std::string now = StoredText(e);
            if (it == storeA.end())
                std::cout << "store " << e.key << ": absent -> " << now << '\n';
            else if (it->second != now)
                std::cout << "store " << e.key << ": " << it->second << " -> " << now << '\n';
        }
        const fs::path file = assetPath.empty() ? app.assets().contentDir() / "resources.json" : fs::path(assetPath);
        if (!write) {
            std::cout << "nothing written (a dry run): --write makes these changes to " << file.string()
                      << " and the store " << storePath.string() << '\n';
        } else if (changed.empty()) {
            std::cout << "the asset is unchanged; " << file.string() << " is left as it was\n";
        } else {
            // The file as it stands, with only the changed fields replaced: its layout, key order and the fields
            // it leaves to their defaults stay, so that its diff holds the command's changes and nothing else.
            const std::string text = ReadText(file);
            // The patch starts from the file's own text and not from the loaded object, which
            // would also write out fields the file omits. ordered_json keeps the keys in file
            // order.
            Json patched = Json::parse(text);
            // Indexing by pointer creates a missing field, so one printed as "absent" or left to
            // its default is added to the file.
            for (const auto& path : changed) patched[Json::json_pointer(path)] = b.at(path);
            // The temporary file lies beside the asset, which keeps the rename within one folder.
            const fs::path temp = file.string() + ".tmp";
            {
                // The braces end the stream before the rename, so that buffered output is handed
                // to the file before it takes the asset's name.
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out << patched.dump(IndentOf(text)) << '\n';
                if (!out) {
                    std::cerr << "torvane-author: cannot write " << temp.string() << '\n';
                    return 1;
                }
            }
            fs::rename(temp, file);  // the old asset stays whole until the new one is complete
            std::cout << "wrote " << file.string() << '\n';
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    return platform::RunProgram("torvane-author", [&] { return Main(argc, argv); });
}
