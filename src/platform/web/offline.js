// The page as an app: its manifest and icon, and the service worker that
// keeps its files for use without a network (sw.js, made at build time
// beside the page), registered once the page has loaded.
(function () {
  function link(rel, href) {
    var l = document.createElement('link');
    l.rel = rel;
    l.href = href;
    document.head.appendChild(l);
  }
  link('manifest', 'manifest.webmanifest');
  var icon = document.querySelector('link[rel="icon"]');
  if (icon) icon.href = 'icon-192.png';
  link('apple-touch-icon', 'icon-192.png');
  if (!('serviceWorker' in navigator)) return;
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.log('The page will not work offline:', e.message);
    });
  });
})();
