#pragma once
// The base of every save record: a record mirrors one live object of its target class and
// copies the bound members (see DataModelCache) in two passes around the object's own
// restore step.
#include "saves/BindData.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <exception>
#include <string>

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Saves {

class DataInstances;
using World = Engine::GameSystem;

template <class T = void>
class DataModel;

// The untyped record. `target` is always a pointer to an object of exactly TargetType().
template <>
class DataModel<void> {
public:
    virtual ~DataModel() = default;

    // The class of the live object this record mirrors; null for a record without one.
    virtual const Reflection::Type* TargetType() const { return nullptr; }
    bool IsInitialized() const { return isInitialized; }

    // Restores the target unless this record has been restored already.
    void Initialize(DataInstances& instances, World* world, void* target);

    // Every bound pair from the object into the record, first pass then second.
    void SaveData(DataInstances* instances, void* target);
    // First pass, the target's InitializeForLoad, second pass.
    void LoadData(DataInstances* instances, World* world, void* target);
    void LoadDataWithoutInit(DataInstances* instances, World* world, void* target);
    void SaveBoundData(DataInstances* instances, void* target, DataBindMode mode);
    void LoadBoundData(DataInstances* instances, void* target, DataBindMode mode);

    virtual void OnSaveObject(DataInstances& instances, void* target) = 0;
    virtual void OnLoadObject(DataInstances& instances, World* world, void* target) = 0;

    static void Describe(Reflection::TypeBuilder<DataModel<void>>& type)
    {
        type.Name("Zividuz.Saves.DataModel", vorluneModule);
    }

protected:
    DataModel() = default;
    DataModel(const DataModel&) = default;
    DataModel& operator=(const DataModel&) = default;
    virtual void InitializeTargetForLoad(World* world, void* target) = 0;

    // The error line of a failure inside a typed save or load step.
    static void ReportFailure(const Reflection::Type* target, const std::exception& failure, bool saving);

private:
    friend class DataInstances;
    // The record's own class, found once (the table that makes a record knows it).
    const Reflection::Type* RecordType() const;

    bool isInitialized = false;
    mutable const Reflection::Type* recordType = nullptr;
};

// The record of class T. Records override the typed OnSave and OnLoad to add their own work
// around SaveData and LoadData (which is what the defaults do).
template <class T>
class DataModel : public DataModel<void> {
public:
    const Reflection::Type* TargetType() const override { return Reflection::TypeOf<T>(); }

    virtual void OnSave(DataInstances& instances, T& target) { SaveData(&instances, &target); }
    virtual void OnLoad(DataInstances& instances, World* world, T& target) { LoadData(&instances, world, &target); }

    void OnSaveObject(DataInstances& instances, void* target) final
    {
        try {
            OnSave(instances, *static_cast<T*>(target));
        } catch (const std::exception& failure) {
            ReportFailure(TargetType(), failure, true);
            throw;
        }
    }
    void OnLoadObject(DataInstances& instances, World* world, void* target) final
    {
        try {
            OnLoad(instances, world, *static_cast<T*>(target));
        } catch (const std::exception& failure) {
            ReportFailure(TargetType(), failure, false);
            throw;
        }
    }

protected:
    void InitializeTargetForLoad(World* world, void* target) override
    {
        T& object = *static_cast<T*>(target);
        if constexpr (requires { object.InitializeForLoad(world); })
            object.InitializeForLoad(world);
        else if constexpr (requires { object.InitializeForLoad(*world); }) {
            if (world == nullptr)
                throw Reflection::ReflectionError(std::string(TargetType()->Name()) + " needs a game world to load");
            object.InitializeForLoad(*world);
        }
        else if constexpr (requires { object.InitializeForLoad(); })
            object.InitializeForLoad();
        // A class without a restore step of its own has nothing to do between the passes.
    }
};

} // namespace Zividuz::Saves
