// The suite folder: C:\ of the page's PC, a folder of the browser's file
// system kept in its IndexedDB storage.  What the programs write there is
// saved whenever a file is closed, renamed or deleted, and is there again
// after a reload.
#ifndef WEB_FILES_H
#define WEB_FILES_H

namespace web {

constexpr const char* kSuiteFolder = "/rf";

// Mounts the folder and waits until the stored files are in it, then puts
// a file of each program in the page there.  Storage that cannot be reached
// (a private window that refuses IndexedDB) leaves the folder working for
// this visit only.
void files_start();

}  // namespace web

#endif
