// The sky as a grid over the whole screen on the far plane, drawn after the world and only where nothing
// stands. Its colour is worked out per vertex, finely enough for a gradient, so a fragment only passes it on.
uniform mat3 uCameraBasis;  // columns: the camera's right, up and forward in the world
uniform vec2 uTanHalfFov;   // horizontal and vertical
uniform ivec2 uGrid;        // columns and rows of cells
#include "sky_color.glsl"
out vec3 vColour;
void main() {
    // Six vertices a cell, two triangles.
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    ivec2 at = ivec2(cell % uGrid.x, cell / uGrid.x);
    if (corner == 1 || corner == 2 || corner == 4) at.x += 1;
    if (corner == 2 || corner == 4 || corner == 5) at.y += 1;
    vec2 p = vec2(at) / vec2(uGrid) * 2.0 - 1.0;
    vColour = skyColour(normalize(uCameraBasis * vec3(p * uTanHalfFov, 1.0)));
    gl_Position = vec4(p, 1.0, 1.0);
}
