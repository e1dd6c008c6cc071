// A file of the content folder named by its content-relative path ("models/Skin_0.glb"), as a field type.
#pragma once

#include <string>

namespace platform {

struct ContentFile {
    std::string path;  // empty when unset
    bool empty() const { return path.empty(); }
    bool operator==(const ContentFile&) const = default;
};

}  // namespace platform
