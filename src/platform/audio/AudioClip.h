// Audio clips: decoded PCM sound, loaded from WAV files through the asset database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AssetDatabase;

// 16-bit PCM samples, interleaved by channel. Immutable once loaded and shared by every reference.
class AudioClip {
public:
    AudioClip(std::string path, int channels, int sampleRate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }  // the file name without folders or extension
    const std::string& path() const { return path_; }  // as the content names it ("audio/hit_01.wav")
    int channels() const { return channels_; }         // 1 mono, 2 stereo
    int sampleRate() const { return sampleRate_; }     // frames per second
    int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    double length() const { return static_cast<double>(frames()) / sampleRate_; }  // seconds at pitch 1
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    std::string path_;
    int channels_;
    int sampleRate_;
    std::vector<int16_t> samples_;
};

// Decodes a RIFF WAVE file of 16-bit PCM, mono or stereo, any rate. Anything else throws a ContentError
// naming `path` and what is wrong with the bytes.
std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& path);

// Registers the loader of AudioClip assets (WAV files) with the database.
void RegisterAudioAssetLoaders(AssetDatabase& db);

}  // namespace platform
