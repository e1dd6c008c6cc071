// torvane-mediacheck CONTENT_DIR PATH...: the check the game runs on a media file that arrives late (in the
// browser), run by the page's packing step at build time on every late file. Exit 0 when all pass; 3 with
// the content error of the first broken one, as the game would stop on it.
#include <iostream>

#include "platform/content/ContentError.h"
#include "platform/media/Media.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: torvane-mediacheck CONTENT_DIR PATH...\n";
        return 2;
    }
    try {
        for (int i = 2; i < argc; ++i) platform::CheckMediaFile(argv[1], argv[i]);
    } catch (const platform::ContentError& e) {
        std::cerr << "torvane-mediacheck: content error: " << e.what() << '\n';
        return 3;
    }
    return 0;
}
