// A replay's link handed to the system to share, where the host can: in a browser, the Web Share API where
// there is one, else the clipboard. The desktop window has neither.
#pragma once

#include <functional>
#include <string>

namespace torvane_window {

enum class LinkShared { No, Shared, Copying };

bool CanShareLinks();
// The page's own address with "#replay=CODE". Copying: the clipboard confirms later, through `copied` (true once
// the link is there, false when the browser refused it). Call it while a tap is handled: browsers share only
// then.
LinkShared ShareLink(const std::string& code, std::function<void(bool)> copied);

}  // namespace torvane_window
