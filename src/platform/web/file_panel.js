// The programs' files in the person's hands: a download beside the screen
// for each file a program writes during the visit (the report, the
// calibration), the list of the files kept in the browser, each to
// download, and a calibration file brought from elsewhere, taken as
// runeforg.opt.
(function () {
  var writtenBox = document.getElementById('written'), storedList = document.getElementById('stored');
  var upload = document.getElementById('upload'), uploadStatus = document.getElementById('upload-status');
  if (!writtenBox || !storedList || !upload) return;
  // What the options file may hold: at least the calibration, at most the
  // whole record.
  var OPT_LEAST = 20, OPT_MOST = 492, OPT_NAME = 'runeforg.opt';
  var folder = null, written = [];  // names, the latest last
  var taking = false;  // an upload is being stored: not the programs' writing

  var base = function (path) { return path.slice(path.lastIndexOf('/') + 1); };
  var own = function (path) { return folder !== null && path.indexOf(folder + '/') === 0 && path.indexOf('/', folder.length + 1) < 0; };
  function files() {
    var programs = Module.rfProgramFiles || [], out = [];
    FS.readdir(folder).forEach(function (name) {
      if (name === '.' || name === '..' || programs.indexOf(name) >= 0) return;
      var st = FS.stat(folder + '/' + name);
      if (FS.isFile(st.mode)) out.push({ name: name, size: st.size });
    });
    return out.sort(function (a, b) { return a.name < b.name ? -1 : 1; });
  }
  function download(name) {
    var data = FS.readFile(folder + '/' + name);
    var url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }
  function downloadButton(name, label) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', function () { download(name); });
    Module.rfKeepFocus(b);
    return b;
  }
  function show() {
    var present = files(), names = present.map(function (f) { return f.name; });
    written = written.filter(function (n) { return names.indexOf(n) >= 0; });
    writtenBox.textContent = '';
    written.slice().reverse().forEach(function (n) { writtenBox.appendChild(downloadButton(n, 'Download ' + n)); });
    storedList.textContent = '';
    if (present.length === 0) {
      var none = document.createElement('li');
      none.textContent = 'None yet.';
      storedList.appendChild(none);
    }
    present.forEach(function (f) {
      var li = document.createElement('li');
      li.appendChild(document.createTextNode(f.name + ', ' + f.size + (f.size === 1 ? ' byte ' : ' bytes ')));
      li.appendChild(downloadButton(f.name, 'Download'));
      storedList.appendChild(li);
    });
    Module.rfRefit();
  }
  Module.rfFilesReady = function (path) { folder = path; show(); };
  Module.rfFileChanged = function (what, path, to) {
    if (folder === null) return;
    var drop = function (n) { written = written.filter(function (w) { return w !== n; }); };
    if (what === 'written' && own(path) && !taking) { drop(base(path)); written.push(base(path)); }
    if (what === 'renamed' && written.indexOf(base(path)) >= 0) {
      drop(base(path));
      if (own(to)) { drop(base(to)); written.push(base(to)); }
    }
    show();
  };

  function say(text, error) {
    uploadStatus.textContent = text;
    uploadStatus.classList.toggle('error', !!error);
  }
  upload.addEventListener('change', function () {
    var file = upload.files && upload.files[0];
    upload.blur();
    if (folder === null) return say('The page has not started yet: try again in a moment. Nothing was changed.', true);
    if (!file) return say('No file was chosen. Nothing was changed.', true);
    var refuse = function (why) { say(file.name + ' ' + why + ' Nothing was changed.', true); upload.value = ''; };
    if (file.size < OPT_LEAST || file.size > OPT_MOST)
      return refuse('has ' + file.size + (file.size === 1 ? ' byte' : ' bytes') + ': a calibration file has ' +
        OPT_LEAST + ' to ' + OPT_MOST + '.');
    file.arrayBuffer().then(function (buffer) {
      var data = new Uint8Array(buffer);
      if (data.length < OPT_LEAST || data.length > OPT_MOST) return refuse('changed while it was read.');
      // The name the programs find it by, in the spelling it is kept in.
      var name = OPT_NAME;
      files().forEach(function (f) { if (f.name.toLowerCase() === OPT_NAME) name = f.name; });
      taking = true;
      try { FS.writeFile(folder + '/' + name, data); } finally { taking = false; }
      say('Taken: ' + file.name + ' (' + data.length + ' bytes) is now ' + name + '.', false);
      upload.value = '';
    }, function () { refuse('could not be read (is it a file?).'); });
  });
})();
