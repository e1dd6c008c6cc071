// One triangle over the whole screen on the far plane: drawn after the world, only where nothing stands.
uniform mat3 uCameraBasis;  // columns: the camera's right, up and forward in the world
uniform vec2 uTanHalfFov;   // horizontal and vertical
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    // The view ray is linear across the screen before it is normalised, so the corners' rays interpolate.
    vDir = uCameraBasis * vec3(p * uTanHalfFov, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
