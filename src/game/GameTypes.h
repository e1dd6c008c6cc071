// Registers every component, record and enumeration of the game with the engine's type registry.
#pragma once

namespace Torvane {

void RegisterGameTypes();  // idempotent; call once before content is loaded

}  // namespace Torvane
