// The file dialogs in a real terminal: Wyndrell started alone shows the
// selector, which opens a knowledge base in a subdirectory; Save as writes
// it under a new name; the rule listing is saved as text; Quit.
#include <sys/stat.h>
#include <unistd.h>

#include "../support/files.h"
#include "../support/temp_tree.h"
#include "tmux_support.h"

using namespace tmux_support;

namespace {

const std::string PROGRAM = "LC_ALL=C.UTF-8 " + std::string(WYNDRELL_BUILD_DIR) + "/wyndrell";

// The sample with one value in a character beyond ASCII (code page 437's
// e acute), so that the saved text shows the conversion to UTF-8.
std::string accented_sample() {
    std::string kb = file_bytes(std::string(WYNDRELL_SOURCE_DIR) + "/samples/car.kb");
    for (size_t at = kb.find("flat battery"); at != std::string::npos;
         at = kb.find("flat battery", at))
        kb.replace(at, 12, "flat batt\x82ry");
    return kb;
}

bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

} // namespace

TEST(FileDialogsEndToEnd, OpenThroughTheSelectorSaveAsSaveTextAndQuit) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = test_temp_dir("e2e-files");
    const std::string original = accented_sample();
    ASSERT_NE(original.find('\x82'), std::string::npos);
    ASSERT_EQ(mkdir((dir + "kbs").c_str(), 0755), 0);
    {
        FILE* f = std::fopen((dir + "kbs/car.kb").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(original.data(), 1, original.size(), f);
        std::fclose(f);
    }
    Tmux t;
    ASSERT_TRUE(
        t.start_ok("cd '" + dir + "' && " + PROGRAM + "\necho EXIT=$?\n" + STTY + "sleep 30\n"));
    // Alone, it starts in the selector; the directory holds only "kbs".
    ASSERT_TRUE(t.wait_for("Open Knowledge Base")) << t.capture(false);
    ASSERT_TRUE(t.wait_for("kbs/")) << t.capture(false);
    t.keys("Down");
    t.keys("Down");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("car.kb")) << t.capture(false);
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Knowledge base loaded.")) << t.capture(false);

    t.keys("M-f");
    ASSERT_TRUE(t.wait_for("sAve as")) << t.capture(false);
    t.keys("a");
    ASSERT_TRUE(t.wait_for("Knowledge Base File Name")) << t.capture(false);
    EXPECT_TRUE(t.wait_for(dir)) << "the prompt starts in the working directory";
    t.keys("-l copy");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Knowledge base saved.")) << t.capture(false);

    t.keys("M-r");
    ASSERT_TRUE(t.wait_for("Display rules")) << t.capture(false);
    t.keys("d");
    ASSERT_TRUE(t.wait_for(" RULES ")) << t.capture(false);
    t.keys("C-t");
    ASSERT_TRUE(t.wait_for("Enter File Name")) << t.capture(false);
    t.keys("-l rules.txt");
    t.keys("Enter");
    ASSERT_TRUE(t.wait_for("Text saved to")) << t.capture(false);

    t.keys("C-q");
    ASSERT_TRUE(t.wait_for("DONE")) << t.capture(false);
    EXPECT_NE(t.capture(false).find("EXIT=0"), std::string::npos) << t.capture(false);

    EXPECT_EQ(file_bytes(dir + "copy.kb"), original) << "read and saved: the same bytes";
    const std::string text = file_bytes(dir + "rules.txt");
    EXPECT_EQ(text.rfind("Rules of the knowledge base " + dir + "copy.kb\n", 0), 0u) << text;
    EXPECT_NE(text.find("RULE 1"), std::string::npos);
    EXPECT_NE(text.find("\"flat batt\xc3\xa9ry\""), std::string::npos) << text;
    EXPECT_TRUE(valid_utf8(text));
}
