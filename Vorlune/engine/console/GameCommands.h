#pragma once
// The game's developer commands, registered with the console's parser in a fixed order.
#include "engine/console/CommandParser.h"
#include "engine/console/IGameCommandsHost.h"

#include <string>
#include <vector>

namespace Zividuz::Engine {

template <> struct CommandEnum<PixelScalingMode> {
    static constexpr std::array<std::pair<std::string_view, PixelScalingMode>, 3> values{{
        {"CRISPY_PIXELS", PixelScalingMode::CRISPY_PIXELS},
        {"STRETCHED_PIXELS", PixelScalingMode::STRETCHED_PIXELS},
        {"CRT_EFFECT", PixelScalingMode::CRT_EFFECT},
    }};
};

template <> struct CommandEnum<MouseCaptureMode> {
    static constexpr std::array<std::pair<std::string_view, MouseCaptureMode>, 2> values{{
        {"REAL_POSITION", MouseCaptureMode::REAL_POSITION},
        {"CAPTURED", MouseCaptureMode::CAPTURED},
    }};
};

class GameCommands {
public:
    static constexpr double minTimeScale = 0.01;
    static constexpr double maxTimeScale = 20;

    GameCommands(IGameCommandsHost& system, CommandLine& commandLine);

    CommandParser& Parser() { return parser; }

    // Rows of `maxCols` cells of `colSize` characters; a text takes as many cells as it needs.
    static void DisplayStrings(const std::vector<std::string>& strings, int32_t colSize, int32_t maxCols);

private:
    using Values = std::span<const CommandParser::ArgumentValue>;

    void Register();
    void Help(int32_t argumentCount, Values values);
    // The names of the key codes of one kind (the kind's bits as `mask`).
    void DisplayKeys(uint32_t mask);
    ConfigurationFile& Settings();
    // A level name must stay inside a levels folder; a refused one is reported here.
    bool IsLevelNameAllowed(const std::string& name);

    CommandParser parser;
    IGameCommandsHost& system;
    std::vector<std::string> tmpList;
};

} // namespace Zividuz::Engine
