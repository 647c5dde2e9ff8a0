/*
 * Gives the interface tests a host without a window and controls whose looks and events a test can
 * set and inspect. A test fills a Stylesheet with styles, builds controls on a TestHost, passes
 * the sheet to the root control and then runs the layout. Drawing takes two steps: controls hand
 * themselves to the host, which only queues them, and the test draws the queue itself if it needs
 * pixels. The host borrows its sound system and language, so whatever a test plugs in must outlive
 * its use.
 */
#pragma once
// A stand-in for the interface manager (pixel size, input state, draw queue, sound, language),
// a recording sound system, and small concrete controls for the toolkit's abstract classes.
#include "../engine/ManualEngineTime.h"

#include "engine/services/ISoundSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/style/TransparentStyle.h"
#include "engine/ui/UIContainer.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <memory>
#include <string>
#include <vector>

namespace UITesting {

using namespace Zividuz::Engine;
using namespace Zividuz::Engine::UI;

// One call of PlayOneShot with its arguments, so a test can compare what was played, where and how
// loud.
struct PlayedSound {
    Framework::Vector2 position;
    float volume;
    SoundDescription sound;
};

// Only PlayOneShot leaves a trace, in the order of the calls. The volume setters are ignored, so a
// recorded volume is the one passed by the caller.
struct RecordingSound final : ISoundSystem {
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    // Each name yields the same default description, so sounds looked up by name cannot be told
    // apart in the record.
    SoundDescription FindSoundDescription(std::string_view) override { return {}; }
    void PlayOneShot(Framework::Vector2 position, float volume, SoundDescription sound) override
    {
        played.push_back({position, volume, sound});
    }
    std::vector<PlayedSound> played;
};

class TestHost final : public IUIHost {
public:
    int32_t PixelWidth() const override { return pixelWidth; }
    int32_t PixelHeight() const override { return pixelHeight; }
    InputState& Input() override { return input; }
    // Keeps a plain pointer and draws nothing. The order of the calls is the drawing order, and
    // the queue grows until the test clears it, so a control must outlive its entry.
    void PostponeDraw(UIControl& control) override { queue.push_back(&control); }
    ISoundSystem* SoundSystem() override { return sound; }
    const Localization* CurrentLocalization() const override { return localization; }
    StylesheetContext StyleContext() const override { return context; }

    // These fields are public so that a test can change the screen size, language or context
    // between steps; the getters read them anew on each call.
    int32_t pixelWidth = 360;
    int32_t pixelHeight = 200;
    TestSupport::ManualEngineTime time;
    // Built from `time`, which therefore has to be declared above it: members are initialised in
    // the order of their declaration.
    InputState input{time};
    std::vector<UIControl*> queue;
    ISoundSystem* sound = nullptr;
    const Localization* localization = nullptr;
    StylesheetContext context = StylesheetContext::ANY;
};

// A style that places boxes by its rules and draws nothing.
inline std::unique_ptr<StyleDescription> BoxStyle(StyleRect rect, StyleRect client = StyleRect::CreateFullClient(
                                                                      0, 0, 0, 0, StyleUnit::PIXELS),
                                                  StyleRect text = StyleRect::CreateCenter())
{
    // The context and font keep their defaults. With the default arguments the client area fills
    // the box, and the text rule is centred without a size, so the measured caption decides it.
    auto style = std::make_unique<TransparentStyle>();
    style->rect = rect;
    style->clientRect = client;
    style->textRect = text;
    return style;
}

// A control whose style the test sets directly.
class PlainControl : public UIControl {
public:
    using UIControl::UIControl;
    // Left empty so that a stylesheet passed down by a parent cannot replace the style the test
    // has set.
    void SetStylesheet(Stylesheet&) override {}
    void OnDraw(Zividuz::Graphics::BatchManager&) override {}
};

// The same arrangement for a Selectable: no style from the sheet and no drawing, which leaves its
// selection behaviour to be tested alone.
class PlainSelectable : public Selectable {
public:
    using Selectable::Selectable;
    void SetStylesheet(Stylesheet&) override {}
    void OnDraw(Zividuz::Graphics::BatchManager&) override {}
};

// A container that takes the named style; the layout may be set by the test.
class Panel : public UIContainer {
public:
    Panel(IUIHost& manager, std::string styleName = "panel") : UIContainer(manager), styleName(std::move(styleName)) {}
    void SetStylesheet(Stylesheet& stylesheet) override
    {
        // The base call passes the sheet on to the children; without it they would have no styles
        // when the layout runs.
        UIContainer::SetStylesheet(stylesheet);
        SetStyle(&stylesheet.GetStyle(styleName, StylesheetContext::ANY));
    }
    std::string styleName;
};

// Styles and sounds by "<prefix>", "<prefix>_selected", "<prefix>_active", "<prefix>_disabled"
// and "<prefix>_sounds"; with `regularOnly` the other style slots stay empty.
class TestButton : public BasicControls::Button {
public:
    TestButton(IUIHost& manager, LocToken caption, UIEventHandler onAction = {}, std::string prefix = "button")
        : Button(manager, std::move(caption), std::move(onAction)), prefix(std::move(prefix))
    {
    }
    void LoadStyles(Stylesheet& stylesheet) override
    {
        // GetStyle answers a miss with a new default style, so this pointer is set even for an
        // unknown prefix. The sound lookup may give null, which leaves the button without a sound
        // style.
        regularStyle = &stylesheet.GetStyle(prefix, StylesheetContext::ANY);
        soundStyle = stylesheet.GetSoundStyle(prefix + "_sounds", StylesheetContext::ANY);
        // Leaving before the other lookups is the only way to keep their slots empty, since
        // GetStyle would fill them with defaults. The flag must therefore be set before the styles
        // are loaded.
        if (regularOnly)
            return;
        selectedStyle = &stylesheet.GetStyle(prefix + "_selected", StylesheetContext::ANY);
        activeStyle = &stylesheet.GetStyle(prefix + "_active", StylesheetContext::ANY);
        disabledStyle = &stylesheet.GetStyle(prefix + "_disabled", StylesheetContext::ANY);
    }
    std::string prefix;
    bool regularOnly = false;
};

class TestLabel : public BasicControls::Label {
public:
    TestLabel(IUIHost& manager, LocToken caption, std::string styleName = "label")
        : Label(manager, std::move(caption)), styleName(std::move(styleName))
    {
    }
    // Returns the style to the Label base instead of storing it; an unknown name still gives a
    // default style, so the result is not null.
    StyleDescription* LoadStyles(Stylesheet& stylesheet) override
    {
        return &stylesheet.GetStyle(styleName, StylesheetContext::ANY);
    }
    std::string styleName;
};

// A "Menu" sheet holding the box pictures (two frames each, no page).
inline std::unique_ptr<Zividuz::Graphics::Spritesheet> MenuSheet(std::vector<std::string> names)
{
    Zividuz::Graphics::SpritesheetFile file;
    for (const auto& name : names) {
        // All blocks share the same rectangle and a layout of two columns by one row, so the
        // pictures differ only by name.
        auto block = std::make_unique<Zividuz::Graphics::ArrangedSpritesFile>();
        block->name = name;
        block->rect = Zividuz::Graphics::SpriteRect(0, 0, 32, 16);
        block->colsRows = Zividuz::Graphics::SpritePointInt(2, 1);
        file.sprites.push_back(std::move(block));
    }
    return Zividuz::Graphics::Spritesheet::Create(nullptr, file);
}

// Records named events as "<event>:<sender>" for the controls it listens to.
struct EventLog {
    std::vector<std::string> entries;
    // The listeners capture this log's address, so it must stay in place for as long as the events
    // can fire; the name is captured as a copy. Several controls can share one log, which then
    // shows the order of events across them.
    void Listen(UIControl& control, const std::string& name, std::initializer_list<const char*> events)
    {
        for (const char* e : events)
            control.Events().AddListener(e, [this, name](UIControl&, UIEventArgs& args) {
                entries.push_back(std::string(args.eventName) + ":" + name);
            });
    }
};

} // namespace UITesting
