// bake-suite CONTENT_ROOT CONFIG.json OUTPUT.suite
//     bakes the rigged model and clips that CONFIG.json names (content assets under
//     CONTENT_ROOT) into an animation suite at OUTPUT.suite. Needs no display: unless
//     SDL_VIDEODRIVER says otherwise it renders with SDL's offscreen driver.
#include "SuiteBaker.h"

#include "Game.h"
#include "GraphicsDeviceManager.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

class BakeGame : public Framework::Game {
public:
    BakeGame() : graphics(*this)
    {
        graphics.SetPreferredBackBufferWidth(16);
        graphics.SetPreferredBackBufferHeight(16);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: bake-suite CONTENT_ROOT CONFIG.json OUTPUT.suite\n";
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    try {
        const SuiteBaker::BakeConfig config = SuiteBaker::ReadConfig(argv[2]);
        BakeGame game;
        const std::vector<uint8_t> suite = SuiteBaker::Bake(*game.graphics.GraphicsDevice(), argv[1], config,
                                                            [](const std::string& line) { std::cout << line << "\n"; });
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(suite.data()), static_cast<std::streamsize>(suite.size()));
        out.close();
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
        std::cout << argv[3] << ": " << suite.size() << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "bake-suite: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
