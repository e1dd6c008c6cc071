// A slider: a value between a minimum and a maximum, drawn as a bar filled to its value.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

template <class T>
class TypeBuilder;
class Image;

class Slider : public Component {
public:
    static void Describe(TypeBuilder<Slider>& t);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    float value() const { return value_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);      // the value is clamped into the new range
    void SetValue(float v);         // clamped to min..max
    float normalizedValue() const;  // 0..1 of the range; 0 when the range is empty

private:
    float minValue_ = 0, maxValue_ = 1, value_ = 0;
};

}  // namespace platform
