#pragma once
// The start-up pictures: the splash (the game's name on a dark gradient), the logo strip shown
// at the bottom of the loading screen, and the ribbon the mod chooser puts on the maker's add-on.
#include "ContentGenerator.h"

namespace ContentGenerator {

Picture SplashScreen();
Picture SplashScreenLogos();
Picture DlcRibbon();

} // namespace ContentGenerator
