// The sky's colour along a view ray: a gradient from the horizon to the zenith, and the far ground below.
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;

vec3 skyColour(vec3 dir) {
    if (dir.y >= 0.0) return mix(uHorizon, uZenith, sqrt(smoothstep(0.0, 0.7, dir.y)));
    return mix(uHorizon, uGround, smoothstep(0.0, 0.12, -dir.y));
}
