#!/usr/bin/env python3
"""A Wine prefix made and used as the tests make and use theirs writes nothing outside
its own folder: Wine's menu builder, which would put menu entries, folders of the
desktop menu and file types for the prefix under the user's home, is kept from running.

  wine_prefix_test.py --runner WINE-RUN --exe PROGRAM.exe

The prefix is made through the runner (cmake/toolchains/wine-run) with a home folder of
the test's own, a program is run in it, and the prefix is removed; the home must still
be empty.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


class PrefixLeavesHomeAlone(unittest.TestCase):
    def test_a_prefix_made_and_used_writes_nothing_under_home(self):
        with tempfile.TemporaryDirectory(prefix="vernisel-wine-home-") as work:
            home = os.path.join(work, "home")
            os.mkdir(home)
            env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
            env.update(HOME=home)
            env.pop("VERNISEL_WINE_PREFIX_RECORD", None)
            env.pop("WINEPREFIX", None)
            record = os.path.join(work, "prefix.path")
            subprocess.run([ARGS.runner, "--make-prefix", record], env=env, check=True,
                           timeout=600)
            try:
                env["VERNISEL_WINE_PREFIX_RECORD"] = record
                run = subprocess.run([ARGS.runner, ARGS.exe, "--version"], env=env,
                                     capture_output=True, timeout=120, check=False)
                self.assertEqual(run.returncode, 0, run.stderr)
            finally:
                subprocess.run([ARGS.runner, "--remove-prefix", record], env=env, check=True,
                               timeout=120)
            written = [os.path.relpath(os.path.join(top, name), home)
                       for top, folders, files in os.walk(home) for name in folders + files]
            self.assertEqual(sorted(written), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner", required=True)
    parser.add_argument("--exe", required=True)
    ARGS, rest = parser.parse_known_args()
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
