// localec TEXTS_FOLDER CONTENT_ROOT
//     compiles TEXTS_FOLDER/<CODE>.txt into CONTENT_ROOT/General/LocalizationTokens.bin and
//     CONTENT_ROOT/General/Localization.loc. The same texts always give the same bytes.
#include "LocaleCompiler.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: localec TEXTS_FOLDER CONTENT_ROOT\n";
        return 2;
    }
    try {
        const auto languages = LocaleCompiler::ReadLanguages(argv[1]);
        const auto output = LocaleCompiler::Compile(languages, argv[2]);
        LocaleCompiler::Write(output, argv[2]);
        std::cout << output.tokenNames.size() << " tokens, " << languages.size() << " languages\n";
    } catch (const std::exception& e) {
        std::cerr << "localec: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
