// The media checks by kind, and their cache.
#include "platform/media/Media.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/audio/AudioClip.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/FontFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "platform/render/Picture.h"

namespace platform {
namespace {

// Lower-cases the extension, so "A.PNG" is treated as ".png". The cast to unsigned char is needed
// because tolower is undefined for negative values.
std::string Extension(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// The decoders name the file in front of their reason; the error names it already.
[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    // Only a prefix at the very start is cut: for "fonts/a.ttf", the reason "fonts/a.ttf: bad
    // table" becomes "bad table".
    const std::string prefix = path + ": ";
    throw ContentError(path, "", reason.rfind(prefix, 0) == 0 ? reason.substr(prefix.size()) : reason);
}

// What a check found out about one file: the joints of a skinned model.
struct Checked {
    // In the model's order; stays empty for every other kind of file and for a model without
    // joints.
    std::vector<std::string> joints;
};

// `file`, the path in the content folder, names a decoded model for the renderer (Model.h).
Checked Decode(const std::string& path, const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
    // The model, picture and font decoders report failure through their result and `error`, which
    // Refuse turns into an exception. The sound calls have no result to test here, so their
    // failures must arrive as exceptions. An unknown extension falls through and passes.
    const std::string kind = Extension(path);
    std::string error;
    Checked found;
    if (kind == ".glb") {
        ModelData model;
        if (!LoadModel(bytes, path, model, error)) Refuse(path, error);
        for (const ModelJoint& j : model.joints) found.joints.push_back(j.name);
        // The joint names are copied out first, because the move gives the model away. An empty
        // `file` means the bytes have no known place on disk, so nothing is offered.
        if (!file.empty()) OfferDecodedModel(file, std::move(model));
    } else if (kind == ".wav") {
        DecodeWav(bytes, path);
    } else if (kind == ".ogg") {
        CheckOggDecodes(bytes, path);
    } else if (kind == ".png") {
        Picture picture;
        if (!DecodePng(bytes, path, picture, error)) Refuse(path, error);
    } else if (kind == ".ttf") {
        if (!CheckFont(bytes, path, error)) Refuse(path, error);
    }
    return found;
}

// Files already decoded in this process, by path and what stat says of them; failures are not kept.
class CheckedFiles {
public:
    // Returns the stored result while the file's path, device, inode, size and modification time
    // are unchanged; a change in one of them makes a new key and a new decode.
    const Checked& Check(AssetDatabase& db, const std::string& path) {
        const std::filesystem::path file = db.contentDir() / path;
        struct stat st {};
        std::string key;
        // If stat fails or this is no regular file, the key stays empty: the cache is passed over
        // and ReadFile still runs.
        if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            key = file.string() + '\n' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                  std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                  std::to_string(st.st_mtim.tv_nsec);
        // Held through the decode, so two threads asking for the same file decode it once; checks
        // of other files wait meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!key.empty())
            if (auto it = files_.find(key); it != files_.end()) return it->second;
        // An exception from here leaves before anything is stored, so a file that failed is
        // decoded again next time.
        Checked checked = Decode(path, db.ReadFile(path, ContentLimits::kMediaFileBytes), file);
        // Without a key the result sits in a single slot, so this reference holds its content only
        // until the next such check. References into the map stay good as entries are added.
        if (key.empty()) return last_ = std::move(checked);
        return files_[key] = std::move(checked);
    }

private:
    std::mutex mutex_;
    std::map<std::string, Checked> files_;
    Checked last_;
};

// One cache for the process, built on first use and shared by every database, which is what lets a
// restart reuse results.
CheckedFiles& Files() {
    static CheckedFiles files;
    return files;
}

}  // namespace

void CheckMediaBytes(const std::string& path, const std::vector<uint8_t>& bytes) { Decode(path, bytes, {}); }

void CheckMediaFile(const std::filesystem::path& contentDir, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadBoundedFile(contentDir / path, ContentLimits::kMediaFileBytes, bytes, error))
        throw ContentError(path, "", error);
    Decode(path, bytes, contentDir / path);
}

void RegisterMediaChecks(AssetDatabase& db) {
    db.SetFileCheck([](AssetDatabase& assets, const std::string& path) { Files().Check(assets, path); });
    db.AddBuildCheck([&db](const AssetDatabase::Built& built) {
        std::vector<MeshRenderer*> renderers;
        for (GameObject* root : built.world.Roots()) root->GetComponentsInChildren<MeshRenderer>(renderers, true);
        for (MeshRenderer* r : renderers) {
            if (r->mesh.empty() || db.late().Pending(r->mesh.path)) continue;  // a late file: checked as it arrives
            std::string missing;
            // Gathers all the missing joints before throwing, so one error lists them together:
            // joints a, b and c with only b found give "a, c". A model without joints passes.
            for (const std::string& joint : Files().Check(db, r->mesh.path).joints)
                if (!r->transform().FindDescendant(joint)) missing += (missing.empty() ? "" : ", ") + joint;
            if (!missing.empty())
                throw ContentError(built.file, "",
                                   "the model '" + r->mesh.path + "' of the MeshRenderer on '" +
                                       ObjectPathOf(r->gameObject()) + "' has joints with no bone of their name " +
                                       "below it: " + missing);
        }
    });
    db.AddContentCheck([](AssetDatabase& assets) {
        std::error_code ec;
        const auto fonts = assets.contentDir() / "fonts";
        // A content folder without fonts is no error; the error_code overload keeps the test from
        // throwing.
        if (!std::filesystem::is_directory(fonts, ec)) return;
        std::vector<std::string> files;
        // Looks at the folder's own entries only, not at subfolders.
        for (const auto& f : std::filesystem::directory_iterator(fonts, ec))
            if (Extension(f.path().string()) == ".ttf")
                files.push_back(std::filesystem::relative(f.path(), assets.contentDir()).generic_string());
        // Directory order is unspecified; sorting makes the same font fail first on every run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) assets.CheckFile(file);
    });
}

}  // namespace platform
