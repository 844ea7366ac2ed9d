// The keys under the screen, for a phone or tablet without a keyboard:
// Esc, the arrows and Enter always, and the letters the screen offers by
// the programs' convention of a letter in parentheses ("(Y)es", "(A)",
// "(W)rite").  A press is one key, as if typed; the buttons never take the
// keyboard focus.
(function () {
  var keypad = document.getElementById('keypad'), text = document.getElementById('screen-text');
  if (!keypad || !text) return;
  function press(key) {
    document.dispatchEvent(new KeyboardEvent('keydown', { key: key, bubbles: true, cancelable: true }));
  }
  function button(label, key, name, kind) {
    var b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;
    b.textContent = label;
    b.dataset.key = key;
    if (name) b.setAttribute('aria-label', name);
    if (kind) b.className = kind;
    b.addEventListener('mousedown', function (e) { e.preventDefault(); });
    b.addEventListener('click', function () { press(key); });
    return b;
  }
  [['Esc', 'Escape', 'Escape'], ['\u2190', 'ArrowLeft', 'Left'], ['\u2191', 'ArrowUp', 'Up'],
   ['\u2193', 'ArrowDown', 'Down'], ['\u2192', 'ArrowRight', 'Right'], ['Enter', 'Enter', 'Enter']]
    .forEach(function (k) { keypad.appendChild(button(k[0], k[1], k[2])); });
  var letters = document.createElement('span');
  letters.style.display = 'contents';
  keypad.appendChild(letters);
  var offered = '';
  function follow() {
    var seen = '', re = /\(([A-Za-z0-9])\)/g, m;
    while ((m = re.exec(text.textContent)) !== null) {
      var c = m[1].toUpperCase();
      if (seen.indexOf(c) < 0) seen += c;
    }
    if (seen === offered) return;
    offered = seen;
    letters.textContent = '';
    for (var i = 0; i < seen.length; ++i) letters.appendChild(button(seen[i], seen[i].toLowerCase(), null, 'letter'));
    if (Module.rfRefit) Module.rfRefit();
  }
  new MutationObserver(follow).observe(text, { childList: true, characterData: true, subtree: true });
})();
