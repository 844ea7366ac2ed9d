#include "platform/web/files.h"

#include <emscripten.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/web/programs.h"

namespace web {

namespace {

// Loads the stored folder; the save after each change is set up by
// files.js, which sees every close, rename and delete.
EM_ASYNC_JS(int, files_mount_and_load, (const char* folder_c), {
    const folder = UTF8ToString(folder_c);
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    const failed = await new Promise(resolve => FS.syncfs(true, err => resolve(err ? 1 : 0)));
    Module.rfSuiteFolder = folder;  // from now on changes are saved (files.js)
    return failed;
});

}  // namespace

void files_start() {
    if (files_mount_and_load(kSuiteFolder) != 0) {
        EM_ASM(console.warn("The browser's storage could not be read: files last for this visit only."));
    }
    for (int i = 0; i < kProgramCount; ++i) {
        std::string path = std::string(kSuiteFolder) + "/" + kPrograms[i].file;
        EM_ASM({ (Module.rfProgramFiles = Module.rfProgramFiles || []).push(UTF8ToString($0)); }, kPrograms[i].file);
        if (access(path.c_str(), F_OK) == 0) continue;  // kept from an earlier visit
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fputs("Compiled into the page.\r\n", f);
            fclose(f);
        }
    }
    // From now on what is written there is the programs' (file_panel.js).
    EM_ASM({ if (Module.rfFilesReady) Module.rfFilesReady(UTF8ToString($0)); }, kSuiteFolder);
}

}  // namespace web
