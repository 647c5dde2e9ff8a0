/*
 * Completes once the engine clock has advanced introSeconds past Start, and never before Start is
 * called.
 */
#include "menu/themes/StandInTheme.h"

#include "engine/time/IEngineTime.h"

namespace Zividuz::Menu {

bool StandInTheme::IsAnimationCompleted() const
{
    return hasStarted && clock.Time() - startTime >= introSeconds;
}

void StandInTheme::Start()
{
    hasStarted = true;
    startTime = clock.Time();
}

} // namespace Zividuz::Menu
