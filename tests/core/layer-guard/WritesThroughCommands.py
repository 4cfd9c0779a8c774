#!/usr/bin/env python3
"""The front ends change the library through src/workspace/Commands only.

Names every call of one of the core's writers (the edits and the history, list
membership and the lists themselves, the stores of the solver and the
challenges, field notes, the copy between libraries, the imports, the drive
send) made by a file of <root>/cli or <root>/gui. No folder of the GUI is an
adapter allowed to call them: a window calls a command and shows its Outcome.

The callers of today are listed in <allowed> ("path: Namespace::name" a line,
paths relative to <root>). A call not listed fails; so does a listed one that
no longer calls, so the list stays exact and only shrinks.

Run as: WritesThroughCommands.py <src> <allowed>"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else 'src'
allowed_file = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__),
                                                                   'WritesOutsideCommands.txt')
FRONT_ENDS = ('cli', 'gui')

# The writers, by the namespace (or class) that declares them.
WRITERS = {
    'CacheEdits': ['saveCache', 'setCorrectedCoordinates', 'resetToPosted', 'setUserNote', 'markFound',
                   'addUserWaypoint', 'resetOwnerStatus', 'resetFoundSymbols'],
    'Edits': ['apply'],
    'UserWaypoints': ['add', 'edit', 'remove'],
    'LibraryManager': ['createPlaylist', 'AutoAddList', 'AddNewPlaylist', 'EditPlayName', 'RemovePlaylist',
                       'addToList', 'removeCaches', 'AddWaypointToPlaylist', 'RemoveCoord',
                       'importFile', 'importFolder', 'importZIPFile', 'importDBFile', 'queueFolder'],
    'SmartListManager': ['createSmartList', 'createNamedSmartList', 'UpdateSmartCachelist'],
    'DrawnArea': ['createList'],
    'SolverStore': ['save', 'put', 'applyAsCorrection', 'applyAsFinal', 'copyInto'],
    'ChallengeStore': ['setRule', 'saveVerdicts', 'checkAll', 'copyInto'],
    'TourMinutes': ['keep', 'copyInto'],
    'FieldNotes': ['apply', 'readFile', 'read'],
    'GarminDrive': ['readFieldNotes', 'send', 'sendGgz', 'sendWaypoints', 'writeWaypointsBeside'],
    'LibraryCopy': ['copyCaches'],
    'ExportQueries': ['markExported'],
    'OwnLogStore': ['store'],
    'LogTemplates': ['save'],
    'UserColumns': ['ensure', 'putValue', 'putValues', 'copyInto'],
    'UserColumnEdits': ['setValue'],
}
# Writers reached otherwise than by a qualified call: the history's steps and
# groups, and the jobs that write.
OTHER = [
    ('EditHistory::Group', re.compile(r'\bEditHistory::Group\s+\w+\s*[({]')),
    ('EditHistory::step', re.compile(r'(?:\bEditHistory::of\([^()]*\)|\bhistory\w*)\s*(?:->|\.)\s*'
                                     r'(?:apply|undo|redo|stepJob)\s*\(')),
    ('LibraryCopy::CopyJob', re.compile(r'\bnew\s+(?:LibraryCopy::)?CopyJob\b')),
    ('GarminDriveSend', re.compile(r'\bnew\s+GarminDriveSend\b')),
]
QUALIFIED = {ns: re.compile(r'\b%s::(%s)\s*\(' % (ns, '|'.join(names))) for ns, names in WRITERS.items()}
# Inside "namespace X {" a writer of X is called by its bare name (a forwarder).
BARE = {ns: re.compile(r'(?<![\w:.>])(%s)\s*\(' % '|'.join(names)) for ns, names in WRITERS.items()}
OPEN_NAMESPACE = re.compile(r'^namespace\s+(\w+)\s*\{')
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def calls(path):
    """The writers the file calls, as "Namespace::name"."""
    found = set()
    namespaces = []   # (name, the depth of braces inside it)
    depth = 0
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            code = STRING.sub('""', line).split('//')[0]
            opened = OPEN_NAMESPACE.match(code)
            depth += code.count('{') - code.count('}')
            if opened:
                namespaces.append((opened.group(1), depth))
                continue
            while namespaces and depth < namespaces[-1][1]:
                namespaces.pop()
            inside = namespaces[-1][0] if namespaces else None
            for ns, pattern in QUALIFIED.items():
                found.update('%s::%s' % (ns, m) for m in pattern.findall(code))
            # A declaration or definition starts at the line's start; a call is indented.
            if inside in BARE and code[:1].isspace():
                found.update('%s::%s' % (inside, m) for m in BARE[inside].findall(code))
            for name, pattern in OTHER:
                if pattern.search(code):
                    found.add(name)
    return found


def census():
    seen = set()
    for front in FRONT_ENDS:
        for folder, _, files in os.walk(os.path.join(root, front)):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    path = os.path.join(folder, name)
                    rel = os.path.relpath(path, root).replace(os.sep, '/')
                    seen.update('%s: %s' % (rel, c) for c in calls(path))
    return seen


def allowed():
    if not os.path.exists(allowed_file):
        return set()
    with open(allowed_file, encoding='utf-8') as f:
        return {l.strip() for l in f if l.strip() and not l.startswith('#')}


seen, listed = census(), allowed()
new, gone = sorted(seen - listed), sorted(listed - seen)
for entry in new:
    print('%s is called outside the commands' % entry)
for entry in gone:
    print('%s no longer calls: take it off %s' % (entry, os.path.basename(allowed_file)))
print('Front-end calls of the core\'s writers: %d (%d allowed)' % (len(seen), len(listed)))
sys.exit(1 if new or gone else 0)
