/*
 * Defines the prop kinds as consecutive numbers from 0 to 34, followed by their count and one
 * alias.
 */
#pragma once
// The kind of a destructible prop; TV_INFO is another name of TV_NEWS.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class DestructiblePropType : int32_t {
    TOILET = 0,
    SINK = 1,
    TV_STOCK = 2,
    TV_NEWS = 3,
    TV_CODE = 4,
    TV = 5,
    TV_NOISE = 6,
    FAN = 7,
    COMPUTER = 8,
    OFFICE_DESK = 9,
    OFFICE_CHAIR = 10,
    COMPUTER_MONITOR_DESKTOP = 11,
    COMPUTER_MONITOR_SHEET = 12,
    COMPUTER_MONITOR_GAME = 13,
    URINAL = 14,
    FORKLIFT_WRECK = 15,
    MECH_WRECK = 16,
    MINECART_WRECK = 17,
    JUNKYARD_CRANE_CLAMP = 18,
    JUNKYARD_CRANE = 19,
    MINECART = 20,
    BUFFER_STOP = 21,
    AD = 22,
    SHIP_WINDOW = 23,
    CABINET = 24,
    VENDING_MACHINE = 25,
    DRAWER = 26,
    LAB_GLASSWARE = 27,
    LAB_MICROSCOPE = 28,
    LAB_TUBE_RACK = 29,
    LAB_BURNER = 30,
    MAINFRAME = 31,
    EMPTY_JAR = 32,
    LOCKER = 33,
    RADIO = 34,
    // Fits as an array size for the kinds 0 to 34; a new kind must go before it and raise it.
    COUNT = 35,
    // A switch can't list both TV_INFO and TV_NEWS, since equal case values don't compile.
    TV_INFO = 3,
};

void DescribeType(Reflection::TypeBuilder<DestructiblePropType>& type);

} // namespace Zividuz::Gameplay::Objects
