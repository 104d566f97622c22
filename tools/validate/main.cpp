// longshot-validate [--pending] [--strict] [PATH]: checks the content folder PATH (default
// content/) and prints every error as "file: object path: component.field: message", and with
// --pending also every place still kept for a piece not yet authored. Exits 1 when there is an
// error (with --strict, also when something is pending), 2 on a wrong command line, 0 otherwise.
#include <cstring>
#include <iostream>
#include <string>

#include "engine/core/Log.h"
#include "game/composition/GameTypes.h"
#include "tools/validate/ContentValidator.h"

int main(int argc, char** argv) {
    bool strict = false;
    bool listPending = false;
    std::string path = "content";
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--strict") {
            strict = true;
            listPending = true;
        } else if (arg == "--pending") {
            listPending = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: longshot-validate [--pending] [--strict] [PATH]\n"
                         "Checks every scene, template, config asset, animator, sprite and sound under PATH\n"
                         "(default: content) and the references and contracts between them.\n"
                         "  --pending  also list the places kept for pieces not yet authored\n"
                         "  --strict   list them and fail on them\n";
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "longshot-validate: unknown option '" << arg << "' (try --help)\n";
            return 2;
        } else if (havePath) {
            std::cerr << "longshot-validate: one content folder at a time ('" << path << "' and '" << arg << "')\n";
            return 2;
        } else {
            path = arg;
            havePath = true;
        }
    }
    // Loading is checked here, so the engine's own warnings stay out of the report.
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    game::RegisterGameTypes();
    tools::ContentValidator validator(path);
    const std::vector<tools::ContentProblem> problems = validator.Run();
    int errors = 0, pending = 0;
    for (const tools::ContentProblem& problem : problems) {
        const bool isError = problem.severity == tools::ContentProblem::Severity::Error;
        (isError ? errors : pending) += 1;
        if (isError || listPending) (isError || strict ? std::cerr : std::cout) << problem.ToString() << "\n";
    }
    std::cout << path << ": " << errors << (errors == 1 ? " error, " : " errors, ") << pending << " pending\n";
    return errors > 0 || (strict && pending > 0) ? 1 : 0;
}
