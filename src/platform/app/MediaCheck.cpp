// Media files read as the renderer and the audio system read them, for a check before use.
#include "platform/app/MediaCheck.h"

#include "platform/audio/AudioClip.h"
#include "platform/content/ContentError.h"
#include "platform/render/Model.h"

namespace platform {

void CheckMediaFile(const std::filesystem::path& contentDir, const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".glb") {
        ModelData model;
        std::string error;
        if (LoadModel(contentDir / path, model, error)) return;
        const std::string named = (contentDir / path).string() + ": ";  // the file is named once, as its path
        if (error.rfind(named, 0) == 0) error.erase(0, named.size());
        throw ContentError(path, "", error);
    } else if (extension == ".wav" || extension == ".ogg") {
        ReadAudioFile(contentDir, path);
    }
}

}  // namespace platform
