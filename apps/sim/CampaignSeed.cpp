// Who plays a campaign and with which seed, shared by the native campaign and the builds without worker
// processes (its tests run there).
#include "Campaign.h"

namespace sim {
namespace {

uint64_t Mix(uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

}  // namespace

uint64_t PlayerSeed(uint64_t runSeed, const std::string& profile, long long player) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the profile's name
    for (unsigned char c : profile) h = (h ^ c) * 0x100000001b3ull;
    return Mix(Mix(runSeed) ^ h ^ Mix(static_cast<uint64_t>(player) * 0x9e3779b97f4a7c15ull));
}

std::vector<std::pair<size_t, long long>> CampaignPlayers(size_t profiles, long long players, int shard, int shards) {
    // Players in turn across the profiles, so that a report cut short still shows every profile alike, and a
    // shard's block of them holds a like share of each too.
    std::vector<std::pair<size_t, long long>> all;
    for (long long p = 1; p <= players; ++p)
        for (size_t i = 0; i < profiles; ++i) all.emplace_back(i, p);
    if (shards <= 1) return all;
    const size_t n = all.size(), k = static_cast<size_t>(shard), of = static_cast<size_t>(shards);
    return {all.begin() + static_cast<std::ptrdiff_t>(n * (k - 1) / of),
            all.begin() + static_cast<std::ptrdiff_t>(n * k / of)};
}

}  // namespace sim
