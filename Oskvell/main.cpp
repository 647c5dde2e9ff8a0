#include "Program.h"

#include <exception>
#include <iostream>

int main()
{
    try {
        Oskvell::Program::Main();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (...) {
        // Whatever was thrown, the tool ends with an exit code, never a signal.
        std::cerr << "Oskvell stopped on a failure without a message.\n";
        return 1;
    }
}
