// Cutting a search term into the trigrams of its words.
#include "core/search/TermTrigrams.h"

#include <algorithm>

#include "core/index/CaseFold.h"
#include "core/index/Tokeniser.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/CharClass.h"

namespace tallowfin {

std::vector<std::vector<uint32_t>> TermWordTrigrams(const std::string& text, bool foldedUtf8) {
    std::vector<std::vector<uint32_t>> words;
    const size_t n = std::min<size_t>(text.size(), 65);
    size_t i = 0;
    while (i < n && charclass::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    while (i < n) {
        size_t j = i;
        while (j < n && text[j] != ' ' && text[j] != '?') ++j;
        std::string word = text.substr(i, j - i);
        FoldUtf8(word);
        if (!word.empty() && word.front() == '*') word.erase(0, 1);
        if (!word.empty() && word.back() == '*') word.pop_back();
        if (word.size() >= 3) {
            std::vector<unsigned char> codes;
            for (size_t k = 0; k < word.size(); ++k) {
                int next = k + 1 < word.size() ? static_cast<unsigned char>(word[k + 1]) : -1;
                unsigned char code = StreamWordCode(static_cast<unsigned char>(word[k]), next);
                if (code == 0) break;
                codes.push_back(code);
            }
            std::vector<uint32_t>& trigrams = words.emplace_back();
            // Punctuation that the stream rule keeps inside a word ("node.js") splits the
            // word in a document cut by the memory rule (every filtered document): a
            // trigram with such a code is left out, or those documents are never found.
            // (Both rules fold the same byte alike; they differ only on such punctuation.)
            auto splitInMemory = [](unsigned char f) {
                return !charclass::IsAlnum(f) && f != '\'' && f != '+' && f != '-';
            };
            for (size_t k = 2; k < codes.size(); ++k) {
                // (By the bytes: the folding table gives some non-ASCII bytes ASCII codes.)
                if (!foldedUtf8 && ((word[k - 2] | word[k - 1] | word[k]) & 0x80)) continue;
                if (splitInMemory(codes[k - 2]) || splitInMemory(codes[k - 1]) || splitInMemory(codes[k])) continue;
                trigrams.push_back(TrigramCode(codes[k - 2], codes[k - 1], codes[k]));
            }
        }
        i = j;
        while (i < n && !charclass::IsAlnum(static_cast<unsigned char>(text[i]))) ++i;
    }
    return words;
}

}  // namespace tallowfin
