#!/usr/bin/env python3
"""vernisel-album.exe under Wine beside the Linux companion: the same album, byte for
byte, from a folder with Cyrillic names, and the same statuses and messages for the
same command lines; and Ctrl+C in its console stopping an import between two files.

  windows_companion_test.py --exe PROGRAM.exe --runner WINE-RUN --linux-album PROGRAM
                            --console-stop console_stop.exe

The runner starts the exe under Wine (cmake/toolchains/wine-run). Wine shows the
machine's root as drive Z:, so the exe is given the same folders as Z:\\... paths.
Windows writes "\\n" to standard output and error as CR LF; the comparison of
messages reads both as "\\n".
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

# tree(folder): every file under it with its bytes, as the other Python tests see it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from vernisel_testing import tree  # noqa: E402

ARGS = None

# Source names that both systems must number alike (Latin before Cyrillic, case
# ignored, "ё" weighed as "е", digits one by one, symbols before letters, a hyphen
# and an apostrophe weighing last), with a hidden file that neither lists: a leading
# dot hides a file on Linux and Wine shows it to Windows with the hidden attribute.
SOURCE_NAMES = [
    "apple.jpg", "IMG10.JPG", "img2.jpg", "notes.txt", "README", "Zebra.png",
    "арбуз.jpg", "Елена.jpg", "ёлка.JPG", "жук.jpg", "Яблоко.jpg",
    "DSC 10.jpg", "DSC 2.jpg", "DSC_2.jpg", "coop.jpg", "co-op.jpg", "co'op.jpg",
    "cop.jpg", "(1).jpg", "_1.jpg",
]
# Their order, as a sorted list in a Russian Windows has them.
LIST_ORDER = [
    "(1).jpg", "_1.jpg", "apple.jpg", "coop.jpg", "co'op.jpg", "co-op.jpg", "cop.jpg",
    "DSC 10.jpg", "DSC 2.jpg", "DSC_2.jpg", "IMG10.JPG", "img2.jpg", "notes.txt", "README",
    "Zebra.png", "арбуз.jpg", "Елена.jpg", "ёлка.JPG", "жук.jpg", "Яблоко.jpg",
]
HIDDEN_NAME = ".скрытый.jpg"

# Names that Windows reads in a path of its usual form but keeps in its "\\?\" form:
# ending in a dot or a blank, and device names inside a folder; ordinary names around
# them. Their first letters differ, so that both systems' collations put them in one
# order.
HARD_NAMES = [
    "a.", "b ", "CON.jpg", "dots...", "e. .jpg", "LPT1.png", "nul", "ordinary.jpg",
    "PRN", "x  ", "zebra.jpg",
]


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_linux(args, cwd=None):
    # The C.UTF-8 locale: English messages, as the Windows companion's.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([ARGS.linux_album, *args], capture_output=True, env=env, cwd=cwd,
                          timeout=120, check=False)


def run_windows(args, cwd=None, program=None):
    return subprocess.run([ARGS.runner, program or ARGS.exe, *args], capture_output=True,
                          cwd=cwd, timeout=300, check=False)


def outcome(result):
    return (result.returncode, result.stdout.replace(b"\r\n", b"\n").decode(),
            result.stderr.replace(b"\r\n", b"\n").decode())


class Folders(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory(prefix="vernisel-album-exe-")
        self.root = self._temp.name

    def tearDown(self):
        self._temp.cleanup()


class SameAsLinux(Folders):
    def setUp(self):
        if not os.access(ARGS.linux_album, os.X_OK):
            reason = (f"no Linux companion at {ARGS.linux_album} to compare with "
                      "(cmake --build --preset ci)")
            if os.environ.get("VERNISEL_TOOLS_REQUIRED"):
                self.fail(reason)
            self.skipTest(reason)
        super().setUp()

    def test_an_album_from_cyrillic_names_has_the_same_bytes_as_on_linux(self):
        source = os.path.join(self.root, "Фотографии")
        os.makedirs(source)
        for i, name in enumerate(SOURCE_NAMES + [HIDDEN_NAME]):
            with open(os.path.join(source, name), "wb") as f:
                # Each file different, so that a copy under the wrong number shows.
                f.write(name.encode() * (40 + 17 * i))
        linux = os.path.join(self.root, "linux", "Альбом")
        windows = os.path.join(self.root, "windows", "Альбом")
        os.makedirs(linux)
        os.makedirs(windows)
        # The whole album, then the pages again with a count past the images and the
        # pictures column: the start page and the pages are replaced this time.
        runs = ([], ["--pages-only", "--count", "120", "--force-count", "--pictures"])
        for extra in runs:
            with self.subTest(" ".join(extra) or "whole album"):
                self.assertEqual(outcome(run_linux([*extra, source, linux])), (0, "", ""))
                self.assertEqual(
                    outcome(run_windows([*extra, windows_path(source), windows_path(windows)])),
                    (0, "", ""))
                expected = tree(linux)
                got = tree(windows)
                self.assertEqual(sorted(got), sorted(expected))
                for path, data in expected.items():
                    self.assertTrue(got[path] == data, f"{path} differs")
        images = sorted(os.listdir(os.path.join(windows, "wwws", "images")))
        self.assertEqual(len(images), len(SOURCE_NAMES))
        self.assertTrue(os.path.isfile(os.path.join(windows, "wwws", "120.html")))
        # Each number holds the file at that place in list order; the hidden file took
        # no number.
        for number, name in enumerate(LIST_ORDER, start=1):
            with open(os.path.join(windows, "wwws", "images", f"{number}.jpg"), "rb") as f:
                self.assertEqual(f.read(), name.encode() * (40 + 17 * SOURCE_NAMES.index(name)),
                                 f"{number}.jpg")


    def test_names_windows_finds_hard_and_long_paths_are_copied_as_on_linux(self):
        # Folders whose paths pass the 260 characters of MAX_PATH, with their files and
        # the album's pages and images deeper still.
        deep = os.path.join(*(f"{level} " + "долгий путь " * 8 for level in range(3)))
        source = os.path.join(self.root, "photos", deep)
        linux = os.path.join(self.root, "linux", deep)
        windows = os.path.join(self.root, "windows", deep)
        self.assertGreater(len(windows_path(source)), 300)
        for folder in (source, linux, windows):
            os.makedirs(folder)
        for i, name in enumerate(HARD_NAMES):
            with open(os.path.join(source, name), "wb") as f:
                f.write(name.encode() * (30 + 11 * i))
        self.assertEqual(outcome(run_linux([source, linux])), (0, "", ""))
        self.assertEqual(outcome(run_windows([windows_path(source), windows_path(windows)])),
                         (0, "", ""))
        expected = tree(linux)
        got = tree(windows)
        self.assertEqual(sorted(got), sorted(expected))
        for path, data in expected.items():
            self.assertTrue(got[path] == data, f"{path} differs")
        images = os.listdir(os.path.join(windows, "wwws", "images"))
        self.assertEqual(len(images), len(HARD_NAMES))
        # A second run finds every image there and adds nothing.
        self.assertEqual(outcome(run_windows([windows_path(source), windows_path(windows)])),
                         (0, "", ""))
        self.assertEqual(tree(windows), expected)

    def test_statuses_and_messages_are_those_of_linux(self):
        os.makedirs(os.path.join(self.root, "photos"))
        os.makedirs(os.path.join(self.root, "album"))
        with open(os.path.join(self.root, "photos", "a.jpg"), "wb") as f:
            f.write(b"a")
        open(os.path.join(self.root, "file"), "wb").close()
        os.makedirs(os.path.join(self.root, "empty"))
        # Relative folders, so that the messages name them alike on both systems.
        cases = {
            "no folders": [],
            "one folder": ["photos"],
            "three folders": ["photos", "album", "album"],
            "unknown option": ["--bogus", "photos", "album"],
            "unknown short option": ["-x", "photos", "album"],
            "count without its value": ["photos", "album", "--count"],
            "both halves": ["--import-only", "--pages-only", "photos", "album"],
            "count for an import alone": ["--import-only", "--count", "3", "photos", "album"],
            "empty folder name": ["", "album"],
            "a folder that is not there": ["missing", "album"],
            "a Cyrillic folder that is not there": ["Нет такой", "album"],
            "a file for a folder": ["photos", "file"],
            "a count that does not convert": ["--count", "12a", "photos", "album"],
            "a count that differs from the album's images": ["--count", "3", "photos", "album"],
            "a folder with no files": ["empty", "album"],
            "one folder on both sides": ["photos", "photos"],
            "version": ["--version"],
            "help": ["--help"],
        }
        for name, args in cases.items():
            with self.subTest(name):
                expected = outcome(run_linux(args, cwd=self.root))
                self.assertEqual(outcome(run_windows(args, cwd=self.root)), expected)


class Stop(Folders):
    def test_ctrl_c_stops_the_import_between_files_as_sigint_does(self):
        source = os.path.join(self.root, "photos")
        dest = os.path.join(self.root, "album")
        os.makedirs(source)
        os.makedirs(dest)
        # Enough files that the import is far from its end when its first batch of
        # images gets its names, about a second after it starts, and Ctrl+C comes.
        count = 2000
        for i in range(1, count + 1):
            with open(os.path.join(source, f"IMG_{i:04d}.JPG"), "wb") as f:
                f.write(bytes([i % 256]) * (16 << 10) + i.to_bytes(8, "big"))
        images = os.path.join(dest, "wwws", "images")
        # Ctrl+C once the third image is there.
        result = run_windows([windows_path(os.path.join(images, "3.jpg")), windows_path(ARGS.exe),
                              windows_path(source), windows_path(dest)],
                             program=ARGS.console_stop)
        status, out, err = outcome(result)
        self.assertEqual((status, out), (130, ""))
        names = sorted(os.listdir(images), key=lambda n: int(n.split(".")[0]))
        self.assertGreaterEqual(len(names), 3)
        self.assertLess(len(names), count)
        # One line says what the stop left and how to go on, with the count on the disk.
        self.assertEqual(err, f"vernisel-album: stopped by SIGINT: {len(names)} of {count} images "
                              "in the album; run the same command again to complete the album\n")
        # Numbers 1 to n, each the whole of its source file, and nothing else: no part
        # of a copy, no temporary left in sight, no page.
        self.assertEqual(names, [f"{k}.jpg" for k in range(1, len(names) + 1)])
        for k in range(1, len(names) + 1):
            with open(os.path.join(images, f"{k}.jpg"), "rb") as got, \
                    open(os.path.join(source, f"IMG_{k:04d}.JPG"), "rb") as expected:
                self.assertTrue(got.read() == expected.read(), f"{k}.jpg")
        self.assertEqual(sorted(os.listdir(dest)), ["wwws"])
        self.assertEqual(sorted(os.listdir(os.path.join(dest, "wwws"))), ["images"])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runner", required=True)
    parser.add_argument("--linux-album", required=True)
    parser.add_argument("--console-stop", required=True)
    ARGS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        # ctest's skip: every reason is in the output above.
        for test, reason in result.skipped:
            print(f"Skipped: {test.id()}: {reason}")
        sys.exit(77)

if __name__ == "__main__":
    main()
