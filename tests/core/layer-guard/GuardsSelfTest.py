#!/usr/bin/env python3
"""The layer guards tested on a scratch copy of the tree: each breach below is
planted alone into a copy of src, and the guard it is for must name it (the
file and line of the breach, and what it reaches) and nothing else; the copy
as it is must pass every guard.

Run as: GuardsSelfTest.py <src> <breach>    (a breach of --list, or NothingPlanted)"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
GUARDS = {
    'census': ('WritesThroughCommands.py', ''),
    'sql': ('SqlStaysInTheCore.py', ''),
    'cycles': ('FolderCycles.py', 'core'),
    'marks': ('MarksComplete.py', ''),
}
HERE_MARK = '// <- named here'

# name: (guard, file below src, text appended (the line marked is to be named), what the guard must say)
BREACHES = {
    # This month's writers, called by a window or a verb.
    'IgnoreListAddFromAWindow': ('census', 'gui/tools/frmIgnoreList.cpp', '''
#include "core/library/IgnoreList.h"
void plantedListing(Library &library, const std::vector<IgnoreList::Entry> &entries)
{
    IgnoreList::add(library, entries, QStringLiteral("2026-01-01 00:00:00"));   // <- named here
}
''', 'calls IgnoreList::add'),
    'ExchangeMergeFromAWindow': ('census', 'gui/tools/frmExchangeConflicts.cpp', '''
#include "core/exchange/Exchange.h"
void plantedMerge()
{
    const Exchange::Result r = Exchange::merge(*shownLibrary(), Exchange::Options());   // <- named here
    (void)r;
}
''', 'calls Exchange::merge'),
    'CacheLockSetFromAWindow': ('census', 'gui/mainwindow/DetailsPane.cpp', '''
#include "core/library/CacheLock.h"
void plantedLock(const QString &code)
{
    if (Library *library = shownLibrary())
        CacheLock::set(*library, {code}, true);   // <- named here
}
''', 'calls CacheLock::set'),
    'CacheLockSetFromAVerb': ('census', 'cli/Commands.cpp', '''
#include "core/library/CacheLock.h"
static void plantedUnlock(Library &library, const QStringList &codes)
{
    CacheLock::set(library, codes, false);   // <- named here
}
''', 'calls CacheLock::set'),
    # A kind's one write run by a verb itself, round the list's edit.
    'OneWriteRunFromAVerb': ('census', 'cli/Commands.cpp', '''
#include "core/database/UserWrites.h"
static void plantedMembership(SqlDatabase &db, const QString &code, qint64 list)
{
    UserWrites::Statements join;
    UserWrites::addToList(code, list, join);
    UserWrites::run(db, join);   // <- named here
}
''', 'calls UserWrites::run'),
    # Ways round a qualified name.
    'UsingDeclaration': ('census', 'gui/tools/frmEditCoord.cpp', '''
#include "core/edits/CacheEdits.h"
using CacheEdits::setUserNote;
static bool plantedNote(Library &library, const QString &code)
{
    return setUserNote(library, code, QStringLiteral("planted"));   // <- named here
}
''', 'calls CacheEdits::setUserNote'),
    'UsingNamespace': ('census', 'gui/tools/frmIgnoreList.cpp', '''
namespace {
using namespace IgnoreList;
void plantedUnlisting(Library &library, const QStringList &codes)
{
    (void)remove(library, codes);   // <- named here
}
} // namespace
''', 'calls IgnoreList::remove'),
    'NamespaceAlias': ('census', 'gui/app/MenuBar1.cpp', '''
#include "core/edits/CacheEdits.h"
namespace Planted = CacheEdits;
static void plantedFound(Library &library, const QStringList &codes)
{
    Planted::markFound(library, codes);   // <- named here
}
''', 'calls CacheEdits::markFound'),
    'ForwarderInTheWritersNamespace': ('census', 'gui/shown/ShownForms.cpp', '''
namespace ChallengeStore {
bool setRule(const QString &code)
{
    Library *library = shownLibrary();
    return library && setRule(*library, code, std::nullopt);   // <- named here
}
} // namespace ChallengeStore
''', 'calls ChallengeStore::setRule'),
    # The history's steps, however the window holds the history.
    'HistoryStepOnACall': ('census', 'gui/app/MenuBar1.cpp', '''
static void plantedApply(const Edits::Edit &edit)
{
    EditHistory::of(shownLibrary())->apply(edit);   // <- named here
}
''', 'calls EditHistory::apply'),
    'HistoryStepOnALocalPointer': ('census', 'gui/app/MenuBar1.cpp', '''
static void plantedUndo()
{
    Library *library = shownLibrary();
    EditHistory *steps = EditHistory::of(library);
    steps->undo();   // <- named here
}
''', 'calls EditHistory::undo'),
    'HistoryStepOnALocalLibrary': ('census', 'gui/app/MenuBar1.cpp', '''
static void plantedRedoOf()
{
    Library *library = shownLibrary();
    EditHistory::of(library)->redo();   // <- named here
}
''', 'calls EditHistory::redo'),
    'HistoryStepOnTheWorkspacesHistory': ('census', 'gui/app/LongEdits.cpp', '''
static void plantedRedo()
{
    auto *steps = shownWorkspace().history();
    if (steps->canRedo())
        steps->redo();   // <- named here
}
''', 'calls EditHistory::redo'),
    'HistoryGroupMade': ('census', 'gui/app/MenuBar1.cpp', '''
static void plantedGroup(Library &library)
{
    EditHistory::Group group(*EditHistory::of(&library), QStringLiteral("Planted"));   // <- named here
}
''', 'makes EditHistory::Group'),
    'CopyJobMade': ('census', 'gui/database/frmCopyToLibrary.cpp', '''
#include "core/library/LibraryCopy.h"
static void plantedCopy(Library &from, Library &to, const QStringList &codes)
{
    auto job = std::make_unique<LibraryCopy::CopyJob>(from, to, codes);   // <- named here
    job->runToEnd();
}
''', 'makes LibraryCopy::CopyJob'),
    # A writer of the core left unmarked (the census would not know it).
    'UnmarkedWriterInTheCore': ('marks', 'core/library/CacheLock.cpp', '''
namespace CacheLock {
Edits::Result toggle(Library &library, const QString &code)   // <- named here
{
    Edits::Edit e;
    e.codes = QStringList{code};
    return EditHistory::of(&library)->apply(e);
}
} // namespace CacheLock
''', 'CacheLock::toggle writes the library (it calls EditHistory::apply)', [('core/library/CacheLock.h', '''
namespace CacheLock {
Edits::Result toggle(Library &library, const QString &code);
} // namespace CacheLock
''')]),
    'UnmarkedWriterThroughAHelper': ('marks', 'core/library/IgnoreList.cpp', '''
namespace {
bool plantedHelper(SqlDatabase &from, SqlDatabase &to) { return IgnoreList::copyInto(from, to, nullptr); }
} // namespace
namespace IgnoreList {
bool carry(SqlDatabase &from, SqlDatabase &to)   // <- named here
{
    return plantedHelper(from, to);
}
} // namespace IgnoreList
''', 'IgnoreList::carry writes the library (it calls plantedHelper)', [('core/library/IgnoreList.h', '''
namespace IgnoreList {
bool carry(SqlDatabase &from, SqlDatabase &to);
} // namespace IgnoreList
''')]),
    # SQL above the core.
    'SqlWriteThroughConnection': ('sql', 'gui/mainwindow/DetailsPane.cpp', '''
static void plantedFlag(const QString &statement)
{
    shownLibrary()->connection().execute(statement);   // <- named here
}
''', 'runs SQL on the connection (SqlDatabase::execute)'),
    'SqlThroughALocalConnection': ('sql', 'cli/Commands.cpp', '''
static void plantedStatement(Library &library, const QString &statement)
{
    SqlDatabase &db = library.connection();
    auto prepared = db.prepare(statement);   // <- named here
}
''', 'runs SQL on the connection (SqlDatabase::prepare)'),
    'SqlThroughTheWindowsConnection': ('sql', 'gui/mainwindow/MainWindow.cpp', '''
static void plantedRun(const QString &statement)
{
    tvDatabase::db->execute(statement);   // <- named here
}
''', 'runs SQL on the connection (SqlDatabase::execute)'),
    'SqlTextInTheWorkspace': ('sql', 'workspace/IgnoreCommands.cpp', '''
static const char *const plantedStatement = "DELETE FROM ignorelist WHERE code = ?";   // <- named here
''', 'SQL text ("DELETE FROM ignorelist WHERE")'),
    'SqlTextInSmallLettersInAWindow': ('sql', 'gui/tools/frmIgnoreList.cpp', '''
static const QString plantedStatement = QStringLiteral(
    "update caches set userflag = 1 where code = ?1");   // <- named here
''', 'SQL text ("update caches set userflag")'),
    # Include cycles between the core's folders, however the include is written.
    'RelativeIncludeCycle': ('cycles', 'core/platform/Notice.cpp', '''
#include "../tour/TourMinutes.h"   // <- named here
''', 'platform -> tour'),
    'AngleBracketIncludeCycle': ('cycles', 'core/platform/Notice.cpp', '''
#include <core/tour/TourMinutes.h>   // <- named here
''', 'platform -> tour'),
    'AngleBracketFromTheCoreCycle': ('cycles', 'core/platform/Notice.cpp', '''
#include <tour/TourMinutes.h>   // <- named here
''', 'platform -> tour'),
}


def copy_tree(src, into):
    """The sources of `src` in `into`, linked where the file system can (a plant
    replaces the file it changes, never writing through a link)."""
    def ignore(folder, names):
        return [n for n in names if not os.path.isdir(os.path.join(folder, n))
                and not n.endswith(('.h', '.cpp', '.in'))]

    def link(source, target):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)
    shutil.copytree(src, into, ignore=ignore, copy_function=link)


def append(path, text):
    with open(path, encoding='utf-8') as f:
        before = f.read()
    os.unlink(path)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(before + text)


def run(guard, scratch):
    script, below = GUARDS[guard]
    done = subprocess.run([sys.executable, os.path.join(HERE, script), os.path.join(scratch, below) if below else scratch],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    return done.returncode, done.stdout


def main():
    if len(sys.argv) > 1 and sys.argv[1] == '--list':
        print('\n'.join(['NothingPlanted'] + sorted(BREACHES)))
        return 0
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    src, breach = sys.argv[1], sys.argv[2]
    # Beside the tree's own files where it can be (links instead of copies).
    near = os.environ.get('LAYER_GUARDS_SCRATCH') or (os.getcwd() if os.access(os.getcwd(), os.W_OK) else None)
    with tempfile.TemporaryDirectory(prefix='layer-guards-', dir=near) as scratch:
        tree = os.path.join(scratch, 'src')
        copy_tree(src, tree)
        if breach == 'NothingPlanted':
            failed = False
            for guard in sorted(GUARDS):
                status, out = run(guard, tree)
                print('%s on the copy as it is: exit %d\n%s' % (guard, status, out))
                failed |= status != 0
            return 1 if failed else 0
        guard, rel, text, says = BREACHES[breach][:4]
        for other, beside in (BREACHES[breach][4] if len(BREACHES[breach]) > 4 else []):
            append(os.path.join(tree, other), beside)
        path = os.path.join(tree, rel)
        if not os.path.isfile(path):
            print('%s: no file %s to plant in' % (breach, rel))
            return 1
        with open(path, encoding='utf-8') as f:
            before = f.read()
        if not before.endswith('\n'):
            before += '\n'
        os.unlink(path)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(before + text.lstrip('\n'))
        line = before.count('\n') + 1 + text.lstrip('\n').split('\n').index(
            next(l for l in text.lstrip('\n').split('\n') if HERE_MARK in l))
        status, out = run(guard, tree)
        print('Planted in %s:%d (%s); %s said (exit %d):\n%s' % (rel, line, breach, guard, status, out))
        where = '%s:%d:' % (rel[len('core/'):] if guard == 'cycles' else rel, line)
        named = [l for l in out.splitlines() if where in l and says in l]
        first, last = before.count('\n') + 1, before.count('\n') + text.lstrip('\n').count('\n')
        others = [l for l in out.splitlines() if re.match(r'^\S+:\d+: ', l)
                  and not (l.startswith(rel + ':') and first <= int(l.split(':')[1]) <= last)]
        if status != 1 or not named:
            print('FAILED: %s did not name "%s" at %s' % (guard, says, where))
            return 1
        if others:
            print('FAILED: %s named more than the plant' % guard)
            return 1
        print('named: %s' % named[0])
        return 0


if __name__ == '__main__':
    sys.exit(main())
