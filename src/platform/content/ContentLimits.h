// The most any content may ask of the loader. Content past a limit is a content error naming the file and the
// JSON path, so that no file can make the loader recurse, allocate or wait without bound. The built-in content
// stays far below each (its largest JSON file is 150 KB and 17 levels deep, its longest list 22 entries).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct ContentLimits {
    static constexpr std::uintmax_t kJsonFileBytes = 4u << 20;    // a scene, template, clip or data file
    static constexpr std::uintmax_t kMediaFileBytes = 16u << 20;  // a model, sound, picture or font
    static constexpr int kJsonDepth = 64;                         // arrays and objects inside each other
    static constexpr std::size_t kListLength = 10000;             // entries of one JSON array
    static constexpr int kObjectDepth = 64;         // objects under each other in a scene, templates included
    static constexpr int kTemplateDepth = 16;       // templates placed inside templates
    static constexpr std::size_t kObjects = 50000;  // objects one scene or one template copy builds
};

}  // namespace platform
