// Lays out a UI object's active children in a row or a column, centred on the object, every frame.
#pragma once

#include "platform/core/Component.h"

namespace platform {

template <class T>
class TypeBuilder;

class LayoutGroup : public Component {
public:
    static void Describe(TypeBuilder<LayoutGroup>& t);
    void Update() override;
    void Arrange();  // places the children at once

private:
    bool vertical_ = false;
    float spacing_ = 170;  // canvas units between the centres of neighbours
};

void RegisterLayoutTypes();

}  // namespace platform
