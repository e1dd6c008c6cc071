// The check a media file goes through before the game uses it: read the way the programs read it.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// Throws a ContentError naming `path` (relative to `contentDir`) when it is broken: a .glb model that LoadModel
// refuses, a .wav or .ogg sound the audio decoders refuse. Other files pass.
void CheckMediaFile(const std::filesystem::path& contentDir, const std::string& path);

}  // namespace platform
