// ConfigServer: runs scripts/config-server on a free loopback port for one test and stops it after.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

// Forks a python3 process running the config-server script, waits for it to write its port to a
// file, and stops it when the object goes out of scope. Test and server share only files in dir_:
// the entries file goes in, the port file and the log come out. The constructor does not throw
// when the server fails to come up, so a test checks running() before it uses Url().
class ConfigServer {
public:
    // entries: the served entries; mode: ok, slow, never, 429, 500 or garbage (see the script).
    ConfigServer(const std::filesystem::path& dir, const nlohmann::json& entries, const std::string& mode = "ok",
                 std::vector<std::string> extra = {})
        : dir_(dir) {
        std::filesystem::create_directories(dir_);
        // The entries are written before the fork, because the script gets the path of this file
        // as its first argument.
        SetEntries(entries);
        const std::string portFile = (dir_ / "server.port").string();
        // A port file left by an earlier server in the same folder would end the wait below at
        // once, with the wrong port.
        std::filesystem::remove(portFile);
        std::vector<std::string> args = {"python3",     std::string(SPOKES_SOURCE_DIR) + "/scripts/config-server",
                                         EntriesPath(), "--mode",
                                         mode,          "--port-file",
                                         portFile,      "--log",
                                         LogPath()};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            // The pointers refer into args, which the child has as its own copy after the fork.
            // execvp needs the closing null pointer, and _exit leaves the child without running
            // the test program's exit handlers if python3 cannot be started.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Until a number can be read port_ stays 0, so the loop tries again every 20 ms. After 15
        // seconds it gives up and running() is false.
        while (port_ == 0 && std::chrono::steady_clock::now() < end) {
            std::ifstream in(portFile);
            if (!(in >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ConfigServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            // A server holding a request that never gets its answer still stops on the signal.
            for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // If the loop above already collected the child, this call returns -1 rather than 0
            // and no second signal is sent. A 0 means the child outlived the 3 seconds of waiting
            // (300 times 10 ms).
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }
    // A copy would signal and wait for the same process a second time.
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }
    // The file is read again for every request.
    void SetEntries(const nlohmann::json& entries) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the rename puts it in place. A request arriving meanwhile reads the old entries
        // or the new ones, not half a file.
        std::ofstream(EntriesPath() + ".tmp") << nlohmann::json{{"entries", entries}}.dump();
        std::filesystem::rename(EntriesPath() + ".tmp", EntriesPath());
    }
    // What the server says it served, one line per request.
    std::vector<std::string> Served() const {
        std::vector<std::string> out;
        std::ifstream in(LogPath());
        for (std::string line; std::getline(in, line);)
            if (line.find(" GET ") != std::string::npos) out.push_back(line.substr(line.find("GET ")));
        return out;
    }

private:
    std::string EntriesPath() const { return (dir_ / "entries.json").string(); }
    std::string LogPath() const { return (dir_ / "server.log").string(); }
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Every remote key with the values of group name `group`, top speed 30.
inline nlohmann::json GroupEntries(const std::string& group) {
    // Every value is a string, numbers and flags included, and some pack several values with
    // underscores: "30_0.8_1.2" is top speed 30, acceleration 0.8 and gravity 1.2.
    return {{"ab_test_group", group},
            {"ad_delay", "45"},
            {"ad_start_level", "2"},
            {"enable_appopen", "true"},
            {"enable_no_internet", "false"},
            {"enable_rate_us", "5_1"},
            {"enable_multiplier", "false"},
            {"enable_multiplier_level", "4"},
            {"enable_rv_offer", "4_2"},
            {"speed_acceleration_gravity", "30_0.8_1.2"},
            {"collision_level", "3"},
            {"boss_level", "6_7"},
            {"enable_competitive_npcs", "true"}};
}

} // namespace testsupport
