// The dialogs of this library in one include: choosing an effect, the
// sequence overview, "Some extra help", the About box, the tips, the splash
// window and the help.
#pragma once

#include "AboutDialog.h"
#include "ChooseEffectDialog.h"
#include "GuidanceDialog.h"
#include "Help.h"
#include "SequenceOverview.h"
#include "Splash.h"
#include "TipsDialog.h"
