// data_proof_test.cpp: how much of a table file its break point may count after a power failure, on a
// small table of the first primes above 65536 listed by plain remainders: intact, cut short, with
// zeros where writes were lost, and with entries that are wrong.
#include "tables/data_proof.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/platform/file.hpp"
#include "tables/job_record.hpp"
#include "tests/unit/framework/temp_folder.hpp"
#include "tests/unit/tables/slow_lists.hpp"

namespace vorpane::tables {
namespace {

constexpr uint32_t kEntries = 3000;

// A table of the first kEntries entries of each list; the file is all the test needs of it.
constexpr TableLayout kSmallPrimeTable{
    .data_file = "small32.dat", .breakpoint_file = "small32.chk", .entries = kEntries, .primes_only = true};
constexpr TableLayout kSmallFactorTable{
    .data_file = "small32h.dat", .breakpoint_file = "small32h.chk", .entries = kEntries, .primes_only = false};

// The first `count` odd numbers from 65537 on that `list` holds, by plain remainders.
std::vector<uint32_t> first_of(CheckList list, uint32_t count) {
    std::vector<uint32_t> out;
    for (uint32_t n = kFirstTableEntry; out.size() < count; n += 2) {
        if (slow_in_list(list, n)) out.push_back(n);
    }
    return out;
}

std::string bytes_of(const std::vector<uint32_t>& entries) {
    std::string bytes(entries.size() * 4, '\0');
    std::memcpy(bytes.data(), entries.data(), bytes.size());  // little-endian, as the table files are
    return bytes;
}

struct ProofCase {
    const char* name;
    std::string file;
    uint32_t claimed_entries;
    uint32_t claimed_start;
    uint32_t read_from;
    uint32_t want_entries;
    uint32_t want_start;
};

class DataProof : public testing::TempFolder {
protected:
    static void expect_proofs(const TableLayout& layout, const std::vector<ProofCase>& cases) {
        for (const ProofCase& c : cases) {
            SCOPED_TRACE(c.name);
            write(layout.data_file, c.file);
            platform::File data;
            ASSERT_TRUE(data.open(layout.data_file, platform::OpenMode::read));
            const ProvenData proven = prove_table_data(data, layout, c.claimed_entries, c.claimed_start, c.read_from);
            EXPECT_EQ(proven.entries, c.want_entries);
            EXPECT_EQ(proven.start, c.want_start);
        }
    }
};

// The index of an entry near `near` with an odd number between its neighbours that the list lacks.
uint32_t entry_with_room(CheckList list, const std::vector<uint32_t>& e, uint32_t near, uint32_t& wrong) {
    for (uint32_t w = near; w + 1 < e.size(); ++w) {
        for (uint32_t n = e[w - 1] + 2; n < e[w + 1]; n += 2) {
            if (n != e[w] && !slow_in_list(list, n)) {
                wrong = n;
                return w;
            }
        }
    }
    ADD_FAILURE() << "no room for a wrong entry";
    return near;
}

TEST_F(DataProof, PrimeTableGoesBackToWhatIsRightOnTheDisk) {
    const std::vector<uint32_t> e = first_of(CheckList::primes, kEntries + 1);
    const uint32_t next = e[kEntries];  // the prime after the table's last entry
    const std::vector<uint32_t> table(e.begin(), e.begin() + kEntries);
    const uint32_t last = table.back();
    const std::string intact = bytes_of(table);

    const auto with = [&](uint32_t from, uint32_t to, uint32_t value) {
        std::vector<uint32_t> changed = table;
        for (uint32_t i = from; i < to; ++i) changed[i] = value;
        return bytes_of(changed);
    };
    uint32_t composite = 0;
    const uint32_t w = entry_with_room(CheckList::primes, table, 1234, composite);
    std::vector<uint32_t> without = table;
    without.erase(without.begin() + 1500);

    const std::vector<ProofCase> cases = {
        {"intact up to its last entry", intact, kEntries, last, 0, kEntries, last},
        {"intact, the start up to the next prime", intact, kEntries, next - 2, 0, kEntries, next - 2},
        {"intact, only the last entries read", intact, kEntries, last, kEntries - 100, kEntries, last},
        {"a start past a prime the file lacks", intact, kEntries, next + 2, 0, kEntries, last},
        {"the record claims fewer than the file holds", intact, 2000, table[1999], 0, 2000, table[1999]},
        {"the file shorter than claimed", intact.substr(0, 2000 * 4), kEntries, last, 0, 2000, table[1999]},
        {"the file cut inside an entry", intact.substr(0, 2000 * 4 + 3), kEntries, last, 0, 2000, table[1999]},
        {"an empty file", "", kEntries, last, 0, 0, kFirstStart},
        {"zeros over a run of entries", with(2500, 2600, 0), kEntries, last, 0, 2500, table[2499]},
        {"zeros over entries already on the disk", with(2500, 2600, 0), kEntries, last, 2800, 2500, table[2499]},
        {"zeros over the last entries", with(2900, kEntries, 0), kEntries, last, 0, 2900, table[2899]},
        {"zeros over every entry", with(0, kEntries, 0), kEntries, last, 0, 0, kFirstStart},
        {"a composite in order", with(w, w + 1, composite), kEntries, last, 0, w, table[w - 1]},
        {"a composite in order, already on the disk", with(w, w + 1, composite), kEntries, last, kEntries - 10, w,
         table[w - 1]},
        {"an entry above the next one", with(1000, 1001, table[1010]), kEntries, last, 0, 1000, table[999]},
        {"an even entry", with(1000, 1001, table[1000] + 1), kEntries, last, 0, 1000, table[999]},
        {"a prime left out", bytes_of(without), kEntries - 1, without.back(), 0, 1500, table[1499]},
        {"a wrong first entry", with(0, 1, 65539), kEntries, last, 0, 0, kFirstStart},
    };
    expect_proofs(kSmallPrimeTable, cases);
}

TEST_F(DataProof, EachTableIsProvenAgainstItsOwnList) {
    const std::vector<uint32_t> primes = first_of(CheckList::primes, kEntries);
    const std::vector<uint32_t> factor = first_of(CheckList::no_factor_to_251, kEntries);
    // The lists part at the first number without a prime factor up to 251 that is no prime.
    uint32_t split = 0;
    while (primes[split] == factor[split]) ++split;
    ASSERT_EQ(factor[split], 257u * 257u);
    uint32_t composite = 0;
    const uint32_t w = entry_with_room(CheckList::no_factor_to_251, factor, 2000, composite);
    std::vector<uint32_t> wrong_factor = factor;
    wrong_factor[w] = composite;

    expect_proofs(kSmallFactorTable,
                  {
                      {"the factor list", bytes_of(factor), kEntries, factor.back(), 0, kEntries, factor.back()},
                      {"a factor list entry with a small factor", bytes_of(wrong_factor), kEntries, factor.back(), 0, w,
                       factor[w - 1]},
                      {"the prime list", bytes_of(primes), kEntries, primes.back(), 0, split, primes[split - 1]},
                  });
    expect_proofs(kSmallPrimeTable,
                  {
                      {"the factor list", bytes_of(factor), kEntries, factor.back(), 0, split, factor[split - 1]},
                  });
}

}  // namespace
}  // namespace vorpane::tables
