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
    if (!options->headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cerr << "spokes: no display found; running headless\n";
        options->headless = true;
    }
    spokes::Game game(std::move(*options));
    return game.Run();
}
