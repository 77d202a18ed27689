#!/usr/bin/env python3
"""Checks what the build installs and what the Debian package holds.

  check_install.py install       --build-dir B --prefix P --version V [--program]
  check_install.py desktop-entry --build-dir B --prefix P --version V
  check_install.py metainfo      --build-dir B --prefix P --version V
  check_install.py deb           --build-dir B --prefix P --version V

`install` runs `cmake --install B` into a fresh DESTDIR and checks that every file
lands where the desktop expects it (and nothing else is installed), that the help
page is where the program's compiled-in help path points, that the desktop entry
and the metainfo say what they must, that the metainfo and the version header
carry the project version, and that every icon has its size.

`desktop-entry` and `metainfo` install the same way and run the validators
(desktop-file-validate; appstreamcli, which also cross-checks the metainfo
against the installed desktop entry).

`deb` runs cpack with the build's configuration into a temporary folder and reads
the package back with dpkg-deb: its name, control fields, dependencies and files.

A mode whose tool is missing ends with exit code 77, which ctest reports as a skip
with the reason printed; where the tools must be there (VERNISEL_TOOLS_REQUIRED=1 or
CI set, as scripts/test does) it fails instead.
"""

import argparse
import configparser
import contextlib
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ICON_SIZES = (16, 32, 48, 64, 128, 256)
FAILURES = []
SKIP = 77  # the tests' SKIP_RETURN_CODE


def need_tools(*tools):
    """Ends the check when a tool is missing: a skip with the reason, or a failure
    where the tools are required."""
    missing = [f"{name} (Debian package {package})" for name, package in tools if shutil.which(name) is None]
    if not missing:
        return
    reason = "not found: " + ", ".join(missing)
    if os.environ.get("VERNISEL_TOOLS_REQUIRED") == "1" or os.environ.get("CI", "").lower() in ("1", "true", "yes"):
        print(f"FAIL: {reason}; scripts/install-deps test installs it")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def check(condition, message):
    if not condition:
        FAILURES.append(message)
    return condition


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=False, capture_output=True, text=True, **kwargs)


def expected_files(with_program):
    """Installed files relative to the prefix."""
    files = {
        "share/applications/vernisel.desktop",
        "share/metainfo/org.example.Vernisel.metainfo.xml",
        "share/vernisel/help.html",
        "share/icons/hicolor/scalable/apps/vernisel.svg",
    }
    files |= {f"share/icons/hicolor/{n}x{n}/apps/vernisel.png" for n in ICON_SIZES}
    files |= {"bin/vernisel-album", "share/man/man1/vernisel.1.gz",
              "share/man/man1/vernisel-album.1.gz", "share/man/ru/man1/vernisel-album.1.gz",
              "share/locale/ru/LC_MESSAGES/vernisel-album.mo", "share/doc/vernisel/copyright",
              "share/doc/vernisel/changelog.gz"}
    if with_program:
        files.add("bin/vernisel")
    return files


def gunzip_reproducible(path):
    """The text of a gzip file, after checking that it was made the way Debian wants:
    best compression, and no name or time stamp that would make two builds differ."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:2] == b"\x1f\x8b", f"{path} is not gzip")
    check(not data[3] & 0x08, f"{path} carries a file name (gzip without -n)")
    check(data[4:8] == b"\0\0\0\0", f"{path} carries a time stamp (gzip without -n)")
    check(data[8] == 2, f"{path} is not compressed with -9")
    return gzip.decompress(data).decode("utf-8")


def check_docs(root, version):
    """The manual pages, the companion's version, the copyright and the changelog."""
    for page, folder in (("vernisel", "man1"), ("vernisel-album", "man1"),
                         ("vernisel-album", "ru/man1")):
        text = gunzip_reproducible(os.path.join(root, f"share/man/{folder}/{page}.1.gz"))
        head = text.splitlines()[0]
        check(head.startswith(f".TH {page.upper()} 1 ") and f'"Vernisel {version}"' in head,
              f"{folder}/{page}.1 begins with {head!r}")
        check("@" not in head, f"{folder}/{page}.1 has a setting left unfilled: {head!r}")
    # The Russian page is the Russian one.
    check("ИМЯ" in gunzip_reproducible(os.path.join(root, "share/man/ru/man1/vernisel-album.1.gz")),
          "ru/man1/vernisel-album.1 is not in Russian")
    mo = os.path.join(root, "share/locale/ru/LC_MESSAGES/vernisel-album.mo")
    with open(mo, "rb") as f:
        magic = f.read(4)
    check(magic in (b"\xde\x12\x04\x95", b"\x95\x04\x12\xde"), f"{mo} is not a message catalogue")
    album = run([os.path.join(root, "bin/vernisel-album"), "--version"])
    check(album.returncode == 0 and album.stdout == f"vernisel-album (Vernisel) {version}\n",
          f"vernisel-album --version says {album.stdout!r}{album.stderr!r}")
    with open(os.path.join(root, "share/doc/vernisel/copyright"), encoding="utf-8") as f:
        first = f.readline().rstrip("\n")
    check(first == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
          f"copyright is not in the machine-readable format: {first!r}")
    changelog = gunzip_reproducible(os.path.join(root, "share/doc/vernisel/changelog.gz"))
    check(changelog.startswith(f"vernisel ({version}) "),
          f"changelog begins with {changelog.splitlines()[:1]}")


def header_string(header_path, name):
    with open(header_path, encoding="utf-8") as f:
        match = re.search(r'\b%s\[\] = "([^"]*)";' % re.escape(name), f.read())
    return match.group(1) if match else None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def validate_desktop_entry(path):
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(),
          f"desktop-file-validate: {result.stdout}{result.stderr}")


def check_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    group = entry["Desktop Entry"]
    check(group.get("Name") == "Vernisel", "desktop entry: Name is not Vernisel")
    check(group.get("Exec", "").split()[0:1] == ["vernisel"], "desktop entry: Exec is not vernisel")
    check(group.get("Icon") == "vernisel", "desktop entry: Icon is not vernisel")
    check("Comment[ru]" in group and "Name[ru]" in group, "desktop entry: no Russian name or comment")
    for category in ("Graphics", "Photography"):
        check(category in group.get("Categories", "").split(";"), f"desktop entry: no category {category}")


def check_metainfo(path, version):
    tree = ET.parse(path)
    releases = [r.get("version") for r in tree.getroot().iter("release")]
    check(releases[:1] == [version], f"metainfo: newest release is {releases[:1]}, not {version}")
    launchable = tree.getroot().findtext("launchable")
    check(launchable == "vernisel.desktop", f"metainfo: launchable is {launchable}")


def validate_metainfo(root):
    # validate-tree also cross-checks the metainfo against the installed desktop entry.
    result = run(["appstreamcli", "validate-tree", "--no-net", "--explain", root])
    check(result.returncode == 0, f"appstreamcli validate-tree: {result.stdout}{result.stderr}")


def check_help_page(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        check(False, f"help page is not UTF-8: {e}")
        return
    check(re.search(r'<meta\s+charset="utf-8"', text, re.I), "help page declares no UTF-8 charset")
    # The page must walk the user through both windows by their captions.
    for caption in ("Преобразовать картинки", "Дальше", "Количество фотографий", "С изображениями",
                    "Без изображений", "Создать Index.html", "Готово", "wwws", "images", "index.html",
                    "\\wwws\\100.html"):
        check(caption in text, f"help page does not mention {caption!r}")


@contextlib.contextmanager
def installed_tree(args):
    """Installs the build into a fresh DESTDIR; yields (destdir, the prefix in it),
    or None when the install failed."""
    destdir = tempfile.mkdtemp(prefix="vernisel-install-")
    try:
        env = dict(os.environ, DESTDIR=destdir)
        result = run([args.cmake, "--install", args.build_dir], env=env)
        ok = check(result.returncode == 0, f"cmake --install failed: {result.stdout}{result.stderr}")
        yield (destdir, destdir + args.prefix) if ok else None
    finally:
        shutil.rmtree(destdir, ignore_errors=True)


def check_validators(args):
    if args.mode == "desktop-entry":
        need_tools(("desktop-file-validate", "desktop-file-utils"))
    else:
        need_tools(("appstreamcli", "appstream"))
    with installed_tree(args) as tree:
        if tree is None:
            return
        _, root = tree
        if args.mode == "desktop-entry":
            validate_desktop_entry(os.path.join(root, "share/applications/vernisel.desktop"))
        else:
            validate_metainfo(root)


def check_install(args):
    with installed_tree(args) as tree:
        if tree is None:
            return
        destdir, root = tree
        installed = set()
        for folder, _, names in os.walk(destdir):
            installed |= {os.path.relpath(os.path.join(folder, n), root) for n in names}
        wanted = expected_files(args.program)
        check(not wanted - installed, f"not installed: {sorted(wanted - installed)}")
        check(not installed - wanted, f"installed but not expected: {sorted(installed - wanted)}")

        header = os.path.join(args.build_dir, "resources", "include", "vernisel", "Version.h")
        check(header_string(header, "kVersion") == args.version,
              f"Version.h kVersion is {header_string(header, 'kVersion')}, not {args.version}")
        help_path = header_string(header, "kHelpFilePath") or ""
        check(os.path.isabs(help_path) and help_path.endswith("/help.html"),
              f"kHelpFilePath {help_path!r} is not an absolute path to help.html")
        check(os.path.isfile(destdir + help_path),
              f"the program's help path {help_path} is not where the help page is installed")

        if args.program:
            program = os.path.join(root, "bin", "vernisel")
            check(os.access(program, os.X_OK), "bin/vernisel is not executable")

        def installed_file(rel):
            return os.path.join(root, rel) if rel in installed else None

        if not wanted - installed:
            check_docs(root, args.version)

        if path := installed_file("share/applications/vernisel.desktop"):
            check_desktop_entry(path)
        if path := installed_file("share/metainfo/org.example.Vernisel.metainfo.xml"):
            check_metainfo(path, args.version)
        if path := installed_file("share/vernisel/help.html"):
            check_help_page(path)
        for n in ICON_SIZES:
            if path := installed_file(f"share/icons/hicolor/{n}x{n}/apps/vernisel.png"):
                check(png_size(path) == (n, n), f"icon {n}x{n} is a PNG of {png_size(path)}")
        if path := installed_file("share/icons/hicolor/scalable/apps/vernisel.svg"):
            svg = ET.parse(path).getroot()
            check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"scalable icon root is {svg.tag}")
            box = svg.get("viewBox", "").split()
            check(len(box) == 4 and box[2] == box[3], f"scalable icon is not square: {box}")


def check_deb(args):
    need_tools(("dpkg", "dpkg"), ("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev"))
    workdir = tempfile.mkdtemp(prefix="vernisel-deb-")
    try:
        config = os.path.join(args.build_dir, "CPackConfig.cmake")
        result = run([args.cpack, "--config", config, "-B", workdir])
        if not check(result.returncode == 0, f"cpack failed: {result.stdout}{result.stderr}"):
            return
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        name = f"vernisel_{args.version}_{arch}.deb"
        package = os.path.join(workdir, name)
        if not check(os.path.isfile(package), f"{name} not made; {os.listdir(workdir)}"):
            return

        def field(key):
            return run(["dpkg-deb", "--field", package, key]).stdout.strip()

        for key, value in (("Package", "vernisel"), ("Version", args.version),
                           ("Architecture", arch), ("Section", "graphics")):
            check(field(key) == value, f"package {key} is {field(key)!r}, not {value!r}")
        check(field("Maintainer").endswith("@example.org>"), f"package Maintainer is {field('Maintainer')!r}")
        depends = {d.split()[0] for d in field("Depends").split(", ") if d}
        # Found by dpkg-shlibdeps from the program's links, plus the platform plugins.
        for needed in ("libqt6widgets6", "libqt6core6", "libjpeg62-turbo", "qt6-qpa-plugins"):
            check(needed in depends, f"package does not depend on {needed}: {sorted(depends)}")

        listing = run(["dpkg-deb", "--contents", package]).stdout
        files = {line.split()[-1].removeprefix(".") for line in listing.splitlines() if not line.startswith("d")}
        wanted = {os.path.join(args.prefix, f) for f in expected_files(True)}
        check(files == wanted, f"package files differ: missing {sorted(wanted - files)}, "
                               f"extra {sorted(files - wanted)}")
        for program in ("bin/vernisel", "bin/vernisel-album"):
            mode = next((line.split()[0] for line in listing.splitlines()
                         if line.endswith(os.path.join(args.prefix, program))), "")
            check(mode == "-rwxr-xr-x", f"{program} in the package has mode {mode!r}")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("install", "desktop-entry", "metainfo", "deb"))
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--program", action="store_true", help="the build has the program target")
    args = parser.parse_args()
    {"install": check_install, "desktop-entry": check_validators, "metainfo": check_validators,
     "deb": check_deb}[args.mode](args)
    for failure in FAILURES:
        print("FAIL:", failure)
    if not FAILURES:
        print("ok")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
