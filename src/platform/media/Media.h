// Media checked at load: every model, sound, picture and font the content holds is decoded when the content
// loads, in every program, so that a file that cannot be decoded stops the program at start as a content error
// naming it, instead of showing as an invisible fighter or bringing the window down later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class AssetDatabase;

// Decodes one media file's bytes the way the game does, chosen by the path's extension: .glb a model (tinygltf),
// .wav and .ogg a sound, .png a picture, .ttf a font; a file of another kind passes. Throws ContentError naming
// `path` (content-relative) and what is wrong. This is the one check of a media file: the asset database runs it
// on every file the content names when it loads, and a host that fetches a file later (the browser page's lazy
// downloads) runs it on the file when it arrives.
void CheckMediaFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Registers the media checks with the database: CheckMediaFile on every file a ContentFile field names, every
// font under fonts/, and a build check that a skinned model's joints each have a bone of that name below its
// MeshRenderer, as the renderer poses them. The results are kept per file (path, size and time) for the life
// of the process, so that a restart does not decode the same files again.
void RegisterMediaChecks(AssetDatabase& db);

}  // namespace platform
