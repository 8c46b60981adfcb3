// window_reads.cpp: the cost of bringing a table file that sits in the page cache before the
// divisions, per whole pass over the file and per thread, by the ways a low-memory calculator could
// take: a positioned read into a window of the thread's own (a slice of 32 MiB, or a window of
// 256 KiB that stays in the core's cache), or a mapping of one slice at a time, populated at once or
// faulted in by the walk, unmapped behind it. A sum of the entries stands for the divisions, so the
// walk reads every byte once. Threads run side by side, each over the whole file, as calculators'
// workers do. The same walk over a copy held in memory, as the in-memory calculators hold it, is the
// floor. Usage: window_reads <file> [threads] [passes]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSliceBytes = size_t{32} << 20;

uint64_t sum(const uint32_t* entries, size_t count) {
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) total += entries[i];
    return total;
}

struct Table {
    int fd;
    size_t bytes;
};

uint64_t by_reads(const Table& table, size_t window_bytes) {
    std::vector<uint32_t> window(window_bytes / 4);
    uint64_t total = 0;
    for (size_t at = 0; at < table.bytes; at += window_bytes) {
        const size_t want = std::min(window_bytes, table.bytes - at);
        if (pread(table.fd, window.data(), want, static_cast<off_t>(at)) != static_cast<ssize_t>(want))
            std::abort();
        total += sum(window.data(), want / 4);
    }
    return total;
}

uint64_t by_mapping(const Table& table, int flags) {
    uint64_t total = 0;
    for (size_t at = 0; at < table.bytes; at += kSliceBytes) {
        const size_t want = std::min(kSliceBytes, table.bytes - at);
        void* slice = mmap(nullptr, want, PROT_READ, MAP_SHARED | flags, table.fd, static_cast<off_t>(at));
        if (slice == MAP_FAILED) std::abort();
        total += sum(static_cast<const uint32_t*>(slice), want / 4);
        munmap(slice, want);
    }
    return total;
}

template <typename Pass>
void measure(const char* name, unsigned threads, unsigned passes, size_t bytes, Pass pass) {
    std::vector<std::thread> workers;
    std::vector<uint64_t> totals(threads);
    const auto start = std::chrono::steady_clock::now();
    for (unsigned k = 0; k < threads; ++k) {
        workers.emplace_back([&, k] {
            for (unsigned p = 0; p < passes; ++p) totals[k] += pass();
        });
    }
    for (auto& worker : workers) worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double passes_done = double(threads) * passes;
    std::printf("%-34s %8.1f ms per pass and thread  %6.1f GB/s in all  (sum %llu)\n", name,
                1000 * seconds / passes, passes_done * double(bytes) / seconds / 1e9,
                static_cast<unsigned long long>(totals[0] / passes));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <table file> [threads] [passes]\n", argv[0]);
        return 1;
    }
    const int fd = open(argv[1], O_RDONLY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    const unsigned passes = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 5;
    const Table table{fd, static_cast<size_t>(status.st_size) / 4 * 4};
    std::printf("%s: %zu bytes, %u threads, %u passes each\n", argv[1], table.bytes, threads, passes);
    std::vector<uint32_t> copy(table.bytes / 4);
    if (pread(fd, copy.data(), table.bytes, 0) != static_cast<ssize_t>(table.bytes)) return 1;
    measure("copy in memory (the floor)", threads, passes, table.bytes,
            [&] { return sum(copy.data(), copy.size()); });
    copy = {};
    measure("read, 32 MiB window", threads, passes, table.bytes,
            [&] { return by_reads(table, kSliceBytes); });
    measure("read, 256 KiB window", threads, passes, table.bytes,
            [&] { return by_reads(table, size_t{256} << 10); });
    measure("mapped slice, populated", threads, passes, table.bytes,
            [&] { return by_mapping(table, MAP_POPULATE); });
    measure("mapped slice, faulted by the walk", threads, passes, table.bytes,
            [&] { return by_mapping(table, 0); });
    close(fd);
    return 0;
}
