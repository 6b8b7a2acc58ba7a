// The file selector and the file-name prompt on the headless desk, over a
// directory tree made for each test: files of both kinds and of other
// suffixes in mixed case, hidden entries, a directory with a dot in its
// name, names with blanks, the longest name a file may have, paths longer
// than 300 characters, links and a directory nobody but its owner may read.
#pragma once

#include <string>
#include <vector>

#include "../support/temp_tree.h"
#include "../ui/desk_fixture.h"

class FileDialogTest : public DeskTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  public:
    // The tree's root, without a final '/', as the selector shows it; the
    // selector starts there and it is the working directory.
    static std::string root;
    static std::string path(const std::string& relative) { return root + "/" + relative; }
    // The 255-character name of a knowledge base in the root, and a
    // directory below it whose path is longer than 300 characters.
    static std::string long_name();
    static std::string deep_dir();
    static void write_file(const std::string& path, const std::string& text);

    // The selector's outcome; the path is "unchanged" unless it gave one.
    struct Choice {
        bool chosen;
        std::string path;
        bool is_new;
    };
    static Choice select(int kind, bool offer_new = true);
    static Choice ask(int kind, const std::string& title = " Enter File Name ");
    // The text of a row of a snapshot from the column, and the list rows
    // of the selector (trailing blanks dropped, empty rows left out).
    static std::string shot_text(const ScreenShot& shot, int row, int col, int length);
    static std::vector<std::string> list_rows(const ScreenShot& shot);
    static bool shows(const ScreenShot& shot, const std::string& text);
    // As Quit does to a dialog on top, for on_idle.
    static bool send_quit_request();
    // The text of the Warning box, its lines joined by one blank.
    static std::string warning_text(const ScreenShot& shot);

  private:
    TempTree tree_;
    std::string old_working_;
};

// While it lives, the process acts as a user without privileges, as the
// owner's permissions keep such a user out; nothing changes for a process
// that has none already.
class AsOtherUser {
  public:
    AsOtherUser();
    ~AsOtherUser();
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

  private:
    bool switched_ = false;
};

constexpr int NOBODY = 65534;
