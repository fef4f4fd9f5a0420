// UTF-8 texts and terms that both term matchers (the search's and the display's) must
// answer alike: character classes at word boundaries, "?" as one character, the accent
// rule, and Han, Hiragana and Katakana characters as words of their own.
#pragma once

#include <string>
#include <vector>

namespace tallowfin::testing {

// A table of matching cases, each giving a text, a term and the byte range expected for the match,
// so one loop in a test can run them all against a matcher. The cases are filled in by position,
// so reordering the fields would break the table or swap the meaning of its numbers. Offsets count
// bytes, not characters.
struct Utf8MatchCase {
    // Points at a string literal, so it stays valid after the vector is gone.
    const char* name;
    std::string text;
    std::string term;
    // Counted from 0 in UTF-8 bytes: 北京 in 我在北京工作 starts at 6, after two characters of three bytes
    // each.
    int start;  // byte position of the match, -1 for none
    // Can't be worked out from the term's length: "cafe" is four bytes, but in "le café." it
    // matches 3 to 8 because é takes two. A combining mark after the last letter is counted in
    // too. Cases without a match hold 0 here.
    int end;    // one past its last byte
};

// Builds a new vector on each call, so a caller may change its copy freely. Near pairs fix a rule
// from both sides: "cafe" finds "café" but not the reverse, and "foo* bar" matches across a
// no-break space but not across a dash.
inline std::vector<Utf8MatchCase> Utf8MatchCases() {
    // Some literals are split because a hex escape takes every hex digit that follows: unsplit,
    // "\xA0" and the "b" of "breaking" would be read as one escape. Keep the split where the next
    // letter is a to f or a digit.
    return {
        {"curly quotes", "He said \xE2\x80\x9Chello\xE2\x80\x9D;", "hello", 11, 16},
        {"right single quote", "John\xE2\x80\x99s dog", "john", 0, 4},
        {"no-break space", "non\xC2\xA0" "breaking", "breaking", 5, 13},
        {"no-break space in a phrase", "non\xC2\xA0" "breaking", "non breaking", 0, 13},
        {"ideographic space in a phrase", "new\xE3\x80\x80york", "new york", 0, 10},
        {"ellipsis", "wait\xE2\x80\xA6", "wait", 0, 4},
        {"em dash", "em\xE2\x80\x94" "dash", "dash", 5, 9},
        {"guillemets", "\xC2\xAB" "mot\xC2\xBB", "mot", 2, 5},
        {"emoji", "tacos\xF0\x9F\x8C\xAE", "tacos", 0, 5},
        {"Hebrew between bidirectional marks", "\xE2\x80\x8F\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8F",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 3, 11},
        {"Arabic between bidirectional marks", "\xE2\x80\x8E\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85\xE2\x80\x8E.",
         "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", 3, 11},
        {"an accented letter is a letter", "caf\xC3\xA9s", "caf", -1, 0},
        {"a combining mark belongs to its letter", "cafe\xCC\x81s", "cafe", -1, 0},
        {"cafe finds caf\xC3\xA9", "le caf\xC3\xA9.", "cafe", 3, 8},
        {"cafe finds CAF\xC3\x89", "CAF\xC3\x89", "cafe", 0, 5},
        {"cafe finds cafe + U+0301 with its mark", "cafe\xCC\x81 ", "cafe", 0, 6},
        {"zurich finds Z\xC3\xBCrich", "Z\xC3\xBCrich", "zurich", 0, 7},
        {"elegant finds \xC3\xA9l\xC3\xA9gant", "\xC3\xA9l\xC3\xA9gant", "elegant", 0, 9},
        {"Greek without its tonos", "\xCE\x98\xCE\x86\xCE\x9B\xCE\x91", "\xCE\xB8\xCE\xB1\xCE\xBB\xCE\xB1", 0, 8},
        {"caf\xC3\xA9 does not find cafe", "cafe", "caf\xC3\xA9", -1, 0},
        {"caf\xC3\xA9 does not find caf\xC3\xAB", "caf\xC3\xAB", "caf\xC3\xA9", -1, 0},
        {"caf\xC3\xA9 finds cafe + U+0301", "cafe\xCC\x81", "caf\xC3\xA9", 0, 6},
        {"cafe + U+0301 finds caf\xC3\xA9", "caf\xC3\xA9", "cafe\xCC\x81", 0, 5},
        {"\xC3\xA9 with one more mark is another letter", "cafe\xCC\x81\xCC\xA3", "caf\xC3\xA9", -1, 0},
        {"question mark takes a letter with its mark", "cafe\xCC\x81", "caf?", 0, 6},
        {"a Latin-1 byte is a letter", "caf\xE9", "caf", -1, 0},
        {"question mark, two bytes", "caf\xC3\xA9", "caf?", 0, 5},
        {"question mark, one character only", "caf\xC3\xA9s", "caf?", -1, 0},
        {"question mark, four bytes", "a\xF0\x9F\x8C\xAE" "b", "a?b", 0, 6},
        {"question mark, an invalid byte", "caf\xE9", "caf?", 0, 4},
        {"question mark first, over a quote", "\xE2\x80\x9Cxy", "?xy", 0, 5},
        {"star word ends at a dash", "foo\xE2\x80\x94" "bar", "foo* bar", -1, 0},
        {"star word ends at a no-break space", "football\xC2\xA0" "bar", "foo* bar", 0, 13},
        {"Han inside a run", "\xE6\x88\x91\xE5\x9C\xA8\xE5\x8C\x97\xE4\xBA\xAC\xE5\xB7\xA5\xE4\xBD\x9C",
         "\xE5\x8C\x97\xE4\xBA\xAC", 6, 12},  // 北京 in 我在北京工作
        {"Han at the start of a run", "\xE5\x8C\x97\xE4\xBA\xAC\xE5\xA4\xA7\xE5\xAD\xA6", "\xE5\x8C\x97\xE4\xBA\xAC", 0,
         6},  // 北京大学
        {"Han before Hiragana", "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE3\x81\xAE\xE5\xA4\xA9\xE6\xB0\x97",
         "\xE9\x83\xBD\xE3\x81\xAE", 6, 12},  // 都の in 東京都の天気
        {"Katakana", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99", "\xE3\x82\xB9\xE3\x83\x88", 3, 9},
        {"a Latin word before Han", "abc\xE5\x8C\x97", "abc", 0, 3},
        {"Korean keeps its spaces", "\xEC\x84\x9C\xEC\x9A\xB8\xEC\x8B\x9C", "\xEC\x84\x9C\xEC\x9A\xB8", -1, 0},  // 서울 in 서울시
    };
}

}  // namespace tallowfin::testing
