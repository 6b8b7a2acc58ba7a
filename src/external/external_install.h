// What the files-and-programs module adds to the interactive program.
#pragma once

// Installs the file selector and the file-name prompt as the screen's file
// choosers, so that the File menu's commands can name their files.
void external_install();
