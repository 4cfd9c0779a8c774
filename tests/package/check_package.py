#!/usr/bin/env python3
"""Checks of what the installed program carries: manual pages against --help,
the desktop entry and software-centre metadata, the shell completion, an
installation into a temporary prefix, and the Debian package's contents.

check_package.py CHECK [ARGUMENT...]; exit status 0 passed, 1 failed, 77 skipped.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# An option as a command line spells it: one or two hyphens and a letter,
# not part of a longer word ("CODE-Name", "ROT13-encoded").
OPTION = re.compile(r"(?<![\w\-])(--?[A-Za-z][A-Za-z0-9\-]*)")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP)


def fresh_home(root):
    env = dict(os.environ)
    env["HOME"] = root
    for name, sub in (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                      ("XDG_CACHE_HOME", ".cache"), ("XDG_RUNTIME_DIR", "run")):
        env[name] = os.path.join(root, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TROVELLA_RESOURCES"):
        env.pop(name, None)
    return env


def run(args, env=None, check=True):
    result = subprocess.run(args, env=env, capture_output=True, text=True)
    if check and result.returncode != 0:
        fail("%s ended with %d:\n%s%s" % (" ".join(args), result.returncode, result.stdout, result.stderr))
    return result


def roff_text(page):
    """The words of a roff page with its escapes undone, enough to find options."""
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rt", encoding="utf-8") as f:
        text = f.read()
    text = text.replace("\\-", "-").replace("\\&", "")
    text = re.sub(r"\\f[BIRP]", "", text)
    text = re.sub(r"\\\(\w\w", " ", text)
    return text


def check_man(program, page):
    """Every option --help names is in the page, and the page names no other."""
    with tempfile.TemporaryDirectory() as home:
        help_text = run([program, "--help"], env=fresh_home(home)).stdout
    in_help = set(OPTION.findall(help_text))
    in_page = set(OPTION.findall(roff_text(page)))
    if len(in_help) < 3:
        fail("%s --help names too few options to compare: %s" % (program, sorted(in_help)))
    problems = []
    if in_help - in_page:
        problems.append("named by --help, missing from %s: %s" % (os.path.basename(page), sorted(in_help - in_page)))
    if in_page - in_help:
        problems.append("named by %s, unknown to --help: %s" % (os.path.basename(page), sorted(in_page - in_help)))
    if problems:
        fail("; ".join(problems))
    # The page reads without a complaint from the formatter.
    result = run(["groff", "-man", "-ww", "-z", page] if not page.endswith(".gz") else ["true"], check=False)
    if result.stderr.strip():
        fail("groff warns about %s:\n%s" % (page, result.stderr))
    print("%d options, named alike in --help and %s" % (len(in_help), os.path.basename(page)))


def check_desktop(desktop, metainfo, mime):
    if not shutil.which("desktop-file-validate") or not shutil.which("appstreamcli"):
        skip("desktop-file-validate or appstreamcli is not installed (./scripts/install-deps)")
    result = run(["desktop-file-validate", desktop], check=False)
    errors = [l for l in result.stdout.splitlines() if "error:" in l or "warning:" in l]
    if result.returncode != 0 or errors:
        fail("desktop-file-validate:\n" + result.stdout + result.stderr)
    run(["appstreamcli", "validate", "--no-net", metainfo])
    # The entry offers the program for the kinds the import reads.
    with open(desktop, encoding="utf-8") as f:
        entry = f.read()
    types = re.search(r"^MimeType=(.*)$", entry, re.M).group(1).split(";")
    for wanted in ("application/gpx+xml", "application/x-loc+xml", "application/zip"):
        if wanted not in types:
            fail("the desktop entry does not offer %s" % wanted)
    if not re.search(r"^Exec=trovella %F$", entry, re.M):
        fail("the desktop entry does not hand the files to trovella")
    # Our .loc type is known once the definition is in the database.
    if shutil.which("update-mime-database"):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "packages"))
            shutil.copy(mime, os.path.join(root, "packages"))
            run(["update-mime-database", root])
            with open(os.path.join(root, "globs2"), encoding="utf-8") as f:
                if "application/x-loc+xml:*.loc" not in f.read():
                    fail("the MIME definition does not give .loc files a type")
    print("desktop entry, metadata and MIME type valid")


def check_completion(script):
    loader = "/usr/share/bash-completion/bash_completion"
    if not os.path.exists(loader):
        skip("bash-completion is not installed (./scripts/install-deps)")
    # Each case: the words typed so far (the last one being completed), and
    # what the completion must offer.
    cases = [
        (["trovella-cli", ""], {"import", "export", "lists", "list", "find", "show", "set", "field-notes",
                                "send-drive", "solve", "stats", "changes", "check", "compose", "plan",
                                "backup", "ignore", "lock", "unlock", "exchange", "images"}),
        (["trovella-cli", "images", "--"], {"--list", "--json", "--library", "--help", "--version"}),
        (["trovella-cli", "exchange", "--"], {"--folder", "--machine", "--conflicts", "--json", "--library", "--help",
                                              "--version"}),
        (["trovella-cli", "ignore", "--"], {"--add", "--remove", "--json", "--library", "--help", "--version"}),
        (["trovella-cli", "plan", "--"], {"--list", "--from", "--to", "--hours", "--speed", "--json", "--html", "--codes",
                                          "--within", "--detour", "--drive-speed", "--minutes", "--pin", "--seconds", "--start-time", "--library",
                                          "--help", "--version"}),
        (["trovella-cli", "plan", "--to", ""], {"free"}),
        (["trovella-cli", "compose", "--"], {"--story", "--template", "--json", "--library", "--help",
                                             "--version"}),
        (["trovella-cli", "stats", "--"], {"--list", "--json", "--html", "--people", "--library", "--help",
                                           "--version"}),
        (["trovella-cli", "import", "--"], {"--duplicates", "--finds-of", "--library", "--help", "--version"}),
        (["trovella-cli", "changes", "--"], {"--json", "--library", "--help", "--version"}),
        (["trovella-cli", "--library", "x.rsd", "ex"], {"export", "exchange"}),
        (["trovella-cli", "import", "--dup"], {"--duplicates"}),
        (["trovella-cli", "import", "--duplicates", ""], {"skip", "replace", "copy"}),
        (["trovella-cli", "export", "--format", "g"], {"gpx", "ggz"}),
        (["trovella-cli", "export", "--format", ""], {"gpx", "text", "ggz"}),
        (["trovella-cli", "send-drive", "--format", ""], {"gpx", "ggz"}),
        (["trovella-cli", "send-drive", "--"], {"--list", "--format", "--drive", "--long-names", "--photos",
                                                "--photo-budget", "--library", "--help", "--version"}),
        (["trovella-cli", "set", "GC1", "--no"], {"--not-found", "--note"}),
        (["trovella-cli", "solve", "GC1", "--"], {"--var", "--template", "--json", "--library", "--help",
                                                  "--version"}),
        (["trovella-cli", "--list", "Weekend", "find", "--"], {"--json", "--list", "--library", "--help",
                                                               "--version"}),
    ]
    program = ["source %s" % loader, "source %s" % script,
               "[ \"$(complete -p trovella-cli)\" = 'complete -F _trovella_cli trovella-cli' ] || exit 3"]
    for words, _ in cases:
        quoted = " ".join("'%s'" % w for w in words)
        program += ["COMP_WORDS=(%s); COMP_CWORD=%d; COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}"
                    % (quoted, len(words) - 1),
                    "COMPREPLY=(); _trovella_cli trovella-cli '%s' '%s'" % (words[-1], words[-2]),
                    "echo \"${COMPREPLY[*]}\""]
    with tempfile.TemporaryDirectory() as home:
        result = run(["bash", "--norc", "--noprofile", "-c", "\n".join(program)], env=fresh_home(home), check=False)
    if result.returncode != 0 or result.stderr.strip():
        fail("the completion did not load cleanly (%d):\n%s" % (result.returncode, result.stderr))
    lines = result.stdout.split("\n")
    for (words, wanted), line in zip(cases, lines):
        offered = set(line.split())
        if offered != wanted:
            fail("after %s the completion offers %s, not %s" % (words, sorted(offered), sorted(wanted)))
    print("%d completions as expected" % len(cases))


def check_install(build_dir, fixture):
    """Installed into a prefix, the programs run and read their resources
    beside them, not from the source tree they were built from."""
    with tempfile.TemporaryDirectory() as root:
        prefix = os.path.join(root, "usr")
        run(["cmake", "--install", build_dir, "--prefix", prefix])
        env = fresh_home(os.path.join(root, "home"))
        for program in ("trovella-cli", "quillet"):
            version = run([os.path.join(prefix, "bin", program), "--version"], env=env).stdout
            if not version.strip():
                fail("%s --version says nothing" % program)
        for wanted in ("bin/trovella", "share/trovella/Templates/Text/Basic.txt",
                       "share/trovella/Trovella Help/manual/index.html",
                       "share/trovella/Trovella Help/manual/de/index.html",
                       "share/applications/trovella.desktop", "share/icons/hicolor/scalable/apps/trovella.svg",
                       "share/icons/hicolor/48x48/apps/trovella.png", "share/man/man1/trovella-cli.1.gz",
                       "share/bash-completion/completions/trovella-cli"):
            if not os.path.exists(os.path.join(prefix, wanted)):
                fail("the installation lacks %s" % wanted)
        # A mark in the installed template shows in a text export only when
        # the installed resources are the ones read.
        template = os.path.join(prefix, "share/trovella/Templates/Text/Basic.txt")
        with open(template, "a", encoding="utf-8") as f:
            f.write("\nInstalled-template-mark\n")
        cli = os.path.join(prefix, "bin", "trovella-cli")
        library = os.path.join(root, "test.rsd")
        run([cli, "--library", library, "import", fixture], env=env)
        out = os.path.join(root, "text")
        run([cli, "--library", library, "export", "--list", "All", "--format", "text", out], env=env)
        written = [os.path.join(out, n) for n in os.listdir(out)] if os.path.isdir(out) else []
        if not written:
            fail("the text export wrote nothing")
        for path in written:
            with open(path, encoding="utf-8", errors="replace") as f:
                if "Installed-template-mark" not in f.read():
                    fail("%s was not written from the installed template" % path)
    print("installed programs run and read the installed resources")


def check_deb(build_dir):
    if not shutil.which("dpkg-deb") or not shutil.which("dpkg-shlibdeps"):
        skip("dpkg-deb or dpkg-shlibdeps is not installed")
    with tempfile.TemporaryDirectory() as root:
        run(["cpack", "-G", "DEB", "-B", root, "--config", os.path.join(build_dir, "CPackConfig.cmake")])
        debs = [n for n in os.listdir(root) if n.startswith("trovella_") and n.endswith(".deb")]
        if len(debs) != 1:
            fail("cpack made %s, not one trovella_*.deb" % os.listdir(root))
        deb = os.path.join(root, debs[0])
        info = run(["dpkg-deb", "--field", deb, "Package", "Depends"]).stdout
        depends = {d.strip().split(" ")[0] for d in re.search(r"^Depends: (.*)$", info, re.M).group(1).split(",")}
        # The libraries the programs link, found by dpkg-shlibdeps, and what they start.
        for wanted in ("libqt6core6", "libqt6widgets6", "libqt6webenginewidgets6", "libsqlite3-0", "libexpat1",
                       "libzzip-0-13", "zlib1g", "libc6", "gpsbabel", "libjs-leaflet", "qt6-qpa-plugins"):
            if wanted not in depends:
                fail("the package does not depend on %s; it depends on %s" % (wanted, sorted(depends)))
        contents = run(["dpkg-deb", "--contents", deb]).stdout
        # Lines as tar lists them: mode, owner, size, date, time, then the name (blanks and all).
        files = {re.sub(r"^\./", "/", line.split(None, 5)[5]) for line in contents.splitlines()}
        for wanted in ("/usr/bin/trovella", "/usr/bin/trovella-cli", "/usr/bin/quillet",
                       "/usr/share/trovella/Templates/Text/Basic.txt", "/usr/share/trovella/Trovella Help/",
                       "/usr/share/trovella/Trovella Help/manual/de/index.html",
                       "/usr/share/applications/trovella.desktop",
                       "/usr/share/icons/hicolor/scalable/apps/trovella.svg",
                       "/usr/share/icons/hicolor/16x16/apps/trovella.png",
                       "/usr/share/icons/hicolor/256x256/apps/trovella.png",
                       "/usr/share/metainfo/example.dovrik.Trovella.metainfo.xml",
                       "/usr/share/mime/packages/trovella-loc.xml",
                       "/usr/share/man/man1/trovella.1.gz", "/usr/share/man/man1/trovella-cli.1.gz",
                       "/usr/share/man/man1/quillet.1.gz",
                       "/usr/share/bash-completion/completions/trovella-cli",
                       "/usr/share/doc/trovella/copyright"):
            if not any(f == wanted or f.startswith(wanted) for f in files):
                fail("the package lacks %s" % wanted)
        # Nothing of the build or the tests goes along.
        stray = [f for f in files if not f.startswith("/usr/") or "test" in os.path.basename(f).lower()]
        if stray:
            fail("the package carries %s" % sorted(stray))
    print("%s: %d entries, every dependency declared" % (debs[0], len(files)))


CHECKS = {"man": check_man, "desktop": check_desktop, "completion": check_completion,
          "install": check_install, "deb": check_deb}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in CHECKS:
        print("Usage: check_package.py %s [ARGUMENT...]" % "|".join(CHECKS))
        sys.exit(2)
    CHECKS[sys.argv[1]](*sys.argv[2:])
