// Players' seeds, shared by the native campaign and the builds without worker processes (its tests run there).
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

}  // namespace sim
