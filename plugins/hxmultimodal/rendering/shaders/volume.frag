#version 120
// Direct volume rendering of one slice polygon: the voxel intensity through the transfer function,
// optionally lit by the local gradient, with the opacity corrected for the slice spacing.
// HX_PERFORMANCE is defined for the performance variant (one sample, plain gradient). The node
// also compiles in only the options that are on: HX_LIGHTING, HX_MEDIAN (median of nine samples)
// and HX_SMOOTHED_GRADIENT. Software renderers run both sides of a branch, so code behind an
// option that is off would otherwise cost every fragment its full price.
//HX_VARIANT

uniform sampler3D volumeData;
uniform sampler1D colorTable;
uniform vec3 viewVec;
uniform vec3 voxelTextureSize_Normalized;
uniform float sliceVoxelInterval;
uniform bool bLighting;
uniform float bFastRenderingMode;
uniform float shininess;
uniform float emissionlightCompensation;
uniform float gradientsmooththreshold;
uniform bool bMedianFilterDenoise;
uniform bool bFilterDenoiseGradient;

float intensityAt(vec3 p)
{
    return texture3D(volumeData, p).r;
}

vec3 centralDifference(vec3 p)
{
    vec3 h = voxelTextureSize_Normalized;
    return vec3(intensityAt(p + vec3(h.x, 0.0, 0.0)) - intensityAt(p - vec3(h.x, 0.0, 0.0)),
                intensityAt(p + vec3(0.0, h.y, 0.0)) - intensityAt(p - vec3(0.0, h.y, 0.0)),
                intensityAt(p + vec3(0.0, 0.0, h.z)) - intensityAt(p - vec3(0.0, 0.0, h.z))) / 2.0;
}

vec3 signPattern(int i)
{
    if (i == 0) return vec3(-1.0, -1.0, -1.0);
    if (i == 1) return vec3(1.0, 1.0, 1.0);
    if (i == 2) return vec3(-1.0, 1.0, -1.0);
    if (i == 3) return vec3(1.0, -1.0, 1.0);
    if (i == 4) return vec3(-1.0, -1.0, 1.0);
    if (i == 5) return vec3(1.0, 1.0, -1.0);
    if (i == 6) return vec3(-1.0, 1.0, 1.0);
    return vec3(1.0, -1.0, -1.0);
}

#if !defined(HX_PERFORMANCE) && defined(HX_MEDIAN)
// Puts the smaller of a and b in a and the larger in b.
void sortPair(inout float a, inout float b)
{
    float t = min(a, b);
    b = max(a, b);
    a = t;
}

// \a v0 is the intensity at p.
float medianIntensity(vec3 p, float v0)
{
    vec3 d = voxelTextureSize_Normalized / sliceVoxelInterval;
    float v1 = intensityAt(p + d * signPattern(0));
    float v2 = intensityAt(p + d * signPattern(1));
    float v3 = intensityAt(p + d * signPattern(2));
    float v4 = intensityAt(p + d * signPattern(3));
    float v5 = intensityAt(p + d * signPattern(4));
    float v6 = intensityAt(p + d * signPattern(5));
    float v7 = intensityAt(p + d * signPattern(6));
    float v8 = intensityAt(p + d * signPattern(7));
    // The fifth smallest of nine by a fixed exchange network: no indexing by a value, which a
    // software renderer turns into a chain of selects over the whole array at every step.
    sortPair(v1, v2); sortPair(v4, v5); sortPair(v7, v8);
    sortPair(v0, v1); sortPair(v3, v4); sortPair(v6, v7);
    sortPair(v1, v2); sortPair(v4, v5); sortPair(v7, v8);
    sortPair(v0, v3); sortPair(v5, v8); sortPair(v4, v7);
    sortPair(v3, v6); sortPair(v1, v4); sortPair(v2, v5);
    sortPair(v4, v7); sortPair(v4, v2); sortPair(v6, v4);
    sortPair(v4, v2);
    return v4;
}
#endif

#if !defined(HX_PERFORMANCE) && defined(HX_SMOOTHED_GRADIENT)
// \a g0 is the plain central difference at p.
vec3 smoothedGradient(vec3 p, vec3 g0)
{
    if (length(g0) > gradientsmooththreshold)
        return g0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        vec3 gi = centralDifference(p + 1.5 * voxelTextureSize_Normalized * signPattern(i));
        if (length(gi) > gradientsmooththreshold)
            gi = g0;
        sum += gi;
    }
    return 0.1 * g0 + 0.9 * (sum / 8.0);
}
#endif

void main()
{
    bool fast = bFastRenderingMode > 0.5;
    float gradientThreshold = fast ? 0.01 : 0.001;
    // The node draws with the program without lighting where no table entry exceeds this
    // (volumeoccupancy::kFastLightingOpacity and kLightingOpacity hold the same values).
    float opacityThreshold = fast ? 0.3 : 0.01;
    vec3 p = gl_TexCoord[0].stp;

    float v = intensityAt(p);
#if !defined(HX_PERFORMANCE) && defined(HX_MEDIAN)
    if (!fast && bMedianFilterDenoise)
        v = medianIntensity(p, v);
#endif
    vec4 c = texture1D(colorTable, v);
    vec3 colour = c.rgb;

#ifdef HX_LIGHTING
    if (bLighting && c.a > opacityThreshold) {
        // Taken once for both sides of the branch: a software renderer runs both, and the
        // compiler cannot share fetches between them.
        vec3 g = centralDifference(p);
#if !defined(HX_PERFORMANCE) && defined(HX_SMOOTHED_GRADIENT)
        if (!fast && bFilterDenoiseGradient)
            g = smoothedGradient(p, g);
#endif
        if (length(g) > gradientThreshold) {
            vec3 n = normalize(g);
            vec3 l = normalize(viewVec);
            float nl = dot(n, l);
            colour = gl_LightSource[0].ambient.rgb * c.rgb + vec3(emissionlightCompensation) +
                     abs(nl) * c.rgb * gl_LightSource[0].diffuse.rgb +
                     pow(max(0.0, nl), shininess) * gl_LightSource[0].specular.rgb;
        }
    }
#endif

    float alpha = (1.0 - pow(1.0 - c.a, sliceVoxelInterval)) * 255.0 / 256.0;
#ifdef HX_PERFORMANCE
    alpha = alpha / 3.0;
#endif
    gl_FragColor = vec4(colour, alpha);
    gl_FragDepth = alpha < 0.1 ? 1.0 : gl_FragCoord.z;
}
