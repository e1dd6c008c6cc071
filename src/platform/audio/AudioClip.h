// Audio clips: decoded PCM sound, loaded from WAV or Ogg Vorbis files through the asset database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class AssetDatabase;

// 16-bit PCM samples, interleaved by channel. Immutable once loaded and shared by every reference. A clip from
// an Ogg file keeps the encoded stream and decodes it the first time its samples are asked for: the headless
// programs, which only count a clip's length, never pay for decoding the music.
class AudioClip {
public:
    AudioClip(std::string path, int channels, int sampleRate, std::vector<int16_t> samples);
    AudioClip(std::string path, int channels, int sampleRate, int64_t frames, std::vector<uint8_t> vorbis);
    // A clip whose file is still on its way (LateContent): silent, without frames, until Arrive.
    static std::shared_ptr<AudioClip> Pending(std::string path);
    bool pending() const { return pending_; }
    void Arrive(AudioClip&& decoded);  // takes the decoded file's sound; main thread

    const std::string& name() const { return name_; }  // the file name without folders or extension
    const std::string& path() const { return path_; }  // as the content names it ("audio/hit_01.wav")
    int channels() const { return channels_; }         // 1 mono, 2 stereo
    int sampleRate() const { return sampleRate_; }     // frames per second
    int64_t frames() const { return frames_; }
    double length() const { return static_cast<double>(frames()) / sampleRate_; }  // seconds at pitch 1
    const std::vector<int16_t>& samples() const;  // main thread; valid while the clip lives

private:
    std::string name_;
    std::string path_;
    int channels_;
    int sampleRate_;
    mutable int64_t frames_;  // from the stream's header until it decodes
    mutable std::vector<int16_t> samples_;
    mutable std::vector<uint8_t> vorbis_;  // the stream not decoded yet
    bool pending_ = false;
};

// Decodes a RIFF WAVE file of 16-bit PCM, mono or stereo, 8 to 96 kHz, up to ten minutes long, whole (a data
// chunk cut short is refused, unless its size was left unpatched as streaming writers do). Anything else throws
// a ContentError naming `path` and what is wrong with the bytes.
std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& path);

// Reads an Ogg Vorbis stream's headers and length, mono or stereo, with the rates and lengths of WAV; the samples
// decode on first use. Anything else throws a ContentError naming `path`.
std::shared_ptr<AudioClip> DecodeOgg(std::span<const uint8_t> bytes, const std::string& path);
// The media check of an Ogg file at load (stb_vorbis checks no page's CRC and plays a stream cut short as far as
// it goes): every page whole and matching its CRC, in sequence to the stream's last page, then DecodeOgg, then
// every packet decoded once through (and let go) to the stream's stated length. Throws ContentError.
void CheckOggDecodes(std::span<const uint8_t> bytes, const std::string& path);

// Reads a sound file of the content by its extension, .wav or .ogg (any other is a content error naming it).
std::shared_ptr<AudioClip> ReadAudioFile(const std::filesystem::path& contentDir, const std::string& path);

// Registers the loader of AudioClip assets with the database: by extension, .wav or .ogg (any other is a
// content error naming the file). The database's file check runs on the file first.
void RegisterAudioAssetLoaders(AssetDatabase& db);

}  // namespace platform
