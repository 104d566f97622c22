#pragma once

// Runs the built program headless on the shipped content in a folder of its own, and reads
// back the trace it wrote: what the end-to-end tests of the trace and the scripts share.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace programrun {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// One finished run: exit status, output, and the trace's lines.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> trace;

    /// The lines of `event` that `match` accepts (every one without).
    std::vector<nlohmann::json> Events(const std::string& event,
                                       const std::function<bool(const nlohmann::json&)>& match = nullptr) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& line : trace) {
            if (line.value("event", "") == event && (!match || match(line))) found.push_back(line);
        }
        return found;
    }
};

/// A folder under the temporary directory, removed afterwards.
class Folder {
public:
    explicit Folder(const std::string& name)
        : path(fs::temp_directory_path() / ("longshot-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    fs::path Write(const std::string& name, const std::string& text) const {
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }
    /// Saved progress for a data folder `data`: the level index, coins and so on as JSON.
    void Save(const std::string& data, const std::string& record) const { Write(data + "/saves/dataSaveName.json", record); }

    /// Runs the program with `arguments` (a trace is added) on data folder `data`.
    Outcome Start(const std::string& arguments, const std::string& data = "data") const {
        std::error_code ignored;
        fs::create_directories(path / data, ignored);  // a test may put a file there on purpose
        const fs::path out = path / "out.txt";
        const fs::path err = path / "err.txt";
        const fs::path trace = path / "trace.jsonl";
        fs::remove(trace);
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=no-such-driver '" +
                                    std::string(LONGSHOT_EXECUTABLE) + "' --headless --content '" +
                                    (fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content").string() + "' --data-dir '" +
                                    (path / data).string() + "' --trace '" + trace.string() + "' --trace-no-real-time " +
                                    arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        std::istringstream lines(Slurp(trace));
        std::string line;
        while (std::getline(lines, line)) run.trace.push_back(nlohmann::json::parse(line));
        return run;
    }
    /// `name` in this folder, quoted for the command line.
    std::string In(const std::string& name) const { return "'" + (path / name).string() + "'"; }

    fs::path path;
};

/// Dismisses the main menu (frames 60 to 62), then whatever `rest` says.
inline std::string Script(const std::string& rest) { return "@60 down mouse 640 500\n@62 up mouse 640 500\n" + rest; }

/// Looks at `path` with the look area, raises the scope on the fire button and fires.
inline std::string LookAndFire(const std::string& path) {
    return "look at \"" + path + "\"\ndown finger 0 at Screens/Hud/FireButton\nwait 40\nup finger 0 at Screens/Hud/FireButton\n";
}

}  // namespace programrun
