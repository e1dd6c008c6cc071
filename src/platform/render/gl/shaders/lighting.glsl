// The world's lighting, worked out per vertex so that a software rasteriser's fragment work stays small: one
// warm sun, sky and ground ambient, a specular glint, a rim and distance fog into the horizon. A vertex passes
// on its colour in full sun and in shade, both tone-mapped and fogged; the fragment only looks up the shadow
// and mixes the two.
out vec3 vSun;
out vec3 vShade;
out vec3 vShadow;

vec3 toneMap(vec3 c) {
    c = c / (1.0 + c * 0.25);  // a soft shoulder keeps highlights from clipping
    return sqrt(c);            // linear back to display
}

// `colour` is the surface's display colour; `emission` (linear) is added in sun and shade alike (a hit flash).
void light(vec3 world, vec3 n, vec3 colour, vec3 emission) {
    vec3 albedo = colour * colour;  // display to linear, near enough for flat colours
    vec3 l = -uLightDir.xyz;
    float ndl = max(dot(n, l), 0.0);
    vec3 v = normalize(uCameraPos.xyz - world);
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    nh *= nh; nh *= nh; nh *= nh; nh *= nh; nh *= nh;  // ^32
    float specular = ndl > 0.0 ? nh * 0.22 : 0.0;
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim *= rim; rim *= rim * 0.12;
    vec3 ambient = mix(uGroundAmbient.rgb, uSkyAmbient.rgb, n.y * 0.5 + 0.5);
    vec3 shade = albedo * ambient + uSkyAmbient.rgb * rim + emission;
    vec3 sun = shade + albedo * uLightColor.rgb * ndl + uLightColor.rgb * specular;
    float fog = smoothstep(uFogShadow.x, uFogShadow.y, length(world - uCameraPos.xyz));
    vSun = mix(toneMap(sun), uFogColor.rgb, fog);
    vShade = mix(toneMap(shade), uFogColor.rgb, fog);
    // Pushed out along the normal a little, so a lit surface does not shadow itself.
    vec4 s = uLightViewProj * vec4(world + n * 0.025, 1.0);
    vShadow = s.xyz * 0.5 + 0.5;
}
