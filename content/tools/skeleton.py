"""The fighters' skeleton, shared by the content script (templates, colliders), the animation script (forward
kinematics) and the model script (joints and skin). A module of its own so that none of them imports another."""

# (name, parent, local position, shape kind, shape size, part of the body colour or accent)
BONES = [  # +X is the fighter's right, +Z its front, +Y up
    ("Hips", None, [0, 0.95, 0], "Box", [0.30, 0.16, 0.18], "accent"),
    ("Spine", "Hips", [0, 0.12, 0], "Box", [0.28, 0.18, 0.16], "body"),
    ("Chest", "Spine", [0, 0.18, 0], "Box", [0.36, 0.24, 0.20], "body"),
    ("Neck", "Chest", [0, 0.18, 0], "Capsule", [0.08, 0.08, 0], "body"),
    ("Head", "Neck", [0, 0.08, 0], "Sphere", [0.22, 0.22, 0.22], "body"),
    ("LeftUpperArm", "Chest", [-0.22, 0.10, 0], "Capsule", [0.09, 0.28, 0], "body"),
    ("LeftLowerArm", "LeftUpperArm", [0, -0.28, 0], "Capsule", [0.08, 0.26, 0], "body"),
    ("LeftHand", "LeftLowerArm", [0, -0.26, 0], "Sphere", [0.09, 0.09, 0.09], "accent"),
    ("RightUpperArm", "Chest", [0.22, 0.10, 0], "Capsule", [0.09, 0.28, 0], "body"),
    ("RightLowerArm", "RightUpperArm", [0, -0.28, 0], "Capsule", [0.08, 0.26, 0], "body"),
    ("RightHand", "RightLowerArm", [0, -0.26, 0], "Sphere", [0.09, 0.09, 0.09], "accent"),
    ("LeftUpperLeg", "Hips", [-0.10, -0.06, 0], "Capsule", [0.12, 0.42, 0], "accent"),
    ("LeftLowerLeg", "LeftUpperLeg", [0, -0.42, 0], "Capsule", [0.10, 0.40, 0], "body"),
    ("LeftFoot", "LeftLowerLeg", [0, -0.40, 0], "Box", [0.10, 0.06, 0.22], "accent"),
    ("RightUpperLeg", "Hips", [0.10, -0.06, 0], "Capsule", [0.12, 0.42, 0], "accent"),
    ("RightLowerLeg", "RightUpperLeg", [0, -0.42, 0], "Capsule", [0.10, 0.40, 0], "body"),
    ("RightFoot", "RightLowerLeg", [0, -0.40, 0], "Box", [0.10, 0.06, 0.22], "accent"),
]
# Bones that carry a body part of the ragdoll (hands and feet ride on their limbs).
BODY_PARTS = {"Hips", "Spine", "Chest", "Head", "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm",
              "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"}
