// The named values that several effects' parameters share (frame shapes,
// light directions, sources of colour...), indexed by value and ended by a
// null entry; the settings dialogs show them in place of numbers. Lists that
// one effect owns live beside that effect.
#pragma once

extern const char* const CLOCK_DIR_LABELS[];
extern const char* const IMAGE_REACTION_LABELS[];
extern const char* const WAVE_TYPE_LABELS[];
extern const char* const FRAME_TYPE_LABELS[];
extern const char* const LIGHT_DIR_LABELS[];
extern const char* const STRIPE_DIR_LABELS[];
extern const char* const BRUSH_TYPE_LABELS[];
extern const char* const COLOUR_SOURCE_LABELS[];
extern const char* const DISTRIBUTION_LABELS[];
extern const char* const GLASS_TYPE_LABELS[];
// The nine directions from "None"; dialogs show them as a 3 x 3 grid.
extern const char* const DIRECTION_LABELS[];
