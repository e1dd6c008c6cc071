// Particles as camera-facing quads, one instance each: round, or a streak along the motion behind it.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec3 iStreak;  // world units the streak reaches back from the particle
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec2 vCorner;
out vec4 vColor;
void main() {
    float size = iPosSize.w;
    // The streak's direction across the screen, and the side across it; round when it has no length to show.
    vec3 along = iStreak - uForward * dot(iStreak, uForward);
    float length = sqrt(dot(along, along));
    vec3 axis = length > size * 0.25 ? along / length : uUp;
    vec3 side = length > size * 0.25 ? normalize(cross(uForward, axis)) : uRight;
    float reach = max(length, 0.0) + size;
    // Corners: x across, y along; the quad runs from the head back along the streak.
    vec3 centre = iPosSize.xyz - axis * (reach - size) * 0.5;
    vec3 world = centre + side * (aCorner.x * size) + axis * (aCorner.y * reach);
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
