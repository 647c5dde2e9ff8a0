#include "engine/BootGame.h"

#include <exception>
#include <iostream>

int main()
{
    try {
        Zividuz::Engine::BootGame game;
        game.Run();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
