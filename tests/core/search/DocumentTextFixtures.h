// Helpers of the document text and hit tests: the records the indexer marks for a
// word, and the text the scanner scans for a document type.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/index/Tokeniser.h"

namespace tallowfin {

// The records (counted from the document's first) in which the indexer sets every
// trigram of word, as the index's rows would mark them.
inline std::set<int> IndexedRecords(const std::string& text, TextRule rule, const std::string& word) {
    std::set<std::string> want;
    for (size_t i = 0; i + 3 <= word.size(); ++i) {
        std::string t = word.substr(i, 3);
        for (char& c : t) c = static_cast<char>(FoldChar(static_cast<unsigned char>(c)));
        want.insert(t);
    }
    std::map<int64_t, std::set<std::string>> seen;
    ScanTrigrams(text, rule, [&](int64_t record, unsigned char a, unsigned char b, unsigned char c) {
        seen[record].insert(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    });
    std::set<int> out;
    for (const auto& [record, trigrams] : seen) {
        bool all = true;
        for (const std::string& t : want) all = all && trigrams.count(t);
        if (all) out.insert(static_cast<int>(record));
    }
    return out;
}

// The text the scanner scans for a plain or raw document: its bytes.
inline std::string ScannedText(const std::string& bytes, int) { return bytes; }
inline TextRule RuleOf(int type) { return type == 1 ? TextRule::Stream : TextRule::Memory; }

}  // namespace tallowfin
