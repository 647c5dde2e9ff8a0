// model-maker SOURCE.json CONTENT_DIR [--dump]: compiles a rigged model, its texture and its
// clips into the content folder; --dump prints what was written, read back, for review.
#include "ModelMaker.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    bool dump = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0)
            dump = true;
        else
            args.emplace_back(argv[i]);
    }
    if (args.size() != 2) {
        std::cerr << "usage: modelmaker SOURCE.json CONTENT_DIR [--dump]\n";
        return 2;
    }
    try {
        const auto compiled = ModelMaker::Compile(ModelMaker::ReadSource(args[0]));
        ModelMaker::WriteContent(compiled, args[1]);
        if (dump)
            std::cout << ModelMaker::Dump(compiled);
    } catch (const std::exception& e) {
        std::cerr << "modelmaker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
