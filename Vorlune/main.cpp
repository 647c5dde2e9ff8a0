#include "Program.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    Zividuz::Program::Main(args);
    return 0;
}
