#pragma once
// The save records of sequences. Every sequence's record derives from SequenceData<T>: the
// owner, the three registries (as name and value lists, written and read by the record's own
// steps) and the timer.
#include "gameplay/sequences/SequenceCode.h"
#include "saves/CopiedData.h"
#include "saves/DataInstances.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Vector2.h"

#include <string>
#include <vector>

namespace Zividuz::Gameplay::Sequences {

// The registry lists come from save files: their shape is checked before they are used.
struct SequenceRegistryLists {
    static constexpr std::size_t maxPolygonPoints = 65536;

    std::vector<std::string> objectNames;
    std::vector<int32_t> objects;
    std::vector<std::string> markerNames;
    std::vector<Framework::Vector2> markers;
    std::vector<std::string> polygonNames;
    std::vector<std::vector<Framework::Vector2>> polygons;

    void Save(Saves::DataInstances& instances, const SequenceCode::Sequence& sequence);
    // Fails as a corrupted save for lists of unequal length or an oversized polygon.
    void Restore(Saves::DataInstances& instances, SequenceCode::Sequence& sequence) const;
};

template <class T>
class SequenceData : public Saves::DataModel<T> {
public:
    Saves::Ref seq;
    std::vector<std::string> objectNames;
    std::vector<int32_t> objects;
    std::vector<std::string> markerNames;
    std::vector<Framework::Vector2> markers;
    std::vector<std::string> polygonNames;
    std::vector<std::vector<Framework::Vector2>> polygons;
    Saves::CopiedData::TimeTracker timer;

    void OnSave(Saves::DataInstances& instances, T& target) override
    {
        this->SaveData(&instances, &target);
        SequenceRegistryLists lists;
        lists.Save(instances, target);
        objectNames = std::move(lists.objectNames);
        objects = std::move(lists.objects);
        markerNames = std::move(lists.markerNames);
        markers = std::move(lists.markers);
        polygonNames = std::move(lists.polygonNames);
        polygons = std::move(lists.polygons);
        timer.CopyFrom(target.Timer());
    }
    void OnLoad(Saves::DataInstances& instances, Saves::World* world, T& target) override
    {
        SequenceRegistryLists lists{objectNames, objects, markerNames, markers, polygonNames, polygons};
        lists.Restore(instances, target);
        this->LoadData(&instances, world, &target);
        // The timer InitializeForLoad made takes the saved progress.
        timer.CopyTo(target.Timer());
    }
};

// The records of this folder join the save table.
void RegisterSavedTypes();

} // namespace Zividuz::Gameplay::Sequences
