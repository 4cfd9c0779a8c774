#!/usr/bin/env python3
"""Draws the cache attributes' pictures into resources/attributes/<id>.svg.

Plain Python, no extra packages. Each picture is a rounded square in the
colour of the attribute's group with a white pictogram over it, on a 24-unit
grid, so it stays crisp at any size and reads on a light and a dark window
alike. "unknown.svg" stands for a number no picture is drawn for. An
attribute a cache has not is crossed out by the program when it draws the
picture, so there is one file per attribute.

Run:  python3 resources/attributes-generator.py [output folder]
"""
import math
import os
import sys

# The groups' colours.
PERMIT = "#2f7d32"     # what is allowed
TERRAIN = "#1f5fa8"    # conditions on the way and at the cache
GEAR = "#6b4a2b"       # what to bring
HAZARD = "#c0661a"     # what to watch out for
FACILITY = "#00796b"   # what is nearby
SPECIAL = "#6a3d9a"    # kinds of caches and the site's own marks
UNKNOWN = "#6b6b6b"

LINE = 'fill="none" stroke="#fff" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"'
SOLID = 'fill="#fff"'


def s(d, width=None):
    """A white stroked path."""
    style = LINE if width is None else LINE.replace('stroke-width="1.8"', 'stroke-width="%s"' % width)
    return '<path d="%s" %s/>' % (d, style)


def f(d):
    """A white filled path."""
    return '<path d="%s" %s/>' % (d, SOLID)


def dot(cx, cy, r):
    return '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, SOLID)


def ring(cx, cy, r, width=None):
    style = LINE if width is None else LINE.replace('stroke-width="1.8"', 'stroke-width="%s"' % width)
    return '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, style)


def turned(x, y, angle, cx, cy):
    """(x, y) turned by `angle` degrees about (cx, cy), clockwise on the screen."""
    a = math.radians(angle)
    dx, dy = x - cx, y - cy
    return cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)


def oval(cx, cy, rx, ry, angle=0):
    """The outline of an ellipse turned by `angle` degrees, as a path of two arcs."""
    x1, y1 = turned(cx, cy - ry, angle, cx, cy)
    x2, y2 = turned(cx, cy + ry, angle, cx, cy)
    return "M%.2f %.2fA%g %g %g 0 1 %.2f %.2fA%g %g %g 0 1 %.2f %.2fZ" % (
        x1, y1, rx, ry, angle, x2, y2, rx, ry, angle, x1, y1)


def ellipse(cx, cy, rx, ry, angle=0, about=None):
    """A filled ellipse, turned by `angle` degrees about its centre or about `about`."""
    if about is not None:
        cx, cy = turned(cx, cy, angle, *about)
    return f(oval(cx, cy, rx, ry, angle))


def star(cx, cy, outer, inner, points=5):
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        corners.append("%.2f %.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return f("M" + " L".join(corners) + "Z")


def foot(cx, cy, angle=0, k=1.0):
    """A footprint: the sole and two toes, `k` times the size of one step."""
    parts = [ellipse(cx, cy + k, 1.6 * k, 2.6 * k, angle, (cx, cy))]
    for tx, ty in ((cx - 0.9 * k, cy - 2.6 * k), (cx + 0.7 * k, cy - 2.7 * k)):
        dot_x, dot_y = turned(tx, ty, angle, cx, cy)
        parts.append(dot(round(dot_x, 2), round(dot_y, 2), round(0.6 * k, 2)))
    return "".join(parts)


def snowflake():
    lines = []
    for a in (0, 60, 120):
        for (x1, y1), (x2, y2) in (((12, 4), (12, 20)), ((10, 6), (12, 8)), ((12, 8), (14, 6)),
                                   ((10, 18), (12, 16)), ((12, 16), (14, 18))):
            ax, ay = turned(x1, y1, a, 12, 12)
            bx, by = turned(x2, y2, a, 12, 12)
            lines.append("M%.2f %.2fL%.2f %.2f" % (ax, ay, bx, by))
    return s(" ".join(lines))


def stadium(cx, cy, w, h, angle):
    """The outline of a rectangle with round ends, `w` wide and `h` tall, turned by `angle` degrees."""
    r = w / 2.0
    pts = [turned(x, y, angle, cx, cy) for x, y in (
        (cx + r, cy - h / 2 + r), (cx + r, cy + h / 2 - r), (cx - r, cy + h / 2 - r), (cx - r, cy - h / 2 + r))]
    return s("M%.2f %.2fL%.2f %.2fA%g %g 0 0 1 %.2f %.2fL%.2f %.2fA%g %g 0 0 1 %.2f %.2fZ" % (
        pts[0] + pts[1] + (r, r) + pts[2] + pts[3] + (r, r) + pts[0]))


def moon(cx, cy, r):
    return f("M%g %ga%g %g 0 1 0 %g %g %g %g 0 0 1 %g %g z" % (
        cx + r * 0.2, cy - r, r, r, r * 0.8, r * 1.75, r * 0.8, r * 0.8, -r * 0.8, -r * 1.75))


def person(cx, top, height=14):
    """A standing figure, `height` units tall from `top`."""
    k = height / 14.0
    head = dot(cx, top + 1.8 * k, 1.8 * k)
    body = s("M%g %gv%g M%g %gl%g %g M%g %gl%g %g M%g %gh%g" % (
        cx, top + 4.4 * k, 5.6 * k,
        cx, top + 10 * k, -2 * k, 4 * k,
        cx, top + 10 * k, 2 * k, 4 * k,
        cx - 3 * k, top + 6.4 * k, 6 * k), width=round(1.8 * max(k, 0.8), 2))
    return head + body


WHEEL = 'fill="none" stroke="#fff" stroke-width="1.6"'


def wheel(cx, cy, r):
    return '<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, WHEEL)


# id: (group colour, pictogram)
PICTURES = {
    1: (PERMIT, f("M4 7.5l2 3.5h9l1-3.5 1.6-1.2 .8 1.4 1.8 1-.5 1.3-2 .4-.3 2.6-.2 5.5h-1.4l-.5-3.8H8.2l-.6 3.8H6.2"
                  "l-.2-4.6-.8-1.8z")),                                             # Dogs
    2: (GEAR, ring(12, 12, 7.5) + s("M14.6 9.4c-.6-1-1.6-1.5-2.7-1.5-1.5 0-2.6.8-2.6 2s1.1 1.7 2.7 2.1 2.8 1 2.8 2.3"
                                    "-1.2 2-2.7 2c-1.3 0-2.4-.5-3-1.5 M12 6.5v11", width=1.6)),   # Access or parking fee
    3: (GEAR, stadium(12, 12, 7, 17, 30) + s("M13.8 8.6l-2.6 4.5")),                                                 # Climbing gear
    4: (PERMIT, f("M3.5 15h17l-3.2 4.5H6.7z") + s("M12 3.5v11") + f("M12.8 4.5l5.2 8.5h-5.2z")
        + f("M11.2 6.5l-4.2 6.5h4.2z")),                                            # Boat
    5: (GEAR, s("M4.5 9h15v6h-5l-2.5-2.2L9.5 15h-5z") + s("M19.5 9V4.5")),           # Scuba gear
    6: (TERRAIN, person(8.5, 4, 15) + person(16, 10.5, 9)),                           # Recommended for kids
    7: (TERRAIN, ring(12, 12, 7.5) + s("M12 7.5V12l3 2")),                            # Takes less than an hour
    8: (TERRAIN, f("M2.5 19.5l6-8.5 4 5 3-3.5 6 7z") + dot(17, 7, 2.2)),             # Scenic view
    9: (TERRAIN, dot(11, 4.8, 1.8) + s("M11 7.8l-1 5.2 2.4 3v4 M10 13l-2.2 7 M11 8.6l3 3 M10.6 9l-3 2.6")
        + s("M16.5 10v10", width=1.4)),                                              # Significant hike
    10: (TERRAIN, s("M3.5 20L9 5.5l3.5 7 2-2.5 5.5 10z") + s("M18 9V3.5 M16 5.5l2-2 2 2", width=1.6)),  # Difficult climbing
    11: (TERRAIN, s("M10 3.5v11 M14 3.5v11") + s("M3 17c1.5-1 3-1 4.5 0s3 1 4.5 0 3-1 4.5 0 3 1 4.5 0")
         + s("M3 20.5c1.5-1 3-1 4.5 0s3 1 4.5 0 3-1 4.5 0 3 1 4.5 0")),           # May require wading
    12: (TERRAIN, dot(16, 7.5, 2) + s("M5 12.5l4.5-2.5 4.5 2.5")
         + s("M3 16c1.5-1 3-1 4.5 0s3 1 4.5 0 3-1 4.5 0 3 1 4.5 0")
         + s("M3 19.5c1.5-1 3-1 4.5 0s3 1 4.5 0 3-1 4.5 0 3 1 4.5 0")),           # May require swimming
    13: (TERRAIN, s("M19.2 10.5A7.5 7.5 0 1 1 16.8 6.2 M17.2 2.8v3.8h-3.8") + s("M12 8v4.2l2.6 1.6", width=1.6)),  # Available at all times
    14: (TERRAIN, moon(11, 12, 7.5) + star(18, 6, 2.4, 1)),                           # Recommended at night
    15: (TERRAIN, snowflake()),                                                      # Available during winter
    16: (HAZARD, s("M12 20V4.5 M12 14H8.2V9.5 M12 11.5h3.8V7", width=2.6) + s("M6 20h12")),   # Cactus
    17: (HAZARD, "".join(ellipse(12, 7.5, 2.6, 4.2, a, (12, 12.5)) for a in (-65, 0, 65)) + s("M12 12.5v8")),               # Poison plants
    18: (HAZARD, s("M4 18.5c2.5 2.2 5.5 1 7-2.2s3.5-7.2 6.5-6.2 1.8 3.2.2 3.4", width=2.2)
         + ellipse(17.6, 9.6, 2.6, 1.7, -20) + s("M20 8.6l1.5-.8", width=1)),     # Dangerous animals
    19: (HAZARD, ellipse(12, 13.5, 4, 5) + dot(12, 7.3, 1.7)
         + s("M8.4 11l-3-2 M8 14H4.5 M8.4 17l-3 2.2 M15.6 11l3-2 M16 14h3.5 M15.6 17l3 2.2", width=1.4)),  # Ticks
    20: (HAZARD, s("M5 20.5V11a7 7 0 0 1 14 0v9.5 M3.5 20.5h17") + f("M9 20.5V13h6v7.5z")),   # Abandoned mines
    21: (HAZARD, f("M3.5 20.5V5.5h4.5l2 4-1 3 1.5 2v6z") + dot(14.5, 8.5, 1.7) + dot(17.5, 13, 1.4)
         + dot(15, 17.5, 2)),                                                        # Cliff / falling rocks
    22: (HAZARD, ring(12, 12, 6.2) + s("M12 3.5v5 M12 15.5v5 M3.5 12h5 M15.5 12h5") + dot(12, 12, 1.2)),   # Hunting
    23: (HAZARD, s("M12 3.8l8.8 15.8H3.2z") + s("M12 9.5v5", width=2) + dot(12, 17.2, 1.1)),   # Dangerous area
    24: (FACILITY, dot(10, 4.8, 1.8) + s("M10 8v6h5l2 5 M10 11h4") + s("M7 12.5a4.6 4.6 0 1 0 7.2 5.2", width=1.6)),  # Wheelchair accessible
    25: (FACILITY, s("M9 19.5v-15h4.5a4 4 0 0 1 0 8H9", width=2.6)),                # Parking available
    26: (FACILITY, '<rect x="6" y="3.5" width="12" height="14.5" rx="2" %s/>' % LINE + f("M8 6.5h8v4.5H8z")
         + dot(8.8, 14.8, 1) + dot(15.2, 14.8, 1) + s("M8.5 18v2.5 M15.5 18v2.5")),   # Public transportation
    27: (FACILITY, f("M12 3.5c3 4.5 5.5 7.6 5.5 10.5a5.5 5.5 0 0 1-11 0c0-2.9 2.5-6 5.5-10.5z")),   # Drinking water nearby
    28: (FACILITY, s("M3 7.5l2 9.5 2.2-6.5 2.2 6.5 2-9.5") + s("M20.5 9a3.8 4.8 0 1 0 0 6.5")),   # Public restrooms nearby
    29: (FACILITY, f("M7.5 4c-2.7 2-1.8 6.5 2.6 11s9 5.3 11 2.6l-2.6-3-3.2 1.2c-1.8-.8-3.2-2.2-4-4l1.2-3.2z")),   # Telephone nearby
    30: (FACILITY, s("M4.5 9h15 M8 9l-3 10.5 M16 9l3 10.5 M4 15h16")),              # Picnic tables nearby
    31: (FACILITY, s("M3 19.5L12 4.5l9 15z") + f("M12 11.5l-3.2 8h6.4z")),          # Camping available
    32: (PERMIT, wheel(6.5, 15.5, 3.6) + wheel(17.5, 15.5, 3.6)
         + s("M6.5 15.5l4-6.5h5.5l1.5 6.5 M10.5 9l-1.2-2.5H7.5 M12 15.5l4-6.5", width=1.5)),   # Bicycles
    33: (PERMIT, wheel(6, 16, 3.2) + wheel(18, 16, 3.2) + f("M8 15.5l3-4.5h5l2.5 4.5z")
         + s("M14.5 11l1.2-3.5h2.8", width=1.6)),                                     # Motorcycles
    34: (PERMIT, dot(7, 16.5, 3.3) + dot(17, 16.5, 3.3) + f("M4.5 10.5h15v3.3h-15z")
         + s("M10 10.5V7.5h4", width=1.6)),                                          # Quads
    35: (PERMIT, s("M3 15.5v-4.5l3-4h8l2 4h4.5v4.5z") + dot(7, 16.5, 2.5) + dot(17, 16.5, 2.5)),   # Off-road vehicles
    36: (PERMIT, s("M3 19.5h13.5c2 0 3-1 3.2-2.5") + f("M5 16.5l3-5.5h6.5l3.5 5.5z")
         + s("M14.5 11l2-3.5", width=1.6)),                                          # Snowmobiles
    37: (PERMIT, s("M7.5 19.5V11a4.5 4.5 0 0 1 9 0v8.5", width=3) + '<g fill="%s">' % PERMIT
         + "".join('<circle cx="%g" cy="%g" r="0.55"/>' % p for p in ((7.5, 13), (7.5, 16.5), (16.5, 13), (16.5, 16.5)))
         + "</g>"),                                                                  # Horses
    38: (PERMIT, f("M12 3.5c1.2 3.2 5 5 5 9a5 5 0 0 1-10 0c0-2 1-3.2 2-4.2.2 2 1 3 2 3.2-.8-3 .2-6 1-8z")
         + s("M5.5 20.5l13-3 M5.5 17.5l13 3", width=1.6)),                            # Campfires
    39: (HAZARD, s("M4 19L20 5") + f("M8 15.5l-3.2-1 1.8-.8z M10.4 13.4l1-3.4.6 2z M13 11.2l-3.3-1 1.8-.9z M15.3 9.2l1-3.4.6 2z")
         + f("M9 14.6l1 3.3-1.8-1.5z M14.5 9.8l3.4.9-2 .5z")),                         # Thorns
    40: (TERRAIN, s("M2.8 12c4.2-6.2 14.2-6.2 18.4 0-4.2 6.2-14.2 6.2-18.4 0z") + dot(12, 12, 2.6)),   # Stealth required
    41: (FACILITY, f("M5 12a7 7 0 0 1 7-7v7z") + s("M5 12h12a4 4 0 0 1-4 4H9a4 4 0 0 1-4-4 M17 12l1.8-5h2")
         + dot(8, 19, 1.6) + dot(15, 19, 1.6)),                                       # Stroller accessible
    42: (SPECIAL, s("M14.8 4.6a4.2 4.2 0 0 0-5 5.4L4.2 15.6a1.6 1.6 0 0 0 2.2 2.2L12 12.2a4.2 4.2 0 0 0 5.4-5"
                    "l-2.5 2.5-2.2-.6-.6-2.2z")),                                     # Needs maintenance
    43: (HAZARD, s("M8 8.5C5.5 8.5 4 7 3.5 4.5 M16 8.5c2.5 0 4-1.5 4.5-4") + s("M8 8.5h8l-1 9a3 3 0 0 1-6 0z")
         + dot(10.6, 17, 0.8) + dot(13.4, 17, 0.8) + dot(9.8, 11.5, 0.8) + dot(14.2, 11.5, 0.8)),   # Watch for livestock
    44: (GEAR, f("M3 9.5h8l4-3v11l-4-3H3z") + s("M17.5 8.5l3-2 M17.5 12h3.5 M17.5 15.5l3 2", width=1.5)),   # Flashlight required
    45: (SPECIAL, s("M3 6.5l6-2.5 6 2.5 6-2.5v14l-6 2.5-6-2.5-6 2.5z M9 4v14 M15 6.5v14")),   # Lost And Found Tour
    46: (SPECIAL, s("M2.5 6.5h11v9.5h-11z") + s("M13.5 9.5h4l3 3.2v3.3h-7") + dot(6, 17.2, 1.9)
         + dot(16.5, 17.2, 1.9)),                                                    # Truck Driver/RV
    47: (TERRAIN, f("M5 7h4a2.2 2.2 0 1 1 4.4 0H18v4.2a2.2 2.2 0 1 1 0 4.4V20h-4.4a2.2 2.2 0 1 0-4.4 0H5v-4.4"
                    "a2.2 2.2 0 1 0 0-4.4z")),                                       # Field Puzzle
    48: (GEAR, '<circle cx="12" cy="9.5" r="5" fill="#d8b8ff" stroke="#fff" stroke-width="1.8"/>'
         + s("M10 15v3.5h4V15 M10.5 21h3") + s("M4 9.5H2.5 M21.5 9.5H20 M5.6 3.8l1.2 1 M18.4 3.8l-1.2 1", width=1.4)),   # UV Light Required
    49: (GEAR, s(oval(12, 12, 4.2, 8, -20))
         + s("M8.6 9.5l6.8 2.5 M8.2 13l6.8 2.5 M11 5.5l2 13", width=1.2)),         # Snowshoes
    50: (GEAR, s("M3.5 18.5L17 5 M7.5 20.5L21 7", width=2) + s("M5.5 6.5l9.5 13 M10 4.5l9 13", width=1.2)),   # Cross Country Skis
    51: (GEAR, s("M4.5 19.5l4-4", width=3.6) + s("M9 15l9.5-9.5", width=1.6) + s("M17.5 4.5l2 2", width=1.6)),   # Special Tool Required
    52: (TERRAIN, moon(10, 10, 6.5) + f("M13.5 14h7v6h-7z")),                         # Night Cache
    53: (TERRAIN, f("M2.5 15.5v-3.5l2.2-4h10.6l3.2 4h3v3.5z") + '<g fill="%s">' % TERRAIN
         + '<circle cx="7" cy="15.8" r="2.6"/><circle cx="17" cy="15.8" r="2.6"/></g>'
         + wheel(7, 15.8, 1.8) + wheel(17, 15.8, 1.8)),                              # Park and Grab
    54: (HAZARD, s("M4 20.5V11l5-4.2 M12.6 5.5l1.6 1.6-1.8 1.4 1.4 1.2 M14.8 6.4L20 11v9.5 M2.5 20.5h19")
         + f("M7 13h3v3H7z M14 13h3v3h-3z")),                                          # Abandoned Structure
    55: (TERRAIN, foot(12, 12.5, 0, 1.9)),                                                     # Short hike
    56: (TERRAIN, foot(8.5, 14.5, -10, 1.45) + foot(15.5, 9, 10, 1.45)),                               # Medium hike
    57: (TERRAIN, foot(6, 17, -10, 1.2) + foot(12, 12, 10, 1.2) + foot(18, 7, -10, 1.2)),   # Long Hike
    58: (FACILITY, s("M5 20.5V5.5a1.5 1.5 0 0 1 1.5-1.5h5a1.5 1.5 0 0 1 1.5 1.5v15 M3.5 20.5h11")
         + f("M7 6.5h4v3.5H7z") + s("M13 10h2l2 2v5.5a1.5 1.5 0 0 0 3 0V8l-2-2", width=1.5)),   # Fuel Nearby
    59: (FACILITY, s("M7 3.5V9a2 2 0 0 0 4 0V3.5 M9 3.5v17") + f("M15 20.5V3.5c2.6 1.2 4 4.2 4 8h-2.6v9z")),   # Food Nearby
    60: (GEAR, dot(12, 16.5, 2) + s("M8.5 12.8a5 5 0 0 1 7 0 M5.4 9.6a9.4 9.4 0 0 1 13.2 0")),   # Wireless Beacon
    61: (SPECIAL, ring(9.2, 12, 5) + ring(14.8, 12, 5)),                               # Partnership cache
    62: (TERRAIN, '<rect x="4" y="5.5" width="16" height="14.5" rx="2" %s/>' % LINE + f("M4.5 6.5h15V10h-15z")
         + s("M8 3.5v4 M16 3.5v4") + dot(8.5, 13.5, 1) + dot(12, 13.5, 1) + dot(15.5, 13.5, 1) + dot(8.5, 16.8, 1)
         + dot(12, 16.8, 1)),                                                        # Seasonal Access
    63: (TERRAIN, '<rect x="3" y="8" width="18" height="11.5" rx="2" %s/>' % LINE + s("M8.5 8l1.6-2.8h3.8L15.5 8")
         + ring(12, 13.6, 3.2, width=1.6)),                                          # Tourist Friendly
    64: (TERRAIN, dot(12, 9, 5.8) + f("M11 13h2v7.5h-2z") + s("M18.5 20V14 M16.8 15.7l1.7-1.7 1.7 1.7", width=1.4)),   # Tree Climbing
    65: (SPECIAL, s("M3.5 12L12 4.5l8.5 7.5 M6 10v10.5h12V10") + f("M10.5 14.5h3v6h-3z")),   # Front Yard
    66: (TERRAIN, dot(6.5, 8.5, 1.9) + dot(12, 6.5, 1.9) + dot(17.5, 8.5, 1.9)
         + s("M3.5 17a3 3 0 0 1 6 0 M9 15a3 3 0 0 1 6 0 M14.5 17a3 3 0 0 1 6 0")),    # Teamwork Required
    67: (SPECIAL, s("M6.5 21V3.5") + f("M7.3 4.5h11l-2.6 3.7 2.6 3.8h-11z")),      # GeoTour
    69: (SPECIAL, star(12, 12.5, 8.5, 3.6)),                                          # Bonus cache
    70: (SPECIAL, s("M3.5 19.5L20.5 5", width=1.2) + "".join(
        '<rect x="%g" y="%g" width="3.6" height="3.6" rx="0.6" %s/>' % (x - 1.8, y - 1.8, SOLID)
        for x, y in ((5, 18.3), (9.2, 14.9), (13.4, 11.5), (17.6, 8.1)))),          # Power trail
    71: (SPECIAL, f("M8 3.5h8V9a4 4 0 0 1-8 0z") + s("M8 5.5H5.2a3 3 0 0 0 3 4 M16 5.5h2.8a3 3 0 0 1-3 4")
         + s("M12 13v4 M8 20.5h8 M9.5 17h5")),                                         # Challenge cache
    72: (SPECIAL, ring(12, 12, 7.5) + s("M8.4 12.4l2.6 2.6 5-5.2", width=2.2)),     # Geocaching.com solution checker
}

QUESTION = s("M9 9a3 3 0 1 1 4.2 2.8c-.8.4-1.2 1-1.2 1.8V15", width=2.2) + dot(12, 18.2, 1.3)


def picture(colour, glyph):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n'
            '  <rect x="0.5" y="0.5" width="23" height="23" rx="4.5" fill="%s" stroke="#000" stroke-opacity="0.35"/>\n'
            '  %s\n'
            '</svg>\n' % (colour, glyph))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "attributes")
    os.makedirs(out, exist_ok=True)
    for number, (colour, glyph) in sorted(PICTURES.items()):
        with open(os.path.join(out, "%d.svg" % number), "w", encoding="utf-8") as fh:
            fh.write(picture(colour, glyph))
    with open(os.path.join(out, "unknown.svg"), "w", encoding="utf-8") as fh:
        fh.write(picture(UNKNOWN, QUESTION))


if __name__ == "__main__":
    main()
