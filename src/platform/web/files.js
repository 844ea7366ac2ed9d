// The suite folder is saved to IndexedDB after every change: a file closed
// after writing, a rename, a delete.  Saves run once the program yields to
// the browser, one at a time; a change during a save asks for another.
//
// And a mend to emscripten 3.1.6's file system: a rename that replaces a
// file leaves the replaced file in the table that looks names up, behind the
// renamed one, so that once the new file is deleted the old one answers to
// the name again (it opens, but no listing shows it).  Here it is taken out
// of that table when the rename has replaced it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var saving = false, again = false;
  // Module.rfSuiteFolder is set once the stored folder has been loaded: the
  // load itself writes the files it brings back and must not save them.
  function inFolder(path) {
    var folder = Module.rfSuiteFolder;
    return folder && typeof path === 'string' && (path === folder || path.indexOf(folder + '/') === 0);
  }
  function save() {
    if (saving) { again = true; return; }
    saving = true;
    setTimeout(function () {
      FS.syncfs(false, function (err) {
        saving = false;
        if (err) console.warn('The suite folder could not be saved:', err);
        Module.rfSaves = (Module.rfSaves || 0) + 1;
        if (again) { again = false; save(); }
      });
    }, 0);
  }
  // Whether a save is under way or asked for (for the page's tests).
  Module.rfSavePending = function () { return saving || again; };
  // What the page around the screen is told (file_panel.js): a file
  // written, renamed or removed in the folder.
  function tell(what, path, to) {
    if (Module.rfFileChanged) Module.rfFileChanged(what, path, to);
  }
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var wrote = stream && (stream.flags & 3) !== 0 && inFolder(stream.path);
    var result = close.apply(this, arguments);
    if (wrote) { save(); tell('written', stream.path); }
    return result;
  };
  FS.rename = function (from, to) {
    var replaced = null;
    try {
      var source = FS.lookupPath(from).node, target = FS.lookupPath(to).node;
      if (target !== source) replaced = target;
    } catch (e) {}
    var result = rename.apply(this, arguments);
    if (replaced) FS.hashRemoveNode(replaced);
    if (inFolder(from) || inFolder(to)) { save(); tell('renamed', from, to); }
    return result;
  };
  FS.unlink = function (path) {
    var result = unlink.apply(this, arguments);
    if (inFolder(path)) { save(); tell('removed', path); }
    return result;
  };
});
