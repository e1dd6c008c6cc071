// The start-up scene's bootstrap: loads the scene with the authored build index as soon as it starts.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace platform {
template <class T>
class TypeBuilder;
}

namespace Torvane {

class LoadScene : public platform::Component {
public:
    static void Describe(platform::TypeBuilder<LoadScene>& t);
    void Start() override;

private:
    int32_t scene = 1;  // build index of the scene to load
};

}  // namespace Torvane
