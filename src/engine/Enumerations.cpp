/*
 * Defines the label lists the header declares. Each is a null-terminated array of display strings,
 * and a string's position is the value it names. A list's length is found by walking to the
 * nullptr, and index 0 is the first value.
 */
#include "Enumerations.h"

const char* const CLOCK_DIR_LABELS[] = {"Clockwise", "Anti-Clockwise", "Random", nullptr};
const char* const IMAGE_REACTION_LABELS[] = {"Fixed", "Random", "Image", nullptr};
const char* const WAVE_TYPE_LABELS[] = {"Random", "Linear", "Curved", nullptr};
const char* const FRAME_TYPE_LABELS[] = {"Rectangle", "Octagon", "Oval", "None", nullptr};
const char* const LIGHT_DIR_LABELS[] = {"None", "Up", "Down", "Left", "Right", nullptr};
const char* const STRIPE_DIR_LABELS[] = {"Horizontal", "Vertical", "Rising Diagonal",
                                         "Falling Diagonal", nullptr};
const char* const BRUSH_TYPE_LABELS[] = {"Round Tip", "Square Tip", nullptr};
const char* const COLOUR_SOURCE_LABELS[] = {"From image", "Random", "From Palette", nullptr};
const char* const DISTRIBUTION_LABELS[] = {"depends on image", "depends on opposite of image",
                                           "is random", nullptr};
const char* const GLASS_TYPE_LABELS[] = {"Horizontal", "Vertical", "Square", nullptr};
// Runs from "None" through the eight directions, clockwise from "Upper Left": nine entries before
// the terminator.
const char* const DIRECTION_LABELS[] = {"None",  "Upper Left",  "Upper", "Upper Right",
                                        "Right", "Lower Right", "Lower", "Lower Left",
                                        "Left",  nullptr};
