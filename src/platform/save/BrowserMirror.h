// The save store's mirror in a browser's IndexedDB (apps/torvane/web/save-mirror.js keeps it): a file the page
// holds in memory reaches lasting storage only when it is copied there, so every commit is also written to
// IndexedDB at once, as a small transaction of the entries it changed.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/save/SaveStore.h"

namespace platform {

// The mirror of the store at `file`, where the page has IndexedDB open; null elsewhere (the desktop, node).
std::unique_ptr<SaveMirror> BrowserSaveMirror(const std::filesystem::path& file);

}  // namespace platform
