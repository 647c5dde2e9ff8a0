#pragma once
// A sequence written in Lua: its own Lua state, five accessors and the five global functions
// "create", "postLevelLoad", "update", "draw" and "drawUI", each optional.
#include "gameplay/sequences/SequenceCode.h"
#include "gameplay/sequences/SequenceData.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace Zividuz::Gameplay::Sequences {

class SequenceCode::ScriptedSequence final : public SequenceCode::Sequence {
public:
    // Scripts come with downloaded mods; a bigger file is refused before it is read.
    static constexpr std::uintmax_t maxScriptBytes = 1024 * 1024;

    // Scripts may keep the sequence ("get_Sequence"); they find it gone once it is.
    ScriptedSequence();
    ~ScriptedSequence() override;

    std::unique_ptr<ILuaSequenceHost> luaApi;
    std::string name;
    std::string code;
    int32_t postLevelLoadFunc = ILuaSequenceHost::noReference;
    int32_t updateFunc = ILuaSequenceHost::noReference;
    int32_t drawFunc = ILuaSequenceHost::noReference;
    int32_t drawUIFunc = ILuaSequenceHost::noReference;

    void LoadScript(std::string newCode, std::string newName);

    void PreInitialize(ISequenceWorld& world) override;
    void PostLevelLoad() override;
    void Update() override;
    void Draw(BatchManager* batches) override;
    void DrawUI(BatchManager* batches) override;

    // The file a "LuaSource" names: in the running mod's "Scripts" folder when it is there,
    // else in the content's; the name must stay inside that folder with links followed.
    static std::filesystem::path Resolve(const Scene::Reader::LevelFiles& files, const std::string& scriptName);
    // The whole file as text; a missing, refused or oversized file fails naming it.
    static std::string ReadScript(const Scene::Reader::LevelFiles& files, const std::string& scriptName);

    // The text is kept so that files stay compatible; a restore runs the file again.
    struct Data : SequenceData<ScriptedSequence> {
        std::string code;
        std::string name;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<ScriptedSequence>& type);

protected:
    void DisposeManaged() override;

private:
    // Restored sequences run the file again, never the text a save carries.
    bool ReloadFromFile(ISequenceWorld& world);
};

} // namespace Zividuz::Gameplay::Sequences
