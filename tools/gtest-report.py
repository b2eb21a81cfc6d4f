#!/usr/bin/env python3
"""The verdict on one run of a GoogleTest program, from the report it wrote with
--gtest_output=xml:REPORT, rather than from its console, which Wine and the tests' own output
can garble.
  python3 tools/gtest-report.py [--name NAME] [--status RC] [--tests N] REPORT
Prints "NAME: P passed, S skipped, F failed" and every failure with its message. Exits 0 when
nothing failed and a test passed; 3 when nothing failed but nothing passed either (every test
skipped, or none ran); 1 when the run failed: RC (the program's exit status) is not 0, the
report is missing or cut short (the program crashed before its end), it holds a failure, or it
holds other than N tests that ran."""

import argparse
import os
import sys
import xml.etree.ElementTree as ET

# Enough of a failure's message to tell what broke; the console log holds the rest.
MESSAGE_LINES = 20


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("report")
    parser.add_argument("--name")
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--tests", type=int)
    args = parser.parse_args()
    name = args.name or os.path.splitext(os.path.basename(args.report))[0]

    try:
        root = ET.parse(args.report).getroot()
    except (OSError, ET.ParseError) as e:
        print(f"{name}: FAILED: no whole report {args.report} ({e}): the program, ended with "
              f"status {args.status}, stopped before writing it")
        return 1

    passed, skipped, failed = 0, 0, []
    for case in root.iter("testcase"):
        # Disabled tests are listed but never run.
        if case.get("status") == "notrun":
            continue
        failures = case.findall("failure") + case.findall("error")
        if failures:
            failed.append((f"{case.get('classname')}.{case.get('name')}", failures))
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
        else:
            passed += 1

    ok = True
    print(f"{name}: {passed} passed, {skipped} skipped, {len(failed)} failed")
    for test, failures in failed:
        print(f"{name}: FAILED {test}")
        for f in failures:
            text = (f.text or f.get("message") or "").strip().splitlines()
            for line in text[:MESSAGE_LINES]:
                print(f"    {line}")
            if len(text) > MESSAGE_LINES:
                print(f"    ... ({len(text) - MESSAGE_LINES} more lines)")
        ok = False
    ran = passed + skipped + len(failed)
    if args.tests is not None and ran != args.tests:
        print(f"{name}: FAILED: {ran} tests ran, expected {args.tests}")
        ok = False
    # A failure outside every test (a suite's set-up) fails the program but no test in the report.
    if args.status != 0:
        print(f"{name}: FAILED: the program ended with status {args.status}")
        ok = False
    if not ok:
        return 1
    if passed == 0:
        print(f"{name}: no test passed")
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main())
