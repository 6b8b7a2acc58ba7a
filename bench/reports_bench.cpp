// Figures of the knowledge-base listings and the status report on generated
// knowledge bases, in seconds per listing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/msg.h"
#include "core/search_path.h"
#include "expr/parser.h"
#include "kb_gen.h"
#include "model/attributes.h"
#include "model/inherit.h"
#include "model/kb.h"
#include "model/objects.h"
#include "model/rules.h"
#include "model/words.h"
#include "platform/paths.h"
#include "reports/listings.h"
#include "reports/status_report.h"

namespace {

// One class whose attribute `rules` rules test for different values, with
// `instances` instances below it: every instance offers every value.
void build_class(int rules, int instances) {
    kb_new();
    Object* c = object_new();
    object_set_name(c, "class");
    Attribute* kind = kb_gen_attribute(c, "kind");
    for (int i = 0; i < instances; ++i) {
        // The attribute already exists on the class, so propagating after the link can hand it to
        // the instance.
        Object* o = object_new();
        object_set_name(o, "instance " + std::to_string(i));
        object_add_parent(o, c);
        propagate(o);
    }
    for (int i = 0; i < rules; ++i) {
        Rule* r = rule_new();
        // Each rule concludes the value that the next one tests: 3 rules link "kind 0" to "kind 3"
        // through four distinct values.
        kb_gen_clause(r, CLAUSES_PREMISES, kind, REL_IS, "kind " + std::to_string(i));
        kb_gen_clause(r, CLAUSES_CONCLUSIONS, kind, REL_IS, "kind " + std::to_string(i + 1));
    }
    discard_pending_words();
}

// Times one listing, whose maker reports the file it wrote through the path. A failure is marked
// on the printed line and the remaining listings still run.
void time_listing(const char* what, ReportOutcome (*make)(std::string*)) {
    std::string path;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = make(&path) == REPORT_WRITTEN;
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The clock has stopped by now, so looking up the size costs the listing nothing. The zeroed
    // record makes a file that cannot be found show as 0 bytes.
    struct stat st {};
    stat(path.c_str(), &st);
    std::printf("  %-10s %8.3f s %10ld bytes%s\n", what, s, long(st.st_size), ok ? "" : "  FAILED");
}

// Turns the listing kind into a template argument, since the plain function pointer time_listing
// takes has no room for it.
template <ListingKind Kind> ReportOutcome make(std::string* path) {
    return make_listing_file(Kind, path);
}

void time_all() {
    std::printf("  (%zu rules, %zu objects, %zu attributes, %zu words, %zu goals)\n",
                kb_count_rules(), kb_count_objects(), kb_count_attributes(), kb_count_words(),
                kb_count_goals());
    time_listing("goals", make<LISTING_GOALS>);
    time_listing("objects", make<LISTING_OBJECTS>);
    time_listing("rules", make<LISTING_RULES>);
    time_listing("words", make<LISTING_WORDS>);
    time_listing("status", make_status_file);
}

} // namespace

int main(int argc, char** argv) {
    // The message file is the second argument, so naming one means giving the count too.
    const int instances = argc > 1 ? std::atoi(argv[1]) : 1000;
    msg_path = argc > 2 ? argv[2] : WYNDRELL_BUILD_DIR "/wyndrell.msg";
    if (!scratch_dir_create()) return 1;
    for (int scale : {1, 4}) {
        std::printf("generated knowledge base, scale %d\n", scale);
        // The generator fills up to totals counted over the whole base, so records left from the
        // previous scale would distort the next.
        kb_new();
        KbGenFigures figures;
        if (!kb_generate(scale, &figures)) return 1;
        time_all();
    }
    std::printf("class: %d rules on one attribute of a class of %d instances\n", instances,
                instances);
    // One number sets both rules and instances, so their product grows with its square: 1,000
    // gives a million pairs, 2,000 four million.
    build_class(instances, instances);
    time_all();
    scratch_dir_remove();
    return 0;
}
