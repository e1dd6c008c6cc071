// The sun's glow: a square around the sun's direction on the far plane, drawn only when the view shows it.
uniform mat4 uViewProj;     // the camera's; a direction (w = 0) sees only its rotation and projection
uniform vec3 uSunDir;       // towards the sun
uniform vec3 uSunRight;
uniform vec3 uSunUp;
uniform float uSunExtent;   // half the square's side at unit distance
out vec3 vDir;
void main() {
    vec2 c = vec2(gl_VertexID == 1 || gl_VertexID == 2 || gl_VertexID == 4 ? 1.0 : -1.0,
                  gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5 ? 1.0 : -1.0);
    vDir = uSunDir + (uSunRight * c.x + uSunUp * c.y) * uSunExtent;
    vec4 clip = uViewProj * vec4(vDir, 0.0);
    gl_Position = clip.xyww;  // on the far plane
}
