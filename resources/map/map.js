// The map page: the caches the program sent as markers with their codes and
// names over OpenStreetMap tiles. Picking a marker sets the document title to
// "tvshow:" and the cache's code, which the program reads.
(function () {
  'use strict';

  var PAGE_TITLE = 'Plotvista';
  var ATTRIBUTION = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors';
  // Without any tile by then the background is taken as unreachable.
  var TILE_WAIT_MS = 15000;

  function readJson(id) {
    var element = document.getElementById(id);
    try {
      return JSON.parse(element.textContent);
    } catch (e) {
      return null;
    }
  }

  function showNote(id, shown) {
    document.getElementById(id).hidden = !shown;
  }

  function sendShow(code) {
    document.title = 'tvshow:' + code;
    // Back to the page's own title, so that picking the same cache again is a new command.
    setTimeout(function () { document.title = PAGE_TITLE; }, 250);
  }

  function label(cache) {
    var text = document.createElement('span');
    var code = document.createElement('b');
    code.textContent = cache.code;
    text.appendChild(code);
    if (cache.name)
      text.appendChild(document.createTextNode(' ' + cache.name));
    text.addEventListener('click', function () { sendShow(cache.code); });
    return text;
  }

  function addTiles(map, url) {
    var loaded = 0;
    var tiles = L.tileLayer(url, { maxZoom: 19, attribution: ATTRIBUTION });
    tiles.on('tileload', function () {
      loaded += 1;
      showNote('note', false);
    });
    tiles.on('tileerror', function () { showNote('note', true); });
    tiles.addTo(map);
    if (!navigator.onLine)
      showNote('note', true);
    window.addEventListener('online', function () { tiles.redraw(); });
    setTimeout(function () {
      if (loaded === 0)
        showNote('note', true);
    }, TILE_WAIT_MS);
  }

  function start() {
    var caches = readJson('caches') || [];
    var settings = readJson('settings') || {};
    var box = document.getElementById('map');
    if (settings.width > 0)
      box.style.width = settings.width + 'px';
    if (settings.height > 0)
      box.style.height = settings.height + 'px';
    if (typeof L === 'undefined') {
      showNote('noleaflet', true);
      return;
    }

    var map = L.map(box, { worldCopyJump: true });
    L.control.scale().addTo(map);
    var places = caches.map(function (c) { return [c.lat, c.lon]; });
    if (places.length === 0)
      map.setView([20, 0], 2);
    else if (places.length === 1)
      map.setView(places[0], 16);
    else
      map.fitBounds(L.latLngBounds(places), { padding: [40, 40], maxZoom: 18 });

    var chosenIcon = new L.Icon.Default({ className: 'chosen-marker' });
    caches.forEach(function (cache) {
      var options = { title: cache.code, alt: cache.code, riseOnHover: true };
      if (cache.chosen) {
        options.icon = chosenIcon;
        options.zIndexOffset = 1000;
      }
      var marker = L.marker([cache.lat, cache.lon], options).addTo(map);
      marker.bindTooltip(label(cache), {
        permanent: true,
        interactive: true,
        direction: 'right',
        offset: [8, -24],
        className: cache.chosen ? 'cache-label chosen' : 'cache-label'
      });
      marker.on('click', function () { sendShow(cache.code); });
    });

    if (settings.tiles)
      addTiles(map, settings.tiles);
  }

  // After the document has loaded, so that slow or missing tiles never hold up its end.
  window.addEventListener('load', start);
}());
