#version 120
// Colour-map overlay: the foreground texture holds each pixel's position between the image's
// minimum and maximum as a 24-bit fraction (red most significant). Positions at or below the
// colour-scale minimum show the photograph; the others take their colour from the 256-entry
// colour table between the colour-scale minimum and maximum and are laid over the photograph with
// the opacity.
uniform sampler2D textureLumin;
uniform sampler2D texturePhoto;
uniform sampler2D textureCT;
uniform float colorTableMin;
uniform float colorTableMax;
uniform float photoBrightness;
uniform float luminOpacity;
uniform int reversed;
uniform int imageType;

varying vec2 texLumin;
varying vec2 texPhoto;

const float kTableSize = 256.0;

void main()
{
    vec3 bytes = floor(texture2D(textureLumin, texLumin).rgb * 255.0 + 0.5);
    float t = dot(bytes, vec3(65536.0, 256.0, 1.0)) / 16777215.0;
    vec3 photo = min(texture2D(texturePhoto, texPhoto).rgb * photoBrightness, vec3(1.0));
    if (t <= colorTableMin || imageType != 0) {
        gl_FragColor = vec4(photo, 1.0);
        return;
    }
    float range = colorTableMax - colorTableMin;
    float u = range > 0.0 ? clamp((t - colorTableMin) / range, 0.0, 1.0) : 1.0;
    if (reversed == 1)
        u = 1.0 - u;
    float index = floor(u * (kTableSize - 1.0) + 0.5);
    vec3 colour = texture2D(textureCT, vec2((index + 0.5) / kTableSize, 0.5)).rgb;
    float a = clamp(luminOpacity, 0.0, 1.0);
    gl_FragColor = vec4(mix(photo, colour, a), 1.0);
}
