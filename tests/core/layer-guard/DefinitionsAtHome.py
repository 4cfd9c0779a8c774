#!/usr/bin/env python3
"""Fails when a function is defined in another folder of the core than the
header that declares its class or namespace: a reader looks for a definition
beside its declaration. Run as: DefinitionsAtHome.py <src/core>"""
import os
import re
import sys

core = sys.argv[1] if len(sys.argv) > 1 else 'src/core'
declared = {}   # name -> folders whose headers declare it (a class, struct or namespace)
NAMESPACE = re.compile(r'^\s*namespace\s+(\w+)\s*\{')
# Nested types too: "Outer::Inner::member(" is defined where Inner is declared.
TYPE = re.compile(r'^\s*(?:class|struct)\s+(?:\w+\s+)?(\w+)\b[^;]*$')
# A definition begins at the line's start: "Type Name::member(" or "Name::Name(", not a statement.
QUALIFIED = re.compile(r'^(?!\s|return\b|if\b|else\b|for\b|while\b|using\b)[^;{}()=]*?\b([A-Za-z_]\w*)::~?\w+\s*\(')


def folder_of(path):
    rel = os.path.relpath(path, core)
    return rel.split(os.sep)[0] if os.sep in rel else '.'


sources = []
for root, _, files in os.walk(core):
    for name in sorted(files):
        path = os.path.join(root, name)
        if name.endswith('.h'):
            with open(path, encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = NAMESPACE.match(line) or TYPE.match(line)
                    if m:
                        declared.setdefault(m.group(1), set()).add(folder_of(path))
        elif name.endswith('.cpp'):
            sources.append(path)

found = []
for path in sorted(sources):
    here = folder_of(path)
    with open(path, encoding='utf-8', errors='replace') as f:
        lines = f.read().split('\n')
    for number, line in enumerate(lines, 1):
        m = NAMESPACE.match(line)
        name = m.group(1) if m else None
        if not name:
            m = QUALIFIED.match(line)
            if not m or line.rstrip().endswith(';'):
                continue
            name = m.group(1)
        homes = declared.get(name)
        if homes and here not in homes:
            found.append('%s:%d: %s is declared in %s' % (os.path.relpath(path, core), number, name,
                                                          ', '.join(sorted(homes))))
for line in found:
    print(line)
if found:
    print('Definitions away from their declaring header: %d' % len(found))
    sys.exit(1)
print('Every definition is in the folder of its header.')
