// BuildTableFile and LoadTableFile.
#include "core/index/TableFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

namespace {

// One line of the text form as parsed back. The name holds three letters and their NUL, and those
// four bytes go unchanged into the binary entry, so its size is part of the file format.
struct TableLine {
    char name[4];
    int row;
    int count;
};

// Serves every failure of BuildTableFile, including reading the text form back. A failed read,
// write or sync has no open cause and is passed as Other, which takes the default wording.
void ShowCreateFailure(IPrompt& prompt, const std::string& indexFolder, OpenCause cause) {
    std::string text = "An attempt was made to create the Table file in the folder:\n\n" + indexFolder;
    switch (cause) {
    case OpenCause::NotFound:
        text += std::string("\n\nThe path name is bad or the path was not found.\n") +
                "Correct the problem and try again.";
        break;
    case OpenCause::AccessDenied:
        text += std::string("\n\nAccess to the folder or file was denied.\n") + "Correct the problem and try again.";
        break;
    default:
        text += std::string("\n\nThe operation failed for an unknown reason.\n") +
                "Try to correct the problem and try again.";
        break;
    }
    prompt.Show(text);
}

// Appends the low byte first whatever the host's byte order: 256 becomes 00 01 00 00. The shifts
// work on an unsigned copy so that negative values are well defined.
void PutInt32(std::string& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

// Unseen needs -1 because 0 is a valid hash row; BuildTableFile skips a trigram by this value, not
// by its count.
void CTrigramCounts::Reset() {
    m_nHashRow.fill(-1);
    m_nCount.fill(0);
    m_bSeen.fill(0);
}

// The binary table is made from the lines parsed back, not from counts directly, so the text
// format and the scan pattern must change together.
int BuildTableFile(IPrompt& prompt, const std::string& indexFolder, const CTrigramCounts& counts) {
    const std::string path = TableFilePath(indexFolder);
    OpenCause cause = OpenCause::None;
    CFile file;

    // 1. The text form: every seen letter trigram in alphabetical order, at most 6,000.
    if (!file.Open(path, OpenMode::Create, Share::Exclusive, &cause)) {
        ShowCreateFailure(prompt, indexFolder, cause);
        return -1;
    }
    std::string text;
    int lines = 0;
    // The cap applies in alphabetical order, before any ranking: once 6,000 lines are written,
    // later trigrams are left out however high their count.
    for (int i = 0; i < kLetterTrigrams && lines < kMaxTableLines; ++i) {
        if (counts.m_nHashRow[static_cast<size_t>(i)] == -1) continue;
        // Turns the index back into letters as base-26 digits: 731 gives 1, 2 and 3, hence "BCD".
        // This must stay the inverse of the numbering the counts are filled by.
        char letters[4] = {static_cast<char>('A' + i / 676), static_cast<char>('A' + i / 26 % 26),
                           static_cast<char>('A' + i % 26), '\0'};
        text += Format("%s %d %d\n", letters, counts.m_nHashRow[static_cast<size_t>(i)],
                       counts.m_nCount[static_cast<size_t>(i)]);
        ++lines;
    }
    if (!file.Write(text.data(), text.size())) {
        file.Close();
        ShowCreateFailure(prompt, indexFolder, OpenCause::Other);
        return -1;
    }
    file.Close();

    // 2. Read it back as text.
    if (!file.Open(path, OpenMode::Read, Share::Exclusive, &cause)) {
        ShowCreateFailure(prompt, indexFolder, cause);
        return -1;
    }
    std::string back;
    int64_t size = file.Size();
    // A negative size gives an empty buffer here and is then rejected by the next test.
    back.resize(size > 0 ? static_cast<size_t>(size) : 0);
    if (size < 0 || file.Read(back.data(), back.size()) != size) {
        file.Close();
        ShowCreateFailure(prompt, indexFolder, OpenCause::Other);
        return -1;
    }
    file.Close();
    std::vector<TableLine> entries;
    const char* p = back.c_str();
    while (static_cast<int>(entries.size()) < kMaxTableLines) {
        TableLine e{};
        int used = 0;
        // %n is not counted in the result, so 3 means a whole line was read. For "ABC 17 5" used
        // is 8, which leaves p at the newline that the next %3s skips; the end of the text ends
        // the loop.
        if (std::sscanf(p, "%3s %d %d%n", e.name, &e.row, &e.count, &used) != 3) break;
        entries.push_back(e);
        p += used;
    }

    // 3. By count, largest first. The exchange sort stays as it is: which of equally
    // counted trigrams make the first 256 depends on its order of swaps.
    const size_t n = entries.size();
    // Swapping can reverse equals: counts A 1, B 1, C 2 become C, B, A, where a stable sort gives
    // C, A, B. Writing i + 1 < n also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (entries[i].count < entries[j].count) std::swap(entries[i], entries[j]);
    // 4. Keep the first 256.
    if (entries.size() > static_cast<size_t>(kFrequentTrigrams)) entries.resize(kFrequentTrigrams);
    // 5. Ascending by byte value, with the same exchange scheme.
    const size_t kept = entries.size();
    // Each trigram has one line, so names are distinct and the result is strictly ascending, as
    // loading requires. The position reached here becomes the trigram's number.
    for (size_t i = 0; i + 1 < kept; ++i)
        for (size_t j = i + 1; j < kept; ++j)
            if (std::strcmp(entries[j].name, entries[i].name) < 0) std::swap(entries[i], entries[j]);

    // 6. Replace the text form by the binary table.
    RemoveFile(path);
    if (!file.Open(path, OpenMode::Create, Share::Exclusive, &cause)) {
        ShowCreateFailure(prompt, indexFolder, cause);
        return -1;
    }
    std::string binary;
    PutInt32(binary, static_cast<int32_t>(kept));
    // The explicit length copies the NUL too, keeping every entry four bytes wide.
    for (const TableLine& e : entries) binary.append(e.name, 4);
    if (!file.Write(binary.data(), binary.size()) || !file.Sync()) {
        file.Close();
        ShowCreateFailure(prompt, indexFolder, OpenCause::Other);
        return -1;
    }
    file.Close();
    return 0;
}

// The table is cleared before the open, so a failed load never leaves entries of an earlier one in
// use.
int LoadTableFile(const std::string& path, CFrequentTrigrams& table, OpenCause* cause) {
    table.Clear();
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared, cause)) return kTableCannotOpen;
    // One read of the largest table and a byte more: a longer file shows in the count.
    uint8_t bytes[4 + 4 * kFrequentTrigrams + 1];
    const int64_t got = file.ReadAt(0, bytes, sizeof bytes);
    if (got < 4) return kTableGarbled;
    int32_t n = static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                                     uint32_t{bytes[3]} << 24);
    // The range test comes first, so the size is computed from a bounded n. With n at 256 exactly
    // 1,028 bytes are expected; a longer file fills the 1,029-byte buffer and fails.
    if (n < 0 || n > kFrequentTrigrams || got != 4 + int64_t{n} * 4) return kTableGarbled;
    std::vector<CFrequentTrigrams::Entry> entries(static_cast<size_t>(n));
    // Copies raw bytes, so Entry must stay exactly four bytes with the file's layout.
    if (n > 0) std::memcpy(entries.data(), bytes + 4, static_cast<size_t>(n) * 4);
    if (!table.Assign(entries)) return kTableGarbled;
    return kTableLoaded;
}

}  // namespace tallowfin
