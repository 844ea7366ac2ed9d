// The connected pads the browser reports that the page can read, in the
// browser's order, as {id, axes, buttons, mapping}.  A getGamepads that throws, or
// gives something that is not a list, gives none; a pad object without
// arrays of axes and buttons is passed over.  The page's status line and the
// game port both look through here.
Module['rfPads'] = function () {
  var pads, found = [];
  try {
    pads = navigator.getGamepads ? navigator.getGamepads() : null;
  } catch (e) {
    return found;
  }
  if (!pads || typeof pads.length !== 'number') return found;
  for (var i = 0; i < pads.length; ++i) {
    var p = pads[i];
    if (!p || !p.connected || !Array.isArray(p.axes) || !Array.isArray(p.buttons)) continue;
    found.push({ id: String(p.id), axes: p.axes, buttons: p.buttons, mapping: String(p.mapping) });
  }
  return found;
};

// Chromium samples pads in the browser process, 60 times a second, from a
// page's first getGamepads (or its first gamepad-event listener) until the
// page's last gamepad-event listener is removed: a listener added and
// removed again ends it, and the next getGamepads starts it again.  The
// page asks for pads only while a program uses the game port, and lets the
// sampling rest once it has stopped, so that an idle page costs what a
// blank one does.
Module['rfPadsRest'] = function () {
  var none = function () {};
  window.addEventListener('gamepadconnected', none);
  window.removeEventListener('gamepadconnected', none);
};
