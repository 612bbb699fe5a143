// The lotwarden program itself: refresh against the simulator's eBay pages through
// http_proxy, parse-page on saved pages, search-url.

#include "tools/auction-sim/Scenario.h"
#include "tools/auction-sim/SimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kScenario = R"(
[ebay-item 2001]
title = Tin robot
first-bid = $10.00
seller = tinlover
bid = 12 $45.00 robotfan
bid = 13 $47.50 m&m_toys

[ebay-item 2002]
title = Leica M3
first-bid = $400.00
seller = shutterbug
bid = 4 $610.00 f8andbethere

[ebay-item 2003]
page = error

[ebay-item 2010]
title = Music box
seller = tinlover
started = 12/01/26 18:30:00 PST
ends = 06/30/27 18:30:00 PST
bid = 2 $20.00 melody

[ebay-item 2004]
title = Brass telescope
seller = stargazer
proxy-auth = buyer:s3cret

[ebay-item 2005]
title = Pocket watch
seller = tictoc
proxy-auth = buyer:s3cret
)";

// Lots 2101 to 2108 answer slowly, in small chunks, so that an interruption meets them mid-way.
std::string SlowLots()
{
    std::string text;
    for (int number = 2101; number <= 2108; ++number)
        text += "\n[ebay-item " + std::to_string(number) + "]\ntitle = Slow lot " + std::to_string(number) +
                "\nseller = slowpoke\nbid = 1 $1.00 someone\nheader-delay-ms = 50\nchunk-size = 256\n"
                "chunk-delay-ms = 10\n";
    return text;
}

struct RunResult
{
    int exitCode = -1;
    std::string output; // standard output and standard error
};

class CliRefresh : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("lw-cli-refresh-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        lwsim::RouteTable table;
        std::string error;
        ASSERT_TRUE(lwsim::LoadScenarioText(kScenario + SlowLots(), ".", "test", table, error)) << error;
        server = std::make_unique<lwsim::Server>(std::move(table));
        ASSERT_TRUE(server->Start(error)) << error;
        list = (dir / "list.lwd").string();
    }
    void TearDown() override
    {
        server->Stop();
        std::filesystem::remove_all(dir);
    }

    // Runs lotwarden with `args` (already quoted for the shell) against the simulator.
    RunResult Run(const std::string& args)
    {
        const std::string command = "http_proxy='" + (proxy.empty() ? server->BaseUrl() : proxy) +
                                    "' no_proxy= NO_PROXY= LOTWARDEN_TMPDIR='" + (dir / "tmp").string() +
                                    "' '" LW_BIN_DIR "/lotwarden' " + args + " 2>&1";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.output.append(buffer, n);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    void MakeList(const std::string& numbers)
    {
        ASSERT_EQ(Run("new '" + list + "'").exitCode, 0);
        for (std::size_t at = 0; at < numbers.size();) {
            const std::size_t space = numbers.find(' ', at);
            const std::string number = numbers.substr(at, space - at);
            ASSERT_EQ(Run("add '" + list + "' --server 107 " + number).exitCode, 0);
            at = space == std::string::npos ? numbers.size() : space + 1;
        }
    }

    int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::filesystem::path dir;
    std::string list;
    std::string proxy; // http_proxy for lotwarden; empty: the simulator as it is
    std::unique_ptr<lwsim::Server> server;
};

TEST_F(CliRefresh, RefreshSavesTheResultsAndSaysWhatChanged)
{
    MakeList("2001 2002");
    RunResult first = Run("refresh '" + list + "'");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Current Buyer: (none) -> robotfan"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("2 refreshed, 0 failed"), std::string::npos);

    RunResult shown = Run("show '" + list + "' --json");
    EXPECT_NE(shown.output.find("\"currentPrice\": \"$45.00\""), std::string::npos) << shown.output;

    // Move the auctions on and refresh only one item.
    const std::string stepCommand =
        "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(server->Port()) +
        "; printf 'GET /__ebay/step HTTP/1.0\\r\\n\\r\\n' >&3; cat <&3 >/dev/null";
    ASSERT_EQ(std::system(("bash -c \"" + stepCommand + "\"").c_str()), 0);
    RunResult second = Run("refresh '" + list + "' --item 2001");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Current Price: $45.00 -> $47.50"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("Current Buyer: robotfan -> m&m_toys"), std::string::npos);
    EXPECT_EQ(second.output.find("2002"), std::string::npos);
}

TEST_F(CliRefresh, AProxyPasswordIsExplainedOnceAndTakenFromTheProxyVariable)
{
    MakeList("2004 2005");
    RunResult refused = Run("refresh '" + list + "'");
    EXPECT_EQ(refused.exitCode, 3) << refused.output;
    EXPECT_EQ(Count(refused.output, "asks for a user name and password"), 1) << refused.output;
    EXPECT_NE(
        refused.output.find("http_proxy=http://USER:PASSWORD@127.0.0.1:" + std::to_string(server->Port())),
        std::string::npos)
        << refused.output;

    proxy = "http://buyer:s3cret@127.0.0.1:" + std::to_string(server->Port());
    RunResult accepted = Run("refresh '" + list + "'");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.output;
    EXPECT_NE(accepted.output.find("2 refreshed, 0 failed"), std::string::npos) << accepted.output;
}

TEST_F(CliRefresh, ExitCodeAndErrorChoiceForAnItemThatFails)
{
    MakeList("2001 2003");
    struct Case
    {
        const char* choice;
        int questions;  // how often the failing item is reported
        bool otherDone; // whether 2001 still got refreshed
    };
    for (const Case& c : {Case{"ignore", 1, true}, Case{"retry", 4, true}}) {
        SCOPED_TRACE(c.choice);
        RunResult run = Run("refresh '" + list + "' --on-error " + c.choice);
        EXPECT_EQ(run.exitCode, 3) << run.output;
        EXPECT_EQ(Count(run.output, "Error retrieving Item #2003 on Ebay"), c.questions) << run.output;
        EXPECT_NE(run.output.find("Failed #2003 on Ebay"), std::string::npos);
        EXPECT_EQ(run.output.find("#2001 on Ebay\n") != std::string::npos ||
                      run.output.find("Changed #2001") != std::string::npos,
                  c.otherDone);
    }
    // Under retry the item is retried three times, then ignored.
    RunResult retry = Run("refresh '" + list + "' --on-error retry --item 2003");
    EXPECT_EQ(Count(retry.output, "-> retry"), 3);
    EXPECT_EQ(Count(retry.output, "-> ignore"), 1);
}

TEST_F(CliRefresh, AbortStopsTheRefreshAndKeepsTheFile)
{
    MakeList("2003");
    const auto before = std::filesystem::last_write_time(list);
    RunResult run = Run("refresh '" + list + "' --on-error abort");
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("Refresh aborted."), std::string::npos);
    EXPECT_EQ(std::filesystem::last_write_time(list), before); // nothing changed, nothing written
}

TEST_F(CliRefresh, BadUsageAndMissingFiles)
{
    MakeList("2001");
    struct Case
    {
        std::string args;
        int exitCode;
    };
    const Case cases[] = {
        {"refresh", 2},
        {"refresh '" + list + "' --on-error sometimes", 2},
        {"refresh '" + list + "' --item", 2},
        {"refresh '" + (dir / "absent.lwd").string() + "'", 1},
        {"refresh '" + list + "' --item 9999", 1},
        {"parse-page --server 107", 2},
        {"parse-page --server 999 x.html", 1},
        {"search-url --server 107 --sort sideways --query x", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.args).exitCode, c.exitCode) << c.args;
}

TEST_F(CliRefresh, ParsePagePrintsTheFieldsAndTheirFlags)
{
    RunResult running = Run("parse-page --server 107 '" LW_TEST_DATA_DIR "/sites/ebay/running.html'");
    EXPECT_EQ(running.exitCode, 0) << running.output;
    for (const char* expected : {"\"result\": 0", "\"currentPrice\": \"$45.00\"",
                                 "\"currentBuyer\": \"robotfan\"", "\"bidCount\": 12", "\"finished\": 0",
                                 "\"found\": [\"quantity\", \"description\", \"bidCount\", \"finished\""})
        EXPECT_NE(running.output.find(expected), std::string::npos) << expected << "\n" << running.output;

    RunResult error = Run("parse-page --server 107 '" LW_TEST_DATA_DIR "/sites/ebay/error.html'");
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_NE(error.output.find("\"foundFlags\": 0"), std::string::npos) << error.output;
}

TEST_F(CliRefresh, SearchUrlStartsFromTheServersDefaults)
{
    RunResult plain = Run("search-url --server 107 --query robot");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.output,
              "http://search.ebay.com/cgi-bin/texis/ebay/results.html?ht=1&query=robot&srchdesc=n"
              "&textonly=n&SortOrder=%5Ba%5D&SortProperty=MetaEndSort\n");
    RunResult options =
        Run("search-url --server 107 --query robot --descending --descriptions --text-only --sort price");
    EXPECT_EQ(options.output,
              "http://search-desc.ebay.com/cgi-bin/texis/ebaydesc/results.html?query=robot&srchdesc=y"
              "&textonly=y&SortOrder=%5Bd%5D&SortProperty=MetaCurrentPriceSort\n");
    EXPECT_EQ(Run("search-url --server 107").exitCode, 1); // no words, no URL
}

} // namespace

namespace {

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// A refresh ended at any moment, by SIGKILL or by an interrupt, leaves the list whole; an
// interrupt removes its own temporary files, and the next start removes what a kill left.
TEST_F(CliRefresh, InterruptedRefreshLeavesTheListWholeAndNoLeftovers)
{
    MakeList("2101 2102 2103 2104 2105 2106 2107 2108");
    const std::filesystem::path tmp = dir / "tmp";
    std::mt19937 random(19);
    std::uniform_int_distribution<int> pauseMs(0, 1200);
    for (int round = 0; round < 8; ++round) {
        const int signal = round % 2 ? SIGINT : SIGKILL;
        const std::string command =
            "http_proxy=" + server->BaseUrl() + " no_proxy= NO_PROXY= LOTWARDEN_TMPDIR='" + tmp.string() +
            "' exec '" LW_BIN_DIR "/lotwarden' refresh '" + list + "' >/dev/null 2>&1";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The moment of the kill is the point of the test, not a synchronisation.
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        SCOPED_TRACE("round " + std::to_string(round) + ", status " + std::to_string(status));
        if (signal == SIGINT && WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) {
            EXPECT_TRUE(NamesIn(tmp).empty()) << "an interrupted refresh removes its downloads";
        }

        const RunResult shown = Run("show '" + list + "' --json");
        ASSERT_EQ(shown.exitCode, 0) << shown.output;
        EXPECT_EQ(Count(shown.output, "\"itemNumber\""), 8) << shown.output;
        EXPECT_TRUE(NamesIn(tmp).empty()) << "the next start clears what the killed refresh left";
        EXPECT_EQ(NamesIn(dir).size(), 2u) << "only the list and the temporary folder";
    }
}

TEST_F(CliRefresh, WatchPrintsOneLinePerChangeAndPerAlarm)
{
    MakeList("2001 2003 2010");
    // A lead time of 0: the first check leaves the end alarm's window closed.
    ASSERT_EQ(Run("set '" + list + "' 2010 --alarm 0 --alarm-mode end").exitCode, 0);
    const RunResult first = Run("watch '" + list + "' --rounds 1");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output.rfind("Watching " + list + ": refresh every ", 0), 0u) << first.output;
    const std::size_t changed = first.output.find("\nChanged #2001 on Ebay: ");
    ASSERT_NE(changed, std::string::npos) << first.output;
    const std::string line =
        first.output.substr(changed + 1, first.output.find('\n', changed + 1) - changed - 1);
    EXPECT_NE(line.find("; Current Buyer: (none) -> robotfan"), std::string::npos) << line;
    EXPECT_NE(first.output.find("\nFailed #2003 on Ebay\n"), std::string::npos) << first.output;
    EXPECT_EQ(Count(first.output, "Alarm"), 0) << first.output;

    // A lead time longer than the auction opens the window: the alarm rings once, on the
    // first check, and leaves the item unread.
    ASSERT_EQ(Run("set '" + list + "' 2010 --alarm 1000d --read").exitCode, 0);
    const RunResult second = Run("watch '" + list + "' --rounds 1 --period 60");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("refresh every 60 minutes"), std::string::npos);
    EXPECT_EQ(Count(second.output, "\nAlarm #2010 on Ebay: ends in "), 1) << second.output;
    EXPECT_EQ(Count(second.output, "Changed"), 0) << "nothing moved on the site: " << second.output;
    const std::string json = Run("show '" + list + "' --json --unread --columns item-number").output;
    EXPECT_NE(json.find("\"itemNumber\": \"2010\""), std::string::npos) << json;

    EXPECT_EQ(Run("watch '" + list + "' --period 0").exitCode, 2);
    EXPECT_EQ(Run("watch '" + list + "' --on-error maybe").exitCode, 2);
}
