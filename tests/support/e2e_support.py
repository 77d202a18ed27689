"""What the end-to-end tests share: finding their tools, and skipping or failing
when one is missing."""

import os
import shutil
import sys

SKIP = 77  # the tests' SKIP_RETURN_CODE


def required():
    """CI installs every tool first, so there a missing tool is a failure; a
    developer without the packages gets a skip with the reason."""
    return os.environ.get("VERNISEL_E2E_REQUIRED") == "1" or os.environ.get("CI", "").lower() in (
        "1",
        "true",
        "yes",
    )


def missing_tool(reason):
    """Ends the test: a failure when the tools are required, else a skip."""
    if required():
        print(f"FAIL: {reason} (the end-to-end tests need it; scripts/install-deps test installs it)")
        sys.exit(1)
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def need_program(name, package):
    """The full path of a program, or the end of the test when it is not there."""
    path = shutil.which(name) if not os.path.isabs(name) else (name if os.access(name, os.X_OK) else None)
    if path is None:
        missing_tool(f"{name} not found (Debian package {package})")
    return path
