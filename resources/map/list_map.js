// The map of the list shown in the main window. The page never holds the
// list: for every view it moves to it asks the program by setting its title
// to "tvview:<number>:<south>:<west>:<north>:<east>:<zoom>", and the program
// answers with trovellaMap.draw(answer): the clusters (a circle with its
// count) and the single caches (their kind's icon, marked by their state) of
// the view, and close up the caches' companion waypoints. An answer to a view
// the map has left is dropped. A click on a cluster zooms into it; a click on
// a cache sets the title to "tvshow:<code>", which the program reads.
// Every text of a cache goes into the page as text, never as markup.
//
// trovellaMap.drawArea() starts drawing an area (or, while drawing, stops):
// each click on the map is a corner, drawn as a line and, from the third
// corner on, as the area; a click on the first corner or a double-click
// finishes it, Escape cancels. A finished area of at least three corners is
// sent as the title "tvarea:<count>:<lat>,<lon> <lat>,<lon> ...".
// trovellaMap.drawArea('solver') draws the solver's area the same way; it is
// sent as "tvsolverarea:<count>:<lat>,<lon> ...".
//
// trovellaMap.candidates(list, fit, area) draws the solver's candidates of a
// cache over the caches, each [lat, lon, plausible (1 or 0), label]: the
// plausible ones as red points, the rest greyed; under them the solver's area,
// { rings: [[[lat, lon], ...], ...], circle: [lat, lon, metres] }; with `fit`
// the map shows them all. They stay while the views change, until the next
// list (an empty one takes them away); the page says what it drew as
// "tvcandidates:<plausible>:<rest>:<shapes of the area>".
//
// The map opens on the box the program gives (its settings' "view"): around
// the selected cache, centred on it at the closest zoom that shows the whole
// box (its nearest caches of the list); without one, the box fitted whole.
// An offline map file draws its tiles from its lowest zoom to its highest,
// enlarged above it and made smaller a little below it; where it has no tile
// the online map's fills in, and only where neither can draw does the note
// about the network show.
(function () {
  'use strict';

  var PAGE_TITLE = 'Plotvista';
  var ONLINE_ATTRIBUTION = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors';
  var TILE_WAIT_MS = 15000;
  // A question not answered by then is asked again (a title change can be missed while the page loads).
  var ANSWER_WAIT_MS = 3000;
  var SELECT_ZOOM = 16;
  // The closest zoom a frame opens at, and the room kept free at its edges (pixels).
  var FRAME_MAX_ZOOM = 18;
  var FRAME_PAD_PX = 32;
  // Below an offline file's lowest zoom its tiles are drawn smaller down to this many zooms.
  var OFFLINE_ZOOMS_BELOW = 2;
  var OFFLINE_ATTRIBUTION = 'Offline map';

  var map = null;
  var items = null;
  var asked = 0;
  var answerTimer = null;
  var selected = null;   // the code of the cache selected in the list
  var selectedCache = null;   // and what the program said of it: code, lat, lon, kind, state
  var drawnMarkers = {};
  var candidateLayer = null;   // the solver's candidates, over the caches
  var drawing = null;   // the area being drawn: its corners and the layers that show them
  var listShape = null; // the polygons and routes the list shown is made of
  var tourLayer = null; // the list's tour: a line through its caches in order, each numbered
  // A click this close (in pixels) to the first corner closes the area; one as close to the last is not a new corner.
  var CORNER_SNAP_PX = 8;
  // The longest title the web engine passes on whole.
  var MAX_TITLE = 4096;

  function readJson(id) {
    try {
      return JSON.parse(document.getElementById(id).textContent);
    } catch (e) {
      return null;
    }
  }

  function showNote(id, shown) {
    document.getElementById(id).hidden = !shown;
  }

  function setTitle(text) {
    document.title = text;
  }

  function sendShow(code) {
    setTitle('tvshow:' + code);
    setTimeout(function () { setTitle(PAGE_TITLE); }, 250);
  }

  // Text as it may stand in an attribution, which Leaflet shows as markup.
  function escapeText(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  function wrapLon(lon) {
    while (lon > 180) lon -= 360;
    while (lon < -180) lon += 360;
    return lon;
  }

  function fixed(v) {
    return (Math.round(v * 1e6) / 1e6).toString();
  }

  // Asks for the view the map shows now.
  function ask() {
    var b = map.getBounds();
    var west = b.getWest(), east = b.getEast();
    if (east - west >= 360) {
      west = -180;
      east = 180;
    } else {
      west = wrapLon(west);
      east = wrapLon(east);
    }
    var south = Math.max(-90, b.getSouth()), north = Math.min(90, b.getNorth());
    asked += 1;
    setTitle('tvview:' + asked + ':' + [fixed(south), fixed(west), fixed(north), fixed(east)].join(':') + ':' +
             map.getZoom());
    clearTimeout(answerTimer);
    answerTimer = setTimeout(ask, ANSWER_WAIT_MS);
  }

  function stateClasses(state) {
    var names = { f: 'found', o: 'own', c: 'corrected', d: 'disabled', a: 'archived' };
    var out = [];
    String(state || '').split('').forEach(function (s) {
      if (names[s]) out.push('state-' + names[s]);
    });
    if (String(state || '').search(/[fo]/) < 0) out.push('state-notfound');
    return out.join(' ');
  }

  function cacheIcon(kind, state, isSelected) {
    var safeKind = /^[a-z]+$/.test(kind) ? kind : 'other';
    return L.icon({
      iconUrl: '/cachetypes/' + safeKind + '.svg',
      iconSize: isSelected ? [32, 32] : [24, 24],
      iconAnchor: isSelected ? [16, 16] : [12, 12],
      className: 'cache-icon ' + stateClasses(state) + (isSelected ? ' selected' : '')
    });
  }

  function label(text) {
    var span = document.createElement('span');
    span.textContent = text;
    return span;
  }

  function drawCache(c) {
    var code = String(c[0]);
    var isSelected = selected !== null && code.toUpperCase() === selected.toUpperCase();
    var marker = L.marker([c[1], c[2]], {
      icon: cacheIcon(String(c[3]), c[4], isSelected),
      title: code,
      alt: code,
      riseOnHover: true,
      zIndexOffset: isSelected ? 1000 : 0
    });
    marker.on('click', function (e) {
      if (drawing) {
        drawClick(e.latlng);
        return;
      }
      selected = code;
      sendShow(code);
      redrawSelection();
    });
    // A challenge cache's label says its verdict.
    var verdict = c.length > 5 && settings.verdicts ? settings.verdicts[String(c[5])] : '';
    marker.bindTooltip(label(verdict ? code + ' \u2013 ' + verdict : code),
                       { direction: 'right', offset: [12, 0], className: 'cache-label' });
    marker.trovellaCache = c;
    drawnMarkers[code.toUpperCase()] = marker;
    items.addLayer(marker);
  }

  function drawCluster(c) {
    var count = Number(c[0]);
    var size = count < 10 ? 30 : count < 100 ? 36 : count < 1000 ? 42 : 50;
    var marker = L.marker([c[1], c[2]], {
      icon: L.divIcon({ html: String(count), className: 'cluster', iconSize: [size, size] }),
      title: count + ' caches',
      keyboard: false
    });
    var bounds = L.latLngBounds([c[3], c[4] > c[6] ? c[4] - 360 : c[4]], [c[5], c[6]]);
    marker.on('click', function (e) {
      if (drawing) {
        drawClick(e.latlng);
        return;
      }
      // Into the cluster: its caches fill the view, at least one zoom closer.
      var zoom = Math.max(map.getZoom() + 1, Math.min(map.getBoundsZoom(bounds), map.getMaxZoom()));
      map.setView(bounds.getCenter(), Math.min(zoom, map.getMaxZoom()));
    });
    items.addLayer(marker);
  }

  function drawWaypoint(w) {
    var marker = L.circleMarker([w[2], w[3]], { radius: 4, weight: 1, color: '#333', fillColor: '#fff', fillOpacity: 1,
                                                className: 'waypoint' });
    marker.bindTooltip(label(String(w[0]) + ' (' + String(w[1]) + ')'), { className: 'cache-label' });
    items.addLayer(marker);
  }

  // The selected cache stands out even where its cluster holds it: it is
  // drawn on its own, above. True when it was drawn so.
  function drawSelectedAlone() {
    var s = selectedCache;
    if (!s || selected === null || String(s.code).toUpperCase() !== selected.toUpperCase())
      return false;
    if (drawnMarkers[selected.toUpperCase()] || !map.getBounds().contains([s.lat, s.lon]))
      return false;
    drawCache([String(s.code), s.lat, s.lon, String(s.kind || 'other'), String(s.state || '')]);
    return true;
  }

  function redrawSelection() {
    Object.keys(drawnMarkers).forEach(function (key) {
      var m = drawnMarkers[key];
      var c = m.trovellaCache;
      var isSelected = selected !== null && key === selected.toUpperCase();
      m.setIcon(cacheIcon(String(c[3]), c[4], isSelected));
      m.setZIndexOffset(isSelected ? 1000 : 0);
    });
  }

  // ---- drawing an area

  function drawShape() {
    var corners = drawing.corners;
    drawing.layers.clearLayers();
    var style = { color: '#d03010', weight: 2, interactive: false };
    if (corners.length >= 3)
      drawing.layers.addLayer(L.polygon(corners, L.extend({ fillOpacity: 0.15 }, style)));
    else if (corners.length === 2)
      drawing.layers.addLayer(L.polyline(corners, style));
    corners.forEach(function (c, i) {
      drawing.layers.addLayer(L.circleMarker(c, { radius: i === 0 ? 6 : 4, weight: 2, color: '#d03010',
                                                  fillColor: '#fff', fillOpacity: 1, interactive: false,
                                                  className: 'area-corner' }));
    });
  }

  function closeTo(a, b) {
    return map.latLngToContainerPoint(a).distanceTo(map.latLngToContainerPoint(b)) <= CORNER_SNAP_PX;
  }

  function startDrawing(forSolver) {
    drawing = { corners: [], layers: L.layerGroup().addTo(map), forSolver: forSolver };
    map.doubleClickZoom.disable();
    L.DomUtil.addClass(map.getContainer(), 'drawing-area');
    map.getContainer().style.cursor = 'crosshair';
    showNote('drawnote', true);
  }

  function stopDrawing() {
    if (!drawing)
      return;
    map.removeLayer(drawing.layers);
    drawing = null;
    map.doubleClickZoom.enable();
    L.DomUtil.removeClass(map.getContainer(), 'drawing-area');
    map.getContainer().style.cursor = '';
    showNote('drawnote', false);
    showNote('toomany', false);
  }

  function finishDrawing() {
    var corners = drawing.corners;
    if (corners.length < 3)
      return;
    var text = (drawing.forSolver ? 'tvsolverarea:' : 'tvarea:') + corners.length + ':' +
               corners.map(function (c) { return fixed(c.lat) + ',' + fixed(wrapLon(c.lng)); }).join(' ');
    if (text.length > MAX_TITLE) {
      // Too many corners to send: the drawing stays, to be cancelled.
      showNote('drawnote', false);
      showNote('toomany', true);
      return;
    }
    stopDrawing();
    setTitle(text);
    setTimeout(function () { setTitle(PAGE_TITLE); }, 250);
  }

  function drawClick(latlng) {
    var corners = drawing.corners;
    if (corners.length >= 3 && closeTo(latlng, corners[0])) {
      finishDrawing();
      return;
    }
    if (corners.length > 0 && closeTo(latlng, corners[corners.length - 1]))
      return;
    corners.push(latlng);
    drawShape();
  }

  // ---- the view

  function boxOf(view) {
    return L.latLngBounds([view[0], view[1]], [view[2], view[3]]);
  }

  // The closest zoom (up to FRAME_MAX_ZOOM) at which the box lies wholly in
  // the view around the centre, with room at the edges; a box that is only
  // the centre gets SELECT_ZOOM.
  function frameZoom(centre, box) {
    var size = map.getSize();
    var halfX = Math.max(1, size.x / 2 - FRAME_PAD_PX), halfY = Math.max(1, size.y / 2 - FRAME_PAD_PX);
    if (box.getNorth() === box.getSouth() && box.getEast() === box.getWest())
      return SELECT_ZOOM;
    var corners = [box.getNorthWest(), box.getNorthEast(), box.getSouthWest(), box.getSouthEast()];
    for (var z = FRAME_MAX_ZOOM; z > 0; z--) {
      var c = map.project(centre, z);
      var fits = corners.every(function (p) {
        var q = map.project(p, z);
        return Math.abs(q.x - c.x) <= halfX && Math.abs(q.y - c.y) <= halfY;
      });
      if (fits)
        return z;
    }
    return 0;
  }

  function fitBox(box) {
    map.fitBounds(box, { padding: [FRAME_PAD_PX, FRAME_PAD_PX], maxZoom: FRAME_MAX_ZOOM });
  }

  // One candidate of the solver: a point, red when it can be the final, grey when not.
  function drawCandidate(c) {
    var plausible = Number(c[2]) === 1;
    var point = L.circleMarker([c[0], c[1]], {
      radius: plausible ? 6 : 4,
      weight: 1,
      color: plausible ? '#8a1010' : '#777',
      fillColor: plausible ? '#e02020' : '#bbb',
      fillOpacity: plausible ? 0.9 : 0.5,
      className: 'candidate ' + (plausible ? 'plausible' : 'implausible'),
      bubblingMouseEvents: false
    });
    if (c[3])
      point.bindTooltip(label(String(c[3])), { className: 'candidate-label' });
    point.addTo(candidateLayer);
    if (plausible)
      point.bringToFront();
    return plausible;
  }

  var api = {
    // The shapes of the list shown (its areas and routes), drawn under the
    // caches until another list is shown: [{ rings: [[[lat, lon], ...], ...], route: bool }].
    shape: function (parts) {
      if (listShape) {
        map.removeLayer(listShape);
        listShape = null;
      }
      if (!parts || !parts.length)
        return;
      listShape = L.layerGroup();
      parts.forEach(function (p) {
        var style = { color: '#d03010', weight: 2, interactive: false, className: 'list-shape' };
        if (p.route)
          listShape.addLayer(L.polyline(p.rings[0], style));
        else
          listShape.addLayer(L.polygon(p.rings, L.extend({ fillOpacity: 0.08 }, style)));
      });
      listShape.addTo(map);
    },
    // The tour of the list shown, drawn over the caches until it changes:
    // [[lat, lon, number, code], ...] in its order (none: no tour).
    tour: function (stops) {
      if (tourLayer) {
        map.removeLayer(tourLayer);
        tourLayer = null;
      }
      api.tourDrawn = { points: [], numbers: [] };
      if (!stops || !stops.length)
        return 0;
      tourLayer = L.layerGroup();
      var line = stops.map(function (s) { return [Number(s[0]), Number(s[1])]; });
      tourLayer.addLayer(L.polyline(line, { color: '#1a7f37', weight: 3, opacity: 0.8, interactive: false,
                                            className: 'tour-line' }));
      stops.forEach(function (s) {
        var mark = L.circleMarker([Number(s[0]), Number(s[1])],
                                  { radius: 3, color: '#1a7f37', interactive: false, className: 'tour-stop' });
        mark.bindTooltip(label(String(s[2])), { permanent: true, direction: 'top', className: 'tour-number' });
        tourLayer.addLayer(mark);
      });
      tourLayer.addTo(map);
      api.tourDrawn = { points: line, numbers: stops.map(function (s) { return Number(s[2]); }),
                        codes: stops.map(function (s) { return String(s[3]); }) };
      return stops.length;
    },
    tourDrawn: null,
    // The answer to a question; one to a question the map has asked since is dropped.
    // `number` is the page's number of the question.
    draw: function (answer, number) {
      if (!answer || number !== asked)
        return false;
      clearTimeout(answerTimer);
      items.clearLayers();
      drawnMarkers = {};
      (answer.waypoints || []).forEach(drawWaypoint);
      (answer.clusters || []).forEach(drawCluster);
      (answer.caches || []).forEach(drawCache);
      var alone = drawSelectedAlone() ? 1 : 0;
      var drawn = {
        number: number,
        clusters: (answer.clusters || []).length,
        caches: (answer.caches || []).length + alone,
        waypoints: (answer.waypoints || []).length,
        total: answer.total
      };
      api.drawn = drawn;
      setTitle('tvdrawn:' + drawn.number + ':' + drawn.clusters + ':' + drawn.caches + ':' + drawn.total);
      return true;
    },
    // The cache selected in the list: the map centres on it, with the box
    // `view` ([south, west, north, east]: its nearest caches) in sight when
    // given, else close enough to show it alone.
    // `cache`: its code, or what the program says of it (code, lat, lon, kind, state).
    select: function (cache, view) {
      var known = cache !== null && typeof cache === 'object';
      selected = String(known ? cache.code : cache);
      selectedCache = known && typeof cache.lat === 'number' ? cache : null;
      redrawSelection();
      drawSelectedAlone();
      if (!selectedCache)
        return;
      var centre = L.latLng(selectedCache.lat, selectedCache.lon);
      if (view && view.length === 4)
        map.setView(centre, frameZoom(centre, boxOf(view)));
      else
        map.setView(centre, Math.max(map.getZoom(), SELECT_ZOOM));
    },
    // Shows a box of the map whole.
    fit: function (south, west, north, east) {
      fitBox(boxOf([south, west, north, east]));
    },
    // What the map shows: its zoom and box.
    view: function () {
      var b = map.getBounds();
      return { zoom: map.getZoom(), south: b.getSouth(), west: b.getWest(), north: b.getNorth(), east: b.getEast() };
    },
    // The list changed: the view is asked for again.
    refresh: function () {
      ask();
    },
    // The solver's candidates in place of those drawn before.
    candidates: function (list, fit, area) {
      candidateLayer.clearLayers();
      var plausible = 0, rest = 0, shapes = 0;
      var bounds = L.latLngBounds([]);
      var areaStyle = { color: '#1060d0', weight: 2, dashArray: '6 4', fillOpacity: 0.06, interactive: false,
                        className: 'solver-area' };
      if (area && area.rings && area.rings.length) {
        var polygon = L.polygon(area.rings, areaStyle).addTo(candidateLayer);
        bounds.extend(polygon.getBounds());
        shapes += 1;
      }
      if (area && area.circle && area.circle.length === 3) {
        var circle = L.circle([area.circle[0], area.circle[1]], L.extend({ radius: Number(area.circle[2]) }, areaStyle))
          .addTo(candidateLayer);
        bounds.extend(L.latLng(area.circle[0], area.circle[1]).toBounds(2 * Number(area.circle[2])));
        shapes += 1;
      }
      var greyed = [], kept = [];
      (list || []).forEach(function (c) {
        (Number(c[2]) === 1 ? kept : greyed).push(c);
      });
      // The greyed ones first, so that the plausible ones lie on top.
      greyed.forEach(function (c) { drawCandidate(c); rest += 1; });
      kept.forEach(function (c) { drawCandidate(c); plausible += 1; });
      (list || []).forEach(function (c) { bounds.extend([c[0], c[1]]); });
      if (fit && bounds.isValid())
        fitBox(bounds);
      api.candidatesDrawn = { plausible: plausible, rest: rest, shapes: shapes };
      setTitle('tvcandidates:' + plausible + ':' + rest + ':' + shapes);
      setTimeout(function () { setTitle(PAGE_TITLE); }, 250);
      return plausible + rest;
    },
    candidatesDrawn: null,
    // Starts drawing an area (the solver's with 'solver'); while drawing, cancels it.
    drawArea: function (purpose) {
      var forSolver = purpose === 'solver';
      if (drawing) {
        var same = drawing.forSolver === forSolver;
        stopDrawing();
        if (same)
          return;
      }
      startDrawing(forSolver);
    },
    drawn: null
  };

  function addTiles(settings) {
    var loaded = 0;
    var online = settings.tiles;
    // The online map's attribution, while tiles of it are drawn beside the
    // offline file's: counted as they load and as they leave the view.
    var onlineTiles = 0;
    function onlineDrawn(tile) {
      if (!tile || tile.trovellaCounted)
        return;
      tile.trovellaCounted = true;
      onlineTiles += 1;
      if (onlineTiles === 1)
        map.attributionControl.addAttribution(ONLINE_ATTRIBUTION);
    }
    function onlineGone(tile) {
      if (!tile || !tile.trovellaCounted)
        return;
      tile.trovellaCounted = false;
      onlineTiles -= 1;
      if (onlineTiles === 0)
        map.attributionControl.removeAttribution(ONLINE_ATTRIBUTION);
    }
    var layers = [];
    if (settings.offline) {
      var lowest = Math.max(0, Math.min(Number(settings.offlineMinZoom) || 0, 22));
      var highest = Math.max(lowest, Math.min(Number(settings.offlineMaxZoom), 22));
      if (isNaN(highest))
        highest = 22;
      // Tiles from the offline file; where it has none, the online map's.
      var Offline = L.TileLayer.extend({
        createTile: function (coords, done) {
          var tile = document.createElement('img');
          var self = this;
          tile.alt = '';
          tile.setAttribute('role', 'presentation');
          L.DomEvent.on(tile, 'load', function () {
            if (tile.trovellaOnline)
              onlineDrawn(tile);
            self._tileOnLoad(done, tile);
          });
          L.DomEvent.on(tile, 'error', function (e) {
            if (!tile.trovellaOnline && online) {
              tile.trovellaOnline = true;
              tile.src = L.Util.template(online, L.extend({ s: 'a' }, coords, { z: self._getZoomForUrl() }));
            } else {
              self._tileOnError(done, tile, e);
            }
          });
          tile.src = this.getTileUrl(coords);
          return tile;
        }
      });
      var attribution = settings.offlineAttribution ? escapeText(settings.offlineAttribution) : OFFLINE_ATTRIBUTION;
      var below = Math.max(0, lowest - OFFLINE_ZOOMS_BELOW);
      var own = new Offline('/tiles/{z}/{x}/{y}', { minZoom: below, maxZoom: 19, minNativeZoom: lowest,
                                                   maxNativeZoom: highest, attribution: attribution });
      own.on('tileunload', function (e) { onlineGone(e.tile); });
      layers.push(own);
      // Further out than the file reaches, the online map.
      if (online && below > 0) {
        var far = L.tileLayer(online, { maxZoom: below - 1 });
        far.on('tileload', function (e) { onlineDrawn(e.tile); });
        far.on('tileunload', function (e) { onlineGone(e.tile); });
        layers.push(far);
      }
    } else {
      layers.push(L.tileLayer(online, { maxZoom: 19, attribution: ONLINE_ATTRIBUTION }));
    }
    // The note shows while tiles of the view could be drawn from nowhere;
    // while an offline file draws the view, a tile beside it that neither the
    // file nor the network has is no reason for it.
    var failed = 0;
    var drawnInView = 0;
    // Whether tiles of the offline file are on screen now (a view that only
    // moved a little keeps them without loading any again).
    function offlineOnScreen() {
      return document.querySelector('img.leaflet-tile-loaded[src*="/tiles/"]') !== null;
    }
    map.on('movestart zoomstart', function () { drawnInView = 0; });
    layers.forEach(function (layer) {
      layer.on('loading', function () { failed = 0; });
      layer.on('tileload', function () {
        loaded += 1;
        drawnInView += 1;
        if (failed === 0 || settings.offline)
          showNote('note', false);
      });
      layer.on('tileerror', function () {
        failed += 1;
        if (!settings.offline || (drawnInView === 0 && !offlineOnScreen()))
          showNote('note', true);
      });
      layer.addTo(map);
    });
    if (!settings.offline && !navigator.onLine)
      showNote('note', true);
    window.addEventListener('online', function () {
      layers.forEach(function (layer) { layer.redraw(); });
    });
    setTimeout(function () {
      if (loaded === 0)
        showNote('note', true);
    }, TILE_WAIT_MS);
  }

  function start() {
    var settings = readJson('settings') || {};
    // The map fills the view, whatever size the window takes.
    var box = document.getElementById('map');
    if (typeof L === 'undefined') {
      showNote('noleaflet', true);
      return;
    }
    map = L.map(box, { worldCopyJump: true, minZoom: 0, maxZoom: 19 });
    L.control.scale().addTo(map);
    items = L.layerGroup().addTo(map);
    candidateLayer = L.layerGroup().addTo(map);
    window.trovellaMap = api;
    var s = settings.selected;
    var view = settings.view && settings.view.length === 4 ? settings.view : null;
    if (s && typeof s.lat === 'number') {
      selected = String(s.code);
      selectedCache = s;
      var centre = L.latLng(s.lat, s.lon);
      map.setView(centre, view ? frameZoom(centre, boxOf(view)) : SELECT_ZOOM);
    } else if (view) {
      fitBox(boxOf(view));
    } else {
      map.setView([20, 0], 2);
    }
    map.on('moveend', ask);
    map.on('click', function (e) {
      if (drawing)
        drawClick(e.latlng);
    });
    map.on('dblclick', function () {
      if (drawing)
        finishDrawing();
    });
    document.addEventListener('keydown', function (e) {
      if (drawing && e.key === 'Escape')
        stopDrawing();
    });
    addTiles(settings);
    ask();
  }

  window.addEventListener('load', start);
}());
