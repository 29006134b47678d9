// Work on each train of a build of several services, spread over a few
// threads: the trains' halves of the compile, their reports and their
// motion. Each index is one job, independent of the others; the threads
// are the session's, and hold SIGINT and SIGTERM blocked, so that those keep
// coming to the thread that writes the files and notes its temporary files.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// At most this many threads work at once, the calling one included: each
// job holds its own working memory (a train's state, its report and its
// motion's curves) while it runs, so the peak grows with the threads, not
// with the trains.
inline constexpr size_t fili_massimi = 4;

// Runs `lavoro(i)` once for every i from 0 to n - 1, each on one of up to
// `fili_massimi` threads (fewer with fewer processors or jobs), the calling
// one among them; returns once every job has ended. The jobs that a thread
// the system cannot start would have taken are taken by the others. When a
// job throws, the jobs not yet started are not started and the first
// exception is rethrown here once the others have ended.
void lavori_paralleli(size_t n, const std::function<void(size_t)>& lavoro);

// `f` on a new thread that starts with SIGINT and SIGTERM held back and
// keeps them so (they come to the thread that notes its temporary files);
// not joinable when the system cannot start one.
std::thread avvia_senza_segnali(std::function<void()> f);
