#pragma once
// The 16x16 XPM images drawn into the acquisition-mode strip.

extern const char* const photograph_icon[];
extern const char* const xray_radiation_Icon[];
extern const char* const structure_icon[];
extern const char* const luminescent_icon[];
extern const char* const fluorescent_icon[];
