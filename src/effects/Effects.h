// The effects of the program, handed to the registry at start-up.
#pragma once

#include "engine/FilterRegistry.h"

// The creators of all FILTER_COUNT effects, in type order.
const CFilterCreator* EffectCreators();

// Gives the registry every effect's creator and builds its table; the program
// calls it once before any look-up.
void InstallEffects();
