// The models the renderer has uploaded, by content path: one vertex array each, loaded on first use and kept
// for the renderer's life. A file that does not load is reported once and drawn as nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/Model.h"
#include "platform/render/gl/Buffers.h"

namespace platform {
class LateContent;
}

namespace platform::gl {

struct GpuModel {
    GpuMesh mesh;  // attributes: 0 position, 1 normal, 2 colour, 3 joints, 4 weights (mesh.vert)
    std::vector<std::string> jointNames;
    std::vector<Mat4> inverseBinds;
    Vector3 boundsMin{}, boundsMax{};
    bool skinned() const { return !jointNames.empty(); }
};

// Uploads `data` into `out`'s buffers (the context must be current).
void Upload(const ModelData& data, GpuModel& out);

class ModelLibrary {
public:
    void Release();
    // The model of the content file `path` under `contentDir`; nullptr when it does not load (logged once), or
    // while `late` (if given) has it on its way, which is then asked for it.
    const GpuModel* Get(const std::filesystem::path& contentDir, const std::string& path, LateContent* late = nullptr);
    int count() const { return static_cast<int>(models_.size()); }

private:
    std::unordered_map<std::string, std::unique_ptr<GpuModel>> models_;  // null entries: failed to load
};

}  // namespace platform::gl
