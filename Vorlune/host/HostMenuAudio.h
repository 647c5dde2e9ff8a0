/*
 * Declares a menu audio service that owns its loop sources and borrows the engine, which must
 * outlive it.
 */
#pragma once
// The menu backgrounds' sounds over the game's sound system and music layers.
#include "menu/themes/IMenuAudio.h"

#include <memory>
#include <vector>

namespace Zividuz::Sounds {
class SoundSource;
}

namespace Zividuz::Engine {

class IEngine;

class HostMenuAudio final : public Menu::IMenuAudio {
public:
    explicit HostMenuAudio(IEngine& engine);
    // Defined in the source file, where SoundSource is a complete type; destroying the unique_ptrs
    // needs that.
    ~HostMenuAudio() override;

    Loop PlayLoop(std::string_view event) override;
    void MoveLoop(Loop loop, Framework::Vector2 position) override;
    void UpdateLoop(Loop loop) override;
    void ReleaseLoop(Loop loop) override;
    void PlayMusic(int layer, std::string_view event) override;
    Framework::Vector2 ListenerPosition() const override;

private:
    Sounds::SoundSource* Source(Loop loop) const;

    IEngine& engine;
    // Indexed by the Loop handle; null marks a released loop.
    std::vector<std::unique_ptr<Sounds::SoundSource>> sources;
};

} // namespace Zividuz::Engine
