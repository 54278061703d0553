// spokes-author: builds level scenes and the player template from track descriptions; rides a level for pictures.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Authoring.h"
#include "LevelBuilder.h"
#include "PlayerRig.h"
#include "RiderRig.h"
#include "SkinCatalogue.h"
#include "SkinIcons.h"
#include "platform/core/World.h"

namespace {

// Command-line tool that writes item, player, rider and level files, or hands a scene to the look
// and ride runners. The first word picks the command and the rest are parsed into one Args,
// whichever command it is. The engine is then set up on the assets folder before a command runs.
// Writing commands stop at the first failure, with its message on stderr and exit code 1, and
// files already written stay. The all command shares the skins branch and then goes on to the
// templates and tracks.
const char* kUsage =
    "usage:\n"
    "  spokes-author player [--assets DIR] [--out FILE]          write the player template\n"
    "  spokes-author build TRACK.json [--seed N] [--assets DIR] [--out FILE]\n"
    "                                                              build one level scene\n"
    "  spokes-author skins [--assets DIR] [--skins DIR] [--sheet FILE]\n"
    "                                                              the item catalogue, templates and pictures\n"
    "                                                              (pictures need SDL_VIDEODRIVER=offscreen)\n"
    "  spokes-author all [--assets DIR] [--tracks DIR]           the skins, the template and every track\n"
    "  spokes-author riders [--assets DIR]                       write the computer riders' templates\n"
    "  spokes-author look SCENE.json --shot FILE [--from X,Y,Z] [--at X,Y,Z] [--seconds S] [--knock]\n"
    "                         [--frames N]                         (and time N frames of drawing)\n"
    "                                                              a picture from a placed camera (a rider\n"
    "                                                              near --at falls first with --knock)\n"
    "  spokes-author ride SCENE.json [--seconds S] [--shot S:FILE]... [--seed N]\n"
    "                                                              ride a level with the bot, saving pictures\n";

// Holds the options of every command together, so a command simply ignores those it does not use.
// An empty string means the option was not given, and the command chooses its own default.
struct Args {
    std::vector<std::string> positional;
    std::string assets = "assets", out, tracks = "authoring/tracks", sheet, skins;
    // -1 marks a seed that was not given, which is why the parser refuses negative ones.
    long long seed = -1;
    // This default serves ride; look checks secondsGiven and otherwise keeps its own.
    double seconds = 60;
    bool secondsGiven = false, knock = false;
    int frames = 0;
    std::string from, at, shot;
    std::vector<std::pair<double, std::string>> shots;
};

// Begins at 2 because argv[1] is the command. Repeating an option replaces its earlier value,
// except --shot, which also adds to a list.
bool Parse(int argc, char** argv, Args& a, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        std::string k = argv[i];
        // Takes the next word whatever it looks like and moves i past it, so negative coordinates
        // such as "--from -3,70,0" are not mistaken for options. The comma expressions set the
        // message and return false.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return error = k + " needs a value", false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (k == "--assets") {
            if (!value(a.assets)) return false;
        } else if (k == "--out") {
            if (!value(a.out)) return false;
        } else if (k == "--skins") {
            if (!value(a.skins)) return false;
        } else if (k == "--sheet") {
            if (!value(a.sheet)) return false;
        } else if (k == "--tracks") {
            if (!value(a.tracks)) return false;
        } else if (k == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            a.seed = std::strtoll(v.c_str(), &end, 10);
            // Anything left after the digits is refused, so "12x" fails instead of becoming 12.
            if (*end || a.seed < 0) return error = "--seed takes a whole number >= 0", false;
        } else if (k == "--seconds") {
            if (!value(v)) return false;
            a.seconds = std::atof(v.c_str());
            // atof gives 0 for text that is not a number, so this test catches that as well as
            // zero and negative values.
            if (a.seconds <= 0) return error = "--seconds takes a positive number", false;
            a.secondsGiven = true;
        } else if (k == "--from") {
            if (!value(a.from)) return false;
        } else if (k == "--at") {
            if (!value(a.at)) return false;
        } else if (k == "--frames") {
            if (!value(v)) return false;
            a.frames = std::atoi(v.c_str());
        } else if (k == "--knock") {
            a.knock = true;
        } else if (k == "--shot") {
            if (!value(v)) return false;
            auto colon = v.find(':');
            // The whole value is kept for look before any splitting, since the parser does not
            // know which command is running. The last --shot wins there.
            a.shot = v;
            if (colon == std::string::npos) continue; // look takes a plain FILE
            // Splits at the first colon: "5:a.png" becomes 5 seconds and "a.png". A value without
            // a colon never reaches this list, so ride does not see it.
            a.shots.emplace_back(std::atof(v.substr(0, colon).c_str()), v.substr(colon + 1));
        } else if (!k.empty() && k[0] == '-') {
            return error = "unknown option " + k, false;
        } else {
            a.positional.push_back(k);
        }
    }
    return true;
}

// Empty text succeeds and leaves the point untouched, so the caller's default stands. "1,2" yields
// two numbers and fails, though the first two entries have then been overwritten.
bool ParsePoint(const std::string& text, float out[3]) {
    return text.empty() || std::sscanf(text.c_str(), "%f,%f,%f", &out[0], &out[1], &out[2]) == 3;
}

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const std::string& error) {
    std::fprintf(stderr, "spokes-author: %s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return std::fprintf(stderr, "%s", kUsage), 1;
    std::string cmd = argv[1];
    Args a;
    std::string error;
    // Options are checked before the engine is set up, so a mistyped one fails early.
    if (!Parse(argc, argv, a, error)) return Fail(error);
    if (!author::SetUpEngine(a.assets, error)) return Fail(error);

    if (cmd == "player") {
        engine::World world;
        std::string out = a.out.empty() ? a.assets + "/prefabs/Player.json" : a.out;
        if (!author::WritePlayerTemplate(out, error)) return Fail(error);
        std::printf("wrote %s\n", out.c_str());
        return 0;
    }
    if (cmd == "riders") {
        for (author::RiderKind kind : {author::RiderKind::Ordinary, author::RiderKind::Boss}) {
            // Each template gets a World of its own, which ends with the iteration before the next
            // one is created.
            engine::World world;
            std::string out = a.assets + "/prefabs/" + author::RiderTemplateName(kind) + ".json";
            if (!author::WriteRiderTemplate(kind, out, a.assets + "/meshes", error)) return Fail(error);
            std::printf("wrote %s\n", out.c_str());
        }
        return 0;
    }
    if (cmd == "look") {
        if (a.positional.size() != 1 || a.shot.empty()) return Fail("look takes one scene file and --shot FILE");
        author::LookOptions o;
        o.scene = a.positional[0];
        o.shot = a.shot;
        if (!ParsePoint(a.from, o.from) || !ParsePoint(a.at, o.at)) return Fail("--from and --at take X,Y,Z");
        // Copying the value unconditionally would force ride's 60 seconds on look.
        if (a.secondsGiven) o.seconds = a.seconds;
        o.knockDown = a.knock;
        o.timedFrames = a.frames;
        return author::TakeLook(o);
    }
    if (cmd == "build") {
        if (a.positional.size() != 1) return Fail("build takes one track description");
        std::string out = a.out;
        // The description is read here only for the scene's name: "Level1" goes to
        // scenes/Level1.json under the assets folder. WriteLevel is given the path, not this copy,
        // and with --out this read is skipped.
        if (out.empty()) {
            author::TrackDescription d;
            if (!author::ReadTrackDescription(a.positional[0], d, error)) return Fail(error);
            out = a.assets + "/scenes/" + d.name + ".json";
        }
        engine::World world;
        // The seed is passed on as it is, -1 included when --seed was not given.
        if (!author::WriteLevel(a.positional[0], a.seed, out, error)) return Fail(error);
        std::printf("wrote %s\n", out.c_str());
        return 0;
    }
    if (cmd == "skins" || cmd == "all") {
        std::vector<author::SkinKindDescription> skins;
        if (!author::ReadSkinDescriptions(a.skins.empty() ? author::SkinsDir() : a.skins, skins, error))
            return Fail(error);
        {
            // The inner block ends this World before the pictures are rendered.
            engine::World world;
            if (!author::WriteSkinAssets(a.assets, skins, error)) return Fail(error);
        }
        std::printf("wrote %s/resources/SkinData.json and the item templates\n", a.assets.c_str());
        std::vector<author::SkinIcon> icons;
        // Writing is tried only if rendering succeeded, and both report through the same error.
        // Under all, a failure here ends the run before the player template, the riders and the
        // levels.
        if (!author::RenderSkinIcons(skins, icons, error) || !author::WriteSkinIcons(a.assets, icons, error))
            return Fail(error);
        std::printf("wrote %zu item pictures under %s/textures/skins\n", icons.size(), a.assets.c_str());
        if (!a.sheet.empty()) {
            if (!author::WriteContactSheet(a.sheet, skins, icons, error)) return Fail(error);
            std::printf("wrote %s\n", a.sheet.c_str());
        }
        // Only skins ends here; all falls through to the next branch.
        if (cmd == "skins") return 0;
    }
    if (cmd == "all") {
        {
            // Scoped so that this World is gone before the rider loop makes its own.
            engine::World world;
            if (!author::WritePlayerTemplate(a.assets + "/prefabs/Player.json", error)) return Fail(error);
        }
        for (author::RiderKind kind : {author::RiderKind::Ordinary, author::RiderKind::Boss}) {
            engine::World world;
            std::string out = a.assets + "/prefabs/" + author::RiderTemplateName(kind) + ".json";
            if (!author::WriteRiderTemplate(kind, out, a.assets + "/meshes", error)) return Fail(error);
            std::printf("wrote %s\n", out.c_str());
        }
        std::vector<std::string> tracks;
        // Looks at the folder itself, not at subfolders.
        for (auto& e : std::filesystem::directory_iterator(a.tracks))
            if (e.path().extension() == ".json") tracks.push_back(e.path().string());
        // Directory order is unspecified; sorting makes the build order, and so the output and the
        // first failure reported, repeatable.
        std::sort(tracks.begin(), tracks.end());
        for (const std::string& t : tracks) {
            author::TrackDescription d;
            if (!author::ReadTrackDescription(t, d, error)) return Fail(error);
            engine::World world;
            // The file is named after the scene, not the track file, so if two descriptions share
            // a name, the later in sorted order overwrites the earlier.
            std::string out = a.assets + "/scenes/" + d.name + ".json";
            // A given --seed applies to every track in the run.
            if (!author::WriteLevel(t, a.seed, out, error)) return Fail(error);
            std::printf("wrote %s\n", out.c_str());
        }
        return 0;
    }
    if (cmd == "ride") {
        if (a.positional.size() != 1) return Fail("ride takes one scene file");
        author::RideOptions o;
        o.scene = a.positional[0];
        o.seconds = a.seconds;
        o.shots = a.shots;
        // Without --seed the default in RideOptions is left in place; casting -1 to unsigned would
        // give a huge seed instead.
        if (a.seed >= 0) o.seed = static_cast<unsigned>(a.seed);
        return author::Ride(o);
    }
    // An unknown command matches no branch and ends here, after the engine setup, with the usage
    // text and exit code 1.
    std::fprintf(stderr, "%s", kUsage);
    return 1;
}
