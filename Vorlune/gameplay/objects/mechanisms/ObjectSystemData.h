#pragma once
// The save record of a mechanism's object system: its main order, then its objects in order,
// by reference. A system is made by its type with its own order, so a saved order that differs
// is refused rather than restored into the pass lists.
#include "gameplay/objects/mechanisms/MechanismRecords.h"

#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectTypeOrder.h"

#include <string>

namespace Zividuz::Gameplay::Objects {

template <class TSystem, class TObject>
struct ObjectSystemData : Saves::DataModel<TSystem> {
    Scene::ObjectTypeOrder mainOrder = Scene::ObjectTypeOrder::NONE;
    Saves::RefList entities;

    // The record's registry name; every record of this form gives its own.
    virtual const char* RecordName() const = 0;

    void OnSave(Saves::DataInstances& instances, TSystem& system) override
    {
        mainOrder = system.mainOrder;
        entities = instances.SaveRefs(system.entities);
    }
    void OnLoad(Saves::DataInstances& instances, Saves::World*, TSystem& system) override
    {
        if (mainOrder != system.mainOrder)
            MechanismRecords::Corrupted(RecordName(), "mainOrder",
                                        std::to_string(static_cast<int32_t>(mainOrder)) + ", not " +
                                            std::to_string(static_cast<int32_t>(system.mainOrder)));
        system.entities = instances.LoadRefs<TObject>(entities, std::string(RecordName()) + ".entities", "object");
    }

    template <class R>
    static void DescribeFields(Reflection::TypeBuilder<R>& type)
    {
        type.Field("mainOrder", &R::mainOrder);
        type.Field("entities", &R::entities);
    }
};

} // namespace Zividuz::Gameplay::Objects
