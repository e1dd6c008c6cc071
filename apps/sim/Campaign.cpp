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
#include <iostream>

#include "MatchRecord.h"
#include "Report.h"
#include "Script.h"
#include "Simulator.h"
#include "game/GameTypes.h"
#include "platform/app/EngineTypes.h"
#include "platform/content/Assets.h"
#include "platform/content/ContentError.h"
#include "platform/content/Template.h"

namespace sim {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

// One player of the campaign.
struct Job {
    size_t profile;        // index into the options' profiles
    long long player;      // 1-based within the profile
    std::vector<std::string> lines;  // its matches.csv lines, as they came
    bool finished = false;
};

struct Worker {
    std::chrono::steady_clock::time_point started;
    pid_t pid = -1;
    int fd = -1;
    size_t job = 0;
    std::string pending;   // bytes after the last complete line
    bool done = false;     // the worker said its player is done
    std::string failure;   // what the worker said went wrong
    int failureCode = 0;
};

uint64_t Mix(uint64_t z) {  // splitmix64's finaliser
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Loads and checks every content file once, before any worker starts, so that a broken folder gives one clear
// message instead of one per worker.
void CheckContent(const std::string& dir) {
    platform::RegisterEngineTypes();
    Torvane::RegisterGameTypes();
    platform::AssetDatabase assets(dir);
    platform::RegisterEngineAssetLoaders(assets);
    Torvane::RegisterGameAssetLoaders(assets);
    platform::ValidateContent(assets);
}

void Send(FILE* out, const std::string& line) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// The worker's side: plays one player and reports over `out`. Lines: "M <csv>" a match, "D" done,
// "E <code> <message>" a failure.
int PlayPlayer(const CampaignOptions& options, const BotSpec& spec, long long player, FILE* out) {
    try {
        SimOptions sim;
        sim.seed = PlayerSeed(options.seed, spec.text, player);
        sim.contentDir = options.contentDir;
        sim.quiet = true;
        Simulator simulator(sim);
        simulator.Start();
        auto bot = MakeBot(spec, sim.seed);
        for (long long m = 1; m <= options.matches; ++m) {
            MatchRecord record = simulator.PlayMatch(*bot);
            record.player = static_cast<int>(player);
            record.profile = spec.text;
            record.match = static_cast<int>(m);
            Send(out, "M " + ToCsv(record));
            if (m < options.matches) simulator.LoadNextMatch();
        }
        Send(out, "D");
        return 0;
    } catch (const platform::ContentError& e) {
        Send(out, std::string("E 3 content error: ") + e.what());
        return 3;
    } catch (const ScriptError& e) {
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

uint64_t PlayerSeed(uint64_t runSeed, const std::string& profile, long long player) {
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the profile's name
    for (unsigned char c : profile) h = (h ^ c) * 0x100000001b3ull;
    return Mix(Mix(runSeed) ^ h ^ Mix(static_cast<uint64_t>(player) * 0x9e3779b97f4a7c15ull));
}

int CoreCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

int RunCampaign(const CampaignOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    try {
        CheckContent(options.contentDir);
    } catch (const platform::ContentError& e) {
        std::cerr << "content error: " << e.what() << '\n';
        return kCampaignContentError;
    }
    if (std::string problem = PrepareReport(options.report); !problem.empty()) {
        std::cerr << "torvane-sim: " << problem << '\n';
        return kCampaignFailed;
    }

    // Players in turn across the profiles, so that a report cut short still shows every profile.
    std::vector<Job> jobs;
    for (long long p = 1; p <= options.players; ++p)
        for (size_t i = 0; i < options.profiles.size(); ++i) jobs.push_back({i, p, {}, false});
    const long long totalMatches = static_cast<long long>(jobs.size()) * options.matches;
    const int workerCount =
        static_cast<int>(std::min<long long>(options.workers > 0 ? options.workers : CoreCount(), jobs.size()));

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);

    std::vector<Worker> workers;
    size_t jobsStarted = 0;
    std::vector<bool> jobStarted(jobs.size(), false);
    // Seconds a player of each profile took so far; the longest go first, so that the run does not end waiting
    // for one slow player while the other workers idle. A profile not yet timed counts as the longest.
    std::vector<double> profileSeconds(options.profiles.size(), 0);
    std::vector<int> profileTimed(options.profiles.size(), 0);
    auto pickJob = [&] {
        size_t best = jobs.size();
        double bestSeconds = -1;
        for (size_t j = 0; j < jobs.size(); ++j) {
            if (jobStarted[j]) continue;
            const size_t p = jobs[j].profile;
            const double expected = profileTimed[p] ? profileSeconds[p] / profileTimed[p] : 1e300;
            if (expected > bestSeconds) best = j, bestSeconds = expected;
        }
        return best;
    };
    long long matchesDone = 0;
    long maxRssKb = 0;
    std::string failure;
    int failureCode = kCampaignFailed;
    auto lastDraw = std::chrono::steady_clock::now() - std::chrono::seconds(1);

    auto startWorker = [&](size_t job) -> bool {
        int fds[2];
        if (pipe(fds) != 0) {
            failure = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            failure = std::string("cannot start a worker: ") + std::strerror(errno);
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            close(fds[0]);
            for (const auto& w : workers) close(w.fd);
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
            FILE* out = fdopen(fds[1], "w");
            const int code = out ? PlayPlayer(options, options.profiles[jobs[job].profile], jobs[job].player, out) : 1;
            if (out) std::fclose(out);
            _exit(code);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        Worker w;
        w.started = std::chrono::steady_clock::now();
        w.pid = pid;
        w.fd = fds[0];
        w.job = job;
        workers.push_back(std::move(w));
        return true;
    };

    auto takeLine = [&](Worker& w, const std::string& line) {
        if (line.rfind("M ", 0) == 0) {
            jobs[w.job].lines.push_back(line.substr(2));
            ++matchesDone;
        } else if (line == "D") {
            w.done = true;
        } else if (line.rfind("E ", 0) == 0) {
            const size_t space = line.find(' ', 2);
            w.failureCode = std::atoi(line.substr(2, space - 2).c_str());
            w.failure = space == std::string::npos ? "failed" : line.substr(space + 1);
        }
    };

    // Reaps a worker whose pipe has closed; false when its player failed.
    auto finishWorker = [&](Worker& w) {
        close(w.fd);
        int status = 0;
        rusage usage{};
        while (wait4(w.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        maxRssKb = std::max(maxRssKb, usage.ru_maxrss);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        Job& job = jobs[w.job];
        if (clean && w.done && static_cast<long long>(job.lines.size()) == options.matches) {
            job.finished = true;
            profileSeconds[job.profile] += std::chrono::duration<double>(std::chrono::steady_clock::now() - w.started).count();
            ++profileTimed[job.profile];
            return true;
        }
        // Ctrl-C on a terminal reaches the workers too; their end is the stop, not a failure.
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) stopRequested = 1;
        if (stopRequested) return true;  // killed on the way out: the player is left out
        if (!w.failure.empty()) {
            failure = Describe(options, job) + ": " + w.failure;
            failureCode = w.failureCode == kCampaignContentError ? kCampaignContentError : kCampaignFailed;
        } else if (WIFSIGNALED(status)) {
            failure = Describe(options, job) + ": the worker ended on signal " + std::to_string(WTERMSIG(status)) +
                      " (" + strsignal(WTERMSIG(status)) + ")";
        } else {
            failure = Describe(options, job) + ": the worker ended without finishing (exit code " +
                      std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        }
        return false;
    };

    while (failure.empty() && !stopRequested && (jobsStarted < jobs.size() || !workers.empty())) {
        while (failure.empty() && !stopRequested && jobsStarted < jobs.size() &&
               static_cast<int>(workers.size()) < workerCount) {
            const size_t job = pickJob();
            if (!startWorker(job)) break;
            jobStarted[job] = true;
            ++jobsStarted;
        }
        if (!failure.empty() || workers.empty()) break;

        std::vector<pollfd> fds;
        for (const auto& w : workers) fds.push_back({w.fd, POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), 100);
        if (ready < 0 && errno != EINTR) {
            failure = std::string("poll: ") + std::strerror(errno);
            break;
        }
        for (size_t i = 0; i < workers.size();) {
            Worker& w = workers[i];
            bool closed = false;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[65536];
                while (true) {
                    const ssize_t n = read(w.fd, buffer, sizeof buffer);
                    if (n > 0) {
                        w.pending.append(buffer, static_cast<size_t>(n));
                        continue;
                    }
                    if (n == 0) closed = true;
                    else if (errno == EINTR) continue;
                    else if (errno != EAGAIN) closed = true;
                    break;
                }
                for (size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
                    takeLine(w, w.pending.substr(0, end));
                    w.pending.erase(0, end + 1);
                }
            }
            if (closed) {
                if (!finishWorker(w)) {
                    workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
                workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (options.progress && now - lastDraw > std::chrono::milliseconds(100)) {
            lastDraw = now;
            DrawProgress(matchesDone, totalMatches, std::chrono::duration<double>(now - started).count());
        }
    }

    // Whatever still runs is stopped: after a failure or a stop nobody waits for it.
    for (auto& w : workers) kill(w.pid, SIGTERM);
    for (auto& w : workers) {
        close(w.fd);
        int status = 0;
        rusage usage{};
        while (wait4(w.pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    workers.clear();
    const bool interrupted = stopRequested != 0;
    // From here on a second Ctrl-C ends the program at once; the staged report then stays hidden.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (options.progress) {
        DrawProgress(matchesDone, totalMatches, elapsed);
        std::cerr << '\n';
    }

    std::error_code ec;
    if (!failure.empty() && !interrupted) {
        std::filesystem::remove_all(StagingFolder(options.report), ec);
        std::cerr << "torvane-sim: " << failure << '\n';
        return failureCode;
    }

    // The rows in the fixed order: profile as given, then player, then match.
    std::vector<const Job*> order;
    for (const auto& job : jobs)
        if (job.finished) order.push_back(&job);
    std::sort(order.begin(), order.end(), [](const Job* a, const Job* b) {
        return a->profile != b->profile ? a->profile < b->profile : a->player < b->player;
    });
    std::vector<MatchRecord> rows;
    for (const Job* job : order) {
        for (const auto& line : job->lines) {
            MatchRecord r;
            if (std::string problem = ParseMatchLine(line, r); !problem.empty()) {
                std::filesystem::remove_all(StagingFolder(options.report), ec);
                std::cerr << "torvane-sim: " << Describe(options, *job) << " sent a bad row (" << problem << ")\n";
                return kCampaignFailed;
            }
            rows.push_back(std::move(r));
        }
    }

    RunInfo run;
    run.profiles = options.profiles;
    run.matchesPerPlayer = options.matches;
    run.playersPerProfile = options.players;
    run.seed = options.seed;
    run.contentDir = options.contentDir;
    run.playersFinished = static_cast<long long>(order.size());
    run.partial = interrupted;
    run.workers = workerCount;
    run.wallSeconds = elapsed;
    run.peakWorkerMemoryMb = maxRssKb / 1024.0;
    const std::string problem = WriteReport(StagingFolder(options.report), rows, run);
    const std::string published = problem.empty() ? PublishReport(options.report) : problem;
    if (!published.empty()) {
        std::filesystem::remove_all(StagingFolder(options.report), ec);
        std::cerr << "torvane-sim: the report: " << published << '\n';
        return kCampaignFailed;
    }

    char summary[512];
    if (interrupted)
        std::snprintf(summary, sizeof summary,
                      "campaign: stopped: %lld of %zu players finished (%zu matches) in %.1f s; partial report in %s\n",
                      run.playersFinished, jobs.size(), rows.size(), elapsed, options.report.c_str());
    else
        std::snprintf(summary, sizeof summary,
                      "campaign: %zu matches of %zu players in %.1f s (%.0f matches a second, %d worker%s, peak "
                      "worker memory %.1f MB); report in %s\n",
                      rows.size(), jobs.size(), elapsed, elapsed > 0 ? rows.size() / elapsed : 0.0, workerCount,
                      workerCount == 1 ? "" : "s", run.peakWorkerMemoryMb, options.report.c_str());
    std::cerr << summary;
    return interrupted ? kCampaignInterrupted : kCampaignDone;
}

}  // namespace sim
