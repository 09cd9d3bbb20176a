// The HSL conversions follow the usual hexcone model: lightness is the mean of the largest and the smallest
// channel, hue runs 0..1 around the colour wheel. GLSL ES 1.00 only guarantees loops with constant bounds, so
// the loops over a uniform count run to a fixed cap and break on the uniform.
#include "framework/effects/VKSpriteShaderSources.h"

// Turns GLSL written as plain code into a string literal. It is variadic because each top-level
// comma in the shader would otherwise start another argument. Line breaks collapse to single
// spaces, so a GLSL directive, which needs a line of its own, cannot go inside; such lines are
// written as ordinary strings ending in \n. C++ comments are removed before the text becomes a
// string.
#define VK_GLSL(...) #__VA_ARGS__

// Declarations every effect reads.
#define VK_SHADER_INPUTS "varying vec4 v_color;\nvarying vec2 v_texCoord;\n"

// Orange (1, 0.5, 0) gives d = 1, l = 0.5, s = 1 and, red being largest, h = dB - dG = 0.667 -
// 0.583 = 1/12. Going back, f2 = 1 and f1 = 0; the channels read the wheel at 5/12, 1/12 and,
// wrapped, 3/4, which yields 1, 0.5 and 0 again. Equal channels return early with hue and
// saturation 0, since d divides the hue terms and white would also make 2 - mx - mn zero. A red
// with more blue than green gets a negative hue, hence the wrap by 1.
#define VK_SHADER_HSL                                                                                             \
    VK_GLSL(                                                                                                      \
    vec3 rgbToHsl(vec3 c)                                                                                         \
    {                                                                                                             \
        float mn = min(min(c.r, c.g), c.b);                                                                       \
        float mx = max(max(c.r, c.g), c.b);                                                                       \
        float d = mx - mn;                                                                                        \
        float l = (mx + mn) / 2.0;                                                                                \
        if (d == 0.0)                                                                                             \
            return vec3(0.0, 0.0, l);                                                                             \
        float s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);                                                  \
        float dR = ((mx - c.r) / 6.0 + d / 2.0) / d;                                                              \
        float dG = ((mx - c.g) / 6.0 + d / 2.0) / d;                                                              \
        float dB = ((mx - c.b) / 6.0 + d / 2.0) / d;                                                              \
        float h;                                                                                                  \
        if (c.r == mx)                                                                                            \
            h = dB - dG;                                                                                          \
        else if (c.g == mx)                                                                                       \
            h = 1.0 / 3.0 + dR - dB;                                                                              \
        else                                                                                                      \
            h = 2.0 / 3.0 + dG - dR;                                                                              \
        if (h < 0.0)                                                                                              \
            h += 1.0;                                                                                             \
        else if (h > 1.0)                                                                                         \
            h -= 1.0;                                                                                             \
        return vec3(h, s, l);                                                                                     \
    }                                                                                                             \
    float hueToChannel(float f1, float f2, float h)                                                               \
    {                                                                                                             \
        if (h < 0.0)                                                                                              \
            h += 1.0;                                                                                             \
        else if (h > 1.0)                                                                                         \
            h -= 1.0;                                                                                             \
        if (6.0 * h < 1.0)                                                                                        \
            return f1 + (f2 - f1) * 6.0 * h;                                                                      \
        if (2.0 * h < 1.0)                                                                                        \
            return f2;                                                                                            \
        if (3.0 * h < 2.0)                                                                                        \
            return f1 + (f2 - f1) * (2.0 / 3.0 - h) * 6.0;                                                        \
        return f1;                                                                                                \
    }                                                                                                             \
    vec3 hslToRgb(vec3 hsl)                                                                                       \
    {                                                                                                             \
        if (hsl.y == 0.0)                                                                                         \
            return vec3(hsl.z);                                                                                   \
        float f2 = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : (hsl.z + hsl.y) - hsl.y * hsl.z;                         \
        float f1 = 2.0 * hsl.z - f2;                                                                              \
        return vec3(hueToChannel(f1, f2, hsl.x + 1.0 / 3.0), hueToChannel(f1, f2, hsl.x),                         \
            hueToChannel(f1, f2, hsl.x - 1.0 / 3.0));                                                             \
    }                                                                                                             \
    )

// One HSL transfer: PICK builds the (h, s, l) drawn from ts (the sprite's) and ms (the mask's).
#define VK_SHADER_TRANSFER(PICK)                                                                                  \
    VK_SHADER_INPUTS "uniform sampler2D u_mask;\n" VK_SHADER_HSL VK_GLSL(                                        \
    void main()                                                                                                   \
    {                                                                                                             \
        vec4 t = texture2D(u_texture, v_texCoord);                                                                \
        vec4 m = texture2D(u_mask, v_texCoord);                                                                   \
        if (m.a == 0.0 || t.a == 0.0)                                                                             \
        {                                                                                                         \
            gl_FragColor = v_color * t;                                                                           \
            return;                                                                                               \
        }                                                                                                         \
        vec3 ts = rgbToHsl(t.rgb);                                                                                \
        vec3 ms = rgbToHsl(m.rgb);                                                                                \
        gl_FragColor = v_color * vec4(hslToRgb(PICK), t.a);                                                       \
    }                                                                                                             \
    )

// A per-channel blend of sprite and mask under low precision; BLEND maps (t, m) to the written colour.
#define VK_SHADER_CHANNEL_BLEND(BLEND)                                                                            \
    "#ifdef GL_ES\nprecision lowp float;\n#endif\n" VK_SHADER_INPUTS "uniform sampler2D u_mask;\n" VK_GLSL(      \
    void main()                                                                                                   \
    {                                                                                                             \
        vec4 t = texture2D(u_texture, v_texCoord);                                                                \
        vec4 m = texture2D(u_mask, v_texCoord);                                                                   \
        gl_FragColor = v_color * (BLEND);                                                                         \
    }                                                                                                             \
    )

// In these picks x is hue, y saturation and z lightness; ts and ms are locals of the macro's main,
// so the names must match. Sprite (0.6, 0.5, 0.4) under mask (0.1, 0.9, 0.7) draws (0.1, 0.5,
// 0.4). A grey sprite texel has saturation 0 and stays grey whatever the mask's hue.
const char* const vkshader_sprite_hue_frag = VK_SHADER_TRANSFER(vec3(ms.x, ts.y, ts.z));
// A grey mask texel brings saturation 0 and so greys the sprite at its own lightness. A grey
// sprite texel carries hue 0, so a coloured mask tints it towards red.
const char* const vkshader_sprite_saturation_frag = VK_SHADER_TRANSFER(vec3(ts.x, ms.y, ts.z));
// Mask lightness 0 or 1 ends in black or white whatever the sprite's colour, because f1 and f2
// then both equal that lightness.
const char* const vkshader_sprite_luminosity_frag = VK_SHADER_TRANSFER(vec3(ts.x, ts.y, ms.z));
// Saturation comes along with the hue here, so unlike the hue pick this one does colour a grey
// sprite.
const char* const vkshader_sprite_color_frag = VK_SHADER_TRANSFER(vec3(ms.x, ms.y, ts.z));

const char* const vkshader_sprite_screen_frag =
    VK_SHADER_CHANNEL_BLEND(vec4(vec3(1.0) - (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), t.a));
// The product covers the whole vec4, so a mask texel with alpha 0 clears the sprite there, and an
// opaque white one leaves it as it is.
const char* const vkshader_sprite_multiply_frag = VK_SHADER_CHANNEL_BLEND(t * m);
// lessThan yields booleans that vec3 turns into 1 or 0, so mix selects one formula per channel
// without a branch: 1 takes the product, 0 the screen. With mask 0.5, sprite 0.25 gives 2 * 0.25 *
// 0.5 = 0.25 and sprite 0.75 gives 1 - 2 * 0.25 * 0.5 = 0.75. At sprite 0.5 both formulas equal
// the mask's value, so there is no jump at the switch.
const char* const vkshader_sprite_overlay_frag = VK_SHADER_CHANNEL_BLEND(vec4(
    mix(vec3(1.0) - 2.0 * (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), 2.0 * t.rgb * m.rgb, vec3(lessThan(t.rgb,
    vec3(0.5)))), t.a));

const char* const vkshader_sprite_color_hsl_frag = VK_SHADER_INPUTS "uniform sampler2D u_mask;\n" VK_SHADER_HSL
    VK_GLSL(
    uniform float s_scale;
    uniform float l_scale;
    uniform vec3 c_mask;
    void main()
    {
        vec4 t = texture2D(u_texture, v_texCoord);
        vec3 ts = rgbToHsl(t.rgb);
        // A grey key colour has saturation 0, so the result is grey whatever s_scale is.
        vec3 ks = rgbToHsl(c_mask);
        // The key's saturation and lightness act as factors, not as targets. Pure red is (0, 1,
        // 0.5), so with both scales at 1 it keeps the sprite's saturation but halves its
        // lightness; l_scale 2 brings the lightness back.
        gl_FragColor = v_color * vec4(hslToRgb(vec3(ks.x, ks.y * ts.y * s_scale, ts.z * ks.z * l_scale)), t.a);
    }
    );

// Taps from -R + s in steps of s while below R; a tap within float noise of R has weight 0 and is left out.
const char* const vkshader_sprite_blur_frag = VK_SHADER_INPUTS VK_GLSL(
    uniform vec2 resolution;
    uniform float blurRadius;
    uniform float sampleNum;
    uniform float sampleStep;
    const int kMaxTaps = 64;
    void main()
    {
        vec4 sum = vec4(0.0);
        float total = 0.0;
        // Starting at 1 skips the tap at -R, whose weight would be 0. A whole sample count N needs
        // 2N - 1 taps per axis, so the cap holds the full kernel up to N = 32, which takes 63.
        for (int i = 1; i <= kMaxTaps; ++i)
        {
            // Radius 5 with step 5/3 visits -3.33, -1.67, 0, 1.67 and 3.33; the sixth position is
            // 5 and ends the loop.
            float x = -blurRadius + float(i) * sampleStep;
            if (x >= blurRadius - 0.0001)
                break;
            for (int j = 1; j <= kMaxTaps; ++j)
            {
                float y = -blurRadius + float(j) * sampleStep;
                if (y >= blurRadius - 0.0001)
                    break;
                // The weight falls off linearly along each axis: 25 at the centre for radius 5,
                // about 2.78 at the outermost corner taps.
                float weight = (blurRadius - abs(x)) * (blurRadius - abs(y));
                // resolution holds the reciprocal of the texture size here, so multiplying turns
                // texel offsets into texture coordinates.
                sum += texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * weight;
                total += weight;
            }
        }
        // Dividing by the weights actually summed keeps an even area at its own brightness for
        // whatever radius and step are set.
        gl_FragColor = sum / total * v_color;
    }
    );

// The default blur (radius 5, 3 samples) unrolled: 5 x 5 taps 5/3 texel apart with tent weights summing to 225.
const char* const vkshader_sprite_blurquick_frag = VK_SHADER_INPUTS
    "uniform vec2 resolution;\n"
    "#define TAP(x, y) sum += texture2D(u_texture, v_texCoord + vec2(x, y) * resolution) * "
    "((5.0 - abs(x)) * (5.0 - abs(y)));\n"
    "#define ROW(y) TAP(-3.333333, y) TAP(-1.666667, y) TAP(0.0, y) TAP(1.666666, y) TAP(3.333333, y)\n"
    VK_GLSL(
    void main()
    {
        // TAP adds to a variable called sum, so this must be declared under that name before the
        // first ROW. Both macros are expanded by the GLSL compiler, and TAP brings its own
        // semicolon, which is why the ROW lines have none. The weights along one axis are 1.67,
        // 3.33, 5, 3.33 and 1.67, together 15, and 15 x 15 is the divisor at the end; changing an
        // offset means changing that number too.
        vec4 sum = vec4(0.0);
        ROW(-3.333333)
        ROW(-1.666667)
        ROW(0.0)
        ROW(1.666666)
        ROW(3.333333)
        gl_FragColor = sum / 225.0 * v_color;
    }
    );

// Sums ceil(k) x ceil(k) texels back from the fragment's place in its k-pixel block, divided by k squared.
const char* const vkshader_sprite_mosaic_frag = VK_SHADER_INPUTS VK_GLSL(
    uniform vec2 resolution;
    uniform float mosaic;
    const int kMaxBlock = 64;
    void main()
    {
        // Subtracting the place within the block brings all fragments of a block to the same
        // start, which gives them one colour. With k = 12, the fragments at 25.5 and 30.5 have
        // offsets 1.5 and 6.5 and both start from 24, then step back to 13. This holds while one
        // texel covers one window pixel.
        vec2 offset = mod(gl_FragCoord.xy, vec2(mosaic));
        vec4 sum = vec4(0.0);
        for (int i = 0; i < kMaxBlock; ++i)
        {
            if (float(i) >= mosaic)
                break;
            for (int j = 0; j < kMaxBlock; ++j)
            {
                if (float(j) >= mosaic)
                    break;
                // resolution is the plain texture size in this shader, so texel distances are
                // divided by it.
                sum += texture2D(u_texture, v_texCoord - (offset + vec2(float(i), float(j))) / resolution);
            }
        }
        // For a whole k up to the cap of 64 the divisor equals the number of taps: 12 gives 144 of
        // each.
        gl_FragColor = sum / (mosaic * mosaic);
    }
    );

const char* const vkshader_sprite_gray_frag = VK_SHADER_INPUTS VK_GLSL(
    void main()
    {
        // The vertex colour goes in before the luminance is taken, so a tint changes how bright
        // the grey is but leaves no hue.
        vec4 p = v_color * texture2D(u_texture, v_texCoord);
        // The weights add up to 1, so white stays 1 and a grey texel keeps its value; pure green
        // becomes 0.587.
        float g = dot(p.rgb, vec3(0.299, 0.587, 0.114));
        gl_FragColor = vec4(g, g, g, p.a);
    }
    );
