// Every sample knowledge base has a source beside it (NAME-source.kb) in
// the form a person writes by hand: line feeds, comments (tag 1, which
// the reader skips), no where-used lists, no counters, only the options
// that differ from the defaults, and a clause's single value as a word
// number. The source loads without a warning and saves as the sample,
// byte for byte. WYNDRELL_UPDATE_SAMPLES=1 writes the sources anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "expr/keywords.h"
#include "kb_test_support.h"
#include "kbfile/fields.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"

namespace {

// One tag and value of the file. A block has an empty value and keeps its contents in `block`, so
// the whole file becomes a tree.
struct Pair {
    int tag;
    std::string value;
    std::vector<Pair> block; // the pairs inside, when the pair opens a block
    bool is_block = false;
};

// Tags that open a block when their value is empty; with a value, the same tag is an ordinary
// pair.
const std::set<int> BLOCK_TAGS = {300, 200, 203, 206, 211, 228, 100, 104,
                                  111, 118, 124, 700, 400, 600, 0};

// The pairs up to the one that closes `end` (-2: the end of the file).
std::vector<Pair> read_pairs(FieldReader* reader, int end) {
    std::vector<Pair> pairs;
    int tag = 0;
    std::string_view value;
    while (read_pair(reader, &tag, &value)) {
        // The same tag with an empty value both opens and closes a block, so the closing test must
        // come before the opening one below; otherwise each end would start another nested block.
        // The closing pair itself is not stored.
        if (tag == end && value.empty()) break;
        Pair p{tag, std::string(value), {}, false};
        if (value.empty() && BLOCK_TAGS.count(tag)) {
            // The recursion shares the reader and consumes the closing pair, so this loop resumes
            // just after the block.
            p.is_block = true;
            p.block = read_pairs(reader, tag);
        }
        pairs.push_back(p);
    }
    return pairs;
}

// Searches one level only and gives the first match, or null. The pointer refers into the vector
// and lasts only while that vector is unchanged.
const Pair* find(const std::vector<Pair>& pairs, int tag) {
    for (const Pair& p : pairs)
        if (p.tag == tag) return &p;
    return nullptr;
}

// Numbers stay as the text found in the file. Both maps are filled before any output, because a
// block may refer to a word or attribute that comes later.
struct Names {
    std::map<std::string, std::string> words;      // word number -> text
    std::map<std::string, std::string> attributes; // attribute number -> "object|attribute"
};

std::string word(const Names& n, const std::string& number) {
    auto it = n.words.find(number);
    return it == n.words.end() ? "?" : it->second;
}

// The options' defaults as the writer writes them.
const std::map<int, std::string> OPTION_DEFAULTS = {
    {601, "0"}, {602, "0"}, {603, "1"}, {604, "1"},        {605, "1"}, {606, "0"},
    {607, "0"}, {608, "0"}, {609, "1"}, {610, "0.010000"}, {611, "1"}, {612, "3"},
    {613, "1"}, {614, "1"}, {615, "1"}, {616, "4"}};

// put_pairs leaves these out of the source. As the loaded source must save as the full sample, the
// test also proves that they can be rebuilt.
const std::set<int> DERIVED = {304, 305, 306, 307, 308, 309, 310, 311, // a word's users
                               222,                                    // an object's children
                               227, 214, 215, 216};                    // an attribute's users

// Clause tags: the attribute, the relation and the value word of each list.
struct ClauseTags {
    int block, attribute, relation, value_word;
    const char* heading;
};
// One row for each kind of clause list; value_word is the tag that replaces a single 700 block.
const ClauseTags CLAUSES[] = {{104, 107, 108, 109, "IF"},
                              {111, 113, 114, 115, "THEN"},
                              {118, 120, 121, 122, "ELSE"},
                              {124, 126, 127, 128, "IF UNKNOWN"}};

const ClauseTags* clause_tags(int tag) {
    for (const ClauseTags& c : CLAUSES)
        if (c.block == tag) return &c;
    return nullptr;
}

// A pair takes two lines: tag 101 with value 5 becomes "101\n5\n".
void put(std::string* out, int tag, const std::string& value) {
    *out += std::to_string(tag) + "\n" + value + "\n";
}

void put_comment(std::string* out, const std::string& text) {
    put(out, 1, text);
}

// Declared ahead because put_block and put_pairs call each other, once for each level of nesting.
void put_pairs(std::string* out, const std::vector<Pair>& pairs, const Names& names, int parent);

// `heading` names a clause's list ("IF", or "AND" and "OR" for the
// premises after the first).
void put_block(std::string* out, const Pair& p, const Names& names, const char* heading) {
    // A working copy, since the clause and options branches change the pairs before they are
    // written.
    std::vector<Pair> inside = p.block;
    if (const ClauseTags* c = clause_tags(p.tag)) {
        // A value that is one word is written as that word's number.
        size_t terms = 0;
        const Pair* term = nullptr;
        for (const Pair& q : inside)
            if (q.is_block && q.tag == 700) {
                // Counts the terms and keeps the last one, which is used as the value only when it
                // is the sole term.
                ++terms;
                term = &q;
            }
        const Pair* kind = term ? find(term->block, 701) : nullptr;
        const Pair* ref = term ? find(term->block, 702) : nullptr;
        std::string value;
        if (terms == 1 && kind && kind->value == "0" && ref) {
            std::vector<Pair> kept;
            for (const Pair& q : inside) {
                if (q.is_block && q.tag == 700) continue;
                kept.push_back(q);
                // The short form goes right after the relation. In a 104 block, a sole 700 block
                // holding 701 = 0 and 702 = 12 disappears, and the pair 109 = 12 follows tag 108.
                if (q.tag == c->relation) kept.push_back({c->value_word, ref->value, {}, false});
            }
            inside = kept;
            value = word(names, ref->value);
        } else if (terms) {
            value = "(an expression)";
        }
        const Pair* a = find(inside, c->attribute);
        const Pair* r = find(inside, c->relation);
        // at() throws for an attribute number that readable_source did not collect, so a dangling
        // reference stops the test instead of yielding a vague comment.
        const std::string attribute = a ? names.attributes.at(a->value) : "?";
        const int relation = r ? std::stoi(r->value) : 6;
        put_comment(out, std::string(heading ? heading : c->heading) + " " + attribute + " " +
                             keyword_name(Relations, relation) + " " + value);
    } else if (p.tag == 200) {
        const Pair* name = find(inside, 202);
        put_comment(out, "object " + find(inside, 201)->value + ": " +
                             (name ? word(names, name->value) : "?"));
    } else if (p.tag == 203) {
        const Pair* number = find(inside, 204);
        std::string text = "attribute " + number->value + ": " + names.attributes.at(number->value);
        if (const Pair* from = find(inside, 219))
            text += ", inherited from " + names.attributes.at(from->value);
        put_comment(out, text);
    } else if (p.tag == 100) {
        put_comment(out, "rule " + find(inside, 101)->value);
    } else if (p.tag == 400) {
        put_comment(out, "goal on " + names.attributes.at(find(inside, 403)->value));
    } else if (p.tag == 211 || p.tag == 228) {
        put_comment(out, std::string(p.tag == 211 ? "its formula" : "its follow-up expression") +
                             ", a term block for each term in postfix order");
    } else if (p.tag == 600) {
        // Values are compared as text, so the defaults must match the writer's formatting: 610
        // with "0.010000" is dropped, with "0.050000" it is kept. A tag missing from the table is
        // kept too.
        std::vector<Pair> changed;
        for (const Pair& q : inside) {
            auto d = OPTION_DEFAULTS.find(q.tag);
            if (d == OPTION_DEFAULTS.end() || d->second != q.value) changed.push_back(q);
        }
        // Returns before anything is written, so default options leave neither a comment nor an
        // empty block.
        if (changed.empty()) return;
        inside = changed;
        put_comment(out, "the options that differ from the defaults");
    }
    put(out, p.tag, "");
    put_pairs(out, inside, names, p.tag);
    put(out, p.tag, "");
}

void put_pairs(std::string* out, const std::vector<Pair>& pairs, const Names& names, int parent) {
    // These start afresh with each call. As each rule's contents get their own call, the first
    // premise of every rule is headed IF.
    bool first_word = true, first_premise = true;
    size_t groups = 0;
    std::string own_number;
    for (const Pair& p : pairs) {
        if (p.tag == 303) ++groups;
        if (p.tag == 301) own_number = p.value;
    }
    // Only a sole group entry can be redundant. Word 7 whose one 303 is 7 loses it; with entries 7
    // and 9 both stay, and so does a sole entry of 9.
    if (groups != 1) own_number.clear();
    for (const Pair& p : pairs) {
        // The parent test limits this to the top level; a 0 block nested elsewhere is written.
        if (p.is_block && p.tag == 0 && parent == -1) continue; // the counters
        if (!p.is_block && DERIVED.count(p.tag)) continue;
        // A word alone in its synonym group needs no group.
        if (p.tag == 303 && parent == 300 && p.value == own_number) continue;
        if (p.is_block) {
            if (p.tag == 300 && first_word) {
                put_comment(out, "the words: every name and every value is a word");
                first_word = false;
            }
            const char* heading = nullptr;
            if (p.tag == 104) {
                const Pair* connective = find(p.block, 105);
                // The first premise is IF whatever its connective says. Later ones are OR for "1"
                // and AND for anything else, including a missing connective.
                heading = first_premise                            ? "IF"
                          : connective && connective->value == "1" ? "OR"
                                                                   : "AND";
                first_premise = false;
            }
            put_block(out, p, names, heading);
        } else {
            put(out, p.tag, p.value);
        }
    }
}

// The readable source of a saved knowledge base.
std::string readable_source(const std::string& saved) {
    FieldReader reader;
    field_reader_init(&reader, saved);
    // Unrecognised input gives an empty string, which the test asserts against.
    if (!field_reader_detect(&reader)) return std::string();
    const std::vector<Pair> pairs = read_pairs(&reader, -2);
    Names names;
    // Words come first, because the next pass turns the name numbers of objects and attributes
    // into text.
    for (const Pair& p : pairs)
        if (p.is_block && p.tag == 300)
            names.words[find(p.block, 301)->value] = find(p.block, 302)->value;
    for (const Pair& p : pairs) {
        if (!p.is_block || p.tag != 200) continue;
        const Pair* name = find(p.block, 202);
        const std::string object = name ? word(names, name->value) : "?";
        for (const Pair& a : p.block) {
            if (!a.is_block || a.tag != 203) continue;
            // An attribute with no name number, or with 0, goes by its object alone: "dog" rather
            // than "dog|legs".
            const Pair* n = find(a.block, 205);
            names.attributes[find(a.block, 204)->value] =
                n && n->value != "0" ? object + "|" + word(names, n->value) : object;
        }
    }
    std::string out;
    put_pairs(&out, pairs, names, -1);
    return out;
}

TEST(SampleSources, LoadWithoutWarningAndSaveAsTheSamples) {
    const std::string dir = temp_dir();
    const char* update = std::getenv("WYNDRELL_UPDATE_SAMPLES");
    const std::filesystem::path samples = std::string(WYNDRELL_SOURCE_DIR) + "/samples";
    int checked = 0;
    for (const auto& f : std::filesystem::directory_iterator(samples)) {
        const std::string name = f.path().filename();
        // Sources share the .kb extension and the directory, so they must be skipped or they would
        // be taken for samples.
        if (f.path().extension() != ".kb" || name.find("-source") != std::string::npos) continue;
        SCOPED_TRACE(name);
        const std::string sample = file_bytes(f.path());
        const std::string source_path = samples / (f.path().stem().string() + "-source.kb");
        const std::string source = readable_source(sample);
        ASSERT_FALSE(source.empty());
        // Written before the comparison, so an update run compares the new file with itself; an
        // empty variable counts as unset.
        if (update && *update) write_bytes(source_path, source);
        EXPECT_EQ(file_bytes(source_path), source) << "run with WYNDRELL_UPDATE_SAMPLES=1";

        // Reset for each sample, so the warnings checked below belong to this load alone.
        ScriptedDialogs& dialogs = script_dialogs();
        fresh_kb();
        ASSERT_TRUE(kb_load(source_path));
        EXPECT_FALSE(kb.missing_references);
        EXPECT_TRUE(dialogs.warnings.empty());
        // The source has bare line feeds, but the saved copy must equal the sample byte for byte,
        // so the separator is set between loading and saving.
        kb.field_separator = "\r\n";
        ASSERT_TRUE(kb_save(dir + "saved.kb"));
        EXPECT_EQ(file_bytes(dir + "saved.kb"), sample);
        ++checked;
    }
    // Guards against a loop that finds too few samples and passes; adding a sample means raising
    // this number.
    EXPECT_EQ(checked, 5);
}

} // namespace
