// The words of the knowledge-base text language (suffix .kbs): its tokens,
// read a line at a time, and how a name is written so that it reads back as
// the same text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum KbsTokenKind : uint8_t {
    KBS_WORD,   // a bare run of name characters: lamp, 0.50, animals.txt
    KBS_STRING, // a quoted text, its escapes undone
    KBS_SYMBOL, // | < > = <= >= <> ( ) , + - * / ^ @ : { }
};

struct KbsToken {
    KbsTokenKind kind;
    uint32_t offset, length; // bytes of the line the token takes
    uint32_t column;         // 1-based, counted in characters
    std::string text;        // the word, the unquoted text or the symbol
};

// What stopped the reading of a line: where, what stood there and what was
// wanted instead.
struct KbsLexError {
    uint32_t column = 0;
    std::string found, expected;
};

// The tokens of one line (without its line end); false at the first thing
// that is no token (an unclosed quote, a stray control character, bytes
// that are not UTF-8).
bool kbs_tokenize(std::string_view line, std::vector<KbsToken>* tokens, KbsLexError* error);
// The column of a byte offset of the line: characters before it, plus 1.
uint32_t kbs_column(std::string_view line, size_t offset);

// True when the token is the bare word given, letters of either case equal.
bool kbs_is(const KbsToken& token, const char* word);
bool kbs_is_symbol(const KbsToken& token, const char* symbol);

// The words the language gives a meaning of its own; a name spelt like one
// is written quoted.
bool kbs_reserved(std::string_view text);
// Appends the text as one token that reads back as exactly that text: bare
// where it can be, else quoted with escapes.
void kbs_append_name(std::string* out, std::string_view text);
// Appends the text always quoted (questions and other sentences).
void kbs_append_quoted(std::string* out, std::string_view text);
// A short form of a token for messages: the word, or the quoted text.
std::string kbs_token_shown(const KbsToken& token);
