/*
 * Reads form layouts line by line and writes them as the bytes of the resource file. A line's
 * key=value pairs are first split into a Reader, which then checks them by name, range and quoting
 * while a form or field is filled in. Fields go to the form opened last, so the order of the lines
 * decides where they belong. Errors are collected and parsing goes on; build_resources expects
 * forms from a parse that had none.
 */
#include "resc_compile.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// A value as written, with its escapes already resolved if it was quoted. The flag is kept because
// the quotes decide the type: width="5" is not accepted as a number, nor title=Main as a text.
struct Value {
    std::string text;
    bool quoted;
};
using Values = std::map<std::string, Value>;

// Splits the rest of a line, from `at`, into its pairs. Only the form is checked here; which keys
// are allowed depends on the kind of line and is left to Reader::check_keys.
bool split_values(const std::string& line, size_t at, Values* values, std::string* why) {
    for (;;) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at == line.size()) return true;
        const size_t eq = line.find('=', at);
        const size_t blank = line.find_first_of(" \t", at);
        // A blank before the next '=' means that the word at `at` has no value of its own. In "row
        // 5 column=3" the '=' belongs to column, and the error names 'row'.
        if (eq == std::string::npos || (blank != std::string::npos && blank < eq)) {
            *why = "expected key=value at '" +
                   line.substr(at, blank == std::string::npos ? blank : blank - at) + "'";
            return false;
        }
        const std::string key = line.substr(at, eq - at);
        if (key.empty()) {
            *why = "a value has no key";
            return false;
        }
        at = eq + 1;
        Value v{std::string(), false};
        // A quoted value may hold blanks and '=' and ends at its closing quote; another ends at
        // the next blank. "row=" gives an empty value, which number() refuses later.
        if (at < line.size() && line[at] == '"') {
            v.quoted = true;
            if (!parse_quoted(line, &at, &v.text, why)) return false;
        } else {
            const size_t end = line.find_first_of(" \t", at);
            v.text = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? line.size() : end;
        }
        // emplace does not replace an existing key, so a repeated one is noticed here and not
        // silently overwritten.
        if (!values->emplace(key, v).second) {
            *why = "'" + key + "' is given twice";
            return false;
        }
    }
}

// The values of one line with typed access to them. A method that returns false has put the reason
// into `why`, so callers can chain the calls with && and report the first failure.
struct Reader {
    Values values;
    std::string why;

    // Called before any value is read, so a misspelt key is reported as unknown and not as the
    // absence of the right one.
    bool check_keys(std::initializer_list<const char*> allowed) {
        std::set<std::string> known(allowed.begin(), allowed.end());
        for (const auto& [key, v] : values)
            if (!known.count(key)) {
                why = "unknown key '" + key + "'";
                return false;
            }
        return true;
    }
    // Reads a number from 0 to max, or one of `names`. An absent key stores the fallback, and that
    // counts as success only if the key is not required.
    bool number(const char* key, uint32_t max, bool required, uint32_t fallback, uint32_t* out,
                const std::map<std::string, uint32_t>& names = {}) {
        auto it = values.find(key);
        if (it == values.end()) {
            if (required) why = std::string("'") + key + "' is missing";
            *out = fallback;
            return !required;
        }
        auto named = names.find(it->second.text);
        // Names count only without quotes: type=label is taken, type="label" is an error. A plain
        // number is accepted too, also for keys that have names.
        if (!it->second.quoted && named != names.end()) {
            *out = named->second;
            return true;
        }
        if (it->second.quoted || !parse_number(it->second.text, max, out)) {
            why = std::string("'") + key + "' must be a number from 0 to " + std::to_string(max);
            if (!names.empty()) {
                why += " or one of";
                for (const auto& [name, n] : names)
                    why += " " + name;
            }
            return false;
        }
        return true;
    }
    // An absent optional text becomes empty. The length limit applies to the bytes after the
    // escapes are resolved, so \x41 counts as one.
    bool text(const char* key, bool required, std::string* out) {
        auto it = values.find(key);
        if (it == values.end()) {
            out->clear();
            if (required) why = std::string("'") + key + "' is missing";
            return !required;
        }
        if (!it->second.quoted) {
            why = std::string("'") + key + "' must be a quoted text";
            return false;
        }
        if (it->second.text.size() > RESOURCE_TEXT_MAX) {
            why = std::string("'") + key + "' has " + std::to_string(it->second.text.size()) +
                  " bytes; at most 255 are allowed";
            return false;
        }
        *out = it->second.text;
        return true;
    }
};

// Fills in the form's own values; its fields come from later lines. On failure the position and
// line counts in `f` stay as the caller set them.
bool parse_form_line(Reader* r, FormSource* f) {
    uint32_t position = 0, lines = 0, spare = 0;
    // The limit 0x7ffc is 32764, the highest multiple of 4 below 32768.
    if (!r->check_keys({"position", "lines", "spare", "title"}) ||
        !r->number("position", 0x7ffc, true, 0, &position) ||
        !r->number("lines", 0xffff, true, 0, &lines) ||
        !r->number("spare", 0xffff, false, 0, &spare) || !r->text("title", true, &f->form.title))
        return false;
    if (position % 4) {
        r->why = "'position' must be a multiple of 4";
        return false;
    }
    f->position = uint16_t(position);
    f->form.lines = uint16_t(lines);
    f->form.spare = uint16_t(spare);
    return true;
}

// Only row, column, width and type must be given. Otherwise group, number and layout are 0, height
// and shown are 1, and the text is empty.
bool parse_field_line(Reader* r, FormFieldResource* field) {
    static const std::map<std::string, uint32_t> types = {{"label", FIELD_LABEL},
                                                          {"text", FIELD_TEXT},
                                                          {"choice", FIELD_CHOICE},
                                                          {"button", FIELD_BUTTON}};
    static const std::map<std::string, uint32_t> layouts = {{"line", 0}, {"box", FIELD_LAYOUT_BOX}};
    // Set by the chain of number() calls below. If one fails the function returns at once, so no
    // unset element is ever read.
    uint32_t v[9];
    FieldRecord& rec = field->record;
    if (!r->check_keys({"group", "number", "row", "column", "height", "width", "shown", "type",
                        "layout", "text"}) ||
        !r->number("group", 0xffff, false, 0, &v[0]) ||
        !r->number("number", 0xffff, false, 0, &v[1]) ||
        !r->number("row", 0xffff, true, 0, &v[2]) || !r->number("column", 0xffff, true, 0, &v[3]) ||
        !r->number("height", 0xffff, false, 1, &v[4]) ||
        !r->number("width", 0xffff, true, 0, &v[5]) ||
        !r->number("shown", 0xffff, false, 1, &v[6]) ||
        !r->number("type", 0xffff, true, 0, &v[7], types) ||
        !r->number("layout", 0xffff, false, 0, &v[8], layouts) ||
        !r->text("text", false, &field->text))
        return false;
    // The values go in by position, so their order must match the members of FieldRecord. The
    // ninth has no key in the source and is 0.
    rec = FieldRecord{uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]),
                      uint16_t(v[3]), uint16_t(v[4]), uint16_t(v[5]),
                      uint16_t(v[6]), uint16_t(v[7]), 0,
                      uint16_t(v[8])};
    // build_resources writes `raw` and not `record`, so the bytes have to be made again whenever
    // the record changes.
    field_record_encode(rec, field->raw);
    return true;
}

} // namespace

// Keeps one form open at a time. An error in one line does not change how the next is read, so the
// messages stay tied to their own lines.
bool parse_forms(const std::string& source, std::vector<FormSource>* forms,
                 std::vector<SourceError>* errors) {
    forms->clear();
    errors->clear();
    std::map<uint16_t, int> positions;
    bool open = false;
    int open_line = 0;
    const std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_number = int(i) + 1;
        const std::string& line = lines[i];
        if (source_line_empty(line)) continue;
        const size_t start = line.find_first_not_of(" \t");
        const size_t end = line.find_first_of(" \t", start);
        const std::string word = line.substr(start, end == std::string::npos ? end : end - start);
        Reader r;
        auto fail = [&](const std::string& why) { errors->push_back({line_number, why}); };
        if (word == "end") {
            if (!open)
                fail("'end' without a form");
            else if (end != std::string::npos &&
                     line.find_first_not_of(" \t", end) != std::string::npos)
                fail("something follows 'end'");
            // The form is closed even when the 'end' line itself was wrong, so the next form is
            // not reported as well.
            open = false;
            continue;
        }
        if (word != "form" && word != "field") {
            fail("a line begins with form, field or end, not '" + word + "'");
            continue;
        }
        if (!split_values(line, end == std::string::npos ? line.size() : end, &r.values, &r.why)) {
            fail(r.why);
            continue;
        }
        if (word == "form") {
            // A missing 'end' is reported where the next form begins, and that form is then opened
            // as usual.
            if (open) fail("the form of line " + std::to_string(open_line) + " has no 'end'");
            FormSource f{0, FormResource{0, 0, std::string(), {}}, line_number};
            open = true;
            open_line = line_number;
            if (!parse_form_line(&r, &f)) {
                fail(r.why);
                forms->push_back(f); // keeps its fields apart from the form before
                continue;
            }
            // Only forms with a correct line are entered, so a broken one cannot cause a message
            // about a position used twice.
            auto [it, fresh] = positions.emplace(f.position, line_number);
            if (!fresh)
                fail("position " + std::to_string(f.position) + " is already used on line " +
                     std::to_string(it->second));
            forms->push_back(f);
            continue;
        }
        // After a failed form line `open` is still true, so its fields are checked as usual and do
        // not each bring this error.
        if (!open) {
            fail("a field outside a form");
            continue;
        }
        FormFieldResource field;
        if (!parse_field_line(&r, &field)) {
            fail(r.why);
            continue;
        }
        // The count is stored in 16 bits; one field more would make it 0.
        if (forms->back().form.fields.size() == 0xffff) {
            fail("a form holds at most 65535 fields");
            continue;
        }
        forms->back().form.fields.push_back(field);
    }
    if (open) errors->push_back({open_line, "the form has no 'end'"});
    return errors->empty();
}

// Entries follow in the order of the source, whatever their positions. The directory is made
// first, filled with zeros, and each offset is put in when its entry begins.
std::string build_resources(const std::vector<FormSource>& forms) {
    uint32_t directory = 0;
    // The directory reaches just past the highest position: forms at 0 and 8 need 12 bytes, of
    // which bytes 4 to 7 stay zero.
    for (const FormSource& f : forms)
        directory = std::max(directory, uint32_t(f.position) + 4);
    std::string out(directory, '\0');
    for (const FormSource& f : forms) {
        const uint32_t at = uint32_t(out.size());
        // Writes the offset low byte first, the order put_u32 uses, but in place, as put_u32 can
        // only append.
        for (int i = 0; i < 4; ++i)
            out[f.position + i] = char((at >> (8 * i)) & 0xff);
        put_u16(&out, f.form.lines);
        put_u16(&out, f.form.spare);
        put_u16(&out, uint16_t(f.form.title.size()));
        out += f.form.title;
        put_u16(&out, uint16_t(f.form.fields.size()));
        for (const FormFieldResource& field : f.form.fields) {
            out.append(reinterpret_cast<const char*>(field.raw), FIELD_RECORD_SIZE);
            put_u16(&out, uint16_t(field.text.size()));
            out += field.text;
        }
    }
    return out;
}
