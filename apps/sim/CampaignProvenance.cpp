/*
 * Works out two facts that identify a run: a SHA-256 over the content folder and the compiler's
 * name. The fingerprint covers each file's relative path, size and bytes in sorted order, so the
 * folder's own location does not affect it. Failures come back as text starting with "unreadable:"
 * in place of a digest.
 */
#include "CampaignProvenance.h"

#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace sim {
namespace fs = std::filesystem;

std::string ContentFingerprint(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") || name == "__pycache__") {
            // Stops the walk from entering a skipped folder; it must come before the loop's
            // increment, which would otherwise descend.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    if (ec) return "unreadable: " + ec.message();
    // Directory order is unspecified, so without sorting the same files could give different
    // digests.
    std::sort(files.begin(), files.end());

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "unreadable: no SHA-256";
    auto feed = [&](const void* data, size_t size) { EVP_DigestUpdate(context.get(), data, size); };
    std::vector<char> buffer(1 << 16);
    for (const auto& file : files) {
        std::ifstream in(dir / file, std::ios::binary);
        if (!in) return "unreadable: " + file;
        // Name and size, each ended by a zero byte, mark where one file stops and the next begins.
        const std::string head = file + '\0' + std::to_string(fs::file_size(dir / file, ec)) + '\0';
        feed(head.data(), head.size());
        // The last, short read fails but still delivers bytes, hence the gcount test: 100000 bytes
        // arrive as 65536 and then 34464.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            feed(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static const char* const kHex = "0123456789abcdef";
    std::string out = "sha256:";
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xa7 becomes "a7".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

// Clang is tested first because it defines __GNUC__ as well.
std::string CompilerName() {
#if defined(__clang__)
    std::string name = "Clang " __clang_version__;
#elif defined(__GNUC__)
    std::string name = "GCC " __VERSION__;
#else
    std::string name = "unknown compiler";
#endif
    return name + " (" TORVANE_BUILD_TYPE ")";
}

}  // namespace sim
