// Transform: parent, children and the local placement of a game object; the world pose is derived from them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Transform : public Component {
public:
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }  // valid until the hierarchy changes
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // throws std::out_of_range with the object's name
    Transform& root();
    int GetSiblingIndex() const;

    // Reparents; with worldPositionStays the world pose is kept, otherwise the local placement is kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    // Child by name path relative to this transform ("Hips/Spine/Head"); nullptr when there is none.
    Transform* Find(std::string_view path) const;
    // The first descendant of that name, depth first in child order (itself not included, nor one being
    // destroyed); nullptr when none.
    Transform* FindDescendant(std::string_view name) const;
    bool IsChildOf(const Transform& other) const;  // true for itself too

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(); }
    void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
    void SetLocalScale(Vector3 s) { localScale_ = s; }

    Vector3 position() const;     // world position
    Quaternion rotation() const;  // world rotation
    Vector3 lossyScale() const;   // world scale, ignoring rotation's skew
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

private:
    friend class World;
    friend class GameObject;
    void Detach();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_ = Vector3::One();
};

}  // namespace platform
