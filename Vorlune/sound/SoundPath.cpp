/*
 * Keeps the name and hashes its bytes with 32-bit FNV-1a at construction.
 */
#include "sound/SoundPath.h"

namespace Zividuz::Sounds {

SoundPath::SoundPath(std::string_view name) : str(name), hash(2166136261u)
{
    for (const char c : str)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
}

} // namespace Zividuz::Sounds
