/*
 * Asks the event description for its length in milliseconds and converts it: 1500 gives 1.5.
 */
#include "sound/SoundDescription.h"

namespace Zividuz::Sounds {

float SoundDescription::GetLength() const
{
    int milliseconds = 0;
    if (!description.IsValid() || description.GetLength(&milliseconds) != Audio::Result::OK)
        return 0.0f;
    return static_cast<float>(milliseconds) * 0.001f;
}

} // namespace Zividuz::Sounds
