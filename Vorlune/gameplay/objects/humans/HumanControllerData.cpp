/*
 * Copies a human controller's lasting state into a flat record and back. Saving turns the pointer
 * to the human into a reference and the modes into numbers. Loading first validates those numbers,
 * the personality and the timer, then finds the world, and only then initializes the controller
 * and overwrites its fields. A bad record therefore throws while the controller is still
 * untouched.
 */
#include "gameplay/objects/humans/HumanController.h"

#include "engine/errors/EngineException.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"

#include "FrameworkTypes.h"
#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::AI {

namespace {

constexpr const char* record = "Zividuz.Gameplay.AI.HumanController+Data";

// Builds one message form for the checks in OnLoad. A mode of 3 gives "Corrupted save:
// Zividuz.Gameplay.AI.HumanController+Data.mode is 3, not NORMAL to ARMED."
[[noreturn]] void Corrupted(const std::string& property, const std::string& what)
{
    throw Engine::EngineException(std::string("Corrupted save: ") + record + "." + property + " " + what);
}

} // namespace

void HumanController::Describe(Reflection::TypeBuilder<HumanController>& type)
{
    type.Name("Zividuz.Gameplay.AI.HumanController", vorluneModule);
}

void HumanController::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(record, vorluneModule).Base<Saves::DataModel<>>();
    // The strings are given apart from the C++ names, so renaming a member does not by itself
    // change the field name in the record.
    type.Field("visibilityFrames", &Data::visibilityFrames);
    type.Field("vehiclesInitialized", &Data::vehiclesInitialized);
    type.Field("controllee", &Data::controllee);
    type.Field("canDropWeapon", &Data::canDropWeapon);
    type.Field("isScientist", &Data::isScientist);
    type.Field("visionCone", &Data::visionCone);
    type.Field("personality", &Data::personality);
    type.Field("defensiveTimeout", &Data::defensiveTimeout);
    type.Field("mode", &Data::mode);
    type.Field("actionMode", &Data::actionMode);
}

void HumanController::Data::OnSave(Saves::DataInstances& instances, HumanController& controller)
{
    visibilityFrames = controller.visibilityFrames;
    vehiclesInitialized = controller.vehiclesInitialized;
    // A live pointer has no meaning in a later session, so a reference is stored, and OnLoad looks
    // the human up by its index.
    controllee = instances.SaveRef(controller.controllee);
    canDropWeapon = controller.canDropWeapon;
    isScientist = controller.isScientist;
    visionCone = controller.visionCone;
    personality = controller.personality;
    if (controller.defensiveTimeout)
        defensiveTimeout.CopyFrom(*controller.defensiveTimeout);
    mode = static_cast<int32_t>(controller.mode);
    actionMode = static_cast<int32_t>(controller.actionMode);
}

void HumanController::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, HumanController& controller)
{
    // Everything is checked before anything is applied.
    if (mode < 0 || mode >= behaviorModeCount)
        Corrupted("mode", "is " + std::to_string(mode) + ", not NORMAL to ARMED.");
    // An enum cast accepts any number, so the range has to be tested here, before the casts below.
    if (actionMode < 0 || actionMode >= actionModeCount)
        Corrupted("actionMode", "is " + std::to_string(actionMode) + ", not IDLE to WORKING.");
    if (personality.seed == 0)
        Corrupted("personality", "has a seed of 0.");
    // NaN would pass the p < 0.0f test, since comparisons with NaN are false, hence the isfinite
    // calls. A period of 0 is accepted, and dt may be negative.
    if (!std::isfinite(defensiveTimeout.p) || defensiveTimeout.p < 0.0f || !std::isfinite(defensiveTimeout.dt))
        Corrupted("defensiveTimeout", "holds a period of " + std::to_string(defensiveTimeout.p) + ".");
    Objects::IHumanWorld* world = instances.Service<Objects::IHumanWorld>();
    if (!world)
        throw Engine::EngineException(std::string(record) + ": no human world to restore into.");

    // Comes before the assignments so that initialization cannot overwrite restored values, and
    // because defensiveTimeout must hold a tracker by the time CopyTo dereferences it.
    controller.InitializeForLoad(*world);
    controller.visibilityFrames = visibilityFrames;
    controller.vehiclesInitialized = vehiclesInitialized;
    controller.controllee = instances.Peek<Objects::Human>(controllee.i);
    controller.canDropWeapon = canDropWeapon;
    controller.isScientist = isScientist;
    controller.visionCone = visionCone;
    controller.personality = personality;
    defensiveTimeout.CopyTo(*controller.defensiveTimeout);
    // The modes are written straight to the fields instead of through SetMode, so this code itself
    // starts no mode change.
    controller.mode = static_cast<BehaviorMode>(mode);
    controller.actionMode = static_cast<ActionMode>(actionMode);
    controller.initAfterLoad = true;
}

namespace {
// Nothing refers to these objects by name; constructing them during static initialization is their
// whole use.
const Reflection::Registration<HumanController> controllerRegistration;
const Reflection::Registration<HumanController::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::AI
