#!/usr/bin/env python3
"""Fails when two names of one string table share a number: the resource compiler keeps one of
the texts without a word, and the other message then shows the wrong text.

    Usage: check_string_ids.py <header>...   (the headers whose IDS_ numbers share a table)
"""

import re
import sys

DEFINE = re.compile(r"^\s*#define\s+(IDS_\w+)\s+(\d+)\b", re.MULTILINE)


def main(headers):
    owners = {}
    clashes = []
    for header in headers:
        with open(header, encoding="utf-8") as f:
            for name, number in DEFINE.findall(f.read()):
                if number in owners:
                    clashes.append(f"{number}: {owners[number]} and {name} ({header})")
                else:
                    owners[number] = name
    for clash in clashes:
        print("string number used twice: " + clash)
    print(f"{len(owners)} string numbers, {len(clashes)} used twice")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
