#!/usr/bin/env python3
"""vernisel-album as a script or a person meets it: the exit statuses and messages
of wrong command lines and failures, in English and under a Russian locale, progress
on a terminal and nowhere else, the room check before copying, the stop before the
pages after a failed import, and a stop by SIGINT or SIGTERM in the middle of an
import.

  companion_test.py --album PROGRAM --version V --preload LIST

LIST is the LD_PRELOAD value that puts the fault shim (tests/support/faultshim.c) into
the companion: it fills the disk for the failure tests, and holds every copy into the
images folder back a little, so that an import of a few small files lasts long enough
to be stopped in its middle.
"""

import argparse
import errno
import functools
import shutil
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
# A folder holding a Russian UTF-8 locale made for these tests (a desktop in Russia has
# one; a build machine often has only C), or None where localedef cannot make it.
RUSSIAN_LOCALES = None


def english():
    """The environment with no language set: the messages are in English."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
    return dict(env, LANG="C.UTF-8")


def russian(base=None):
    env = dict(english() if base is None else base)
    for k in [k for k in env if k.startswith("LC_") or k == "LANGUAGE"]:
        del env[k]
    return dict(env, LOCPATH=RUSSIAN_LOCALES, LANG="ru_RU.UTF-8")


def make_russian_locale(folder):
    """Compiles ru_RU.UTF-8 into folder; True when it could."""
    try:
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                               os.path.join(folder, "ru_RU.UTF-8")],
                              capture_output=True, check=False, timeout=120)
    except FileNotFoundError:
        return False
    return os.path.isfile(os.path.join(folder, "ru_RU.UTF-8", "LC_CTYPE"))


def needs_russian(test):
    # Looked at when the test runs: the locale is made in main(), after the tests are
    # defined.
    @functools.wraps(test)
    def run_if_russian(self, *args, **kwargs):
        if RUSSIAN_LOCALES is None:
            self.skipTest("no Russian locale: localedef or the ru_RU sources (locales) missing")
        return test(self, *args, **kwargs)
    return run_if_russian


def make_photos(folder, count, size):
    """count files of size bytes, each different, named so that list order is number order."""
    os.makedirs(folder, exist_ok=True)
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"IMG_{i:04d}.JPG"), "wb") as f:
            f.write(bytes([i % 256]) * (size - 8) + i.to_bytes(8, "big"))


def run(args, env=None, cwd=None):
    return subprocess.run([ARGS.album, *args], capture_output=True,
                          env=english() if env is None else env, cwd=cwd, timeout=120,
                          check=False)


def no_descriptor_left(base):
    """base with the fault shim: every text file's hidden name finds no descriptor free."""
    return dict(base, LD_PRELOAD=ARGS.preload, FAULTSHIM_NO_TMPFILE="1",
                FAULTSHIM_EMFILE_SUBSTR=".vernisel-")


def pages_gone_start_page_kept(source, dest):
    """Makes the album, then takes the image pages away: a run after this finds its
    start page right and leaves it alone, and makes the image pages again."""
    subprocess.run([ARGS.album, source, dest], env=english(), check=True, capture_output=True)
    for name in os.listdir(os.path.join(dest, "wwws")):
        if name.endswith(".html"):
            os.remove(os.path.join(dest, "wwws", name))


def slow_env(delay_us):
    return dict(english(), LD_PRELOAD=ARGS.preload,
                FAULTSHIM_SLOW_WRITE_SUBSTR="/wwws/images/", FAULTSHIM_SLOW_USEC=str(delay_us))


def run_on_terminal(args, env=None):
    """Runs the program with standard error on a pseudo-terminal; returns its status and
    everything written there."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([ARGS.album, *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=slave,
                            env=english() if env is None else env)
    os.close(slave)
    seen = b""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 1)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError as e:  # EIO: the last writer of the terminal has gone
                if e.errno != errno.EIO:
                    raise
                break
            if not chunk:
                break
            seen += chunk
        elif proc.poll() is not None:
            break
    os.close(master)
    out, _ = proc.communicate(timeout=30)
    return proc.returncode, seen.decode("utf-8"), out


class Folders(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory(prefix="vernisel-album-")
        self.root = self._temp.name
        self.source = os.path.join(self.root, "photos")
        self.dest = os.path.join(self.root, "album")
        os.makedirs(self.source)
        os.makedirs(self.dest)

    def tearDown(self):
        self._temp.cleanup()

    def images(self):
        folder = os.path.join(self.dest, "wwws", "images")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


class CommandLine(Folders):
    def test_wrong_command_lines_end_with_status_2_and_touch_nothing(self):
        make_photos(self.source, 2, 100)
        s, d = self.source, self.dest
        cases = {
            "no folders": [],
            "one folder": [s],
            "three folders": [s, d, d],
            "unknown option": ["--bogus", s, d],
            "unknown short option": ["-x", s, d],
            "keep going for an import alone": ["--import-only", "--keep-going", s, d],
            "count without its value": [s, d, "--count"],
            "both halves": ["--import-only", "--pages-only", s, d],
            "count for an import alone": ["--import-only", "--count", "3", s, d],
            "pictures for an import alone": ["--import-only", "--pictures", s, d],
            "force count without a count": ["--force-count", s, d],
            "empty folder name": ["", d],
        }
        for name, args in cases.items():
            with self.subTest(name):
                result = run(args)
                self.assertEqual(result.returncode, 2, result.stderr)
                err = result.stderr.decode()
                self.assertTrue(err.startswith("vernisel-album: "), err)
                self.assertIn("Try 'vernisel-album --help'", err)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(os.listdir(self.dest), [])

    def test_help_and_version_go_to_standard_output(self):
        for flag in ("--help", "-h"):
            with self.subTest(flag):
                result = run([flag])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(
                    result.stdout.startswith(b"Usage: vernisel-album [OPTIONS] SOURCE DEST\n"))
                for option in (b"--count TEXT", b"--pictures", b"--import-only",
                               b"--pages-only", b"--keep-going", b"--no-space-check",
                               b"--force-count",
                               b"--quiet", b"-h, --help", b"--version"):
                    self.assertIn(option, result.stdout)
                self.assertEqual(result.stderr, b"")
        result = run(["--version"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode(), f"vernisel-album (Vernisel) {ARGS.version}\n")

    def test_a_count_value_beginning_with_a_minus_is_read_as_the_count(self):
        make_photos(self.source, 1, 10)
        result = run(["--count", "-1", self.source, self.dest])
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertTrue(result.stderr.decode().startswith(
            "vernisel-album: --count takes a number of photographs, 1 or more, not '-1'\n"),
            result.stderr)
        self.assertEqual(os.listdir(self.dest), [])

    def test_a_count_the_collection_window_refuses_ends_before_any_copy(self):
        make_photos(self.source, 2, 100)
        whole = "--count takes a whole number, not '{}'"
        at_least_one = "--count takes a number of photographs, 1 or more, not '{}'"
        cases = [("1+1", whole), ("", whole), ("999999999999", whole),
                 ("0", at_least_one), ("-5", at_least_one)]
        for count, message in cases:
            for more in ([], ["--pictures"], ["--pages-only"]):
                with self.subTest(count=count, more=more):
                    result = run(["--count", count, *more, self.source, self.dest])
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertEqual(result.stderr.decode(),
                                     "vernisel-album: " + message.format(count) + "\n"
                                     "Try 'vernisel-album --help' for more information.\n")
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(os.listdir(self.dest), [])

    @needs_russian
    def test_a_refused_count_is_said_in_russian_under_a_russian_locale(self):
        make_photos(self.source, 2, 100)
        cases = [("1+1", "--count принимает целое число, а не «1+1»"),
                 ("0", "--count принимает число фотографий, 1 или больше, а не «0»")]
        for count, message in cases:
            with self.subTest(count):
                result = run(["--count", count, self.source, self.dest], env=russian())
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"vernisel-album: {message}\n"
                                 "Подробнее: «vernisel-album --help».\n")
                self.assertEqual(os.listdir(self.dest), [])


class Order(Folders):
    NAMES = ["apple.jpg", "DSC 2.jpg", "DSC 10.jpg", "Zoo.jpg", "ёлка.jpg", "Пляж.png",
             "Яма.jpg"]
    # A sorted list control's order in a Russian Windows: Latin first, digits one by one.
    EXPECTED = ["apple.jpg", "DSC 10.jpg", "DSC 2.jpg", "Zoo.jpg", "ёлка.jpg", "Пляж.png",
                "Яма.jpg"]

    def import_under(self, env):
        shutil.rmtree(self.dest)
        os.makedirs(self.dest)
        result = run(["--import-only", self.source, self.dest], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        order = []
        for number in range(1, len(self.NAMES) + 1):
            with open(os.path.join(self.dest, "wwws", "images", f"{number}.jpg"), "rb") as f:
                order.append(f.read().decode())
        return order

    def test_the_numbering_does_not_move_with_the_locale(self):
        for name in self.NAMES:
            with open(os.path.join(self.source, name), "wb") as f:
                f.write(name.encode())
        # Where no Russian locale could be made, the variables are set all the same: a
        # listing that read them would still follow them.
        locales = {} if RUSSIAN_LOCALES is None else {"LOCPATH": RUSSIAN_LOCALES}
        environments = {
            "C.UTF-8": english(),
            "no language": {k: v for k, v in english().items() if k != "LANG"},
            "LANG=ru_RU.UTF-8": dict(english(), LANG="ru_RU.UTF-8", **locales),
            "LC_COLLATE=ru_RU.UTF-8": dict(english(), LC_COLLATE="ru_RU.UTF-8", **locales),
        }
        for what, env in environments.items():
            with self.subTest(what):
                self.assertEqual(self.import_under(env), self.EXPECTED)


class Failures(Folders):
    def test_a_folder_that_is_not_there_fails_with_status_1(self):
        missing = os.path.join(self.root, "missing")
        file = os.path.join(self.root, "file")
        open(file, "wb").close()
        for args, said in (([missing, self.dest], f"{missing}: No such file or directory"),
                           ([self.source, file], f"{file}: Not a directory")):
            with self.subTest(said):
                result = run(args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), f"vernisel-album: {said}\n")
                self.assertEqual(os.listdir(self.dest), [])

    def test_a_page_that_cannot_be_created_is_said_and_ends_with_status_1(self):
        make_photos(self.source, 3, 10)
        # A folder in place of page 2: the file cannot be created, even by root.
        os.makedirs(os.path.join(self.dest, "wwws", "2.html"))
        result = run([self.source, self.dest])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         f"vernisel-album: Cannot create file {self.dest}/wwws/2.html\n")
        self.assertTrue(os.path.isfile(os.path.join(self.dest, "wwws", "1.html")))
        self.assertFalse(os.path.exists(os.path.join(self.dest, "wwws", "3.html")))

    def test_a_page_with_no_descriptor_left_says_why_in_english(self):
        make_photos(self.source, 2, 10)
        pages_gone_start_page_kept(self.source, self.dest)
        result = run(["--pages-only", self.source, self.dest],
                     env=no_descriptor_left(english()))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         f"vernisel-album: Cannot create file {self.dest}/wwws/1.html: "
                         "too many files are open at once\n")

    def full_disk(self, base):
        # The disk holds two images: the third and fourth find it full.
        return dict(base, LD_PRELOAD=ARGS.preload, FAULTSHIM_PATH_SUBSTR="/wwws/images/",
                    FAULTSHIM_AFTER_BYTES="2000", FAULTSHIM_ERRNO="ENOSPC")

    def test_a_failed_import_is_said_and_stops_before_the_pages(self):
        make_photos(self.source, 4, 1000)
        result = run([self.source, self.dest], env=self.full_disk(english()))
        self.assertEqual(result.returncode, 1)
        # One cause for both files: said once.
        self.assertEqual(result.stderr.decode(),
                         "vernisel-album: 2 files were not copied: no room left on the album's "
                         f"disk; the first is {self.source}/IMG_0003.JPG (3.jpg)\n"
                         "vernisel-album: 2 files were not copied, so the pages were not written\n"
                         "vernisel-album: fix the cause (for a full disk, make room) and run the "
                         "same command again; --keep-going writes the pages anyway\n")
        self.assertEqual(self.images(), ["1.jpg", "2.jpg"])
        self.assertEqual(sorted(os.listdir(os.path.join(self.dest, "wwws"))), ["images"])
        self.assertFalse(os.path.exists(os.path.join(self.dest, "index.html")))

        # --keep-going writes the pages all the same, for the images there, and the status
        # still says a file failed.
        other = os.path.join(self.root, "other")
        os.makedirs(other)
        result = run(["--keep-going", self.source, other], env=self.full_disk(english()))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"2 files were not copied: no room left", result.stderr)
        self.assertNotIn(b"pages were not written", result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(other, "index.html")))
        self.assertEqual(sorted(os.listdir(os.path.join(other, "wwws"))),
                         ["1.html", "2.html", "images"])

        # Room made: the same command completes the album.
        result = run([self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.images(), ["1.jpg", "2.jpg", "3.jpg", "4.jpg"])

    def test_a_name_with_a_line_break_cannot_forge_a_line(self):
        make_photos(self.source, 1, 1000)
        forged = "IMG_0002\nvernisel-album: all fine.jpg"
        with open(os.path.join(self.source, forged), "wb") as f:
            f.write(b"b" * 1000)
        env = dict(english(), LD_PRELOAD=ARGS.preload, FAULTSHIM_PATH_SUBSTR="/wwws/images/",
                   FAULTSHIM_AFTER_BYTES="1500", FAULTSHIM_ERRNO="ENOSPC")
        result = run([self.source, self.dest], env=env)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         f"vernisel-album: {self.source}/IMG_0002\\nvernisel-album: all fine.jpg "
                         "(2.jpg): no room left on the album's disk\n"
                         "vernisel-album: 1 file was not copied, so the pages were not written\n"
                         "vernisel-album: fix the cause (for a full disk, make room) and run the "
                         "same command again; --keep-going writes the pages anyway\n")

    def test_a_failed_sync_is_said_and_ends_with_status_1(self):
        make_photos(self.source, 3, 1000)
        # The images folder's last sync reports EIO: no image can be vouched for. Each
        # stays whole where it is, and the same command again completes the album.
        sync_fails = dict(english(), LD_PRELOAD=ARGS.preload,
                          FAULTSHIM_PATH_SUBSTR="/wwws/images", FAULTSHIM_SYNC_ERRNO="EIO",
                          FAULTSHIM_SYNC_WHAT="folders")
        result = run([self.source, self.dest], env=sync_fails)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "vernisel-album: 3 files were not copied: the copy could not be "
                         f"written; the first is {self.source}/IMG_0001.JPG (1.jpg)\n"
                         "vernisel-album: 3 files were not copied, so the pages were not "
                         "written\n"
                         "vernisel-album: fix the cause (for a full disk, make room) and run the "
                         "same command again; --keep-going writes the pages anyway\n")
        self.assertEqual(self.images(), ["1.jpg", "2.jpg", "3.jpg"])
        result = run([self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))

        # The pages' folder sync reports EIO: the first page named is said.
        result = run(["--pages-only", self.source, self.dest],
                     env=dict(sync_fails, FAULTSHIM_PATH_SUBSTR=f"{self.dest}/wwws"))
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"vernisel-album: Cannot create file {self.dest}/wwws/", result.stderr.decode())

    def test_files_not_copied_are_said_even_when_a_page_fails_afterwards(self):
        make_photos(self.source, 4, 1000)
        # A folder in place of page 2: the file cannot be created, even by root.
        os.makedirs(os.path.join(self.dest, "wwws", "2.html"))
        result = run(["--keep-going", self.source, self.dest], env=self.full_disk(english()))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "vernisel-album: 2 files were not copied: no room left on the album's "
                         f"disk; the first is {self.source}/IMG_0003.JPG (3.jpg)\n"
                         f"vernisel-album: Cannot create file {self.dest}/wwws/2.html\n")

    def test_all_done_is_silent_with_status_0(self):
        make_photos(self.source, 3, 10)
        result = run([self.source, self.dest])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(self.images(), ["1.jpg", "2.jpg", "3.jpg"])


class Progress(Folders):
    def check_progress_lines(self, env, stage_titles, left, copied_line, pages_line):
        # 16 copies held back 0.2 s each: long enough for the time left to be told, which
        # waits for two seconds of work.
        make_photos(self.source, 16, 64 << 10)
        status, seen, out = run_on_terminal([self.source, self.dest], env=env)
        self.assertEqual(status, 0, seen)
        self.assertEqual(out, b"")
        # Each state is drawn from the start of the line and clears what is left of it.
        self.assertIn("\x1b[K", seen)
        lines = seen.replace("\x1b[K", "").replace("\r\n", "\n").split("\n")
        self.assertEqual(lines[-1], "", seen)
        stages = lines[:-1]
        self.assertEqual([line.rsplit("\r", 1)[-1].split("…")[0] for line in stages],
                         stage_titles, seen)
        copying = stages[0].split("\r")
        self.assertGreater(len(copying), 3, "the import's line is redrawn as it goes")
        self.assertTrue(any(left in state for state in copying), copying)
        self.assertRegex(copying[-1], copied_line)
        self.assertRegex(stages[2].split("\r")[-1], pages_line)

    def test_progress_is_one_line_per_stage_on_a_terminal(self):
        self.check_progress_lines(slow_env(200000),
                                  ["Copying images", "Writing the start page", "Writing pages"],
                                  ". About ",
                                  r"^Copying images… Files done: 16 of 16\. "
                                  r"Copied: 1\.0 MB of 1\.0 MB$",
                                  r"^Writing pages… Pages written: 16 of 16$")

    @needs_russian
    def test_progress_speaks_russian_under_a_russian_locale(self):
        # The words and units of the progress window.
        self.check_progress_lines(russian(slow_env(200000)),
                                  ["Копирование изображений", "Создание стартовой страницы",
                                   "Создание страниц"],
                                  ". Осталось около ",
                                  r"^Копирование изображений… Обработано файлов: 16 из 16\. "
                                  r"Скопировано: 1,0 МБ из 1,0 МБ$",
                                  r"^Создание страниц… Создано страниц: 16 из 16$")

    def test_a_second_import_counts_the_images_already_there_as_done(self):
        # 20 photographs imported, images 11 to 20 deleted, the same import again: the
        # ten images there count as done, in files and in bytes, so the line reaches
        # its totals and the time left goes once nothing is left.
        make_photos(self.source, 20, 100 << 10)
        self.assertEqual(run(["--import-only", self.source, self.dest]).returncode, 0)
        for k in range(11, 21):
            os.remove(os.path.join(self.dest, "wwws", "images", f"{k}.jpg"))
        # Ten copies held back 0.3 s each: long enough for the time left to be told.
        status, seen, _ = run_on_terminal(["--import-only", self.source, self.dest],
                                          env=slow_env(300000))
        self.assertEqual(status, 0, seen)
        self.assertEqual(len(self.images()), 20)
        states = seen.replace("\x1b[K", "").replace("\r\n", "\n").split("\n")[0].split("\r")
        self.assertTrue(any(". About " in state for state in states[:-1]), states)
        self.assertRegex(states[-1],
                         r"^Copying images… Files done: 20 of 20\. Copied: 2\.0 MB of 2\.0 MB$")

    def test_nothing_is_drawn_when_quiet_or_not_a_terminal(self):
        make_photos(self.source, 3, 10)
        status, seen, _ = run_on_terminal(["--quiet", self.source, self.dest])
        self.assertEqual((status, seen), (0, ""))
        result = run(["--pages-only", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_errors_are_shown_on_a_terminal_between_progress_lines(self):
        make_photos(self.source, 2, 10)
        # A folder in place of page 2: an error after the import's progress.
        os.makedirs(os.path.join(self.dest, "wwws", "2.html"))
        status, seen, _ = run_on_terminal([self.source, self.dest])
        self.assertEqual(status, 1)
        self.assertIn(f"\nvernisel-album: Cannot create file {self.dest}/wwws/2.html\n",
                      seen.replace("\r\n", "\n").replace("\r\x1b[K", "\n"))


class Stop(Folders):
    def test_a_stop_signal_ends_the_import_between_files(self):
        for signo in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal.Signals(signo).name):
                self.tearDown()
                self.setUp()
                count = 40
                make_photos(self.source, count, 256 << 10)
                proc = subprocess.Popen([ARGS.album, self.source, self.dest],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=slow_env(50000))
                # Stop it once a few images are there, well before the end.
                deadline = time.monotonic() + 60
                while len(self.images()) < 3 and time.monotonic() < deadline:
                    time.sleep(0.02)
                proc.send_signal(signo)
                out, err = proc.communicate(timeout=60)
                # It ends by the signal itself, so a shell script running it stops too,
                # after one line that says so and what was done.
                self.assertEqual(proc.returncode, -signo, err)
                self.assertEqual(out, b"")
                images = self.images()
                self.assertEqual(
                    err.decode(),
                    f"vernisel-album: stopped by {signal.Signals(signo).name}: "
                    f"{len(images)} of {count} images in the album; run the same command "
                    "again to complete the album\n")

                self.assertGreaterEqual(len(images), 3)
                self.assertLess(len(images), count, "the import was not stopped")
                # Nothing but whole images, numbered without a gap; no page was written.
                self.assertEqual(images, sorted(f"{k}.jpg" for k in range(1, len(images) + 1)))
                for k in range(1, len(images) + 1):
                    with open(os.path.join(self.dest, "wwws", "images", f"{k}.jpg"), "rb") as a, \
                            open(os.path.join(self.source, f"IMG_{k:04d}.JPG"), "rb") as b:
                        self.assertTrue(a.read() == b.read(), f"{k}.jpg is not whole")
                self.assertEqual(sorted(os.listdir(os.path.join(self.dest, "wwws"))), ["images"])
                self.assertFalse(os.path.exists(os.path.join(self.dest, "index.html")))

                # Run again, it completes the album.
                result = run([self.source, self.dest])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len(self.images()), count)
                self.assertTrue(os.path.isfile(os.path.join(self.dest, "wwws", f"{count}.html")))

    def test_a_signal_ignored_at_start_stays_ignored(self):
        # nohup, or a background job of a script: the signal must not stop it.
        make_photos(self.source, 10, 64 << 10)
        proc = subprocess.Popen([ARGS.album, self.source, self.dest],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=slow_env(50000),
                                preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        deadline = time.monotonic() + 60
        while not self.images() and time.monotonic() < deadline:
            time.sleep(0.02)
        proc.send_signal(signal.SIGHUP)
        _, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 0, err)
        self.assertEqual(len(self.images()), 10)


class Languages(Folders):
    @needs_russian
    def test_a_pages_reason_follows_the_locale_after_the_specified_message(self):
        make_photos(self.source, 2, 10)
        pages_gone_start_page_kept(self.source, self.dest)
        result = run(["--pages-only", self.source, self.dest],
                     env=no_descriptor_left(russian()))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         f"vernisel-album: Cannot create file {self.dest}/wwws/1.html: "
                         "слишком много открытых файлов\n")

    @needs_russian
    def test_messages_help_and_reasons_follow_the_locale(self):
        make_photos(self.source, 2, 1000)
        fresh = os.path.join(self.root, "fresh")
        os.makedirs(fresh)
        cases = [
            # (what, arguments, environment, expected start of standard output or error)
            ("help, English", ["--help"], english(), "out",
             "Usage: vernisel-album [OPTIONS] SOURCE DEST\n"),
            ("help, Russian", ["-h"], russian(), "out",
             "Использование: vernisel-album [ПАРАМЕТРЫ] ИСТОЧНИК НАЗНАЧЕНИЕ\n"),
            ("LANGUAGE picks Russian too", ["-h"], dict(english(), LANGUAGE="ru"), "out",
             "Использование: vernisel-album"),
            ("wrong option, Russian", ["-x", self.source, self.dest], russian(), "err",
             "vernisel-album: неизвестный параметр «-x»\n"
             "Подробнее: «vernisel-album --help».\n"),
            ("a reason, Russian", [self.source, self.dest],
             dict(russian(), LD_PRELOAD=ARGS.preload,
                  FAULTSHIM_PATH_SUBSTR="/wwws/images/", FAULTSHIM_AFTER_BYTES="1000",
                  FAULTSHIM_ERRNO="ENOSPC"), "err",
             f"vernisel-album: {self.source}/IMG_0002.JPG (2.jpg): на диске коллекции нет места\n"
             "vernisel-album: не скопирован 1 файл, поэтому страницы не написаны\n"),
            ("one reason for several files, Russian", [self.source, fresh],
             dict(russian(), LD_PRELOAD=ARGS.preload,
                  FAULTSHIM_PATH_SUBSTR="/wwws/images/", FAULTSHIM_AFTER_BYTES="0",
                  FAULTSHIM_ERRNO="ENOSPC"), "err",
             "vernisel-album: не скопированы 2 файла: на диске коллекции нет места; первый — "
             f"{self.source}/IMG_0001.JPG (1.jpg)\n"),
            # The count is checked with the command line, in the user's language.
            ("the count's error, Russian", ["--pages-only", "--count", "zwei",
                                            self.source, self.dest], russian(), "err",
             "vernisel-album: --count принимает целое число, а не «zwei»\n"),
        ]
        for what, args, env, stream, expected in cases:
            with self.subTest(what):
                result = run(args, env=env)
                text = (result.stdout if stream == "out" else result.stderr).decode()
                self.assertTrue(text.startswith(expected), text)


def mounted_tmpfs_command(folder, size, command):
    """The command run in a private mount namespace with a tmpfs of size on folder; None
    where this process may not mount."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return None
    probe = subprocess.run(["unshare", "-m", "true"], capture_output=True, check=False)
    if probe.returncode != 0:
        return None
    script = 'mount -t tmpfs -o size="$1" vernisel-test "$2" && shift 2 && exec "$@"'
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", size,
            folder, *command]


class RoomCheck(Folders):
    def test_files_that_will_not_fit_are_not_started_unless_asked(self):
        # Three files of 400 KiB onto a disk of 1 MiB: two fit.
        make_photos(self.source, 3, 400 << 10)
        probe = mounted_tmpfs_command(self.dest, "1m", ["true"])
        if probe is None:
            self.skipTest("no right to mount a tmpfs in a private mount namespace")
        cases = [
            ("English", english(), [],
             f"vernisel-album: not enough room on the disk of {self.dest}: 1.2 MB to copy, "
             "1.0 MB free\n"
             "vernisel-album: nothing was copied; make room or choose another DEST "
             "(--no-space-check copies what fits)\n"),
        ]
        if RUSSIAN_LOCALES is not None:
            cases.append(("Russian", russian(), [],
                          f"vernisel-album: на диске папки {self.dest} не хватит места: нужно "
                          "скопировать 1,2 МБ, свободно 1,0 МБ\n"))
        for what, env, extra, expected in cases:
            with self.subTest(what):
                command = mounted_tmpfs_command(
                    self.dest, "1m",
                    ["sh", "-c", '"$@"; status=$?; ls "$0/wwws/images" 2>/dev/null | wc -l; '
                     'exit $status', self.dest, ARGS.album, self.source, self.dest])
                result = subprocess.run(command, capture_output=True, env=env, timeout=120,
                                        check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.decode().startswith(expected), result.stderr)
                self.assertEqual(result.stdout.decode().strip(), "0", "nothing is copied")
        # Asked to go on: what fits is copied, what does not is named, and no page is written.
        command = mounted_tmpfs_command(
            self.dest, "1m",
            ["sh", "-c", '"$@"; status=$?; ls "$0/wwws/images" | sort | tr "\\n" " "; '
             'echo; ls "$0"; exit $status', self.dest, ARGS.album, "--no-space-check", self.source,
             self.dest])
        result = subprocess.run(command, capture_output=True, env=english(), timeout=120,
                                check=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertNotIn(b"not enough room", result.stderr)
        self.assertIn(b"(3.jpg): no room left on the album's disk", result.stderr)
        self.assertEqual(result.stdout.decode().split("\n")[0].split(), ["1.jpg", "2.jpg"])
        self.assertNotIn("index.html", result.stdout.decode())


class CountAgainstTheAlbum(Folders):
    def pages(self):
        folder = os.path.join(self.dest, "wwws")
        return sorted((f for f in os.listdir(folder) if f.endswith(".html")),
                      key=lambda f: int(f.split(".")[0])) if os.path.isdir(folder) else []

    def test_the_default_count_is_that_of_the_images_in_the_album(self):
        make_photos(self.source, 3, 10)
        self.assertEqual(run([self.source, self.dest]).returncode, 0)
        self.assertEqual(self.pages(), ["1.html", "2.html", "3.html"])
        # Image 3 gone: the pages alone are those of the images 1 and 2.
        os.remove(os.path.join(self.dest, "wwws", "images", "3.jpg"))
        os.remove(os.path.join(self.dest, "wwws", "3.html"))
        result = run(["--pages-only", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.pages(), ["1.html", "2.html"])

    def test_a_count_that_differs_ends_with_status_2_before_anything_is_written(self):
        make_photos(self.source, 3, 10)
        cases = [
            ("more", ["--count", "5"], english(),
             f"vernisel-album: --count 5 differs from the number of images in the album in "
             f"{self.dest}: 3\n"
             "vernisel-album: pages 4 to 5 would show no picture\n"
             "vernisel-album: nothing was written; leave out --count to make pages for the 3 "
             "images, or add --force-count to keep 5\n"),
            ("fewer", ["--count", "2"], english(),
             f"vernisel-album: --count 2 differs from the number of images in the album in "
             f"{self.dest}: 3\n"
             "vernisel-album: photographs 3 to 3 would not be in the chain of pages\n"
             "vernisel-album: nothing was written; leave out --count to make pages for the 3 "
             "images, or add --force-count to keep 2\n"),
            ("the largest", ["--count", "2147483647", "--pictures"], english(),
             f"vernisel-album: --count 2147483647 differs from the number of images in the "
             f"album in {self.dest}: 3\n"
             "vernisel-album: pages 4 to 2147483647 would show no picture\n"),
        ]
        if RUSSIAN_LOCALES is not None:
            cases.append(
                ("more, Russian", ["--count", "5"], russian(),
                 f"vernisel-album: --count 5 не равно числу изображений в альбоме в {self.dest}: "
                 "3\n"
                 "vernisel-album: страницы с 4 по 5 были бы без картинки\n"
                 "vernisel-album: ничего не записано; уберите --count, чтобы сделать страницы "
                 "для 3 изображений, или добавьте --force-count, чтобы оставить 5\n"))
        for what, args, env, expected in cases:
            with self.subTest(what):
                result = run([*args, self.source, self.dest], env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.decode().startswith(expected), result.stderr)
                self.assertEqual(os.listdir(self.dest), [], "nothing is written")
        # The images there count: with them the same count is taken.
        self.assertEqual(run(["--import-only", self.source, self.dest]).returncode, 0)
        result = run(["--pages-only", "--count", "4", self.source, self.dest])
        self.assertEqual(result.returncode, 2)
        self.assertFalse(os.path.exists(os.path.join(self.dest, "index.html")))
        result = run(["--pages-only", "--count", "3", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_force_count_keeps_the_count(self):
        make_photos(self.source, 3, 10)
        result = run(["--count", "5", "--force-count", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.pages(), [f"{k}.html" for k in range(1, 6)])
        result = run(["--count", "2", "--force-count", "--pages-only", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        with open(os.path.join(self.dest, "wwws", "2.html"), "rb") as f:
            self.assertIn(b"<a href=1.html>1</a></td>   </tr>", f.read(), "2 is the last page")

    def test_a_run_with_nothing_to_copy_says_so(self):
        make_photos(self.source, 3, 1000)
        self.assertEqual(run([self.source, self.dest]).returncode, 0)
        for what, env, expected in [("English", english(), "all 3 images are already in the album"),
                                    ("Russian", russian(), "все 3 изображения уже в альбоме")]:
            if what == "Russian" and RUSSIAN_LOCALES is None:
                continue
            with self.subTest(what):
                status, seen, _ = run_on_terminal([self.source, self.dest], env=env)
                self.assertEqual(status, 0, seen)
                lines = seen.replace("\x1b[K", "").replace("\r\n", "\n").split("\n")
                # The line of the import ends as the message, not as bytes "copied".
                self.assertEqual(lines[0].rsplit("\r", 1)[-1], "vernisel-album: " + expected)

    def test_pages_that_will_not_fit_are_not_started(self):
        # One image of 10 bytes, and 200 pages of a 4 KiB block each onto a disk of 256 KiB.
        make_photos(self.source, 1, 10)
        if mounted_tmpfs_command(self.dest, "1m", ["true"]) is None:
            self.skipTest("no right to mount a tmpfs in a private mount namespace")
        cases = [("200 pages", ["--count", "200", "--force-count"],
                  f"vernisel-album: not enough room on the disk of {self.dest} for the pages: "
                  "804 KB to write, 256 KB free\n"
                  "vernisel-album: nothing was written; make room, choose another DEST or a "
                  "smaller --count (--no-space-check starts all the same)\n"),
                 ("the largest count", ["--count", "2147483647", "--force-count", "--pictures"],
                  f"vernisel-album: not enough room on the disk of {self.dest} for the pages: "
                  "8.0 TB to write, 256 KB free\n")]
        if RUSSIAN_LOCALES is not None:
            cases.append(("200 pages, Russian", ["--count", "200", "--force-count"],
                          f"vernisel-album: на диске папки {self.dest} не хватит места для "
                          "страниц: нужно записать 804 КБ, свободно 256 КБ\n"))
        for what, args, expected in cases:
            with self.subTest(what):
                command = mounted_tmpfs_command(
                    self.dest, "256k",
                    ["sh", "-c", '"$@"; status=$?; ls -A "$0"; exit $status', self.dest,
                     ARGS.album, *args, self.source, self.dest])
                result = subprocess.run(command, capture_output=True,
                                        env=russian() if "Russian" in what else english(),
                                        timeout=120, check=False)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertTrue(result.stderr.decode().startswith(expected), result.stderr)
                self.assertEqual(result.stdout, b"", "nothing is written")
        # What fits is written.
        command = mounted_tmpfs_command(
            self.dest, "256k", ["sh", "-c", '"$@"; status=$?; ls "$0/wwws" | wc -l; exit $status',
                                self.dest, ARGS.album, "--count", "20", "--force-count",
                                self.source, self.dest])
        result = subprocess.run(command, capture_output=True, env=english(), timeout=120,
                                check=False)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(result.stdout.decode().strip(), "21")


def read_only_command(folder, command, tmpfs_size=None):
    """The command run in a private mount namespace where folder is read-only (a tmpfs of
    tmpfs_size first, when given); None where this process may not mount."""
    if mounted_tmpfs_command(folder, "1m", ["true"]) is None:
        return None
    script = ('if [ -n "$1" ]; then mount -t tmpfs -o size="$1" vernisel-test "$2" || exit 99; '
              'fi; mount --bind "$2" "$2" && mount -o remount,bind,ro "$2" && shift 2 && '
              'exec "$@"')
    return ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh",
            tmpfs_size or "", folder, *command]


class ChecksBeforeTheFirstCopy(Folders):
    def write(self, name, size):
        with open(os.path.join(self.source, name), "wb") as f:
            f.write(name.encode() * size)

    def test_folders_chosen_by_mistake_copy_nothing_and_end_with_status_1(self):
        self.write("a.jpg", 10)
        empty = os.path.join(self.root, "empty")
        inside = os.path.join(self.source, "wwws", "images")
        os.makedirs(empty)
        os.makedirs(inside)
        again = "vernisel-album: nothing was copied; choose another DEST for the album\n"
        cases = [
            ("no files", [empty, self.dest],
             f"vernisel-album: {empty}: no files to import\n"
             "vernisel-album: nothing was copied; choose a SOURCE folder that holds the "
             "photographs\n"),
            ("the same folder", [self.source, self.source + "/"],
             f"vernisel-album: SOURCE and DEST are the same folder: {self.source}\n" + again),
            ("DEST in the album of SOURCE", [self.source, inside],
             f"vernisel-album: DEST {inside} lies in {self.source}/wwws, the album folder of "
             "SOURCE\n"
             f"vernisel-album: nothing was copied; choose a DEST outside {self.source}/wwws\n"),
        ]
        for what, args, expected in cases:
            with self.subTest(what):
                before = sorted(os.walk(self.root))
                result = run(args)
                self.assertEqual((result.returncode, result.stderr.decode()), (1, expected))
                self.assertEqual(sorted(os.walk(self.root)), before, "nothing is made")

    def test_an_album_of_other_files_is_not_extended(self):
        self.write("a.jpg", 10)
        self.write("c.jpg", 30)
        self.assertEqual(run([self.source, self.dest]).returncode, 0)
        # A photograph added in the middle: number 2 is c.jpg's, the list's second is b.jpg.
        self.write("b.jpg", 20)
        # Named as the shell takes them: the new folder's name holds a blank.
        beside = f"'{self.dest} (2)'"
        expected = (
            f"vernisel-album: since the album in {self.dest} was made, files were added to, "
            f"removed from or renamed in {self.source}\n"
            f"vernisel-album: the first number where they differ is 2: {self.dest}/wwws/images/"
            "2.jpg in the album, where SOURCE now has 'b.jpg'\n"
            "vernisel-album: nothing was copied, since the photographs would be mixed up\n"
            "vernisel-album: to make the album anew in a new folder beside DEST: "
            f"mkdir {beside} && vernisel-album --pictures {self.source} {beside}\n")
        result = run(["--pictures", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr.decode()), (1, expected))
        self.assertEqual(self.images(), ["1.jpg", "2.jpg"])
        self.assertEqual(sorted(os.listdir(self.root)), ["album", "photos"], "nothing is made")
        if RUSSIAN_LOCALES is not None:
            result = run([self.source, self.dest], env=russian())
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.decode().split("\n")[:2], [
                f"vernisel-album: с тех пор как был сделан альбом в {self.dest}, в папке "
                f"{self.source} добавили, удалили или переименовали файлы",
                "vernisel-album: первый номер, где они расходятся, — 2: в альбоме "
                f"{self.dest}/wwws/images/2.jpg, а на этом месте в ИСТОЧНИКЕ теперь «b.jpg»"])
        # The command named does what it says.
        result = subprocess.run(["sh", "-c", expected.splitlines()[-1].split(": ", 2)[2]
                                 .replace("vernisel-album ", f"'{ARGS.album}' ", 1)],
                                capture_output=True, env=english(), timeout=120, check=False)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        with open(os.path.join(self.dest + " (2)", "wwws", "images", "2.jpg"), "rb") as f:
            self.assertEqual(f.read(), b"b.jpg" * 20)
        shutil.rmtree(self.dest + " (2)")
        # The pages alone number nothing: they are written as before.
        result = run(["--pages-only", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))

        # Taken out again, and one added after the last: the album goes on.
        os.remove(os.path.join(self.source, "b.jpg"))
        self.write("d.jpg", 40)
        result = run([self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(self.images(), ["1.jpg", "2.jpg", "3.jpg"])
        with open(os.path.join(self.dest, "wwws", "images", "3.jpg"), "rb") as f:
            self.assertEqual(f.read(), b"d.jpg" * 40)

    def test_a_read_only_dest_is_said_once_even_where_the_room_is_short(self):
        # Three files of 400 KiB: a disk of 1 MiB would not hold them.
        make_photos(self.source, 3, 400 << 10)
        expected = (f"vernisel-album: {self.dest}: cannot write there: the disk is read-only\n"
                    "vernisel-album: nothing was copied; choose another DEST for the album\n")
        for what, size in (("read-only", None), ("read-only and small", "1m")):
            with self.subTest(what):
                command = read_only_command(self.dest, [ARGS.album, self.source, self.dest],
                                            size)
                if command is None:
                    self.skipTest("no right to mount in a private mount namespace")
                result = subprocess.run(command, capture_output=True, env=english(),
                                        timeout=120, check=False)
                self.assertEqual((result.returncode, result.stderr.decode()), (1, expected))
        self.assertEqual(os.listdir(self.dest), [])


def main():
    global ARGS, RUSSIAN_LOCALES
    parser = argparse.ArgumentParser()
    parser.add_argument("--album", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--preload", required=True,
                        help="LD_PRELOAD that puts the fault shim into the companion")
    ARGS, rest = parser.parse_known_args()
    with tempfile.TemporaryDirectory(prefix="vernisel-locales-") as locales:
        if make_russian_locale(locales):
            RUSSIAN_LOCALES = locales
        program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
