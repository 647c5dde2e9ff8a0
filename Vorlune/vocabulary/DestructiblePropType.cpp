/*
 * Gives the reflection layer a text name for each kind of destructible prop, the alias and the
 * closing count included. DescribeType fills the builder it is handed, and the registration object
 * at the bottom is set up with the program's other static objects. The strings are separate from
 * the C++ identifiers, so renaming an enumerator in code leaves its text name as it was.
 */
#include "vocabulary/DestructiblePropType.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<DestructiblePropType>& type)
{
    using E = DestructiblePropType;
    type.Name("Zividuz.Gameplay.Objects.DestructiblePropType", vorluneModule);
    type.Enumerator("TOILET", E::TOILET);
    type.Enumerator("SINK", E::SINK);
    type.Enumerator("TV_STOCK", E::TV_STOCK);
    type.Enumerator("TV_NEWS", E::TV_NEWS);
    type.Enumerator("TV_CODE", E::TV_CODE);
    type.Enumerator("TV", E::TV);
    type.Enumerator("TV_NOISE", E::TV_NOISE);
    type.Enumerator("FAN", E::FAN);
    type.Enumerator("COMPUTER", E::COMPUTER);
    type.Enumerator("OFFICE_DESK", E::OFFICE_DESK);
    type.Enumerator("OFFICE_CHAIR", E::OFFICE_CHAIR);
    type.Enumerator("COMPUTER_MONITOR_DESKTOP", E::COMPUTER_MONITOR_DESKTOP);
    type.Enumerator("COMPUTER_MONITOR_SHEET", E::COMPUTER_MONITOR_SHEET);
    type.Enumerator("COMPUTER_MONITOR_GAME", E::COMPUTER_MONITOR_GAME);
    type.Enumerator("URINAL", E::URINAL);
    type.Enumerator("FORKLIFT_WRECK", E::FORKLIFT_WRECK);
    type.Enumerator("MECH_WRECK", E::MECH_WRECK);
    type.Enumerator("MINECART_WRECK", E::MINECART_WRECK);
    type.Enumerator("JUNKYARD_CRANE_CLAMP", E::JUNKYARD_CRANE_CLAMP);
    type.Enumerator("JUNKYARD_CRANE", E::JUNKYARD_CRANE);
    type.Enumerator("MINECART", E::MINECART);
    type.Enumerator("BUFFER_STOP", E::BUFFER_STOP);
    type.Enumerator("AD", E::AD);
    type.Enumerator("SHIP_WINDOW", E::SHIP_WINDOW);
    type.Enumerator("CABINET", E::CABINET);
    type.Enumerator("VENDING_MACHINE", E::VENDING_MACHINE);
    type.Enumerator("DRAWER", E::DRAWER);
    type.Enumerator("LAB_GLASSWARE", E::LAB_GLASSWARE);
    type.Enumerator("LAB_MICROSCOPE", E::LAB_MICROSCOPE);
    type.Enumerator("LAB_TUBE_RACK", E::LAB_TUBE_RACK);
    type.Enumerator("LAB_BURNER", E::LAB_BURNER);
    type.Enumerator("MAINFRAME", E::MAINFRAME);
    type.Enumerator("EMPTY_JAR", E::EMPTY_JAR);
    type.Enumerator("LOCKER", E::LOCKER);
    type.Enumerator("RADIO", E::RADIO);
    // COUNT is described like a prop although it is one past the last, 35 after RADIO at 34, so
    // code walking the described names must expect it.
    type.Enumerator("COUNT", E::COUNT);
    // Shares the value 3 with TV_NEWS, so two names lead to one value and the number alone can't
    // tell which was meant.
    type.Enumerator("TV_INFO", E::TV_INFO);
}

namespace {
const Reflection::Registration<DestructiblePropType> registration;
}

} // namespace Zividuz::Gameplay::Objects
