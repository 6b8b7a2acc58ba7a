/*
 * Parses a knowledge-base file's tag and value pairs into a KbImage and holds the tag tables that
 * go with the format. kb_image_read checks the header, then hands each top-level block to its
 * reader, which fills a local record through read_block and appends it to its parent or to the
 * image. All readers advance the same FieldReader, and a block's tag both opens and closes it, so
 * a nested reader must consume its closing pair before the outer loop goes on. Unknown tags are
 * skipped and bad numbers are kept as unreadable, leaving the judgement to kb_build.
 */
#include "kbfile/kb_image.h"

#include "model/names.h"

// The index is the bit number in flags_held and the slot in ImageAttribute::flags, and it must
// match PROPERTY_FLAG_BITS in kb_load.cpp. Tag 224, at index 2, stands for 0x0004.
const int PROPERTY_FLAG_TAGS[8] = {213, 223, 224, 226, 234, 235, 236, 237};
const int PROPERTY_FLAG_WRITE_ORDER[8] = {223, 224, 226, 237, 213, 234, 235, 236};
// The index picks the slot in ImageWord::users, which prefill_uses reads by fixed position: 309
// fills users[1], the rule users. Reordering this table alone would mix up the lists.
const int WORD_USER_TAGS[8] = {304, 309, 305, 306, 307, 310, 311, 308};
const int ATTRIBUTE_USER_TAGS[4] = {227, 214, 215, 216};
// Row n holds clause list n + 1. The 0 in the later rows means that conclusions have no connective
// tag.
const ClauseTags CLAUSE_TAGS[4] = {
    {104, 105, 107, 108, 109, 110},
    {111, 0, 113, 114, 115, 116},
    {118, 0, 120, 121, 122, 123},
    {124, 0, 126, 127, 128, 129},
};
const int OPTION_WRITE_ORDER[16] = {601, 602, 603, 604, 605, 606, 607, 609,
                                    608, 611, 612, 616, 610, 613, 614, 615};
// settle_counters relies on this order, which is not numeric: tag 3, the word counter, comes last
// and lands in counters[4].
const int COUNTER_TAGS[5] = {2, 4, 5, 6, 3};

namespace {

// A field that does not parse stays present but unreadable with value 0, so the builder can tell
// damage from absence. When a field is repeated, the last one wins.
void set_number(ImageNumber* n, std::string_view text) {
    n->present = true;
    uint16_t value = 0;
    n->readable = parse_field16(text, &value);
    n->value = n->readable ? value : 0;
}

// Only the syntax is checked here; whether a certainty lies in its range is decided by
// certainty_or during the build.
void set_real(ImageReal* r, std::string_view text) {
    r->present = true;
    double value = 0;
    r->readable = parse_real(text, &value);
    r->value = r->readable ? value : 0;
}

ImageNumber number_of(std::string_view text) {
    ImageNumber n;
    set_number(&n, text);
    return n;
}

int index_of(const int* tags, int count, int tag) {
    for (int i = 0; i < count; ++i)
        if (tags[i] == tag) return i;
    return -1;
}

// Reads pairs up to the one that closes the block, handing every other pair
// to on_pair; false when the file ends first. Blocks nest only as deep as
// the format's fixed layout, so the reading never recurses further.
template <class F> bool read_block(FieldReader* f, KbImage* image, int closing, F&& on_pair) {
    int tag;
    std::string_view value;
    while (read_pair(f, &tag, &value)) {
        // Tested before on_pair, so a block can never hold another of its own kind: a second 300
        // inside a word ends that word.
        if (tag == closing) return true;
        // The callback may itself read a nested block from the same reader; this loop then resumes
        // after that block's closing pair.
        on_pair(tag, value);
    }
    // The caller still appends the partly filled record. The flag makes kb_build count the file as
    // damaged.
    image->truncated = true;
    return false;
}

void read_term(FieldReader* f, KbImage* image, std::vector<ImageTerm>* terms) {
    ImageTerm term;
    read_block(f, image, 700, [&](int tag, std::string_view v) {
        if (term.mark) return; // a group mark takes no term fields
        switch (tag) {
        case 701:
            set_number(&term.kind, v);
            break;
        case 702:
            set_number(&term.target, v);
            break;
        case 703:
            set_number(&term.arg_count, v);
            break;
        case 704:
            set_number(&term.operator_code, v);
            break;
        case 705:
        case 706:
        case 707:
            // The tag itself becomes the group's code, and its value says which end this is: 705
            // with 0 opens a group and 705 with 1 closes it, as build_expression reads them.
            term.mark = tag;
            set_number(&term.mark_value, v);
            break;
        default:
            break;
        }
    });
    terms->push_back(term);
}

void read_expression(FieldReader* f, KbImage* image, int tag, ImageExpression* expression) {
    // Set even when no term follows, so an empty formula block still differs from none:
    // link_attribute sets the property from this flag.
    expression->present = true;
    read_block(f, image, tag, [&](int inner, std::string_view) {
        if (inner == 700) read_term(f, image, &expression->terms);
    });
}

void read_word(FieldReader* f, KbImage* image) {
    ImageWord word;
    read_block(f, image, 300, [&](int tag, std::string_view v) {
        if (tag == 301) {
            set_number(&word.number, v);
        } else if (tag == 302) {
            word.has_name = true;
            // The view does not own its characters, so the name is copied into the image.
            word.name.assign(v);
        } else if (tag == 303) {
            word.synonyms.push_back(number_of(v));
        } else if (int i = index_of(WORD_USER_TAGS, 8, tag); i >= 0) {
            word.users[i].push_back(number_of(v));
        }
    });
    image->words.push_back(std::move(word));
}

void read_value(FieldReader* f, KbImage* image, ImageAttribute* attribute) {
    ImageValue value;
    read_block(f, image, 206, [&](int tag, std::string_view v) {
        switch (tag) {
        case 207:
            set_real(&value.certainty, v);
            break;
        case 208:
            set_number(&value.word, v);
            break;
        case 209:
            set_number(&value.relation, v);
            break;
        default:
            break;
        }
    });
    attribute->values.push_back(value);
}

void read_attribute(FieldReader* f, KbImage* image, ImageObject* object) {
    ImageAttribute a;
    read_block(f, image, 203, [&](int tag, std::string_view v) {
        switch (tag) {
        case 204:
            set_number(&a.number, v);
            return;
        case 205:
            set_number(&a.name, v);
            return;
        case 219:
            set_number(&a.inherited_from, v);
            return;
        case 238:
            set_number(&a.combining[0], v);
            return;
        case 239:
            set_number(&a.combining[1], v);
            return;
        case 240:
            set_number(&a.combining[2], v);
            return;
        case 210:
            set_number(&a.info_text, v);
            return;
        case 229:
            set_number(&a.question_text, v);
            return;
        case 211:
            read_expression(f, image, 211, &a.formula);
            return;
        case 228:
            read_expression(f, image, 228, &a.follow_up);
            return;
        case 206:
            read_value(f, image, &a);
            return;
        default:
            // Tags handled above return from the callback; the others leave the switch here to be
            // looked up in the two tables below.
            break;
        }
        if (int bit = index_of(PROPERTY_FLAG_TAGS, 8, tag); bit >= 0) {
            // The bit is set even when the value is unreadable, so that link_attribute notices the
            // bad field. Tag 226, at index 3, sets 0x0008 and fills flags[3].
            a.flags_held |= uint16_t(1u << bit);
            set_number(&a.flags[bit], v);
        } else if (int i = index_of(ATTRIBUTE_USER_TAGS, 4, tag); i >= 0) {
            a.users[i].push_back(number_of(v));
        }
    });
    object->attributes.push_back(std::move(a));
}

void read_object(FieldReader* f, KbImage* image) {
    ImageObject object;
    read_block(f, image, 200, [&](int tag, std::string_view v) {
        switch (tag) {
        case 201:
            set_number(&object.number, v);
            break;
        case 202:
            set_number(&object.name, v);
            break;
        case 218:
            object.parents.push_back(number_of(v));
            break;
        case 222:
            object.children.push_back(number_of(v));
            break;
        case 203:
            read_attribute(f, image, &object);
            break;
        default:
            break;
        }
    });
    // Appended even without a usable number, since the builder keeps its records parallel to this
    // vector and renumbers such objects itself.
    image->objects.push_back(std::move(object));
}

// Any of the sixteen clause field tags sets its field in any clause block.
void read_clause(FieldReader* f, KbImage* image, int list, ImageRule* rule) {
    ImageClause clause;
    clause.list = list;
    read_block(f, image, CLAUSE_TAGS[list - 1].block, [&](int tag, std::string_view v) {
        if (tag == 700) {
            read_term(f, image, &clause.terms);
            return;
        }
        if (tag == 105) {
            set_number(&clause.connective, v);
            return;
        }
        // All rows are searched, not just this list's own: 113 inside a 104 block still sets the
        // attribute. The connective is handled above, so the 0 entries are never compared.
        for (const ClauseTags& t : CLAUSE_TAGS) {
            if (tag == t.attribute)
                set_number(&clause.attribute, v);
            else if (tag == t.relation)
                set_number(&clause.relation, v);
            else if (tag == t.value_word)
                set_number(&clause.value_word, v);
            else if (tag == t.certainty)
                set_real(&clause.certainty, v);
        }
    });
    rule->clauses.push_back(std::move(clause));
}

void read_rule(FieldReader* f, KbImage* image) {
    ImageRule rule;
    read_block(f, image, 100, [&](int tag, std::string_view v) {
        switch (tag) {
        case 101:
            set_number(&rule.number, v);
            break;
        case 117:
            set_number(&rule.active, v);
            break;
        case 130:
            set_number(&rule.priority, v);
            break;
        case 102:
            set_number(&rule.label, v);
            break;
        case 131:
            set_number(&rule.name, v);
            break;
        case 103:
            // Kept apart from the word number in tag 131, because kb_build applies a textual name
            // only after the links have been made and reindexed.
            rule.has_name_text = true;
            rule.name_text.assign(v);
            break;
        case 104:
            read_clause(f, image, 1, &rule);
            break;
        case 111:
            read_clause(f, image, 2, &rule);
            break;
        case 118:
            read_clause(f, image, 3, &rule);
            break;
        case 124:
            read_clause(f, image, 4, &rule);
            break;
        default:
            break;
        }
    });
    image->rules.push_back(std::move(rule));
}

void read_goal(FieldReader* f, KbImage* image) {
    ImageGoal goal;
    read_block(f, image, 400, [&](int tag, std::string_view v) {
        switch (tag) {
        case 401:
            set_number(&goal.number, v);
            break;
        case 403:
            set_number(&goal.attribute, v);
            break;
        case 407:
            set_number(&goal.priority, v);
            break;
        case 409:
            set_number(&goal.setting_a, v);
            break;
        case 410:
            set_number(&goal.setting_b, v);
            break;
        default:
            break;
        }
    });
    // A goal without an attribute is kept here as well; link_goals deletes its record later.
    image->goals.push_back(goal);
}

void read_options(FieldReader* f, KbImage* image) {
    read_block(f, image, 600, [&](int tag, std::string_view v) {
        // The value stays text because only option_info, asked during the build, tells whether the
        // option is a real or a whole number. Repeated tags are all kept and applied in file
        // order.
        if (tag >= 601 && tag <= 616) image->options.push_back({tag, std::string(v)});
    });
}

void read_counters(FieldReader* f, KbImage* image) {
    // Tag 0 closes this block just as it opened it at the top level.
    read_block(f, image, 0, [&](int tag, std::string_view v) {
        if (int i = index_of(COUNTER_TAGS, 5, tag); i >= 0) set_number(&image->counters[i], v);
    });
}

} // namespace

ImageReadResult kb_image_read(FieldReader* reader, KbImage* image, bool (*keep_going)()) {
    if (!reader || !image) return IMAGE_NOT_KB;
    std::string_view tag_text, header;
    // The first two fields are read singly because the first is the file version rather than a
    // block tag; the second must match the header text.
    if (!read_field(reader, &tag_text) || !read_field(reader, &header)) return IMAGE_NOT_KB;
    // The view need not end in a null character, so a temporary string supplies one for the
    // comparison.
    if (!names_equal(std::string(header).c_str(), KB_HEADER_TEXT)) return IMAGE_NOT_KB;
    // An unreadable version does not reject the file; kb_build then leaves kb.file_version as it
    // was.
    image->file_version = number_of(tag_text);
    int tag;
    std::string_view value;
    while (read_pair(reader, &tag, &value)) {
        switch (tag) {
        case 300:
            read_word(reader, image);
            break;
        case 200:
            read_object(reader, image);
            break;
        case 100:
            read_rule(reader, image);
            break;
        case 400:
            read_goal(reader, image);
            break;
        case 600:
            read_options(reader, image);
            break;
        case 0:
            read_counters(reader, image);
            break;
        default:
            break;
        }
        // Asked only between top-level pairs, so stopping never cuts a block in the middle; the
        // image keeps what was read so far.
        if (keep_going && !keep_going()) return IMAGE_STOPPED;
    }
    // A file that ends inside a block also gets this result; image->truncated is what tells it
    // apart.
    return IMAGE_READ_OK;
}
