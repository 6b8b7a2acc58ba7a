// The samples are written in the knowledge-base text language
// (samples/NAME.kbs); each NAME.kb beside it is what loading the text and
// saving it as a .kb gives, byte for byte. WYNDRELL_UPDATE_SAMPLES=1 writes
// the .kb files anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kb_test_support.h"
#include "kbfile/kb_file.h"
#include "kbfile/kbs_file.h"
#include "model/kb.h"

namespace {

const char* const SAMPLES[] = {"animals", "loan", "identify", "car", "credit", "plants"};

TEST(SampleFiles, EachKbIsWhatItsTextMakes) {
    script_dialogs();
    const std::string dir = temp_dir();
    const char* update = std::getenv("WYNDRELL_UPDATE_SAMPLES");
    for (const char* name : SAMPLES) {
        SCOPED_TRACE(name);
        const std::string base = std::string(WYNDRELL_SOURCE_DIR) + "/samples/" + name;
        fresh_kb();
        KbsDiagnostics d;
        ASSERT_TRUE(kbs_load_bytes(file_bytes(base + ".kbs"), &d))
            << kbs_errors_text(base + ".kbs", d);
        EXPECT_FALSE(kb.missing_references);
        // The text is in the layout this program writes.
        EXPECT_EQ(kbs_text(), file_bytes(base + ".kbs"));
        const std::string made = update && *update ? base + ".kb" : dir + "made.kb";
        ASSERT_TRUE(kb_save(made));
        EXPECT_EQ(file_bytes(base + ".kb"), file_bytes(made));
        EXPECT_EQ(load_and_save(file_bytes(made), dir), file_bytes(made));
        EXPECT_FALSE(kb.missing_references);
    }
}

} // namespace
