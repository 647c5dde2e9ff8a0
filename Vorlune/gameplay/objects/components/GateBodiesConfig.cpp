/*
 * Defines the default gate layout and describes the rounding enum and the config struct to
 * reflection, so both can be found by name and the struct's values reached by field.
 */
#include "gameplay/objects/components/GateBodiesConfig.h"

#include "VorluneModule.h"

namespace Zividuz::Gameplay::Objects::Components {

// Takes its values from the member initializers in the struct, so changing one there changes this
// too. They are constants, so static initializers elsewhere can copy it.
const GateBodiesConfig GateBodiesConfig::Default{};

void DescribeType(Reflection::TypeBuilder<GateBodiesRoundMode>& type)
{
    using E = GateBodiesRoundMode;
    type.Name("Zividuz.Gameplay.Objects.Components.GateBodiesRoundMode", vorluneModule);
    type.Enumerator("FLOOR", E::FLOOR);
    type.Enumerator("ROUND", E::ROUND);
    type.Enumerator("CEILING", E::CEILING);
}

void DescribeType(Reflection::TypeBuilder<GateBodiesConfig>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.GateBodiesConfig", vorluneModule);
    type.Field("unitRadius", &GateBodiesConfig::unitRadius);
    type.Field("unitRealRadius", &GateBodiesConfig::unitRealRadius);
    type.Field("unitRaycastRadius", &GateBodiesConfig::unitRaycastRadius);
    type.Field("horizontalRounding", &GateBodiesConfig::horizontalRounding);
    type.Field("verticalRounding", &GateBodiesConfig::verticalRounding);
    type.Field("initiallyActive", &GateBodiesConfig::initiallyActive);
}

namespace {
// Constructed during static initialization, before anything here is called.
const Reflection::Registration<GateBodiesRoundMode> roundModeRegistration;
const Reflection::Registration<GateBodiesConfig> configRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects::Components
