#pragma once
// The callback a sweep point fires when the camera arrives there. Sweep points refer to it by
// plain pointer: its owner keeps it alive while a sweep that names it may play.
#include "saves/DataModel.h"

#include "FrameworkEvent.h"
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Engine {

class CameraSweepEvent {
public:
    using OnEventNotify = Framework::Event<>::Handler;

    // Saves refer to the event by its instance number; it has no state of its own.
    struct Data : Saves::DataModel<CameraSweepEvent> {
        static void Describe(Reflection::TypeBuilder<Data>& type)
        {
            type.Name("Zividuz.Engine.CameraSweepEvent+Data", vorluneModule).Base<Saves::DataModel<>>();
        }
    };

    void Notify() const { OnNotify.Raise(); }

    Framework::Event<> OnNotify;

    static void Describe(Reflection::TypeBuilder<CameraSweepEvent>& type)
    {
        type.Name("Zividuz.Engine.CameraSweepEvent", vorluneModule);
    }
};

} // namespace Zividuz::Engine
