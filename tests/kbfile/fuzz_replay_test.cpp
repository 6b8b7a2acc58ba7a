// Every input of the fuzz targets' corpora, and every input that once made
// a target fail, goes through the targets' operations in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/kbfile/kb_fuzz_inputs.h"
#include "kb_test_support.h"

namespace {

void replay(const std::vector<std::string>& dirs, void (*target)(const uint8_t*, size_t)) {
    int inputs = 0;
    for (const std::string& dir : dirs) {
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::string bytes = file_bytes(entry.path().string());
            target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0);
}

TEST(FuzzCorpus, KnowledgeBaseReader) {
    script_dialogs();
    replay({std::string(WYNDRELL_SOURCE_DIR) + "/samples", test_data("kbfile"),
            test_data("fuzz/kb_reader")},
           fuzz_kb_reader);
}

TEST(FuzzCorpus, KnowledgeBaseTextReader) {
    script_dialogs();
    replay({std::string(WYNDRELL_SOURCE_DIR) + "/samples", test_data("fuzz/kbs_reader")},
           fuzz_kbs_reader);
}

TEST(FuzzCorpus, FactReader) {
    script_dialogs();
    replay({test_data("batch"), test_data("fuzz/fact_reader")}, fuzz_fact_reader);
}

} // namespace
