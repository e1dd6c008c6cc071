// torvane-author: the designers' commands on the data asset and the save store.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "Cli.h"
#include "game/GameTypes.h"
#include "game/progression/ResourcesManager.h"
#include "platform/app/App.h"
#include "platform/app/ProgramMain.h"
#include "platform/content/Fields.h"
#include "platform/content/Template.h"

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
  T                    capture a weapon's placement from --reference (needs --item weapon INDEX))";

constexpr const char* kFooter =
    "Exit codes: 0 done, 1 the asset could not be written, 2 bad usage, 3 a content error, 4 an unexpected error\n"
    "(named in one line on standard error).";

int Fail(const std::string& message) { return cli::BadUsage("torvane-author", message); }

// Flattens JSON into path -> value text, so that a change can be printed field by field.
void Flatten(const nlohmann::ordered_json& j, const std::string& path, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) Flatten(it.value(), path + "/" + it.key(), out);
    } else if (j.is_array() && !j.empty() && (j[0].is_object() || j[0].is_array())) {
        for (size_t i = 0; i < j.size(); ++i) Flatten(j[i], path + "/" + std::to_string(i), out);
    } else {
        out[path] = j.dump();
    }
}

std::string StoredText(const platform::SaveEntry& e) {
    if (e.type == "bool") return e.value ? "true" : "false";
    if (const auto* info = platform::TypeRegistry::Get().FindEnum(e.type))
        if (auto name = info->NameOf(e.value)) return *name;
    return std::to_string(e.value);
}

}  // namespace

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
        if ((itemKind != "skin" && itemKind != "weapon") || index.empty() || *end || itemIndex < 0 ||
            index.find_first_not_of("0123456789") != std::string::npos)
            return Fail("--item takes skin or weapon and an index of 0 or more, found '" + itemKind + " " + index +
                        "'");
    }
    static const std::map<std::string, std::function<void(ResourcesManager&)>> kAssetCommands = {
        {"ResetResources", [](ResourcesManager& r) { r.ResetResources(); }},
        {"RCoins", [](ResourcesManager& r) { r.RCoins(); }},
        {"RLevel", [](ResourcesManager& r) { r.RLevel(); }},
        {"RWeapon", [](ResourcesManager& r) { r.RWeapon(); }},
        {"RSkin", [](ResourcesManager& r) { r.RSkin(); }},
        {"RAgents", [](ResourcesManager& r) { r.RAgents(); }},
        {"ResetUpgradableData", [](ResourcesManager& r) { r.ResetUpgradableData(); }},
    };
    if (command.empty()) return Fail("no command given");
    const bool itemCommand = command == "SetUnlocked" || command == "T";
    if (!itemCommand && !kAssetCommands.count(command)) return Fail("unknown command '" + command + "'");
    if (itemCommand && itemKind.empty()) return Fail(command + " needs --item skin|weapon INDEX");
    if (command == "T" && itemKind != "weapon") return Fail("T works on weapons: --item weapon INDEX");

    platform::AppOptions options;
    if (contentDir) options.contentDir = *contentDir;
    options.registerTypes = Torvane::RegisterGameTypes;
    options.registerAssetLoaders = Torvane::RegisterGameAssetLoaders;
    options.savePath = savePath ? fs::path(*savePath) : platform::SaveStore::DefaultPath();
    const std::string asset = assetPath.empty() ? "resources.json" : fs::absolute(assetPath).string();
    {  // what fails in here reaches RunProgram, which reports it
        platform::App app(options);
        auto resources = app.assets().Load<ResourcesManager>(asset);
        const auto* type = platform::TypeRegistry::Get().Find<ResourcesManager>();
        const auto before = platform::WriteFields(*type, resources.get());
        const auto storeBefore = app.store().Entries();

        if (itemCommand) {
            const size_t count = itemKind == "skin" ? resources->skins.size() : resources->weapons.size();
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
                std::optional<Torvane::WeaponData::Placement> placement;
                if (!reference.empty()) {
                    const auto hash = reference.find('#');
                    if (hash == std::string::npos) return Fail("--reference takes TEMPLATE#OBJECT/PATH");
                    auto source = app.assets().Load<platform::Template>(reference.substr(0, hash));
                    platform::World scratch;
                    scratch.BeginBuild();
                    platform::GameObject& root = platform::Instantiate(*source);
                    platform::Transform* t = root.transform().Find(reference.substr(hash + 1));
                    if (!t)
                        return Fail("no object '" + reference.substr(hash + 1) + "' in " + reference.substr(0, hash));
                    placement = {{t->localPosition(), t->localEulerAngles(), t->localScale()}};
                    scratch.DiscardBuild();
                }
                weapon.T(placement);
            }
        } else {
            kAssetCommands.at(command)(*resources);
        }

        std::map<std::string, std::string> a, b;
        Flatten(before, "", a);
        Flatten(platform::WriteFields(*type, resources.get()), "", b);
        for (const auto& [path, value] : b)
            if (a[path] != value) std::cout << "asset " << path << ": " << a[path] << " -> " << value << '\n';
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
        if (write) {
            const fs::path file =
                assetPath.empty() ? app.assets().contentDir() / "resources.json" : fs::path(assetPath);
            const fs::path temp = file.string() + ".tmp";
            {
                std::ofstream out(temp, std::ios::binary | std::ios::trunc);
                out << platform::WriteFields(*type, resources.get()).dump(2) << '\n';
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
