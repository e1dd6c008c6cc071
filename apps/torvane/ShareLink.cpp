#include "ShareLink.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace torvane_window {

#ifdef __EMSCRIPTEN__

namespace {

std::function<void(bool)>& CopiedCallback() {
    static std::function<void(bool)> copied;
    return copied;
}

}  // namespace

// 1 shared, 2 copying (torvane_link_copied follows), 0 neither. The link is also on the console, whatever
// becomes of it.
EM_JS(int, torvane_share_link, (const char* code), {
    var url = location.origin + location.pathname + '#replay=' + UTF8ToString(code);
    console.log('share: ' + url);
    if (navigator.share) {
        navigator.share({title : 'Torvane', url : url}).catch(function(){});
        return 1;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(url).then(
            function() { ccall('torvane_link_copied', null, ['number'], [1]); },
            function() { ccall('torvane_link_copied', null, ['number'], [0]); });
        return 2;
    }
    return 0;
});

bool CanShareLinks() { return true; }

LinkShared ShareLink(const std::string& code, std::function<void(bool)> copied) {
    switch (torvane_share_link(code.c_str())) {
        case 1:
            return LinkShared::Shared;
        case 2:
            CopiedCallback() = std::move(copied);
            return LinkShared::Copying;
        default:
            return LinkShared::No;
    }
}

}  // namespace torvane_window

extern "C" EMSCRIPTEN_KEEPALIVE void torvane_link_copied(int copied) {
    auto callback = std::move(torvane_window::CopiedCallback());
    torvane_window::CopiedCallback() = nullptr;
    if (callback) callback(copied != 0);
}

#else

bool CanShareLinks() { return false; }

LinkShared ShareLink(const std::string&, std::function<void(bool)>) { return LinkShared::No; }

}  // namespace torvane_window

#endif
