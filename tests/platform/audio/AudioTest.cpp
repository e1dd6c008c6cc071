// Audio: WAV and Ogg Vorbis clips and the errors for files that are neither, sources with one-shots on top of
// what plays, the mixer's decibel parameters, the fall-back when no sound device opens, and the music player's
// cross-fades by UI event and across scene loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/content/Fields.h"
#include "platform/content/Template.h"
#include "platform/core/UIEvents.h"
#include "platform/core/World.h"
#include "platform/media/Media.h"

namespace {

namespace fs = std::filesystem;
using platform::AudioClip;
using platform::AudioMixer;
using platform::AudioSource;
using platform::AudioSystem;
using platform::World;

// Describes one WAV file for MakeWav. The defaults make a valid file: mono 16-bit PCM, 800 frames
// at 8000 Hz, so 0.1 s. Tests override single fields with designated initializers, which must
// follow the order of declaration; a reordered field breaks their compilation.
struct WavFile {
    int channels = 1;
    int rate = 8000;
    int frames = 800;
    int bits = 16;
    int format = 1;
    bool extraChunk = false;  // an odd-sized chunk between "fmt " and "data"
};

// WAV numbers are little-endian, so the low byte goes first. Masking makes negative samples work
// too: -1000 arrives as 0xFC18 and is written as 18 FC.
void PutU16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Sample i of channel c is i * 7 - c * 1000 (as 16-bit), so decoding can be checked sample by sample.
std::string MakeWav(const WavFile& wav) {
    // The body starts at "WAVE" because the RIFF size counts what follows the size field itself.
    // That lets the size be taken from body.size() once everything else is written. Without the
    // extra chunk the samples begin at byte 44 of the finished file, which the truncated cases
    // count on.
    std::string body = "WAVE";
    body += "fmt ";
    PutU32(body, 16);
    PutU16(body, wav.format);
    PutU16(body, wav.channels);
    PutU32(body, static_cast<uint32_t>(wav.rate));
    // Bytes per second, then bytes per frame. For the stereo 22050 Hz case these are 22050 * 2 *
    // 16 / 8 = 88200 and 4.
    PutU32(body, static_cast<uint32_t>(wav.rate * wav.channels * wav.bits / 8));
    PutU16(body, wav.channels * wav.bits / 8);
    PutU16(body, wav.bits);
    if (wav.extraChunk) {
        body += "LIST";
        // The size says 3 although 4 bytes follow: RIFF pads odd chunks to an even length without
        // counting the pad. A reader that skips just 3 bytes looks for "data" one byte too early.
        PutU32(body, 3);
        body += "abc";
        body.push_back('\0');  // pad byte
    }
    body += "data";
    const int bytes = wav.frames * wav.channels * wav.bits / 8;
    PutU32(body, static_cast<uint32_t>(bytes));
    for (int i = 0; i < wav.frames; ++i)
        for (int c = 0; c < wav.channels; ++c) {
            // Samples are interleaved, channel by channel within a frame. The cast to 16 bits
            // wraps in long clips: i * 7 reaches 32767 at i = 4681 and the next sample is -32762.
            // Other bit depths get one byte per sample, because those files are there to be
            // refused for their format and their sound is not compared.
            if (wav.bits == 16)
                PutU16(body, static_cast<uint16_t>(static_cast<int16_t>(i * 7 - c * 1000)));
            else
                body.push_back(static_cast<char>(i));
        }
    std::string file = "RIFF";
    PutU32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Gives each test its own content directory, an asset database over it and a world. TearDown runs
// before the members are destroyed, so the world and its sources are still alive when the database
// and the files go away.
struct AudioTest : ::testing::Test {
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's files. The directory is still cleared first, since an earlier run may have left
        // one under the same name.
        dir = fs::temp_directory_path() / ("torvane-audio-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "audio");
        db = std::make_unique<platform::AssetDatabase>(dir);
        platform::RegisterAudioAssetLoaders(*db);
        platform::RegisterMediaChecks(*db);  // as every program has them: a sound is decoded whole at load
    }
    void TearDown() override {
        db.reset();
        fs::remove_all(dir);
    }
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a following Load. It creates no directories: the parent of the path must exist already.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(dir / path, std::ios::binary) << bytes;
    }
    // Writes the file and loads it at once, so a broken file throws ContentError from here. Tests
    // that expect a refusal use Write with LoadError instead.
    platform::AssetRef<AudioClip> Clip(const std::string& path, const WavFile& wav) {
        Write(path, MakeWav(wav));
        return {path, db->Load<AudioClip>(path)};
    }
    // Returns the problem text of the ContentError and checks on the way that the error names the
    // requested file. A load that succeeds gives "no error", which matches none of the expected
    // texts and so fails the caller with a readable message. Other exception types pass through.
    std::string LoadError(const std::string& path) {
        try {
            db->Load<AudioClip>(path);
        } catch (const platform::ContentError& e) {
            EXPECT_EQ(e.file(), path);
            return e.problem();
        }
        return "no error";
    }
    // With playOnAwake off, the records hold just the starts a test asks for, so their number and
    // order can be checked exactly.
    AudioSource& Source(const std::string& name) {
        auto& source = world.CreateObject(name).AddComponent<AudioSource>();
        source.playOnAwake = false;
        return source;
    }
    AudioSystem& audio() { return world.GetSystem<AudioSystem>(); }
    // The list is returned by value: a result kept in a variable is a snapshot that later starts
    // do not change.
    std::vector<platform::PlayRecord> records() { return audio().recorder()->records(); }

    fs::path dir;
    std::unique_ptr<platform::AssetDatabase> db;
    World world;
};

TEST_F(AudioTest, WavClipsDecodeSampleForSample) {
    struct Case {
        WavFile wav;
        const char* path;
    };
    // One case each for mono, for interleaved stereo and for a chunk the decoder has to step over.
    // The frame counts differ so that a mix-up of frames and samples shows: 441 stereo frames are
    // 882 samples but 441 / 22050 = 0.02 s.
    const Case cases[] = {
        {{.channels = 1, .rate = 8000, .frames = 800}, "audio/hit_01.wav"},
        {{.channels = 2, .rate = 22050, .frames = 441}, "audio/coin.wav"},
        {{.channels = 1, .rate = 44100, .frames = 3, .extraChunk = true}, "audio/tagged.wav"},
    };
    for (const Case& c : cases) {
        const auto clip = Clip(c.path, c.wav);
        EXPECT_EQ(clip->channels(), c.wav.channels) << c.path;
        EXPECT_EQ(clip->sampleRate(), c.wav.rate) << c.path;
        EXPECT_EQ(clip->frames(), c.wav.frames) << c.path;
        EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(c.wav.frames) / c.wav.rate) << c.path;
        EXPECT_EQ(clip->path(), c.path);
        EXPECT_EQ(clip->name(), fs::path(c.path).stem().string());
        const auto& samples = clip->samples();
        ASSERT_EQ(samples.size(), static_cast<size_t>(c.wav.frames * c.wav.channels));
        // The last frame's first channel proves that decoding reached the end in step. In the
        // stereo case that is index 440 * 2 = 880 with the value 440 * 7 = 3080; the second
        // sample, -1000, is channel 1 of frame 0.
        const int last = c.wav.frames - 1;
        EXPECT_EQ(samples[static_cast<size_t>(last * c.wav.channels)], static_cast<int16_t>(last * 7)) << c.path;
        if (c.wav.channels == 2) {
            EXPECT_EQ(samples[1], -1000);
        }
    }
    // Loading a path again yields the same object, so a test should give different sounds
    // different paths.
    EXPECT_EQ(db->Load<AudioClip>("audio/coin.wav").get(), db->Load<AudioClip>("audio/coin.wav").get());
}

TEST_F(AudioTest, FilesThatAreNot16BitPcmWavAreRefusedWithTheReason) {
    struct Case {
        const char* path;
        std::string bytes;
        const char* problem;
    };
    // The new tag is as long as the old one, so the chunk sizes still add up and the file is sound
    // in every respect but the missing "data".
    std::string noData = MakeWav({});
    noData.replace(noData.find("data"), 4, "junk");
    // Each file breaks one thing, and the two cuts are counted from the layout. Byte 24 is 20
    // bytes of headers plus 4 of the 16 format bytes. Byte 144 is the 44-byte header plus 100 of
    // the 200 bytes that 100 mono frames need.
    const Case cases[] = {
        {"audio/readme.wav", "this is text, not sound", "not a WAV file"},
        {"audio/empty.wav", "", "not a WAV file"},
        {"audio/eight.wav", MakeWav({.bits = 8}), "8-bit samples"},
        {"audio/float.wav", MakeWav({.bits = 32, .format = 3}), "not PCM (format 3)"},
        {"audio/surround.wav", MakeWav({.channels = 6}), "6 channels"},
        {"audio/nodata.wav", noData, "no data chunk"},
        {"audio/cut.wav", MakeWav({}).substr(0, 24), "format chunk is cut short"},
        {"audio/short.wav", MakeWav({.frames = 100}).substr(0, 144), "cut short: its data chunk holds 100 of its 200"},
        {"audio/slow.wav", MakeWav({.rate = 4000}), "a sample rate of 4000 Hz"},
        {"audio/silence.wav", MakeWav({.frames = 0}), "holds no sound"},
    };
    for (const Case& c : cases) {
        Write(c.path, c.bytes);
        EXPECT_NE(LoadError(c.path).find(c.problem), std::string::npos) << c.path << ": " << LoadError(c.path);
    }
    EXPECT_NE(LoadError("audio/missing.wav").find("does not exist"), std::string::npos);
}

TEST_F(AudioTest, OggVorbisLoopsDecodeToTheirWholeLengthAndBrokenOnesAreRefused) {
    // The game's own loops: whole bars at their tempo, so that they loop without a seam.
    platform::AssetDatabase content(TORVANE_CONTENT_DIR);
    // This second database reads the real content directory, so the loaders and media checks that
    // SetUp gave to db have to be registered on it as well.
    platform::RegisterAudioAssetLoaders(content);
    platform::RegisterMediaChecks(content);
    const struct {
        const char* path;
        // Bars times beats times seconds per beat: 8 * 4 * 60 / 90 is 21.33 s, or 940800 frames at
        // 44100 Hz, and at 120 beats per minute it is 16 s, or 705600 frames. A loop that is off
        // by one frame fails.
        double seconds;
    } loops[] = {{"audio/music_menu.ogg", 8 * 4 * 60 / 90.0}, {"audio/music_match.ogg", 8 * 4 * 60 / 120.0}};
    for (const auto& loop : loops) {
        const auto clip = content.Load<AudioClip>(loop.path);
        EXPECT_EQ(clip->sampleRate(), 44100) << loop.path;
        EXPECT_EQ(clip->channels(), 1) << loop.path;
        EXPECT_EQ(clip->frames(), std::llround(loop.seconds * 44100)) << loop.path;
        // The right length alone would also fit a stream decoded to silence, so the loudest sample
        // has to pass about a quarter of full scale.
        int16_t peak = 0;
        for (int16_t s : clip->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        EXPECT_GT(peak, 8000) << loop.path << " decodes to near silence";
    }

    std::ifstream in(fs::path(TORVANE_CONTENT_DIR) / "audio/clash_0.ogg", std::ios::binary);
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* path;
        std::string bytes;
        const char* problem;
    };
    // stb_vorbis checks no page: a flipped byte would play as noise, a cut file as a shorter sound.
    std::string flipped = real;
    // Flipping one bit leaves the length and the page layout as they were, so the page checksum is
    // what gives the damage away.
    flipped[real.size() / 2] = static_cast<char>(flipped[real.size() / 2] ^ 0x10);
    std::string unfinished = real;
    // Byte 5 of an Ogg page header holds its flags, and 4 marks the last page of a stream. The
    // checksum is not recomputed after the flag is cleared, hence the expected CRC error rather
    // than one about a missing end.
    unfinished[real.rfind("OggS") + 5] &= ~4;  // the last page no longer says so
    // The cases get past the checks one after another: no Ogg signature, a signature with nonsense
    // behind it, pages cut off, pages altered, and whole pages with extra bytes after them. The
    // last one holds intact Vorbis data and is refused for its .mp3 name.
    const Case cases[] = {
        {"audio/readme.ogg", "this is text, not sound", "not an Ogg file"},
        {"audio/garbled.ogg", "OggS" + std::string(200, '\x5a'), "damaged: no Ogg page begins at byte 0"},
        {"audio/headers.ogg", real.substr(0, 60), "cut short in the middle of a page"},
        {"audio/half.ogg", real.substr(0, real.size() / 2), "cut short"},
        {"audio/flipped.ogg", flipped, "fails its CRC"},
        {"audio/unfinished.ogg", unfinished, "fails its CRC"},
        {"audio/trailing.ogg", real + "junk", "bytes follow the stream's last page"},
        {"audio/theme.mp3", real, "use .wav (16-bit PCM) or .ogg (Vorbis)"},
    };
    for (const Case& c : cases) {
        Write(c.path, c.bytes);
        EXPECT_NE(LoadError(c.path).find(c.problem), std::string::npos) << c.path << ": " << LoadError(c.path);
    }
}

TEST_F(AudioTest, OneShotsPlayOnTopOfWhatPlaysAndAreRecordedWithPitchAndVolume) {
    auto& source = Source("Player");
    source.clip = Clip("audio/music.wav", {.rate = 8000, .frames = 800});  // 0.1 s, looping
    source.loop = true;
    source.volume = 0.8f;
    const auto hit = Clip("audio/hit_01.wav", {.rate = 8000, .frames = 320});  // 0.04 s
    // The steps between the calls place the loop's start in frame 1 and the one-shots in frame 2,
    // which the records are checked for below.
    world.Step();
    source.Play();
    world.Step();
    source.pitch = 1.5f;
    source.PlayOneShot(hit, 0.5f);
    source.PlayOneShot(hit);
    // Counted without another step: a start takes its voice within the call, and one source can
    // hold several voices at once.
    EXPECT_EQ(audio().VoiceCount(), 3);

    ASSERT_EQ(records().size(), 3u);
    const platform::PlayRecord loop = records()[0];
    EXPECT_FALSE(loop.oneShot);
    EXPECT_TRUE(loop.loop);
    EXPECT_EQ(loop.clip, "music");
    EXPECT_EQ(loop.frame, 1);
    const platform::PlayRecord shot = records()[1];
    EXPECT_TRUE(shot.oneShot);
    EXPECT_EQ(shot.clip, "hit_01");
    EXPECT_EQ(shot.clipPath, "audio/hit_01.wav");
    EXPECT_EQ(shot.source, "Player");
    EXPECT_EQ(shot.group, "Master");
    EXPECT_EQ(shot.frame, 2);
    EXPECT_FLOAT_EQ(shot.pitch, 1.5f);
    // A one-shot's volume is the source's volume times its own scale: 0.8 * 0.5 = 0.4. The second
    // shot passes no scale and stays at 0.8.
    EXPECT_FLOAT_EQ(shot.volume, 0.4f);
    EXPECT_FLOAT_EQ(records()[2].volume, 0.8f);

    // At pitch 1.5 the 0.04 s one-shots end in the second frame; real time, so a stopped game clock changes nothing.
    world.clock().SetTimeScale(0);
    // Played at pitch 1.5, 0.04 s lasts about 0.027 s. That is longer than one step of 1/60 s and
    // shorter than two, so the shots still count after this step and are gone after the next.
    world.Step();
    EXPECT_EQ(audio().VoiceCount(), 3);
    world.Step();
    EXPECT_EQ(audio().VoiceCount(), 1);
    // Thirty steps are half a second, several times the length of the 0.1 s clip, so it can still
    // be playing only because it loops.
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_TRUE(source.isPlaying());  // the loop goes on
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, ALateFileIsSilentUntilItArrivesThenTheMusicStartsAndABrokenOneIsAContentError) {
    // A browser's page brings the music after the first screen: the clip exists at once, silent.
    db->late().Expect("audio/music.wav");
    db->late().Expect("audio/hit_late.wav");
    db->late().Expect("audio/broken.wav");
    db->late().check = platform::CheckMediaFile;
    auto& source = Source("Music");
    source.clip = {"audio/music.wav", db->Load<AudioClip>("audio/music.wav")};
    source.loop = true;
    const auto hit = db->Load<AudioClip>("audio/hit_late.wav");
    EXPECT_TRUE(source.clip->pending());
    EXPECT_EQ(source.clip->frames(), 0);
    world.Step();
    source.Play();
    source.PlayOneShot(hit);  // an effect whose file is not here: dropped, not played late
    for (int i = 0; i < 5; ++i) world.Step();
    // A waiting sound counts as playing but is not recorded yet: the record is made when it is
    // really heard.
    EXPECT_TRUE(source.isPlaying()) << "the music waits in its voice";
    EXPECT_TRUE(records().empty());

    Write("audio/music.wav", MakeWav({.rate = 8000, .frames = 800}));
    // The file has to be in place before this call, which gets just the path and the database. The
    // clip the source already holds is filled in place, so no reference needs to be set again.
    db->late().Arrived(*db, "audio/music.wav");
    EXPECT_FALSE(source.clip->pending());
    EXPECT_EQ(source.clip->frames(), 800);
    EXPECT_EQ(source.clip->path(), "audio/music.wav");
    // The waiting voice starts on the step after the arrival. One record in all shows that the
    // dropped effect did not slip in with it.
    world.Step();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].clip, "music");
    EXPECT_TRUE(records()[0].loop);
    for (int i = 0; i < 30; ++i) world.Step();
    EXPECT_TRUE(source.isPlaying()) << "and loops like any music";

    Write("audio/broken.wav", "RIFF and nothing after it");
    try {
        db->late().Arrived(*db, "audio/broken.wav");
        ADD_FAILURE() << "a broken late file passed its check";
    } catch (const platform::ContentError& e) {
        EXPECT_EQ(e.file(), "audio/broken.wav");
    }
    // A file that fails its check is no longer pending, and its failure leaves the other late
    // files waiting as before.
    EXPECT_FALSE(db->late().Pending("audio/broken.wav"));
    EXPECT_TRUE(db->late().Pending("audio/hit_late.wav"));
}

TEST_F(AudioTest, SoundsStopWithTheirSourceAndAnEmptyClipOnlyLogs) {
    auto& source = Source("Enemy");
    const auto cry = Clip("audio/cry.wav", {.frames = 8000});
    source.PlayOneShot(cry);
    EXPECT_TRUE(source.isPlaying());
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());

    // Capturing starts here so that exactly two errors are expected, one for the inactive source
    // and one for the empty clip. Neither call makes a record, so the first cry remains the only
    // one.
    platform::LogCapture log;
    source.PlayOneShot(cry);  // inactive
    source.gameObject().SetActive(true);
    source.PlayOneShot(platform::AssetRef<AudioClip>());
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(records().size(), 1u);

    source.PlayOneShot(cry);
    platform::Destroy(source.gameObject());
    world.Step();
    EXPECT_EQ(audio().VoiceCount(), 0);
}

// Captures what the system hands to an output, to see gain changes reach sounds that already play.
class SpyBackend final : public platform::AudioBackend {
public:
    std::string_view Name() const override { return "spy"; }
    // Start, Update and Stop keep one entry per live voice: the first gain, then each newer one,
    // then nothing. The size of the map is therefore the number of voices the output is holding.
    void Start(uint32_t voice, const std::shared_ptr<const AudioClip>&, const platform::PlayRecord& play) override {
        gains[voice] = play.gain;
    }
    void Update(uint32_t voice, float gain, float) override { gains[voice] = gain; }
    void Stop(uint32_t voice) override { gains.erase(voice); }
    void SetPaused(bool paused) override { pauses.push_back(paused); }
    // Ordered by voice number. The mixer test takes begin() for the sound started first and
    // rbegin() for the one started second, so it relies on numbers that grow with each start.
    std::map<uint32_t, float> gains;
    std::vector<bool> pauses;
};

TEST_F(AudioTest, TheAppGoingAwayHoldsTheOutputAndComingBackResumesIt) {
    auto spy = std::make_unique<SpyBackend>();
    // The reference is taken before the move, because the audio system owns the spy afterwards. It
    // is good for as long as the system keeps this backend. The spy is set before anything plays,
    // so that it sees each Start.
    SpyBackend& out = *spy;
    audio().SetBackend(std::move(spy));
    auto& music = Source("Music");
    music.clip = Clip("audio/loop.wav", {.frames = 8000});
    music.loop = true;
    music.Play();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    // Comparing the whole list also shows that each change reaches the output once, with no
    // repeated calls.
    EXPECT_EQ(out.pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(music.isPlaying());  // held, not stopped
}

TEST_F(AudioTest, MixerDecibelsSetTheGainOfAGroupAndItsSounds) {
    struct Case {
        float dB;
        float gain;
    };
    // Gain is 10 to the power of dB / 20: -80 gives 0.0001, 20 gives 10, and -6.0206 gives one
    // half. The tolerance scales with the expected gain, since a fixed one would accept nearly
    // anything at -80 dB.
    for (const Case c : {Case{0, 1}, Case{-80, 1e-4f}, Case{-6.0206f, 0.5f}, Case{20, 10}})
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.dB), c.gain, c.gain * 1e-4f) << c.dB;

    auto spy = std::make_unique<SpyBackend>();
    SpyBackend& out = *spy;
    audio().SetBackend(std::move(spy));
    AudioMixer& mixer = audio().mixer();
    // Ties a parameter name to a group. SetFloat and GetFloat take the parameter's name, while a
    // source's outputGroup takes the group's.
    mixer.ExposeGroupVolume("Sfx Volume", "Sfx");
    auto& sfx = Source("GameManager");
    sfx.outputGroup = "Sfx";
    sfx.volume = 0.5f;
    auto& music = Source("Music");
    music.outputGroup = "Music";
    const auto clip = Clip("audio/long.wav", {.frames = 80000});
    sfx.PlayOneShot(clip);
    music.PlayOneShot(clip);
    ASSERT_EQ(out.gains.size(), 2u);
    EXPECT_FLOAT_EQ(out.gains.begin()->second, 0.5f);

    EXPECT_TRUE(mixer.SetFloat("Sfx Volume", -80));
    EXPECT_EQ(mixer.GetFloat("Sfx Volume"), -80);
    // A changed parameter reaches voices that already sound with the next step. The effect's gain
    // is then the source's volume times the group's gain: 0.5 * 0.0001 = 0.00005.
    world.Step();
    EXPECT_NEAR(out.gains.begin()->second, 0.5f * 1e-4f, 1e-9f);  // the sound that already plays
    EXPECT_FLOAT_EQ(out.gains.rbegin()->second, 1);               // another group is untouched
    EXPECT_TRUE(mixer.SetFloat("Sfx Volume", 0));
    world.Step();
    EXPECT_FLOAT_EQ(out.gains.begin()->second, 0.5f);

    // A name nobody exposed: refused with one line, remembered for when it is exposed.
    platform::LogCapture log;
    EXPECT_FALSE(mixer.SetFloat("Master Volume", -6.0206f));
    EXPECT_FALSE(mixer.GetFloat("Master Volume").has_value());
    EXPECT_EQ(log.Errors().size(), 1u);
    // Exposing the name brings the refused value into force without a second SetFloat: the music's
    // gain falls from 1 to 0.5.
    mixer.ExposeGroupVolume("Master Volume", "Master");
    world.Step();
    EXPECT_NEAR(out.gains.rbegin()->second, 0.5f, 1e-4f);  // Master scales every group
}

TEST_F(AudioTest, TheRecordKeepsOnlyTheLatestStartsInOrder) {
    auto& source = Source("Player");
    const auto hit = Clip("audio/hit.wav", {.frames = 80});
    // Three times the capacity plus 5 makes the record overflow repeatedly and stop off a multiple
    // of its size, so an order that is right only at a full turn would show.
    const int total = static_cast<int>(platform::NullAudioBackend::kKeptRecords) * 3 + 5;
    for (int i = 0; i < total; ++i) {
        source.pitch = static_cast<float>(i);  // tells the starts apart
        source.PlayOneShot(hit);
    }
    const auto kept = records();
    ASSERT_EQ(kept.size(), platform::NullAudioBackend::kKeptRecords);
    // The count covers all starts, including those whose records have been dropped. With a
    // capacity of K, the kept pitches run from 2K + 5 to 3K + 4, oldest first.
    EXPECT_EQ(audio().recorder()->startCount(), total);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_FLOAT_EQ(kept[i].pitch, static_cast<float>(total - static_cast<int>(kept.size()) + static_cast<int>(i)));
}

TEST_F(AudioTest, WithoutASoundDeviceTheSystemKeepsRecordingAfterOneLogLine) {
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);  // no OpenAL output can open
    platform::LogCapture log;
    // A failed attempt returns false and leaves a working recorder behind, so callers can play
    // sounds as usual without handling the failure.
    EXPECT_FALSE(audio().UseOpenAL());
    EXPECT_EQ(log.Lines().size(), 1u);
    ASSERT_NE(audio().recorder(), nullptr);
    auto& source = Source("Player");
    source.PlayOneShot(Clip("audio/voice.wav", {}));
    EXPECT_EQ(records().size(), 1u);
    ::unsetenv("ALSOFT_DRIVERS");
}

TEST_F(AudioTest, SourceFieldsLoadFromContentWithTheClipAsAnAsset) {
    // Called for the file it writes; the field below names the clip by its path.
    Clip("audio/hit_01.wav", {});
    platform::RegisterAudioTypes();
    const platform::TypeInfo* type = platform::TypeRegistry::Get().Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto& source = Source("SfxSource");
    // The context carries the file name that errors are reported under and the database that turns
    // a path into a clip.
    platform::ReadContext ctx("scenes/Match.json", db.get());
    platform::ReadFields(*type, &source,
                         nlohmann::ordered_json::parse(R"({"clip": "audio/hit_01.wav", "volume": 0.25, "pitch": 1.2,
                             "loop": true, "playOnAwake": false, "outputGroup": "Sfx"})"),
                         ctx);
    ASSERT_TRUE(source.clip);
    EXPECT_EQ(source.clip->name(), "hit_01");
    EXPECT_FLOAT_EQ(source.volume, 0.25f);
    EXPECT_FLOAT_EQ(source.pitch, 1.2f);
    EXPECT_TRUE(source.loop);
    EXPECT_EQ(source.outputGroup, "Sfx");
    Write("audio/bad.wav", "nope");
    try {
        platform::ReadFields(*type, &source, nlohmann::ordered_json::parse(R"({"clip": "audio/bad.wav"})"), ctx);
        ADD_FAILURE() << "a broken clip was accepted";
    } catch (const platform::ContentError& e) {
        // The error names the scene that refers to the clip, while its problem text keeps the
        // reason found in the WAV itself.
        EXPECT_EQ(e.file(), "scenes/Match.json");
        EXPECT_NE(e.problem().find("not a WAV file"), std::string::npos) << e.what();
    }
}

// A scene with a music player over two looping tracks, cued by UI events.
class MusicPlayerTest : public AudioTest {
protected:
    void SetUp() override {
        // The base comes first: it creates the directory and the database that the rest of this
        // setup writes to and registers on.
        AudioTest::SetUp();
        platform::RegisterAudioTypes();
        platform::RegisterMusicTypes();
        platform::RegisterCoreAssetLoaders(*db);
        fs::create_directories(dir / "scenes");
        Write("audio/menu.wav", MakeWav({.rate = 8000, .frames = 16000}));
        Write("audio/fight.wav", MakeWav({.rate = 8000, .frames = 8000}));
        // Both sources start silent and do not play by themselves, so each start and each volume
        // seen in the tests comes from the player. Menu has a level of 0.5; Match gives none and
        // is expected to reach 1.
        Write("scenes/S.json", R"({"name": "S", "objects": [
            {"name": "Music", "components": [{"type": "MusicPlayer", "fields": {
                "tracks": [{"name": "Menu", "source": "Music/Menu", "volume": 0.5},
                           {"name": "Match", "source": "Music/Match"}],
                "cues": [{"event": "StartMatch", "track": "Match"}, {"event": "GameOverWin", "track": "Menu"}],
                "startTrack": "Menu", "fadeSeconds": 0.5}}],
             "children": [
                {"name": "Menu", "components": [{"type": "AudioSource", "fields": {"clip": "audio/menu.wav",
                    "loop": true, "playOnAwake": false, "volume": 0, "outputGroup": "Music"}}]},
                {"name": "Match", "components": [{"type": "AudioSource", "fields": {"clip": "audio/fight.wav",
                    "loop": true, "playOnAwake": false, "volume": 0, "outputGroup": "Music"}}]}]}]})");
        // The scene is built by this function on each load, so loading "S" again reads the file
        // anew and brings in a second MusicPlayer.
        world.RegisterScene("S", [this](World& w) { platform::BuildScene(w, *db, "scenes/S.json"); });
        world.LoadSceneNow("S");
    }
    AudioSource& Track(const char* name) {
        return *world.Find(std::string("Music/") + name)->GetComponent<AudioSource>();
    }
    void Seconds(double s) {
        // One step is 1/60 s. Rounding keeps a product such as 0.3 * 60 from losing a step to
        // floating-point error.
        for (int i = 0; i < std::lround(s * 60); ++i) world.Step();
    }
    int MusicPlayers() {
        int n = 0;
        for (platform::GameObject* root : world.Roots())
            if (root->GetComponentInChildren<platform::MusicPlayer>(true)) ++n;
        return n;
    }
};

TEST_F(MusicPlayerTest, TheStartTrackFadesInAndACueCrossFadesInRealTime) {
    world.Step();
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].clip, "menu");
    EXPECT_EQ(records()[0].group, "Music");
    EXPECT_TRUE(records()[0].loop);
    Seconds(0.25);
    // The fade takes 0.5 s, or 30 steps, so one step moves Menu by about 0.017 and Match by about
    // 0.033. The tolerances of 0.02 and 0.04 thus allow for one step more or less.
    EXPECT_NEAR(Track("Menu").volume, 0.25f, 0.02f);  // half way to the track's own level
    Seconds(0.5);
    EXPECT_FLOAT_EQ(Track("Menu").volume, 0.5f);

    world.clock().SetTimeScale(0);  // slow motion, or a stopped game clock, does not hold a fade
    platform::UIEvents::Broadcast("StartMatch");
    // Current names the new track as soon as the cue comes, while both tracks are still sounding.
    EXPECT_EQ(world.Find("Music")->GetComponent<platform::MusicPlayer>()->Current(), "Match");
    Seconds(0.25);
    EXPECT_TRUE(Track("Menu").isPlaying());
    EXPECT_NEAR(Track("Match").volume, 0.5f, 0.04f);
    Seconds(0.3);
    EXPECT_FALSE(Track("Menu").isPlaying());  // silent, so stopped
    EXPECT_FLOAT_EQ(Track("Match").volume, 1.0f);

    // The same cue again changes nothing; a cue back before the fade ends resumes where the track is.
    platform::UIEvents::Broadcast("StartMatch");
    platform::UIEvents::Broadcast("GameOverWin");
    // After 0.1 s of a 0.5 s fade Match is quieter but still playing. The cue back raises it again
    // from there, so no fourth record appears.
    Seconds(0.1);
    platform::UIEvents::Broadcast("StartMatch");
    Seconds(0.5);
    EXPECT_EQ(records().size(), 3u);  // menu, match, menu again: the match track never restarted
    EXPECT_FLOAT_EQ(Track("Match").volume, 1.0f);

    platform::LogCapture log;
    // An unknown track costs one error line and leaves the current one in place.
    world.Find("Music")->GetComponent<platform::MusicPlayer>()->Play("Boss");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no track named 'Boss'"), std::string::npos);
    EXPECT_EQ(world.Find("Music")->GetComponent<platform::MusicPlayer>()->Current(), "Match");
}

TEST_F(MusicPlayerTest, TheFirstPlayerOutlivesSceneLoadsAndTheNextOnesStartTrackIsCuedOnIt) {
    world.Step();
    platform::UIEvents::Broadcast("StartMatch");
    // A full second is twice the fade, so Menu has stopped before the reload and its return has to
    // show up as a new start.
    Seconds(1);
    // The handle tells whether the player found after the reload is the same component or a new
    // one of the same name.
    const platform::ObjectHandle first = world.Find("Music")->GetComponent<platform::MusicPlayer>()->Handle();
    const size_t played = records().size();

    world.LoadScene("S");
    world.Step();
    world.Step();
    EXPECT_EQ(MusicPlayers(), 1);
    auto* player = world.Find("Music")->GetComponent<platform::MusicPlayer>();
    EXPECT_EQ(player->Handle(), first);
    EXPECT_EQ(player->Current(), "Menu");     // the new scene's start track
    EXPECT_TRUE(Track("Match").isPlaying());  // fading out, not cut
    Seconds(1);
    EXPECT_FALSE(Track("Match").isPlaying());
    // Match was already playing when the scene changed and adds no record. A second player left
    // alive would have started a menu track of its own.
    EXPECT_EQ(records().size(), played + 1);  // only the menu track started again

    // A cue after the reload still reaches the survivor, once.
    platform::UIEvents::Broadcast("StartMatch");
    // The cue is handled inside Broadcast, so the new track and its record are there without a
    // step. Match had faded out completely, which is why it starts anew here and adds exactly one
    // record.
    EXPECT_EQ(player->Current(), "Match");
    EXPECT_EQ(records().size(), played + 2);
}

}  // namespace
