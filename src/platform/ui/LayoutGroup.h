// Lays out a UI object's active children in a row, a column or a grid, centred on the object, every frame.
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
    float spacing_ = 170;     // canvas units between the centres of neighbours
    int columns_ = 0;         // a grid that many wide (rows fill first, top to bottom); 0 for one row or column
    float rowSpacing_ = 180;  // canvas units between the centres of a grid's rows
};

void RegisterLayoutTypes();

}  // namespace platform
