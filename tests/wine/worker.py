"""One worker of tests/wine/run: runs its tests in the prefix $WINEPREFIX with a persistent
wineserver, prints unittest's report and writes the counts as JSON to --summary."""
import argparse
import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vaskwine  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--summary", required=True)
    ap.add_argument("tests", nargs="+")
    a = ap.parse_args()
    prefix = vaskwine.current_prefix()
    # Keeps the server up between the many short wine processes of the tests.
    server = vaskwine.subprocess.Popen(["wineserver", "-p"], env=vaskwine.wine_env(prefix))
    server.wait(timeout=30)
    try:
        suite = unittest.defaultTestLoader.loadTestsFromNames(a.tests)
        result = unittest.TextTestRunner(stream=sys.stdout, verbosity=2).run(suite)
        sys.stdout.flush()
    finally:
        vaskwine.run_wine(["wineserver", "-k"], prefix=prefix, timeout=30)
    # Count tests, not subtests: a test with failing subtests is one failure.
    def test_id(t):
        return getattr(t, "test_case", t).id()
    failed_ids = {test_id(t) for t, _ in result.failures + result.errors}
    failed_ids |= {test_id(t) for t in result.unexpectedSuccesses}
    skipped_ids = {test_id(t) for t, _ in result.skipped} - failed_ids
    failed = len(failed_ids)
    skipped = len(skipped_ids)
    expected = len({test_id(t) for t, _ in result.expectedFailures} - failed_ids)
    passed = max(0, result.testsRun - failed - skipped - expected)
    with open(a.summary, "w") as f:
        json.dump({"passed": passed, "failed": failed, "skipped": skipped, "notBuilt": expected}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
