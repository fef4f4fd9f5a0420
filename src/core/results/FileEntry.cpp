/*
 * Orders the rows of the file list and derives the values shown in them. ExchangeSort leaves every
 * decision to Compare, which for the modified key goes through DosDateTime and so FileTimeFields.
 * StarsText takes the percentage made by RankOf, including its -1. No state is kept between calls.
 */
#include "core/results/FileEntry.h"

#include <cmath>
#include <ctime>
#include <utility>

namespace tallowfin {
namespace {

// Negative, zero or positive as a is below, equal to or above b in the key's order.
int Compare(const FileEntry& a, const FileEntry& b, int key) {
    const auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
        case kSortRank: return three(a.m_nHitCount, b.m_nHitCount);
        case kSortPath: return three(a.m_strPath, b.m_strPath);  // byte-wise, case-sensitive
        case kSortTitle: return three(a.m_strTitle, b.m_strTitle);
        case kSortSize: return three(a.m_nSize, b.m_nSize);
        // Times in the same two-second slot tie here, as do all times before 1980.
        case kSortModified: return three(DosDateTime(a.m_ftModified), DosDateTime(b.m_ftModified));
        // Keys without an order tie everywhere, so ExchangeSort leaves the entries as they were.
        default: return 0;
    }
}

}  // namespace

void ExchangeSort(std::vector<FileEntry>& entries, int key, bool ascending) {
    if (entries.size() < 2) return;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const int c = Compare(entries[j], entries[i], key);
            // After pass i, entry i is final. Ties never swap directly, yet a swap can carry an
            // entry past its equal: B1, B2, A becomes A, B2, B1.
            if (ascending ? c < 0 : c > 0) std::swap(entries[i], entries[j]);
        }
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
