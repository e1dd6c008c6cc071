// Where a balance-lab run came from: the content it played and the build that played it.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

// "sha256:HEX" over every file under `dir` (its path relative to `dir`, its size and its bytes, in path order),
// leaving out hidden files and Python's caches. Two folders with the same files give the same fingerprint on any
// machine; a folder that cannot be read gives "unreadable: MESSAGE".
std::string ContentFingerprint(const std::filesystem::path& dir);

const char* BuildCommit();   // the commit the build came from, "-modified" when its tree had changes
std::string CompilerName();  // the compiler, its version and the build type

}  // namespace sim
