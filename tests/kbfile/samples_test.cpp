/*
 * Rebuilds each named sample in memory, saves it, and requires the bytes to equal the stored
 * sample and to survive another load and save.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kb_test_support.h"
#include "kbfile/kb_file.h"
#include "model/kb.h"
#include "samples/make_samples.h"

namespace {

TEST(SampleFiles, AreTheOnesThisProgramMakes) {
    script_dialogs();
    const std::string dir = temp_dir();
    const char* update = std::getenv("WYNDRELL_UPDATE_SAMPLES");
    for (const char* const* name = SAMPLE_NAMES; *name; ++name) {
        SCOPED_TRACE(*name);
        fresh_kb();
        ASSERT_TRUE(build_sample(*name));
        EXPECT_FALSE(kb.missing_references);
        const std::string sample = std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + *name + ".kb";
        // An update run overwrites the stored sample and reads it back, so only the reload check
        // below still tests anything about the bytes.
        ASSERT_TRUE(kb_save(update && *update ? sample : dir + "made.kb"));
        const std::string made = file_bytes(update && *update ? sample : dir + "made.kb");
        EXPECT_EQ(file_bytes(sample), made);
        EXPECT_EQ(load_and_save(made, dir), made);
        EXPECT_FALSE(kb.missing_references);
    }
}

} // namespace
