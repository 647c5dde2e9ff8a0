// layercheck CHECKOUT: fails, naming each file, line and the two layers, when a source
// includes a layer that the layer table of docs/architecture.md does not allow it.
#include "LayerCheck.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: layercheck CHECKOUT\n";
        return 2;
    }
    const std::filesystem::path checkout = argv[1];
    const auto tablePath = checkout / "docs" / "architecture.md";
    std::ifstream in(tablePath);
    if (!in) {
        std::cerr << "layercheck: can't read " << tablePath.string() << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        const auto layers = LayerCheck::ParseLayerTable(text.str());
        const auto violations = LayerCheck::Check(
            checkout, layers, {"Vorlune", "reflection", "framework", "json", "audio", "platform", "Oskvell"});
        for (const auto& violation : violations) std::cerr << violation.Message() << "\n";
        if (!violations.empty()) {
            std::cerr << violations.size() << " include(s) against the layer table of " << tablePath.string() << "\n";
            return 1;
        }
        std::cout << "layercheck: " << layers.size() << " layers, no include against them\n";
    } catch (const LayerCheck::LayerTableError& error) {
        std::cerr << "layercheck: " << tablePath.string() << ": " << error.what() << "\n";
        return 2;
    }
    return 0;
}
