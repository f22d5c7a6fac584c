/*
 * Defines the label arrays the header declares. Each lists captions indexed by the parameter value
 * and ends with nullptr, so a caller can walk it to the end without a separate count.
 */
#include "EnumLabels.h"

const char* const FRAME_TYPE_LABELS[] = {"Rectangle", "Octagon", "Oval", "None", nullptr};
const char* const GLASS_TYPE_LABELS[] = {"Horizontal", "Vertical", "Square", nullptr};
const char* const BRUSH_TYPE_LABELS[] = {"Round Tip", "Square Tip", nullptr};
const char* const COLOUR_SOURCE_LABELS[] = {"From image", "Random", "From Palette", nullptr};
const char* const LIGHT_DIR_LABELS[] = {"None", "Up", "Down", "Left", "Right", nullptr};
const char* const STRIPE_DIR_LABELS[] = {"Horizontal", "Vertical", "Rising Diagonal",
                                         "Falling Diagonal", nullptr};
const char* const WAVE_TYPE_LABELS[] = {"Random", "Linear", "Curved", nullptr};
const char* const DISTRIBUTION_LABELS[] = {"depends on image", "depends on opposite of image",
                                           "is random", nullptr};
const char* const IMAGE_REACTION_LABELS[] = {"Fixed", "Random", "Image", nullptr};
// Index 0 means no direction; 1 to 8 go clockwise from upper left.
const char* const DIRECTION_LABELS[] = {"None",  "Upper Left",  "Upper", "Upper Right",
                                        "Right", "Lower Right", "Lower", "Lower Left",
                                        "Left",  nullptr};
const char* const ETHNIC_PATTERN_LABELS[] = {"Diamond", "Rectangle", "Ellipse", nullptr};
const char* const SUB_BLOCK_TYPE_LABELS[] = {"Mixed",      "Rising Triangles", "Falling Triangles",
                                             "Rectangles", "Ellipses",         nullptr};
// Four entries for values 0 to 3; the dialog shows them in the order 0, 2, 1, 3, but the index
// stays the value.
const char* const DECORATION_TYPE_LABELS[] = {"Single dot", "2 horizontal dots", "2 vertical dots",
                                              "Diamond (4 dots)", nullptr};
const char* const SPIRAL_SHAPE_LABELS[] = {"None",     "Square", "Disk", "Diamond",
                                           "Triangle", "Mixed",  nullptr};
const char* const BORDER_MODE_LABELS[] = {"No borders", "Horizontal borders", "Vertical borders",
                                          nullptr};
