#version 120
// One flat slice of the volume: the voxel intensity through the slice colour table over the
// colour-bar range (or through the transfer function, opacity included). While a threshold
// preview is on, the voxels at or above its level are marked in the colour the table gives its top
// level (the preview marks every level from its own up), whatever the colour-bar range does with them.
uniform sampler3D volumeData;
uniform sampler1D colorTable;
uniform bool bSliceUseTransferFunction;
uniform float sliceMinColorBar;
uniform float sliceMaxColorBar;
uniform float sliceOpacity;
uniform bool bSliceMark;
uniform float sliceMarkLevel; // half a level below the preview's level, over 255

void main()
{
    float v = texture3D(volumeData, gl_TexCoord[0].stp).r;
    vec4 c;
    if (bSliceUseTransferFunction) {
        c = texture1D(colorTable, v);
    } else {
        // The intensity over the width of the colour-bar range; the lower end is not subtracted.
        float width = sliceMaxColorBar - sliceMinColorBar;
        float index = width > 0.0 ? v / width : 1.0;
        c = texture1D(colorTable, clamp(index, 0.0, 1.0));
        c.a *= sliceOpacity;
        if (v < sliceMinColorBar)
            c.a = 0.0;
    }
    if (bSliceMark && v >= sliceMarkLevel) {
        c = texture1D(colorTable, 1.0);
        c.a = sliceOpacity;
    }
    gl_FragColor = c;
}
