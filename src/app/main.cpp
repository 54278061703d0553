// main: the spokes binary's entry point.
#include <iostream>

#include "app/CommandLine.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = spokes::ParseCommandLine(args, error);
    if (!options) {
        std::cerr << "spokes: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << spokes::UsageText();
        return 0;
    }
    // Said before anything runs: a run that cannot keep its results is not started.
    if (!spokes::CheckOutputPaths(*options, error)) {
        std::cerr << "spokes: " << error << "\n";
        return 2;
    }
    if (std::string missing = spokes::MissingDisplayText(*options); !missing.empty()) {
        std::cerr << "spokes: " << missing << "\n";
        return 1;
    }
    spokes::Game game(std::move(*options));
    return game.Run();
}
