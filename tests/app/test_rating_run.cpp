// The rating prompt in a whole run: a returning player reaches the third level, the bot rates the game by
// its seed through the panel's stars, and the event store shows what the panel and the store did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Prefs.h"

namespace fs = std::filesystem;

namespace {

// Plays one seeded level per case in a child process and compares the rating events left in the
// analytics database with an expected list. Each case starts from a fresh directory whose
// preferences are written and closed before the game opens them. The call that runs the game
// blocks until it has exited, with a kill after 300 seconds, and only then are the events read.
int RunRatedGame(const std::string& args) {
    const std::string cmd = "timeout -s KILL 300 " + std::string(SPOKES_BIN) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each row reads "service name params", in the order of seq. If the query cannot be prepared, the
// list stays empty and the comparison with the expected rows fails.
std::vector<std::string> RatingRows(const fs::path& db) {
    std::vector<std::string> out;
    sqlite3* q = nullptr;
    sqlite3_open_v2(db.c_str(), &q, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(q,
                       "select service || ' ' || name || ' ' || params from events where service in ('rating', "
                       "'store_review') order by seq",
                       -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(q);
    return out;
}

struct RatedRun {
    const char* name;
    int seed;
    std::vector<std::string> rows;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RatedRun& c, std::ostream* os) { *os << c.name; }

class RatingRun : public ::testing::TestWithParam<RatedRun> {};

TEST_P(RatingRun, TheBotRatesThroughThePanelAndTheEventStoreShowsIt) {
    const RatedRun& c = GetParam();
    // The process id and the case name keep test processes running side by side out of each
    // other's directories.
    const fs::path dir = fs::temp_directory_path() / ("spokes-rating-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
    engine::Prefs::SetInt("LevelNumber", 2); // the next level is the third
    engine::Prefs::Close();
    ASSERT_EQ(RunRatedGame("--headless --autoplay --levels 1 --seed " + std::to_string(c.seed) + " --data-dir " +
                           dir.string()),
              0);
    EXPECT_EQ(RatingRows(dir / "analytics.sqlite"), c.rows);
    fs::remove_all(dir);
}

// Rows are compared whole and in order: three stars must end after two rows, while four go on
// through the store's review flow to nine.
INSTANTIATE_TEST_SUITE_P(
    Seeds, RatingRun,
    ::testing::Values(
        RatedRun{"three_stars", 0, {"rating rateus_shown {\"level\":3}", "rating rateus_rated {\"stars\":3}"}},
        RatedRun{"four_stars",
                 5,
                 {"rating rateus_shown {\"level\":3}", "rating rateus_rated {\"stars\":4}", "rating review_started {}",
                  "store_review review_flow_requested {}", "store_review review_info_received {}",
                  "store_review review_flow_launched {}", "store_review review_sheet_shown {}",
                  "store_review review_submitted {\"stars\":4}", "store_review review_flow_completed {}"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
