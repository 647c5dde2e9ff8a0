/*
 * Saves level objects into a DataInstances table, passes it through the save serializers in binary
 * and in text, and checks what comes back. The fixture registers the engine and scene types and
 * builds the model cache from them. One test sends a fresh record of every registered type
 * through; the others check single objects field by field. Those give the read table the cache,
 * call InitializeRead and only then Load the object, so they cover both stored fields and fields
 * rebuilt on restore.
 */
#include "engine/camera/CameraSweep.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/AmbientSound.h"
#include "scene/lighting/Lighting.h"
#include "scene/ParallaxLayer.h"
#include "scene/look/LookGenerator.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

using namespace Zividuz;
using namespace Zividuz::Saves;

namespace {

// Holds one serializer per save form, both set up with the same formatters and allow list, so a
// failure in one form only points at the form itself. Members are built in declaration order, so
// the list is made from the cache before the constructor body installs it.
struct SaveSerializers {
    explicit SaveSerializers(const DataModelCache& cache) : allowed(cache)
    {
        for (auto* serializer : {&binary, &text}) {
            CopiedData::AddSaveFormatters(*serializer);
            allowed.Install(*serializer);
        }
    }
    // Both forms, as the save manager writes them.
    DataInstances RoundTrip(const DataInstances& table, bool asBinary)
    {
        DataInstances read = asBinary ? binary.DeserializeFromBinary<DataInstances>(binary.SerializeToBinary(table))
                                      : text.Deserialize<DataInstances>(text.Serialize(table));
        return read;
    }
    SaveAllowList allowed;
    VorluneJson::JsonSerializer binary{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED};
    VorluneJson::JsonSerializer text{VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS};
};

// GoogleTest builds a new fixture for each test, so both registrations run several times in one
// process and must bear repeating. They come before Initialize because the cache is built from
// what Types() returns at that moment.
struct Registered : ::testing::Test {
    Registered()
    {
        Engine::RegisterSavedTypes();
        Scene::RegisterSavedTypes();
        cache.Initialize(SavedTypes::Types());
    }
    DataModelCache cache;
};

TEST_F(Registered, EveryRegisteredRecordPassesTheSaveSerializerInBothForms)
{
    // With an empty list the loop would check nothing and still pass.
    ASSERT_FALSE(SavedTypes::Types().empty());
    for (const Reflection::Type* record : SavedTypes::Types()) {
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(record->FullName()) + (binary ? " binary" : " text"));
            SaveSerializers serializers(cache);
            DataInstances table(&cache);
            Reflection::Value made = record->Create();
            // Release gives up the raw object and UpcastTo turns its pointer into one to the
            // DataModel<> base, as the concrete type is known only through reflection here.
            table.data.emplace_back(static_cast<DataModel<>*>(record->UpcastTo(made.Release(), Reflection::TypeOf<DataModel<>>())));
            DataInstances read = serializers.RoundTrip(table, binary);
            ASSERT_EQ(read.Count(), 1);
            // Only the target type is compared, as the record holds whatever Create gave it; field
            // values are left to the tests below.
            EXPECT_EQ(read.data[0]->TargetType(), table.data[0]->TargetType());
        }
    }
}

TEST_F(Registered, AGeneratorAreaComesBackWithItsFadeMargin)
{
    Scene::GeneratorConfig look;
    look.texture = "Rust";
    look.seed = 77;
    look.noiseBias = {0.5f, 0.25f, 2.0f};
    Scene::LevelGeneratorConfig area;
    // The fade distance of 8 widens the box: minX goes from 10 to 2 and maxY from 220 to 228. The
    // first config is left out and the second is set, so the test sees both an empty and a filled
    // optional come back.
    area.Initialize(Engine::AABB(10, 20, 110, 220), std::nullopt, look, 8.0f);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        SaveSerializers serializers(cache);
        DataInstances table(&cache);
        table.Save(&area);
        DataInstances read = serializers.RoundTrip(table, binary);
        read.UseCache(cache);
        read.InitializeRead(nullptr);
        // The first object saved in a new table has number 1, not 0.
        const auto* loaded = read.Load<Scene::LevelGeneratorConfig>(1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(loaded->backgroundConfig.has_value());
        ASSERT_TRUE(loaded->foregroundConfig.has_value());
        EXPECT_EQ(*loaded->foregroundConfig, look);
        EXPECT_EQ(loaded->fadeDistance, 8.0f);
        // The restore step rebuilt the faded box from the saved area.
        EXPECT_EQ(loaded->aabb.minX, 2.0f);
        EXPECT_EQ(loaded->aabb.maxY, 228.0f);
    }
}

TEST_F(Registered, AnAmbientSoundComesBackWithItsSixMembers)
{
    Scene::AmbientSound sound;
    // The 0.5 before the timeline is the occlusion. It starts non-zero so that the 0.0 expected
    // after loading proves that the value was dropped.
    sound.Initialize(nullptr, "cave_drip", {120.5f, -40.0f, 3.0f}, 0.75f, 300.0f, 0.25f, 0.5f, 1500);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        SaveSerializers serializers(cache);
        DataInstances table(&cache);
        table.Save(&sound);
        DataInstances read = serializers.RoundTrip(table, binary);
        read.UseCache(cache);
        read.InitializeRead(nullptr);
        const auto* loaded = read.Load<Scene::AmbientSound>(1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->soundPath, "cave_drip");
        EXPECT_EQ(loaded->position, Framework::Vector3(120.5f, -40.0f, 3.0f));
        EXPECT_EQ(loaded->volume, 0.75f);
        EXPECT_EQ(loaded->radius, 300.0f);
        EXPECT_EQ(loaded->minDistanceRatio, 0.25f);
        EXPECT_EQ(loaded->timeline, 1500);
        EXPECT_EQ(loaded->occlusion, 0.0f); // not saved: the chamber's lights set it again
        EXPECT_EQ(loaded->soundDescription, nullptr);
    }
}

TEST_F(Registered, AStaticLightComesBackWithoutItsCone)
{
    Scene::Lighting::Light light(nullptr, nullptr, {40.5f, 96.0f}, 120.0f, 12.0f, Framework::Color(200, 150, 100, 255),
                                 false, 3.5f, 8, Scene::LightCreateMode::DONT_UPDATE_MESH_ON_INIT);
    // The two unit vectors stand 30 degrees apart, since their dot product is 0.8660254, so the
    // light has a cone before it is saved.
    light.SetPie({0, 1}, {0.5f, 0.8660254f});
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        SaveSerializers serializers(cache);
        DataInstances table(&cache);
        table.Save(&light);
        DataInstances read = serializers.RoundTrip(table, binary);
        read.UseCache(cache);
        read.InitializeRead(nullptr);
        const auto* loaded = read.Load<Scene::Lighting::Light>(1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Position(), Framework::Vector2(40.5f, 96.0f));
        EXPECT_EQ(loaded->color, Framework::Color(200, 150, 100, 255));
        EXPECT_EQ(loaded->intensity, 3.5f);
        EXPECT_EQ(loaded->radius, 120.0f);
        EXPECT_EQ(loaded->bleeding, 12.0f);
        EXPECT_FALSE(loaded->IsCastingShadows());
        EXPECT_EQ(loaded->PieAngle(), 0.0f); // a full light again
    }
}

TEST_F(Registered, AParallaxLayerComesBackAtRest)
{
    Scene::ParallaxLayer layer;
    // The sprite string names two frames separated by a newline, which gives the FrameCount of 2
    // below. A newline inside a JSON string must be escaped, so the text form is tested on that
    // too.
    layer.Initialize(nullptr, "hills\nhills_2", 0.25f, {0, 10, 320, 90}, {7, -3}, 0.0f, 1.5f, true,
                     Scene::ParallaxType::REPEAT_X, 1, Framework::Color(10, 20, 30, 255), Framework::Color(90, 80, 70, 128),
                     {4.0f, -2.0f}, true, {0.5f, 0.25f});
    layer.rotation = 0.75f;
    layer.SetTransition(0.5f); // mid-transition when saved
    // Shows that the transition really moved the shown colour; if it had not, the check for the
    // resting colour after loading would prove nothing.
    ASSERT_NE(layer.displayColor, layer.color);
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        SaveSerializers serializers(cache);
        DataInstances table(&cache);
        table.Save(&layer);
        DataInstances read = serializers.RoundTrip(table, binary);
        read.UseCache(cache);
        read.InitializeRead(nullptr);
        const auto* loaded = read.Load<Scene::ParallaxLayer>(1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->sprite, "hills\nhills_2");
        EXPECT_EQ(loaded->depth, 0.25f);
        EXPECT_EQ(loaded->rotation, 0.75f);
        EXPECT_EQ(loaded->rect, Framework::Rectangle(0, 10, 320, 90));
        EXPECT_EQ(loaded->type, Scene::ParallaxType::REPEAT_X);
        EXPECT_EQ(loaded->spriteEffects, 1);
        EXPECT_TRUE(loaded->fitSize);
        EXPECT_EQ(loaded->transColor, Framework::Color(90, 80, 70, 128));
        EXPECT_EQ(loaded->transMovement, Framework::Vector2(4.0f, -2.0f));
        EXPECT_TRUE(loaded->hasTransition);
        EXPECT_EQ(loaded->animation, layer.animation);
        EXPECT_EQ(loaded->duration, 1.5f);
        EXPECT_EQ(loaded->offset, Framework::Point(7, -3));
        // The restore step ran: frames named again, the layer shown at rest.
        EXPECT_EQ(loaded->FrameCount(), 2);
        EXPECT_EQ(loaded->textureName, "Textures/Parallaxes/hills_2");
        EXPECT_EQ(loaded->displayPosition, Framework::Point(7, -3));
        EXPECT_EQ(loaded->displayColor, Framework::Color(10, 20, 30, 255));
    }
}

} // namespace
