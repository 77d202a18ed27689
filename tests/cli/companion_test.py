#!/usr/bin/env python3
"""vernisel-album as a script or a person meets it: the exit statuses and messages
of wrong command lines and failures, progress on a terminal and nowhere else, and a
stop by SIGINT or SIGTERM in the middle of an import.

  companion_test.py --album PROGRAM --version V --slowshim SO --failshim SO

The slow-copy shim holds every copy into the images folder back a little, so that
an import of a few small files lasts long enough to be stopped in its middle.
"""

import argparse
import errno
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


def make_photos(folder, count, size):
    """count files of size bytes, each different, named so that list order is number order."""
    os.makedirs(folder, exist_ok=True)
    for i in range(1, count + 1):
        with open(os.path.join(folder, f"IMG_{i:04d}.JPG"), "wb") as f:
            f.write(bytes([i % 256]) * (size - 8) + i.to_bytes(8, "big"))


def run(args, env=None, cwd=None):
    return subprocess.run([ARGS.album, *args], capture_output=True, env=env, cwd=cwd,
                          timeout=120, check=False)


def preload(shim):
    """LD_PRELOAD for a shim: after the sanitizer runtime when the program has one, or
    that runtime refuses to start."""
    ldd = subprocess.run(["ldd", ARGS.album], capture_output=True, text=True, check=False).stdout
    runtimes = [line.split("=>")[1].split()[0] for line in ldd.splitlines()
                if "libasan.so" in line and "=>" in line]
    return ":".join(runtimes + [shim])


def slow_env(delay_us):
    return dict(os.environ, LD_PRELOAD=preload(ARGS.slowshim),
                SLOWSHIM_PATH_SUBSTR="/wwws/images/", SLOWSHIM_DELAY_US=str(delay_us))


def run_on_terminal(args, env=None):
    """Runs the program with standard error on a pseudo-terminal; returns its status and
    everything written there."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([ARGS.album, *args], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=slave, env=env)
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
            "count without its value": [s, d, "--count"],
            "both halves": ["--import-only", "--pages-only", s, d],
            "count for an import alone": ["--import-only", "--count", "3", s, d],
            "pictures for an import alone": ["--import-only", "--pictures", s, d],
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
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"Usage: vernisel-album [OPTIONS] SOURCE DEST\n"))
        for option in (b"--count TEXT", b"--pictures", b"--import-only", b"--pages-only",
                       b"--quiet", b"--version"):
            self.assertIn(option, result.stdout)
        self.assertEqual(result.stderr, b"")
        result = run(["--version"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.decode(), f"vernisel-album (Vernisel) {ARGS.version}\n")

    def test_a_count_value_may_begin_with_a_minus(self):
        make_photos(self.source, 1, 10)
        result = run(["--count", "-1", self.source, self.dest])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.dest, "index.html")))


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

    def test_each_file_not_copied_is_said_with_its_reason_and_the_album_goes_on(self):
        make_photos(self.source, 4, 1000)
        # The disk holds two images: the third and fourth find it full.
        env = dict(os.environ, LD_PRELOAD=preload(ARGS.failshim), FAILSHIM_PATH_SUBSTR="/wwws/images/",
                   FAILSHIM_AFTER_BYTES="2000", FAILSHIM_ERRNO="ENOSPC")
        result = run([self.source, self.dest], env=env)
        self.assertEqual(result.returncode, 1)
        full = "на диске коллекции нет места"
        self.assertEqual(result.stderr.decode(),
                         f"vernisel-album: {self.source}/IMG_0003.JPG (3.jpg): {full}\n"
                         f"vernisel-album: {self.source}/IMG_0004.JPG (4.jpg): {full}\n")
        self.assertEqual(self.images(), ["1.jpg", "2.jpg"])
        # As in the windows, the pages follow the import whatever it could not copy.
        self.assertTrue(os.path.isfile(os.path.join(self.dest, "wwws", "4.html")))

    def test_all_done_is_silent_with_status_0(self):
        make_photos(self.source, 3, 10)
        result = run([self.source, self.dest])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(self.images(), ["1.jpg", "2.jpg", "3.jpg"])


class Progress(Folders):
    def test_progress_is_one_line_per_stage_on_a_terminal(self):
        # 16 copies held back 0.1 s each: long enough for the time left to be told.
        make_photos(self.source, 16, 64 << 10)
        status, seen, out = run_on_terminal([self.source, self.dest], env=slow_env(100000))
        self.assertEqual(status, 0, seen)
        self.assertEqual(out, b"")
        # Each state is drawn from the start of the line and clears what is left of it.
        self.assertIn("\x1b[K", seen)
        lines = seen.replace("\x1b[K", "").replace("\r\n", "\n").split("\n")
        self.assertEqual(lines[-1], "", seen)
        stages = lines[:-1]
        self.assertEqual([line.rsplit("\r", 1)[-1].split(":")[0] for line in stages],
                         ["Копирование изображений", "Создание index.html", "Создание страниц"],
                         seen)
        copying = stages[0].split("\r")
        self.assertGreater(len(copying), 3, "the import's line is redrawn as it goes")
        self.assertTrue(any(", осталось " in state for state in copying), copying)
        self.assertRegex(copying[-1], r"^Копирование изображений: 16 из 16, 1,0 МиБ из 1,0 МиБ")
        self.assertRegex(stages[2].split("\r")[-1], r"^Создание страниц: 16 из 16")

    def test_nothing_is_drawn_when_quiet_or_not_a_terminal(self):
        make_photos(self.source, 3, 10)
        status, seen, _ = run_on_terminal(["--quiet", self.source, self.dest])
        self.assertEqual((status, seen), (0, ""))
        result = run(["--pages-only", self.source, self.dest])
        self.assertEqual((result.returncode, result.stderr), (0, b""))

    def test_errors_are_shown_on_a_terminal_between_progress_lines(self):
        make_photos(self.source, 2, 10)
        status, seen, _ = run_on_terminal(["--count", "zwei", self.source, self.dest])
        self.assertEqual(status, 1)
        self.assertIn("\nvernisel-album: 'zwei' is not a valid integer value\n",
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
                # It ends by the signal itself, so a shell script running it stops too.
                self.assertEqual(proc.returncode, -signo, err)
                self.assertEqual((out, err), (b"", b""))

                images = self.images()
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


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--album", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--slowshim", required=True)
    parser.add_argument("--failshim", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
