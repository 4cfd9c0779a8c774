#!/usr/bin/env python3
"""Writes a synthetic pocket-query style GPX file for benchmarks.

    python3 bench/gen_gpx.py N out.gpx [--seed S] [--logs K] [--start I]
                                       [--waypoints out-wpts.gpx [--per-cache W]]
                                       [--attributes A [--trackables T]]
                                       [--history [--long-every M] [--weeks W]]

The file is GPX 1.0 with the usual namespaces and N geocaches, each a `wpt`
with lat/lon, time, name GCxxxx, desc, url, urlname, sym "Geocache" and type
"Geocache|Traditional Cache", and a groundspeak:cache element (extension 1.0.1)
holding name, placed_by, owner, type, container, attributes, difficulty,
terrain, country, state, HTML short and long descriptions, encoded hints,
K logs (default 5) and an empty travelbugs element.

Field sizes follow real pocket queries: a long description of half a KB to three
kilobytes of escaped HTML, logs of a few hundred bytes, about 7 KB per
cache in all. A little non-ASCII text and a few entities are mixed in.
The same N and seed always give the same bytes.

--start I numbers the caches from I (codes and ids; the contents are those of
the caches 0.. of the same seed, so a file of N caches from 0 holds the first N
caches of a larger one). --waypoints writes the pocket query's companion file
of additional waypoints beside it: W per cache (default 3), a parking area,
stages and a final, with codes of the cache's code under other two-letter
prefixes, as pocket queries name them. --attributes gives each cache exactly
A attributes (of 13) and --trackables T trackables, drawn apart from the rest:
files of one seed that differ only in these hold the same caches otherwise.

--history gives each cache the logs of a library kept for years: K logs (or
1,000 for every M-th cache with --long-every M) from the cache's own log history,
newest first, of lengths from a few letters ("TFTC") to a few kilobytes (median
about 150 characters) by finders of a shared pool in which a few log often and
most seldom; every fifth cache holds a find of "Bench Finder" (id 4711). The
history is the cache's own (its own random stream), so a file of fewer caches or
logs holds the same logs, ids and all. --weeks W is the history W weeks later:
a third of the caches gain one to three logs a week, and the file holds the K
newest, as a weekly pocket query refreshing a kept library does.
"""
import argparse
import random
import sys
from datetime import datetime, timedelta
from xml.sax.saxutils import escape

WORDS = (
    "the cache is hidden near old oak tree trail park bridge river stone wall "
    "parking lot bring pen log book container small micro regular lid magnetic "
    "please replace exactly as found watch out for muggles nice view walk minutes "
    "from car geocachers friendly area dogs allowed leash spring summer autumn "
    "winter snow mud boots hike path north south east west coordinates accurate "
    "thanks for placing this one great hide quick find TFTC enjoyed the walk "
    "history town church mill railway station lake forest hill meadow field "
    "fence gate bench sign post marker rocks roots stump hollow"
).split()
ACCENTED = ["café", "Müller", "naïve", "Ørsted", "façade", "über", "São Paulo",
            "crème brûlée", "Zürich", "señor"]
PUNCT = ["\u2019s", " \u2013 ", "\u2026", " \u201cquoted\u201d", " & more", " 5\u20ac"]
CONTAINERS = ["Micro", "Small", "Regular", "Large", "Other", "Not chosen", "Virtual"]
STATES = [("United States", "Texas"), ("United States", "Ohio"),
          ("United States", "Washington"), ("Germany", "Bayern"),
          ("Germany", "Baden-Württemberg"), ("Canada", "Québec"),
          ("United Kingdom", "North Yorkshire"), ("France", "Île-de-France")]
LOG_TYPES = ["Found it", "Found it", "Found it", "Didn't find it", "Write note"]
RATINGS = ["1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"]
ATTRIBUTES = [(1, "Dogs"), (6, "Recommended for kids"), (8, "Scenic view"),
              (13, "Available at all times"), (24, "Wheelchair accessible"),
              (32, "Bicycles"), (40, "Stealth required")]
# What --attributes draws from: the above and a few more of the site's numbers.
MORE_ATTRIBUTES = ATTRIBUTES + [(17, "Poisonous plants"), (18, "Dangerous animals"), (19, "Ticks"),
                                (28, "Public restrooms nearby"), (30, "Picnic tables nearby"), (39, "Thorns")]


def sentence(rng, lo, hi):
    words = rng.choices(WORDS, k=rng.randint(lo, hi))
    if rng.random() < 0.3:
        words.insert(rng.randrange(len(words) + 1), rng.choice(ACCENTED))
    text = " ".join(words).capitalize()
    if rng.random() < 0.2:
        text += rng.choice(PUNCT)
    return text + "."


def paragraph(rng, sentences):
    return " ".join(sentence(rng, 6, 18) for _ in range(sentences))


def text_of_size(rng, size):
    parts, n = [], 0
    while n < size:
        s = sentence(rng, 6, 18)
        parts.append(s)
        n += len(s) + 1
    return " ".join(parts)


def html_description(rng, size):
    """HTML of about `size` characters: paragraphs, a list, a link and an image."""
    out, n = [], 0
    while n < size:
        kind = rng.random()
        if kind < 0.65:
            block = "<p>%s</p>\n" % paragraph(rng, rng.randint(2, 5))
        elif kind < 0.8:
            items = "".join("<li>%s</li>" % sentence(rng, 3, 8) for _ in range(rng.randint(2, 4)))
            block = "<ul>%s</ul>\n" % items
        elif kind < 0.9:
            block = ('<p><b>%s</b><br />\n%s&nbsp;<a href="http://www.example.com/page%d.html">'
                     "more</a></p>\n" % (sentence(rng, 2, 5), sentence(rng, 5, 10),
                                          rng.randrange(100000)))
        else:
            block = ('<p><img src="http://img.example.com/cache/%d.jpg" alt="spoiler" /> '
                     "%s</p>\n" % (rng.randrange(1000000), sentence(rng, 4, 9)))
        out.append(block)
        n += len(block)
    return "".join(out)


def code(i):
    alphabet = "0123456789ABCDEFGHJKMNPQRTVWXYZ"
    n, s = i + 0x1000, ""
    while n:
        n, r = divmod(n, len(alphabet))
        s = alphabet[r] + s
    return "GC" + s


def cache(rng, i, when, nlogs, nattributes=None, ntrackables=0, seed=1, history=None):
    gc = code(i)
    lat = rng.uniform(-60.0, 70.0)
    lon = rng.uniform(-179.9, 179.9)
    name = sentence(rng, 2, 5).rstrip(".")
    owner = rng.choice(WORDS).capitalize() + rng.choice(WORDS) + str(rng.randrange(1000))
    owner_id = rng.randrange(1, 5000000)
    country, state = rng.choice(STATES)
    diff, terr = rng.choice(RATINGS), rng.choice(RATINGS)
    placed = when - timedelta(days=rng.randrange(30, 7000))
    e = escape
    out = [
        '  <wpt lat="%.6f" lon="%.6f">\n' % (lat, lon),
        "    <time>%s</time>\n" % placed.strftime("%Y-%m-%dT00:00:00"),
        "    <name>%s</name>\n" % gc,
        "    <desc>%s by %s, Traditional Cache (%s/%s)</desc>\n" % (e(name), e(owner), diff, terr),
        "    <url>http://www.geocaching.com/seek/cache_details.aspx?guid=%08x-%04x-%04x-%04x-%012x</url>\n"
        % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(16), rng.getrandbits(16),
           rng.getrandbits(48)),
        "    <urlname>%s</urlname>\n" % e(name),
        "    <sym>Geocache</sym>\n",
        "    <type>Geocache|Traditional Cache</type>\n",
        '    <groundspeak:cache id="%d" available="%s" archived="%s" '
        'xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">\n'
        % (i + 100000, "False" if rng.random() < 0.05 else "True",
           "True" if rng.random() < 0.02 else "False"),
        "      <groundspeak:name>%s</groundspeak:name>\n" % e(name),
        "      <groundspeak:placed_by>%s</groundspeak:placed_by>\n" % e(owner),
        '      <groundspeak:owner id="%d">%s</groundspeak:owner>\n' % (owner_id, e(owner)),
        "      <groundspeak:type>Traditional Cache</groundspeak:type>\n",
        "      <groundspeak:container>%s</groundspeak:container>\n" % rng.choice(CONTAINERS),
        "      <groundspeak:attributes>\n",
    ]
    # A fixed number of attributes and trackables come from a generator of their own, so that files
    # that differ only in them hold the same caches otherwise.
    extra = random.Random(seed * 1000003 + i) if nattributes is not None else None
    chosen = (extra.sample(MORE_ATTRIBUTES, nattributes) if extra
              else rng.sample(ATTRIBUTES, rng.randint(0, 4)))
    for aid, aname in chosen:
        out.append('        <groundspeak:attribute id="%d" inc="%d">%s</groundspeak:attribute>\n'
                   % (aid, (extra or rng).randint(0, 1), aname))
    out += [
        "      </groundspeak:attributes>\n",
        "      <groundspeak:difficulty>%s</groundspeak:difficulty>\n" % diff,
        "      <groundspeak:terrain>%s</groundspeak:terrain>\n" % terr,
        "      <groundspeak:country>%s</groundspeak:country>\n" % e(country),
        "      <groundspeak:state>%s</groundspeak:state>\n" % e(state),
        '      <groundspeak:short_description html="True">%s</groundspeak:short_description>\n'
        % e(html_description(rng, rng.randint(60, 300))),
        '      <groundspeak:long_description html="True">%s</groundspeak:long_description>\n'
        % e(html_description(rng, rng.randint(500, 3000))),
        "      <groundspeak:encoded_hints>%s</groundspeak:encoded_hints>\n"
        % e(sentence(rng, 3, 12)),
        "      <groundspeak:logs>\n",
    ]
    day = when
    if history is not None:
        out += history_xml(log_history(seed, i, *history))
        nlogs = 0
    for _ in range(nlogs):
        day -= timedelta(days=rng.randrange(0, 60))
        out += [
            '        <groundspeak:log id="%d">\n' % rng.randrange(1, 900000000),
            "          <groundspeak:date>%s</groundspeak:date>\n" % day.strftime("%Y-%m-%dT%H:%M:%S"),
            "          <groundspeak:type>%s</groundspeak:type>\n" % e(rng.choice(LOG_TYPES)),
            '          <groundspeak:finder id="%d">%s</groundspeak:finder>\n'
            % (rng.randrange(1, 5000000), e(rng.choice(WORDS).capitalize() + str(rng.randrange(10000)))),
            '          <groundspeak:text encoded="False">%s</groundspeak:text>\n'
            % e(text_of_size(rng, rng.randint(40, 450))),
            "        </groundspeak:log>\n",
        ]
    out += [
        "      </groundspeak:logs>\n",
    ]
    if ntrackables and extra:
        out.append("      <groundspeak:travelbugs>\n")
        for _ in range(ntrackables):
            tb = extra.randrange(1, 9000000)
            out += [
                '        <groundspeak:travelbug id="%d" ref="TB%X">\n' % (tb, tb),
                "          <groundspeak:name>%s</groundspeak:name>\n" % escape(sentence(extra, 1, 3).rstrip(".")),
                "        </groundspeak:travelbug>\n",
            ]
        out.append("      </groundspeak:travelbugs>\n")
    else:
        out.append("      <groundspeak:travelbugs />\n")
    out += [
        "    </groundspeak:cache>\n",
        "  </wpt>\n",
    ]
    return "".join(out)


USER = ("Bench Finder", 4711)
FINDERS = 40000
HISTORY_TYPES = (["Found it"] * 76 + ["Didn't find it"] * 8 + ["Write note"] * 10
                 + ["Needs Maintenance"] * 2 + ["Owner Maintenance"] * 2 + ["Will Attend"] + ["Webcam Photo Taken"])
SHORT_LOGS = ["TFTC", "TFTC!", "Found it, thanks.", "Quick find. TFTC", "Nice hide, thanks!",
              "Found with my kids. TFTC", "DNF today, will try again.", "#", "Thanks for the cache :-)"]
_SENTENCES = []


def _sentence_pool():
    if not _SENTENCES:
        rng = random.Random(424242)
        _SENTENCES.extend(escape(sentence(rng, 4, 16)) for _ in range(4000))
    return _SENTENCES


def finder_name(n):
    return "%s%s%d" % (WORDS[n % len(WORDS)].capitalize(), WORDS[(n // len(WORDS)) % len(WORDS)], n)


def history_log(rng, i, j, day, first):
    """The log j (0 the newest) of the cache number i, on `day`; `first` makes it the listing's publication."""
    pool = _sentence_pool()
    kind = rng.choice(HISTORY_TYPES)
    n = int(FINDERS * rng.random() ** 3)   # a few finders log often, most seldom
    finder = (100 + n, finder_name(n))
    size = min(4000, int(rng.lognormvariate(5.0, 1.0)))   # median about 150 characters
    if size < 25:
        text = rng.choice(SHORT_LOGS)
    else:
        parts, length = [], 0
        while length < size:
            part = rng.choice(pool)
            parts.append(part)
            length += len(part) + 1
        text = " ".join(parts)
        if rng.random() < 0.25:
            text = text.replace(". ", ".\n\n", 1)
    if first:
        kind, finder = "Publish Listing", (70000001 + i % 40, "Reviewer%d" % (i % 40))
    return (i * 1024 + j + 10, day, kind, finder, text)


def log_history(seed, i, count, when, weeks):
    """The newest `count` logs of the cache number i, `weeks` weeks after `when`, newest first.
    Each log is drawn newest first from the cache's own stream, so fewer logs are the newest of more."""
    rng = random.Random(seed * 1000003 + i * 31 + 7)
    mine = random.Random(seed * 3000017 + i).randrange(90) if i % 5 == 0 else -1
    day, logs = when, []
    for j in range(count):
        day -= timedelta(seconds=rng.randrange(0, 86400 * (3 if count > 200 else 40)))
        logs.append(history_log(rng, i, j, day, j == count - 1 and count >= 10))
        if j == mine:
            text = " ".join(rng.choice(_sentence_pool()) for _ in range(rng.randint(1, 4)))
            logs.append((1500000000 + i, day - timedelta(minutes=1), "Found it", (USER[1], USER[0]), text))
    for week in range(1, weeks + 1):
        wr = random.Random(seed * 7000003 + i * 131 + week)
        for j in range(wr.choice((0, 0, 0, 0, 0, 0, 1, 1, 2, 3))):
            d = when + timedelta(days=7 * (week - 1) + wr.randrange(0, 7), seconds=wr.randrange(0, 86400))
            logs.append((2000000000 + i * 64 + week * 4 + j,) + history_log(wr, i, 0, d, False)[1:])
    logs.sort(key=lambda log: log[1], reverse=True)
    return logs[:count]


def history_xml(logs):
    out = []
    for logid, day, kind, (fid, fname), text in logs:
        out.append(
            '        <groundspeak:log id="%d">\n'
            "          <groundspeak:date>%s</groundspeak:date>\n"
            "          <groundspeak:type>%s</groundspeak:type>\n"
            '          <groundspeak:finder id="%d">%s</groundspeak:finder>\n'
            '          <groundspeak:text encoded="False">%s</groundspeak:text>\n'
            "        </groundspeak:log>\n" % (logid, day.strftime("%Y-%m-%dT%H:%M:%SZ"), kind, fid, fname, text))
    return out


PARKING = ("PK", "Parking Area", "Parking Area")
FINAL = ("FN", "Final Location", "Final Location")


def waypoints(rng, i, when, per_cache):
    """The additional waypoints of the cache number i: a parking area first, a final last."""
    gc = code(i)
    stages = [("S%d" % (n % 10), "Stage %d" % n, "Physical Stage") for n in range(1, max(0, per_cache - 2) + 1)]
    kinds = [PARKING] + stages + [FINAL] if per_cache >= 2 else [PARKING] * per_cache
    out = []
    for prefix, name, sym in kinds:
        out += [
            '  <wpt lat="%.6f" lon="%.6f">\n' % (rng.uniform(-60.0, 70.0), rng.uniform(-179.9, 179.9)),
            "    <time>%s</time>\n" % when.strftime("%Y-%m-%dT%H:%M:%S.000"),
            "    <name>%s%s</name>\n" % (prefix, gc[2:]),
            "    <cmt>%s</cmt>\n" % escape(sentence(rng, 3, 14)),
            "    <desc>%s</desc>\n" % name,
            "    <url>http://www.geocaching.com/seek/wpt.aspx?WID=%08x-%04x</url>\n"
            % (rng.getrandbits(32), rng.getrandbits(16)),
            "    <urlname>%s</urlname>\n" % name,
            "    <sym>%s</sym>\n" % sym,
            "    <type>Waypoint|%s</type>\n" % sym,
            "  </wpt>\n",
        ]
    return "".join(out)


def write_waypoints(path, count, start, per_cache, seed, when):
    rng = random.Random(seed + 7919)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(
            '<?xml version="1.0" encoding="utf-8"?>\n'
            '<gpx xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0" '
            'creator="Trovella bench/gen_gpx.py" xmlns="http://www.topografix.com/GPX/1/0">\n'
            "  <name>Waypoints for Synthetic Pocket Query</name>\n"
            "  <desc>Additional waypoints generated for benchmarks (%d caches, seed %d)</desc>\n"
            "  <time>%s</time>\n" % (count, seed, when.strftime("%Y-%m-%dT%H:%M:%S.0000000Z")))
        batch = []
        for i in range(start, start + count):
            batch.append(waypoints(rng, i, when, per_cache))
            if len(batch) >= 1000:
                out.write("".join(batch))
                batch.clear()
        out.write("".join(batch))
        out.write("</gpx>\n")


def main(argv=None):
    ap = argparse.ArgumentParser(description="Write a synthetic pocket-query GPX file.")
    ap.add_argument("count", type=int, help="number of caches")
    ap.add_argument("output", help="output file ('-' for standard output)")
    ap.add_argument("--seed", type=int, default=1, help="random seed (default 1)")
    ap.add_argument("--logs", type=int, default=5, help="logs per cache (default 5)")
    ap.add_argument("--start", type=int, default=0, help="number of the first cache (default 0)")
    ap.add_argument("--waypoints", help="also write the companion file of additional waypoints here")
    ap.add_argument("--per-cache", type=int, default=3, help="additional waypoints per cache (default 3)")
    ap.add_argument("--attributes", type=int, help="exactly this many attributes per cache (default: 0 to 4); "
                    "files of one seed that differ in it and --trackables hold the same caches otherwise")
    ap.add_argument("--trackables", type=int, default=0, help="trackables per cache, with --attributes (default 0)")
    ap.add_argument("--history", action="store_true",
                    help="the logs of a kept library: each cache's own history of realistic logs")
    ap.add_argument("--long-every", type=int, default=0, help="with --history: every M-th cache has 1,000 logs")
    ap.add_argument("--weeks", type=int, default=0, help="with --history: the history this many weeks later")
    ap.add_argument("--part", choices=["first", "middle", "last"],
                    help="a part of a larger file made in parts: the first without the closing tag, "
                         "a middle one of caches alone, the last without the head")
    args = ap.parse_args(argv)
    if args.count < 0 or args.logs < 0 or args.start < 0 or args.per_cache < 0 or args.trackables < 0 \
            or (args.attributes is not None and not 0 <= args.attributes <= len(MORE_ATTRIBUTES)):
        ap.error("counts must not be negative")

    rng = random.Random(args.seed)
    when = datetime(2024, 5, 1, 12, 0, 0)
    out = sys.stdout if args.output == "-" else open(args.output, "w", encoding="utf-8", newline="\n")
    try:
        if args.part in (None, "first"):
            out.write(
            '<?xml version="1.0" encoding="utf-8"?>\n'
            '<gpx xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" version="1.0" '
            'creator="Trovella bench/gen_gpx.py" '
            'xsi:schemaLocation="http://www.topografix.com/GPX/1/0 '
            "http://www.topografix.com/GPX/1/0/gpx.xsd http://www.groundspeak.com/cache/1/0/1 "
            'http://www.groundspeak.com/cache/1/0/1/cache.xsd" '
            'xmlns="http://www.topografix.com/GPX/1/0">\n'
            "  <name>Synthetic Pocket Query</name>\n"
            "  <desc>Geocache file generated for benchmarks (%d caches, seed %d)</desc>\n"
            "  <author>gen_gpx.py</author>\n"
            "  <email>bench@example.com</email>\n"
            "  <url>http://www.example.com</url>\n"
            "  <urlname>Synthetic caches</urlname>\n"
            "  <time>%s</time>\n"
            "  <keywords>cache, geocache, groundspeak</keywords>\n"
            '  <bounds minlat="-60" minlon="-180" maxlat="70" maxlon="180" />\n'
            % (args.count, args.seed, when.strftime("%Y-%m-%dT%H:%M:%S.0000000Z")))
        batch = []
        for i in range(args.start, args.start + args.count):
            history = None
            if args.history:
                count = 1000 if args.long_every and i % args.long_every == 0 and args.logs >= 10 else args.logs
                history = (count, when, args.weeks)
            batch.append(cache(rng, i, when, args.logs, args.attributes, args.trackables, args.seed, history))
            if len(batch) >= 1000:
                out.write("".join(batch))
                batch.clear()
        out.write("".join(batch))
        if args.part in (None, "last"):
            out.write("</gpx>\n")
    finally:
        if out is not sys.stdout:
            out.close()
    if args.waypoints:
        write_waypoints(args.waypoints, args.count, args.start, args.per_cache, args.seed, when)
    return 0


if __name__ == "__main__":
    sys.exit(main())
