/*
 * Keeps a character sheet's page, sprites and animation list under one owner and lends them out by
 * pointer or reference. Disposing releases just the page, so the sheet and the entries stay
 * readable until the suite is destroyed.
 */
#pragma once
#include "Texture2D.h"
#include "animation/AnimationSuiteEntry.h"
#include "engine/objects/InternalDisposableResource.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <memory>
#include <vector>

namespace Zividuz::Graphics {

// A baked character sheet in one asset: the page, the sheet cut from it and its animations.
class AnimationSuite : public Engine::InternalDisposableResource {
public:
    AnimationSuite(std::unique_ptr<Framework::Texture2D> texture, std::unique_ptr<SpritesheetFile> spritesheet,
                   std::vector<AnimationSuiteEntry> entries)
        : texture(std::move(texture)), spritesheet(std::move(spritesheet)), entries(std::move(entries))
    {
    }
    // Disposal starts here because a virtual call from the base destructor would no longer reach
    // this class's DisposeManaged.
    ~AnimationSuite() override { Dispose(); }

    // Null when the suite was loaded without a graphics device, and again after disposal.
    Framework::Texture2D* Texture() const { return texture.get(); }
    const SpritesheetFile& Spritesheet() const { return *spritesheet; }
    const std::vector<AnimationSuiteEntry>& Entries() const { return entries; }

protected:
    void DisposeManaged() override { texture.reset(); }

private:
    std::unique_ptr<Framework::Texture2D> texture;
    std::unique_ptr<SpritesheetFile> spritesheet;
    std::vector<AnimationSuiteEntry> entries;
};

} // namespace Zividuz::Graphics
