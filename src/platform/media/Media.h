// Media checked at load: every model, sound, picture and font the content holds is decoded when the content
// loads, in every program, so that a file that cannot be decoded stops the program at start as a content error
// naming it, instead of showing as an invisible fighter or bringing the window down later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class AssetDatabase;

// Decodes one media file's bytes the way the game does, chosen by the path's extension: .glb a model (tinygltf),
// .wav and .ogg a sound, .png a picture, .ttf a font; a file of another kind passes. Throws ContentError naming
// `path` (content-relative) and what is wrong.
void CheckMediaBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The one check of a media file: the file at `path` in `contentDir`, read as every content file is (a regular
// file within ContentLimits), then CheckMediaBytes. The asset database runs it on every file the content names
// when it loads, the content's late files (LateContent) go through it when they arrive, and the page's packing
// step runs it at build time (torvane-mediacheck).
void CheckMediaFile(const std::filesystem::path& contentDir, const std::string& path);

// Registers the media checks with the database: CheckMediaFile on every file a ContentFile field names, every
// font under fonts/, and a build check that a skinned model's joints each have a bone of that name below its
// MeshRenderer, as the renderer poses them. The results are kept per file (path, size and time) for the life
// of the process, so that a restart does not decode the same files again.
void RegisterMediaChecks(AssetDatabase& db);

}  // namespace platform
