// Cutting a search term into the trigrams of its words.
#include "core/search/TermTrigrams.h"

#include <algorithm>

#include "core/index/Tokeniser.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/CharClass.h"

namespace tallowfin {

std::vector<std::vector<uint32_t>> TermWordTrigrams(const std::string& text, bool currentIndex) {
    std::vector<std::vector<uint32_t>> words;
    const size_t n = std::min<size_t>(text.size(), 65);
    size_t i = 0;
    while (i < n && charclass::IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    while (i < n) {
        size_t j = i;
        // A star stands for a run of characters wherever it is, so it splits the word as
        // "?" does.
        while (j < n && text[j] != ' ' && text[j] != '?' && text[j] != '*') ++j;
        std::string word = text.substr(i, j - i);
        if (word.size() >= 3) {
            // The word's codes as a stream document gives them, up to its first separator.
            std::vector<uint8_t> stream(word.size()), memory(word.size());
            TextCodes(word, TextRule::Stream, stream.data());
            TextCodes(word, TextRule::Memory, memory.data());
            size_t length = 0;
            while (length < word.size() && stream[length] != 0) ++length;
            std::vector<uint32_t>& trigrams = words.emplace_back();
            // Punctuation that the stream rule keeps inside a word ("node.js") splits the
            // word in a document cut by the memory rule (every filtered document): a
            // trigram with such a code is left out, or those documents are never found.
            // (Both rules give a word character the same code; they differ only on such
            // punctuation.)
            for (size_t k = 2; k < length; ++k) {
                // An index of an earlier version gave non-ASCII bytes other codes.
                if (!currentIndex && ((word[k - 2] | word[k - 1] | word[k]) & 0x80)) continue;
                if (!memory[k - 2] || !memory[k - 1] || !memory[k]) continue;
                trigrams.push_back(TrigramCode(stream[k - 2], stream[k - 1], stream[k]));
            }
        }
        i = j;
        while (i < n && !charclass::IsAlnum(static_cast<unsigned char>(text[i]))) ++i;
    }
    return words;
}

}  // namespace tallowfin
