// The descriptions of enumerated effect parameters, indexed by value and
// ended by a null entry; the settings dialogs show them in place of numbers.
#pragma once

extern const char* const FRAME_TYPE_LABELS[];
extern const char* const GLASS_TYPE_LABELS[];
extern const char* const BRUSH_TYPE_LABELS[];
extern const char* const COLOUR_SOURCE_LABELS[];
extern const char* const LIGHT_DIR_LABELS[];
extern const char* const STRIPE_DIR_LABELS[];
extern const char* const WAVE_TYPE_LABELS[];
extern const char* const DISTRIBUTION_LABELS[];
extern const char* const IMAGE_REACTION_LABELS[];
extern const char* const DIRECTION_LABELS[];
extern const char* const ETHNIC_PATTERN_LABELS[];
extern const char* const SUB_BLOCK_TYPE_LABELS[];
// By value; the dialog lists them in the order 0, 2, 1, 3.
extern const char* const DECORATION_TYPE_LABELS[];
extern const char* const SPIRAL_SHAPE_LABELS[];
extern const char* const BORDER_MODE_LABELS[];
