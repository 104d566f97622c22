// longshot-bake-navmesh [--check] [PATH]: bakes the navigation mesh of every level of the game
// scene in the content folder PATH (default content/) into the file each level's NavMeshSurface
// names in its bakedMesh field, so that a level starts without building one. With --check it
// writes nothing and exits 1 when a file is missing or differs from what a bake would write.
// Exits 2 on a wrong command line or content it cannot start the game from, 0 otherwise.
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "engine/storage/SafeFile.h"
#include "tools/navmesh/NavMeshBaker.h"

int main(int argc, char** argv) {
    bool check = false;
    std::string path = "content";
    bool havePath = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "usage: longshot-bake-navmesh [--check] [PATH]\n"
                         "Bakes each level's navigation mesh of the game scene under PATH (default: content)\n"
                         "into the file its NavMeshSurface names in bakedMesh.\n"
                         "  --check  write nothing; fail when a file is missing or out of date\n";
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "longshot-bake-navmesh: unknown option '" << arg << "' (try --help)\n";
            return 2;
        } else if (havePath) {
            std::cerr << "longshot-bake-navmesh: one content folder at a time\n";
            return 2;
        } else {
            path = arg;
            havePath = true;
        }
    }
    try {
        int stale = 0;
        int problems = 0;
        for (const tools::BakedLevel& level : tools::BakeLevels(path, !check)) {
            const std::string name = "level " + std::to_string(level.level + 1);
            if (!level.problem.empty()) {
                std::cerr << "longshot-bake-navmesh: " << name << ": " << level.problem << "\n";
                ++problems;
                continue;
            }
            if (level.path.empty()) {
                std::cout << name << ": " << level.surface << " names no bakedMesh; nothing written\n";
                continue;
            }
            const std::filesystem::path file = std::filesystem::path(path) / level.path;
            std::ifstream in(file, std::ios::binary);
            const std::vector<unsigned char> current((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (current == level.bytes) {
                std::cout << name << ": " << level.path << " is up to date\n";
                continue;
            }
            if (check) {
                std::cout << name << ": " << level.path << " is out of date\n";
                ++stale;
                continue;
            }
            engine::SafeFile::WriteAtomically(file, std::string(level.bytes.begin(), level.bytes.end()));
            std::cout << name << ": wrote " << level.path << " (" << level.bytes.size() << " bytes)\n";
        }
        if (problems > 0) return 2;
        return stale > 0 ? 1 : 0;
    } catch (const std::exception& error) {
        std::cerr << "longshot-bake-navmesh: " << error.what() << "\n";
        return 2;
    }
}
