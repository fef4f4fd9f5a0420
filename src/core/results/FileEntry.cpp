#include "core/results/FileEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <utility>

namespace tallowfin {
namespace {

// Counts over positions 0..n-1 (a Fenwick tree).
class PositionCounts {
public:
    // All counts 0, or all 1.
    PositionCounts(size_t n, bool ones) : m_Tree(n + 1, 0) {
        if (ones)
            for (size_t v = 1; v <= n; ++v) m_Tree[v] = static_cast<uint32_t>(v & (~v + 1));
    }
    void Add(size_t pos, int delta) {
        for (size_t v = pos + 1; v < m_Tree.size(); v += v & (~v + 1))
            m_Tree[v] = static_cast<uint32_t>(static_cast<int64_t>(m_Tree[v]) + delta);
    }
    // The sum of the counts of the positions before pos.
    uint32_t Before(size_t pos) const {
        uint32_t sum = 0;
        for (size_t v = pos; v > 0; v -= v & (~v + 1)) sum += m_Tree[v];
        return sum;
    }
    // The position holding the k-th unit (from 0) when every count is 0 or 1.
    size_t Nth(uint32_t k) const {
        size_t v = 0;
        size_t step = 1;
        while (step * 2 < m_Tree.size()) step *= 2;
        for (; step > 0; step /= 2)
            if (v + step < m_Tree.size() && m_Tree[v + step] <= k) {
                v += step;
                k -= m_Tree[v];
            }
        return v;
    }

private:
    std::vector<uint32_t> m_Tree;
};

// The exchange sort's order of entries 0..n-1 in n log n steps. `better(a, b)` is true
// when entry a is strictly before entry b in the order sought.
//
// The exchange sort hands out the best remaining entry at each pass i, so its result is
// the groups of equal entries, best group first; what is left to find is the order
// inside each group. Two facts give it:
// - Restricted to the entries no worse than a value v, the exchange sort runs exactly as
//   on those entries alone: pass i swaps along the chain i = r0 < r1 < ... < rk, each r
//   the first later entry that beats the one before, and the links no worse than v are
//   the same chain in the restricted list, rotated the same way.
// - In that restricted list v's group is the worst. Its entries move only when one of
//   them is first in the remaining list: that one goes behind the run of v entries at
//   the front, to the place of the first better entry after that run, and a better
//   entry leaves the front. Any other pass takes one better entry from the front and
//   moves no v entry.
// So, with the group's entries in list order and c better entries between two runs of
// them, the front run turns left by c (mod its length) before the next run joins it; it
// turns again by the number of better entries after the last of them, and then is
// handed out in that order. The turning is kept as a cut in a list built by insertions,
// each insertion's final place found afterwards, latest first, among the places still
// free.
template <class Better>
std::vector<uint32_t> ExchangeOrder(size_t n, const Better& better) {
    std::vector<uint32_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<uint32_t>(k);
    std::stable_sort(order.begin(), order.end(), better);  // groups best first, each in list order

    std::vector<uint32_t> result;
    result.reserve(n);
    PositionCounts placed(n, false);  // the entries of the better groups
    std::vector<uint32_t> insertAt;
    std::vector<uint32_t> slots;
    for (size_t first = 0; first < n;) {
        size_t last = first + 1;
        while (last < n && !better(order[first], order[last])) ++last;
        const size_t size = last - first;
        if (size == 1) {
            result.push_back(order[first]);
        } else {
            insertAt.assign(size, 0);
            uint32_t cut = 0;        // the front run is list[cut..] followed by list[..cut]
            uint32_t betterSeen = 0;  // better entries before the previous member
            for (size_t t = 0; t < size; ++t) {
                const uint32_t b = placed.Before(order[first + t]);
                if (t > 0) cut = static_cast<uint32_t>((cut + (b - betterSeen) % t) % t);
                insertAt[t] = cut++;
                betterSeen = b;
            }
            cut = static_cast<uint32_t>((cut + (first - betterSeen) % size) % size);
            PositionCounts free(size, true);
            slots.assign(size, 0);
            for (size_t t = size; t-- > 0;) {
                const size_t slot = free.Nth(insertAt[t]);
                free.Add(slot, -1);
                slots[slot] = order[first + t];
            }
            result.insert(result.end(), slots.begin() + cut, slots.end());
            result.insert(result.end(), slots.begin(), slots.begin() + cut);
        }
        for (size_t t = first; t < last; ++t) placed.Add(order[t], 1);
        first = last;
    }
    return result;
}

template <class Key>
std::vector<uint32_t> OrderBy(const std::vector<Key>& keys, bool ascending) {
    if (ascending) return ExchangeOrder(keys.size(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    return ExchangeOrder(keys.size(), [&](uint32_t a, uint32_t b) { return keys[b] < keys[a]; });
}

}  // namespace

void ExchangeSort(std::vector<FileEntry>& entries, int key, bool ascending) {
    const size_t n = entries.size();
    if (n < 2) return;
    std::vector<uint32_t> perm;
    const auto numbers = [&](auto field) {
        std::vector<uint32_t> keys(n);
        for (size_t k = 0; k < n; ++k) keys[k] = field(entries[k]);
        perm = OrderBy(keys, ascending);
    };
    const auto texts = [&](std::string FileEntry::*field) {
        std::vector<std::string_view> keys(n);  // compared byte-wise, case-sensitive
        for (size_t k = 0; k < n; ++k) keys[k] = entries[k].*field;
        perm = OrderBy(keys, ascending);
    };
    switch (key) {
        case kSortRank: numbers([](const FileEntry& e) { return e.m_nHitCount; }); break;
        case kSortPath: texts(&FileEntry::m_strPath); break;
        case kSortTitle: texts(&FileEntry::m_strTitle); break;
        case kSortSize: numbers([](const FileEntry& e) { return e.m_nSize; }); break;
        case kSortModified: numbers([](const FileEntry& e) { return DosDateTime(e.m_ftModified); }); break;
        default: return;  // no order: nothing moves
    }
    std::vector<FileEntry> sorted;
    sorted.reserve(n);
    for (uint32_t k : perm) sorted.push_back(std::move(entries[k]));
    entries = std::move(sorted);
}

int RankOf(uint32_t hits, uint32_t largest) {
    if (largest == 0) return -1;
    return static_cast<int>(std::trunc(static_cast<double>(hits) / static_cast<double>(largest) * 100.0));
}

std::string StarsText(int rank) {
    if (rank < 0) return std::string();
    // One star per 20 points: 39 gives 1, 99 gives 4, and 100 gives 5. Ranks below 20 are raised
    // to one star.
    int n = static_cast<int>(static_cast<float>(rank) * 0.05f);
    if (n < 1) n = 1;
    return std::string(4, ' ') + std::string(static_cast<size_t>(n), '*');
}

DateParts FileTimeFields(FileTime ft) {
    // File times count 100-nanosecond units; the division drops the fraction before the shift to
    // the Unix epoch.
    const time_t secs = static_cast<time_t>(ft / 10000000ULL) - static_cast<time_t>(kFileTimeEpochOffsetSeconds);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    DateParts p;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    p.day = tm.tm_mday;
    p.hour = tm.tm_hour;
    p.minute = tm.tm_min;
    p.second = tm.tm_sec;
    return p;
}

uint32_t DosDateTime(FileTime ft) {
    const DateParts p = FileTimeFields(ft);
    if (p.year < 1980) return 0;  // before the DOS epoch: the form has no value for it
    // For 5 March 2024 this is 44 << 9 | 3 << 5 | 5 = 22629. Larger units sit in higher bits, so
    // comparing the numbers compares the dates.
    const uint32_t date = (static_cast<uint32_t>(p.year - 1980) << 9) | (static_cast<uint32_t>(p.month) << 5) |
                          static_cast<uint32_t>(p.day);
    const uint32_t time = (static_cast<uint32_t>(p.hour) << 11) | (static_cast<uint32_t>(p.minute) << 5) |
                          static_cast<uint32_t>(p.second / 2);
    return ((date & 0xFFFF) << 16) | (time & 0xFFFF);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileNameWithoutExtension(const std::string& path) {
    std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // A leading dot is no extension: ".profile" stays whole, while "a.tar.gz" becomes "a.tar".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace tallowfin
