#pragma once
#include "Studio.h"

#include <string>

namespace Zividuz::Sounds {

// A found sound event with its name (without "event:/").
class SoundDescription {
public:
    SoundDescription(std::string path, Audio::EventDescription description)
        : path(std::move(path)), description(description)
    {
    }
    const std::string& Path() const { return path; }
    const Audio::EventDescription& Description() const { return description; }
    // Seconds; 0 when the description is missing.
    float GetLength() const;

private:
    std::string path;
    Audio::EventDescription description;
};

} // namespace Zividuz::Sounds
