// Cutting a search term into the trigrams of its words.
#include "core/search/TermTrigrams.h"

#include <algorithm>

#include "core/index/CaseFold.h"
#include "core/index/IndexFormat.h"
#include "core/index/Tokeniser.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/CharClass.h"

namespace tallowfin {

namespace {

// Per byte of word: true when it belongs to a character that an index without accent
// folding cut otherwise than one with it (a letter with an accent fold, a combining mark,
// a character followed by a combining mark).
std::vector<bool> AccentBytes(const std::string& word) {
    std::vector<bool> touched(word.size(), false);
    const auto* t = reinterpret_cast<const unsigned char*>(word.data());
    size_t i = 0;
    while (i < word.size()) {
        char32_t cp = t[i];
        size_t length = 1;
        if (cp >= 0x80) {
            const int n = charclass::DecodeUtf8(t + i, word.size() - i, cp);
            length = n ? static_cast<size_t>(n) : 1;
        }
        const std::string_view one(word.data() + i, length);
        bool accent = length > 1 && HasDiacritic(one);
        if (!accent && i + length < word.size()) {
            char32_t next = 0;
            accent = t[i + length] >= 0xC2 && charclass::DecodeUtf8(t + i + length, word.size() - i - length, next) &&
                     IsCombiningMark(next);
        }
        for (size_t k = 0; k < length; ++k) touched[i + k] = accent;
        i += length;
    }
    return touched;
}

}  // namespace

std::vector<std::vector<uint32_t>> TermWordTrigrams(const std::string& text, int folding) {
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
            std::vector<bool> touched;
            if (folding == kFoldingUnicode) touched = AccentBytes(word);
            // The positions that give the word's characters; a byte a fold freed gives none.
            std::vector<size_t> at;
            for (size_t k = 0; k < length; ++k)
                if (stream[k] != kSkipCode) at.push_back(k);
            std::vector<uint32_t>& trigrams = words.emplace_back();
            // Punctuation that the stream rule keeps inside a word ("node.js") splits the
            // word in a document cut by the memory rule (every filtered document): a
            // trigram with such a code is left out, or those documents are never found.
            // (Both rules give a word character the same code; they differ only on such
            // punctuation.)
            for (size_t j = 2; j < at.size(); ++j) {
                const size_t a = at[j - 2], b = at[j - 1], c = at[j];
                if (folding < kFoldingUnicode && ((word[a] | word[b] | word[c]) & 0x80)) continue;
                if (!touched.empty() && (touched[a] || touched[b] || touched[c])) continue;
                if (!memory[a] || !memory[b] || !memory[c]) continue;
                trigrams.push_back(TrigramCode(stream[a], stream[b], stream[c]));
            }
        }
        i = j;
        while (i < n && !charclass::IsAlnum(static_cast<unsigned char>(text[i]))) ++i;
    }
    return words;
}

}  // namespace tallowfin
