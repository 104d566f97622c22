// The longshot executable: the command line, then one run of the game.
#include <optional>

#include "app/CommandLine.h"
#include "app/ContentLocator.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
    int status = 0;
    const std::optional<app::Options> options = app::CommandLine::ForProgram(argc, argv, status);
    if (!options) return status;
    return app::GameApp::Run(*options, app::ContentLocator::Executable(argc > 0 ? argv[0] : nullptr));
}
