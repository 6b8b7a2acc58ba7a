// The knowledge-base text language against the .kb format and against its
// own bare tokenizer, on the base of kb_gen.h at scale 1 (10,000 rules).
//
//   kbs_bench [RUNS]
//
// Makes the base, saves it as a .kb and as a .kbs, then runs RUNS times (5),
// in turn: kb_load of the .kb, kb_load of the .kbs, kb_save of the .kbs, and
// the bare tokenizer over the .kbs (the file read whole, cut into lines,
// each line's tokens made). It prints the medians and the ratios: text load
// / .kb load (target at most 2), text load / tokenizer (at most 3), text
// save / text load (at most 2). Exits 1 when a target is missed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/pool.h"
#include "kb_gen.h"
#include "kbfile/file_commands.h"
#include "kbfile/kb_file.h"
#include "kbfile/kbs_file.h"
#include "kbfile/kbs_text.h"
#include "model/kb.h"
#include "timing.h"

namespace {

double time_load(const std::string& path) {
    kb_discard();
    const Clock::time_point start = Clock::now();
    if (!kb_load(path)) {
        std::fprintf(stderr, "kbs_bench: %s did not load\n", path.c_str());
        std::exit(2);
    }
    return seconds_since(start);
}

// Reading the text whole and making every line's tokens, and nothing else.
double time_tokenize(const std::string& path, size_t* tokens) {
    const Clock::time_point start = Clock::now();
    std::string text;
    int error;
    if (!kbs_read_file(path, &text, &error)) std::exit(2);
    std::vector<KbsToken> line_tokens;
    KbsLexError e;
    *tokens = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        kbs_tokenize(std::string_view(text).substr(at, end - at), &line_tokens, &e);
        *tokens += line_tokens.size();
        at = end + 1;
    }
    return seconds_since(start);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char dir_template[] = "/tmp/kbs_bench.XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) return 2;
    const std::string kb_path = std::string(dir) + "/base.kb";
    const std::string kbs_path = std::string(dir) + "/base.kbs";
    const std::string saved_path = std::string(dir) + "/saved.kbs";
    kb_discard();
    KbGenFigures figures;
    if (!kb_generate(1, &figures) || !kb_save(kb_path)) return 2;
    // The text of the base as a file holds it.
    time_load(kb_path);
    if (!kb_save(kbs_path)) return 2;
    std::vector<double> kb_loads, kbs_loads, saves, tokenizes;
    size_t tokens = 0;
    for (int i = 0; i < runs; ++i) {
        kb_loads.push_back(time_load(kb_path));
        kbs_loads.push_back(time_load(kbs_path));
        const Clock::time_point start = Clock::now();
        if (!kb_save(saved_path)) return 2;
        saves.push_back(seconds_since(start));
        tokenizes.push_back(time_tokenize(kbs_path, &tokens));
    }
    const double kb_load = median(kb_loads), kbs_load = median(kbs_loads), save = median(saves),
                 tokenize = median(tokenizes);
    std::printf("kb_gen-1: %zu rules, %zu objects, %zu attributes; %zu tokens in the text\n",
                figures.rules, figures.objects, figures.attributes, tokens);
    std::printf("medians of %d runs: .kb load %.4f s, .kbs load %.4f s, .kbs save %.4f s, "
                "tokenizer %.4f s\n",
                runs, kb_load, kbs_load, save, tokenize);
    const double r_kb = kbs_load / kb_load, r_tok = kbs_load / tokenize, r_save = save / kbs_load;
    std::printf(".kbs load / .kb load  %.2f (target <= 2)\n", r_kb);
    std::printf(".kbs load / tokenizer %.2f (target <= 3)\n", r_tok);
    std::printf(".kbs save / .kbs load %.2f (target <= 2)\n", r_save);
    std::remove(kb_path.c_str());
    std::remove(kbs_path.c_str());
    std::remove(saved_path.c_str());
    rmdir(dir);
    return r_kb <= 2 && r_tok <= 3 && r_save <= 2 ? 0 : 1;
}
