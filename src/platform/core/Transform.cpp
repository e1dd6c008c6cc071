// Hierarchy edits and the derivation of world poses from local placements.
#include "platform/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

// Keeps the tree of transforms and works out world poses from it. Local placement is what is
// stored; world position, rotation and scale are derived at each read by recursing through the
// parents, so moving a parent needs no update of its children. A parent's child list and the
// child's parent pointer must agree, and an object without a parent is listed among the world's
// roots instead. SetParent changes these together, then rewrites the local placement if the world
// pose is to stay.
Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child index " + std::to_string(index) + " is outside the " +
                                std::to_string(childCount()) + " children of '" + name() + "'");
    return children_[static_cast<size_t>(index)];
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A linear search, among the world's roots for an object without a parent. A root that is not in
// that list reports 0.
int Transform::GetSiblingIndex() const {
    if (!parent_) {
        const auto& roots = gameObject().world().Roots();
        const auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    const auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// Undoes the link on both sides but does not add the object to the world's roots; SetParent does
// that itself afterwards.
void Transform::Detach() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Setting the same parent again changes nothing, so the object also keeps its place among its
    // siblings.
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this refuses self-parenting too. A cycle would
    // leave the walks up to the root without an end.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("SetParent: '" + name() + "' cannot become a child of its own descendant '" + newParent->name() +
                   "'");
        return;
    }
    // The world pose and active state must be read before unlinking, because they derive from the
    // old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = gameObject().activeInHierarchy();
    World& world = gameObject().world();
    ++world.hierarchyVersion_;
    if (parent_) {
        Detach();
    } else {
        std::erase(world.roots_, &gameObject());
    }
    if (newParent) {
        parent_ = newParent;
        // Goes in as the last sibling.
        newParent->children_.push_back(this);
    } else {
        world.roots_.push_back(&gameObject());
    }
    // Otherwise the local values stay as they are and the object moves to wherever they put it
    // under the new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. On an axis where the
        // parent's scale is 0 no local value could restore it, so the world value is kept.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                       div(worldScale.z, parentScale.z)};
    }
    // Moving under an inactive parent, or out of one, changes the object's state as SetActive would.
    const bool isActive = gameObject().activeInHierarchy();
    if (wasActive != isActive) world.PropagateActive(gameObject(), isActive);
}

// Walks one path part at a time, looking only at direct children: "../Arm/Hand" goes to the
// parent, then its child Arm, then Hand. An empty path returns this transform, and ".." at a root
// returns nullptr. Among children of equal name the first one not being destroyed wins.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Empty parts stay in place, so a leading or doubled slash has no effect; a leading one
        // does not mean the root.
        if (part == "." || part.empty()) {
            next = current;
        } else if (part == "..") {
            next = current->parent_;
        } else {
            for (Transform* child : current->children_) {
                if (child->gameObject().name() == part && !child->gameObject().IsDestroying()) {
                    next = child;
                    break;
                }
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// Searches depth first: a match deep under the first child is found before a direct second child
// of that name. A child being destroyed is not returned, but its own children are still searched.
Transform* Transform::FindDescendant(std::string_view name) const {
    for (Transform* child : children_) {
        if (child->gameObject().name() == name && !child->gameObject().IsDestroying()) return child;
        if (Transform* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    return parent_->rotation() * localRotation_;
}

// Multiplies axis by axis and ignores the rotations between levels.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

// Scale, then rotation, then offset, and the result is passed up as a point in the parent's space.
// With scale 2, no rotation and position (5, 0, 0), the local point (1, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(Vector3 local) const {
    const Vector3 p = localRotation_ * Vector3::Scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, starting at the root: (7, 0, 0) in that example loses the
// offset to give 2, then the scale to give 1. An axis with scale 0 is left undivided.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vector3 p = localRotation_.Inverse() * (inParent - localPosition_);
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

void Transform::SetPosition(Vector3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

// Solves world = parent * local for the local rotation. Normalizing keeps rounding errors from
// building up, which Inverse could not tolerate.
void Transform::SetRotation(Quaternion world) {
    localRotation_ = (parent_ ? parent_->rotation().Inverse() * world : world).Normalized();
}

// Aims from the current world position, so move the object first and then call this.
void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    SetRotation(Quaternion::LookRotation(worldTarget - position(), up));
}

}  // namespace platform
