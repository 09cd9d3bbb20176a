#pragma once

// Fragment programs (GLSL ES 1.00) of the sprite effects. The engine prefixes each with a default float
// precision (mediump) and the sprite texture "u_texture"; they read the vertex stage's v_color and v_texCoord.
// Where a program reads the mask, it is "u_mask".

extern const char* const vkshader_sprite_hue_frag;
extern const char* const vkshader_sprite_saturation_frag;
extern const char* const vkshader_sprite_luminosity_frag;
extern const char* const vkshader_sprite_color_frag;
extern const char* const vkshader_sprite_screen_frag;
extern const char* const vkshader_sprite_multiply_frag;
extern const char* const vkshader_sprite_overlay_frag;
extern const char* const vkshader_sprite_color_hsl_frag;
extern const char* const vkshader_sprite_blur_frag;
extern const char* const vkshader_sprite_blurquick_frag;
extern const char* const vkshader_sprite_mosaic_frag;
extern const char* const vkshader_sprite_gray_frag;
