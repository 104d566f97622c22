// The longshot executable: the command line, then one run of the game.
#include <cstdio>
#include <variant>

#include "app/CommandLine.h"
#include "app/ContentLocator.h"
#include "app/GameApp.h"

// A usage error, help or version returns before the game starts; otherwise the result of the run
// is the exit status.
int main(int argc, char** argv) {
    auto parsed = app::CommandLine::Parse(argc, argv);
    if (const auto* error = std::get_if<app::UsageError>(&parsed)) {
        std::fprintf(stderr, "%s\n\n%s", error->message.c_str(), app::CommandLine::Usage().c_str());
        return app::CommandLine::UsageStatus;
    }
    // Refers into `parsed`, which therefore has to outlive the run.
    const app::Options& options = std::get<app::Options>(parsed);
    // Help wins when both flags are set.
    if (options.help) {
        std::fputs(app::CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(app::CommandLine::VersionText().c_str(), stdout);
        return 0;
    }
    // argc can be 0, and then there is no program name to pass.
    return app::GameApp::Run(options, app::ContentLocator::Executable(argc > 0 ? argv[0] : nullptr));
}
