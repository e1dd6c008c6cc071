// Workers are forked processes, one per player at a time, up to the number of workers. A worker plays its
// player and sends each match's CSV line over a pipe; the parent keeps the lines by player, so the files do
// not depend on which worker finished first.
#include "Campaign.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <variant>

#include "CampaignInfo.h"
#include "CampaignProvenance.h"
#include "MatchRecord.h"
#include "Replay.h"
#include "Report.h"
#include "Script.h"
#include "Simulator.h"
#include "game/GameTypes.h"
#include "game/match/GameManager.h"
#include "game/progression/ResourcesManager.h"
#include "platform/app/EngineTypes.h"
#include "platform/app/ProgramMain.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

namespace sim {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

// One player of the campaign.
struct Job {
    size_t profile;                  // index into the options' profiles
    long long player;                // 1-based within the profile
    std::vector<std::string> lines;  // its matches.csv lines, as they came
    bool finished = false;
};

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    size_t job = 0;
    std::string pending;  // bytes after the last complete line
    bool done = false;    // the worker said its player is done
    std::string failure;  // what the worker said went wrong
    int failureCode = 0;
};

// Loads and checks every content file once, before any worker starts, so that a broken folder gives one clear
// message instead of one per worker; returns what the report needs to know of the data asset.
ContentFacts CheckContent(const std::string& dir) {
    platform::RegisterEngineTypes();
    Torvane::RegisterGameTypes();
    platform::AssetDatabase assets(dir);
    platform::RegisterEngineAssetLoaders(assets);
    Torvane::RegisterGameAssetLoaders(assets);
    platform::ValidateContent(assets);
    auto resources = assets.Load<Torvane::ResourcesManager>("resources.json");
    return {static_cast<int>(resources->Levels().size()), resources->Upgrader().CoinsIncrementLose()};
}

void Send(FILE* out, const std::string& line) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// The worker's side: plays one player and reports over `out`. Lines: "M <csv>" a match, "D" done,
// "E <code> <message>" a failure.
int PlayPlayer(const CampaignOptions& options, const BotConfig& config, long long player, FILE* out) {
    try {
        SimOptions sim;
        sim.seed = PlayerSeed(options.seed, config.text, player);
        sim.contentDir = options.contentDir;
        sim.quiet = true;
        sim.record = true;  // each row names its match's replay
        Simulator simulator(sim);
        simulator.Start();
        auto bot = MakeBot(config, sim.seed);
        int loop = 1;
        for (long long m = 1; m <= options.matches; ++m) {
            MatchRecord record = simulator.PlayMatch(*bot);
            record.player = static_cast<int>(player);
            record.profile = config.text;
            record.match = static_cast<int>(m);
            record.loop = loop;
            // Nothing is bought during a match: what the next upgrades cost now is what they cost while it ran.
            auto& upgradable = Torvane::GameManager::instance.Get()->ResourcesManager().UpgradableData();
            record.healthPrice = upgradable.Health_Price();
            record.powerPrice = upgradable.Power_Price();
            if (const auto played = simulator.session().CurrentMatch())
                record.replay = session::EncodeReplay(played->replay);
            // Clearing the last level selects the first again: the next pass through the levels begins.
            const int next = Torvane::GameManager::instance.Get()->ResourcesManager().SelectedLevel() + 1;
            if (ClearsLevel(record) && next <= record.level) ++loop;
            Send(out, "M " + ToCsv(record));
            if (m < options.matches) simulator.LoadNextMatch();
        }
        Send(out, "D");
        return 0;
    } catch (const platform::ContentError& e) {
        Send(out, std::string("E 3 content error: ") + e.what());
        return 3;
    } catch (const session::ScriptError& e) {
        Send(out, "E 1 " + e.message);
    } catch (const std::exception& e) {
        Send(out, std::string("E 1 ") + e.what());
    }
    return 1;
}

std::string Clock(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buffer[32];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

void DrawProgress(long long done, long long total, double elapsed) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? static_cast<int>(kWidth * done / total) : kWidth;
    const double rate = elapsed > 0 ? done / elapsed : 0;
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), ' ') + "] " + std::to_string(done) + "/" +
                       std::to_string(total) + " matches";
    char tail[96];
    if (rate > 0 && done < total)
        std::snprintf(tail, sizeof tail, "  %.0f a second  %s left ", rate, Clock((total - done) / rate).c_str());
    else
        std::snprintf(tail, sizeof tail, "  %.0f a second           ", rate);
    std::cerr << line << tail << std::flush;
}

std::string Describe(const CampaignOptions& o, const Job& job) {
    return "player " + std::to_string(job.player) + " of '" + o.profiles[job.profile].text + "'";
}

}  // namespace

int CoreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

namespace {

// The parent's side: starts a worker process per player, at most `size` at a time, reads their lines and
// reaps them.
class WorkerPool {
public:
    WorkerPool(const CampaignOptions& options, std::vector<Job>& jobs, int size)
        : options_(options), jobs_(jobs), size_(size) {}

    // Plays until every player is done, a player fails or a stop is asked for; `progress` runs every tenth of
    // a second. Stops what still runs before it returns.
    void Run(const std::function<void()>& progress) {
        auto lastDraw = std::chrono::steady_clock::now();
        while (failure_.empty() && !stopRequested && (started_ < jobs_.size() || !workers_.empty())) {
            while (failure_.empty() && !stopRequested && started_ < jobs_.size() &&
                   static_cast<int>(workers_.size()) < size_) {
                // In the jobs' order, which takes the profiles in turn: a run stopped at any point holds a
                // like share of each.
                if (!Start(started_)) break;
                ++started_;
            }
            if (!failure_.empty() || workers_.empty()) break;
            Wait();
            if (const auto now = std::chrono::steady_clock::now(); now - lastDraw > std::chrono::milliseconds(100)) {
                lastDraw = now;
                progress();
            }
        }
        // After a failure or a stop nobody waits for what still runs.
        for (auto& w : workers_) kill(w.pid, SIGTERM);
        for (auto& w : workers_) {
            close(w.fd);
            Reap(w);
        }
        workers_.clear();
    }

    long long MatchesDone() const { return matchesDone_; }
    double PeakWorkerMegabytes() const { return maxRssKb_ / 1024.0; }
    const std::string& Failure() const { return failure_; }  // empty: none
    int FailureCode() const { return failureCode_; }

private:
    bool Start(size_t job) {
        int fds[2];
        if (pipe(fds) != 0) {
            failure_ = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            failure_ = std::string("cannot start a worker: ") + std::strerror(errno);
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            close(fds[0]);
            for (const auto& w : workers_) close(w.fd);
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
            FILE* out = fdopen(fds[1], "w");
            const Job& j = jobs_[job];
            const int code = out ? PlayPlayer(options_, options_.profiles[j.profile], j.player, out) : 1;
            if (out) std::fclose(out);
            _exit(code);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        Worker w;
        w.pid = pid;
        w.fd = fds[0];
        w.job = job;
        workers_.push_back(std::move(w));
        return true;
    }

    // Waits up to a tenth of a second for lines, takes them, and reaps the workers whose pipes closed.
    void Wait() {
        std::vector<pollfd> fds;
        for (const auto& w : workers_) fds.push_back({w.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 100) < 0 && errno != EINTR) {
            failure_ = std::string("poll: ") + std::strerror(errno);
            return;
        }
        std::vector<Worker> running;
        for (size_t i = 0; i < workers_.size(); ++i) {
            Worker& w = workers_[i];
            const bool closed = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && Read(w);
            if (!closed) {
                running.push_back(std::move(w));
                continue;
            }
            close(w.fd);
            const int status = Reap(w);
            if (!Finished(w, status) && !stopRequested) Fail(w, status);
        }
        workers_ = std::move(running);
    }

    // Reads what the pipe holds and takes its complete lines; true once the pipe has closed.
    bool Read(Worker& w) {
        char buffer[65536];
        bool closed = false;
        while (true) {
            const ssize_t n = read(w.fd, buffer, sizeof buffer);
            if (n > 0) {
                w.pending.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            closed = n == 0 || errno != EAGAIN;
            break;
        }
        for (size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
            const std::string line = w.pending.substr(0, end);
            w.pending.erase(0, end + 1);
            if (line.rfind("M ", 0) == 0) {
                jobs_[w.job].lines.push_back(line.substr(2));
                ++matchesDone_;
            } else if (line == "D") {
                w.done = true;
            } else if (line.rfind("E ", 0) == 0) {
                const size_t space = line.find(' ', 2);
                w.failureCode = std::atoi(line.substr(2, space - 2).c_str());
                w.failure = space == std::string::npos ? "failed" : line.substr(space + 1);
            }
        }
        return closed;
    }

    int Reap(const Worker& w) {
        int status = 0;
        rusage usage{};
        while (wait4(w.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        maxRssKb_ = std::max(maxRssKb_, usage.ru_maxrss);
        // Ctrl-C on a terminal reaches the workers too; their end is the stop, not a failure.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) stopRequested = 1;
        return status;
    }

    // Whether the worker played its player to the end; if so the player counts.
    bool Finished(const Worker& w, int status) {
        Job& job = jobs_[w.job];
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!clean || !w.done || static_cast<long long>(job.lines.size()) != options_.matches) return false;
        job.finished = true;
        return true;
    }

    void Fail(const Worker& w, int status) {
        if (!failure_.empty()) return;
        const std::string who = Describe(options_, jobs_[w.job]) + ": ";
        if (!w.failure.empty()) {
            failure_ = who + w.failure;
            failureCode_ = w.failureCode == kCampaignContentError ? kCampaignContentError : kCampaignFailed;
        } else if (WIFSIGNALED(status)) {
            failure_ = who + "the worker ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
                       strsignal(WTERMSIG(status)) + ")";
        } else {
            failure_ = who + "the worker ended without finishing (exit code " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        }
    }

    const CampaignOptions& options_;
    std::vector<Job>& jobs_;
    const int size_;
    std::vector<Worker> workers_;
    size_t started_ = 0;
    long long matchesDone_ = 0;
    long maxRssKb_ = 0;
    std::string failure_;
    int failureCode_ = kCampaignFailed;
};

// The report's rows from the finished players, in the fixed order: profile as given, then player, then match.
std::variant<std::vector<MatchRecord>, std::string> RowsOf(const CampaignOptions& options, const std::vector<Job>& jobs,
                                                           long long& players) {
    std::vector<const Job*> order;
    for (const auto& job : jobs)
        if (job.finished) order.push_back(&job);
    std::sort(order.begin(), order.end(), [](const Job* a, const Job* b) {
        return a->profile != b->profile ? a->profile < b->profile : a->player < b->player;
    });
    players = static_cast<long long>(order.size());
    std::vector<MatchRecord> rows;
    for (const Job* job : order) {
        for (const auto& line : job->lines) {
            MatchRecord r;
            if (std::string problem = ParseMatchLine(line, r); !problem.empty())
                return Describe(options, *job) + " sent a bad row (" + problem + ")";
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

}  // namespace

int RunCampaign(const CampaignOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    ContentFacts facts;
    try {
        facts = CheckContent(options.contentDir);
    } catch (const platform::ContentError& e) {
        std::cerr << platform::ProgramName() << ": content error: " << e.what() << '\n';
        return kCampaignContentError;
    }
    if (std::string problem = PrepareReport(options.report); !problem.empty()) {
        std::cerr << "torvane-sim: " << problem << '\n';
        return kCampaignFailed;
    }
    const std::filesystem::path staging = StagingFolder(options.report);
    auto fail = [&](const std::string& message, int code) {
        std::error_code ignored;
        std::filesystem::remove_all(staging, ignored);
        std::cerr << "torvane-sim: " << message << '\n';
        return code;
    };

    std::vector<Job> jobs;
    for (const auto& [profile, player] :
         CampaignPlayers(options.profiles.size(), options.players, options.shard, options.shards))
        jobs.push_back({profile, player, {}, false});
    const long long totalMatches = static_cast<long long>(jobs.size()) * options.matches;
    const int workerCount =
        static_cast<int>(std::min<long long>(options.workers > 0 ? options.workers : CoreCount(), jobs.size()));
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {
    }, oldTerm{};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    WorkerPool pool(options, jobs, workerCount);
    pool.Run([&] {
        if (options.progress) DrawProgress(pool.MatchesDone(), totalMatches, seconds());
    });
    const bool interrupted = stopRequested != 0;
    // From here on a second Ctrl-C ends the program at once; the staged report then stays hidden.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    const double elapsed = seconds();
    if (options.progress) {
        DrawProgress(pool.MatchesDone(), totalMatches, elapsed);
        std::cerr << '\n';
    }
    if (!pool.Failure().empty() && !interrupted) return fail(pool.Failure(), pool.FailureCode());

    RunInfo run;
    auto rows = RowsOf(options, jobs, run.playersFinished);
    if (auto* problem = std::get_if<std::string>(&rows)) return fail(*problem, kCampaignFailed);
    const auto& records = std::get<std::vector<MatchRecord>>(rows);
    for (const auto& p : options.profiles) run.profiles.push_back({p.text, p.Describe()});
    run.matchesPerPlayer = options.matches;
    run.playersPerProfile = options.players;
    run.seed = options.seed;
    run.command = ShellQuoted(options.command);
    run.contentDir = std::filesystem::absolute(options.contentDir).lexically_normal().string();
    run.contentFingerprint = ContentFingerprint(options.contentDir);
    run.buildCommit = BuildCommit();
    run.compiler = CompilerName();
    run.content = facts;
    run.partial = interrupted;
    run.workers = workerCount;
    run.wallSeconds = elapsed;
    run.peakWorkerMemoryMb = pool.PeakWorkerMegabytes();
    run.shard = options.shards > 0 ? options.shard : 0;
    run.shards = options.shards;
    std::string problem = run.shards > 0 ? WriteShard(staging, records, run) : WriteReport(staging, records, run);
    if (problem.empty()) problem = PublishReport(options.report);
    if (!problem.empty()) return fail("the report: " + problem, kCampaignFailed);

    const std::string what = run.shards > 0 ? "shard " + std::to_string(run.shard) + "/" + std::to_string(run.shards)
                                            : std::string("report");
    char summary[640];
    if (interrupted)
        std::snprintf(summary, sizeof summary,
                      "campaign: stopped: %lld of %zu players finished (%zu matches) in %.1f s; partial %s in %s\n",
                      run.playersFinished, jobs.size(), records.size(), elapsed, what.c_str(), options.report.c_str());
    else
        std::snprintf(summary, sizeof summary,
                      "campaign: %zu matches of %zu players in %.1f s (%.0f matches a second, %d worker%s, peak "
                      "worker memory %.1f MB); %s in %s\n",
                      records.size(), jobs.size(), elapsed, elapsed > 0 ? records.size() / elapsed : 0.0, workerCount,
                      workerCount == 1 ? "" : "s", run.peakWorkerMemoryMb, what.c_str(), options.report.c_str());
    std::cerr << summary;
    return interrupted ? kCampaignInterrupted : kCampaignDone;
}

}  // namespace sim
