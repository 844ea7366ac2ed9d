// The connected pads the browser reports that the page can read, in the
// browser's order, as {id, axes, buttons}.  A getGamepads that throws, or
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
    found.push({ id: String(p.id), axes: p.axes, buttons: p.buttons });
  }
  return found;
};
