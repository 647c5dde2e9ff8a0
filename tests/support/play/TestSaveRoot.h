#pragma once
// A root record for save tests: a few members, an instance table and formatted values. Its
// `fuse` property fails the serialiser while `failOnSave` is set.
#include "gameplay/GameWorldData.h"
#include "saves/DataInstances.h"
#include "saves/SaveSerializer.h"

#include "FrameworkTypes.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace SaveTesting {

class TestSaveRoot : public Zividuz::Gameplay::GameWorldData {
public:
    static inline bool failOnSave = false;

    int32_t levelNumber = 0;
    std::string levelName;
    Framework::Vector2 spawn;
    Framework::Color tint;
    std::vector<int32_t> kept;
    Zividuz::Saves::DataInstances instances;

    int32_t Fuse() const
    {
        if (failOnSave)
            throw std::runtime_error("the test root refuses to be saved");
        return 1;
    }
    void SetFuse(int32_t) {}

    static void Describe(Reflection::TypeBuilder<TestSaveRoot>& type)
    {
        type.Name("SaveTesting.TestSaveRoot", Zividuz::vorluneModule).Base<Zividuz::Gameplay::GameWorldData>();
        type.Field("levelNumber", &TestSaveRoot::levelNumber);
        type.Field("levelName", &TestSaveRoot::levelName);
        type.Field("spawn", &TestSaveRoot::spawn);
        type.Field("tint", &TestSaveRoot::tint);
        type.Field("kept", &TestSaveRoot::kept);
        type.Field("instances", &TestSaveRoot::instances);
        type.Property("fuse", &TestSaveRoot::Fuse, &TestSaveRoot::SetFuse);
    }

    static std::unique_ptr<Zividuz::Gameplay::GameWorldData> Make(int32_t number, std::string name = "crypt")
    {
        auto root = std::make_unique<TestSaveRoot>();
        root->levelNumber = number;
        root->levelName = std::move(name);
        root->spawn = {12.5f, -3};
        root->tint = Framework::Color(10, 20, 30, 255);
        root->kept = {1, 2, 3, number};
        return root;
    }

    // Registers the class and allows it as a save's root (with the game's roots, as the save
    // manager's set-up registers them); call before making a serializer.
    static void Register()
    {
        Reflection::Register<TestSaveRoot>();
        Zividuz::Gameplay::RegisterSaveRoots();
        Zividuz::Saves::SaveSerializer::AddRootType(Reflection::TypeOf<TestSaveRoot>());
    }
};

} // namespace SaveTesting
